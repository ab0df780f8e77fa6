// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text rules of the MapInfo interchange pair (".mif" geometry, ".mid" rows) that both MIF
// converters share: the words of a header or object line, the column types, the cutting of MID
// rows and the quoting of written values, the numbers and the header lines written.
//
// Numbers are read and written with a point as decimal separator, whatever the desktop's
// language: the format needs it. Text is Windows-1252 on disk and UTF-8 in memory.
namespace mif {

// The words of a line: the line is trimmed of blanks and TABs; the first word ends at the first
// blank or TAB and the rest, trimmed, stays. A first word that begins with a double quote loses
// its first and last characters.
struct Words {
    std::string first;
    std::string rest;
};
Words SplitWords(std::string_view line);

// A column of a "Columns" list, its type told by its letter: I integer, A smallint, L largeint,
// F float, B logical, T date, H time, M datetime, S char (width from the number in brackets), D
// decimal (width and decimals); 0 for a type not known. Types are compared in lower case with
// blanks removed.
struct Column {
    char letter = 0;
    std::string name;
    int width = 0;
    int decimals = 0;
    std::string type; // the type as written, lower case, without blanks
};
Column ParseColumn(std::string_view line);

// Dates and times of MID rows: a date "20230115" (or "2023/01/15", "2023-01-15"), a time
// "123000000" (hours, minutes, seconds, milliseconds; or "12:30:00", "12:30:00.250"), a date
// and time "20230115123000000" (or the two forms with a blank between). False for a text that
// is none, or for a value out of range (month 13, minute 60).
struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
bool ParseMidDate(std::string_view text, DateTimeParts& parts);
bool ParseMidTime(std::string_view text, DateTimeParts& parts);
bool ParseMidDateTime(std::string_view text, DateTimeParts& parts);
// A logical of a MID row: "T", "Y", "1" (any case) are true.
bool IsMidTrue(std::string_view text);

// One row of a ".mid": the next line, joined with the lines after it while a double quote is
// open, so that a quoted value holding a line end is read whole (a line end inside a value
// becomes LF). False when there is no further line. A quote that never closes ends the row at
// the end of the file.
bool ReadMidRow(const std::function<bool(std::string&)>& nextLine, std::string& row);

// The "Delimiter" value: the character after the opening quote; TAB for a value too short.
char DelimiterOf(const std::string& rest);

// The text of a file line as UTF-8: valid UTF-8 stays, other bytes are read as Windows-1252.
std::string FromDisk(std::string_view bytes);
// UTF-8 text as the Windows-1252 bytes of the file.
std::string ToDisk(std::string_view text);

// The number at `next` after blanks, TABs, commas and brackets; `next` moves behind it. False,
// with the value 0, when the next word is no number (`next` then moves behind that word).
bool NextNumber(std::string_view text, size_t& next, double& value);
// Up to `count` numbers of the text in order; the result is how many were found.
int Numbers(std::string_view text, double* values, int count);
// A count: the first number of the text, or 0; never below 0.
long long Count(std::string_view text);

// The ".mid" beside a ".mif": the path with its last three characters replaced by "mid". When
// no file has that exact name, a file of the folder whose name matches it without regard to case
// is taken; without either the exact name comes back.
std::string MidPathOf(const std::string& mifPath);

// The header lines up to and including "Columns n" are written by the caller; these are the
// parts both writers build alike.
// The "CoordSys" line: the text without a leading "coordsys " (any case), "Nonearth Units "m""
// when the text is empty or "none"; with bounds when x1 differs from y1.
std::string CoordSysLine(const std::string& coordSys, double x1, double y1, double x2, double y2,
                         int decimals);
// The lines before the coordinate system: "Version 2", "Charset "WindowsLatin1"",
// "Delimiter ",""".
std::vector<std::string> LeadLines();

// The object lines both writers write, with CR LF line ends and the coordinates in `decimals`
// decimals: a point with its symbol clause; a polyline (a line of several chains as a
// multiple polyline) with its pen; a region of one polygon per chain with pen and brush.
void AppendPoint(std::string& out, const TxyRec& point, int decimals);
void AppendPline(std::string& out, const TpolyXyValues& chains, int decimals);
void AppendRegion(std::string& out, const TpolyXyValues& chains, int decimals);
// The whole header: the lead lines, the "CoordSys" line, "Columns n" with the column lines
// (each "  name type"), "Data" and an empty line.
std::string HeaderText(const std::string& coordSysLine, const std::vector<std::string>& columnLines);

// One object of the ".mif" body as both converters take it.
struct Object {
    // Lower case: "point", "line", "pline", "region", "text", or one of the kinds passed over
    // ("none", "arc", "rect", "roundrect", "ellipse").
    std::string keyword;
    // point: one chain of one point; line: one chain of two; pline: the section read; region:
    // one chain per polygon. Empty for the kinds passed over.
    TpolyXyValues chains;
    // A section of a multiple polyline after its first: it shares the first one's MID row.
    bool laterSection = false;
    // Text: the string, the corners x1 y1 x2 y2, the "Justify" word (lower case, empty without
    // one) and the "Angle" in degrees.
    std::string text;
    double corners[4] = {0, 0, 0, 0};
    std::string justify;
    double angle = 0;
};

// Reads the objects of a ".mif" body from the lines a source hands out (true and the next line,
// or false once there is none). Clause lines (pen, brush, symbol, ...) are passed over while
// the next object keyword is looked for. A count read from the file reserves room for at most a
// few thousand vertices: vertices are read one line at a time until the count is met.
class ObjectReader {
public:
    using LineSource = std::function<bool(std::string&)>;
    explicit ObjectReader(LineSource source) : m_source(std::move(source)) {}

    // The next object; false at the end of the file or when an object cannot be read (the file
    // ends inside it, a vertex line lacks two numbers): `failed` then tells, with the keyword
    // and the point count of the object.
    bool Next(Object& object);
    // Forgets the pending line and the sections left, as at the start of the body.
    void Restart();

    bool failed = false;
    std::string failedKeyword;
    int64_t failedCount = 0;

private:
    bool NextLine(std::string& line);
    bool Fail(const std::string& keyword, int64_t count);
    bool ReadVertices(int64_t count, Txyvalues& chain, const std::string& keyword);
    bool ReadSection(Object& object);
    void ReadTextOptions(Object& object);

    LineSource m_source;
    std::string m_pending;
    // The vertex lines are read into one string, whose room serves every object.
    std::string m_vertexLine;
    bool m_hasPending = false;
    int64_t m_sectionsLeft = 0;
};

} // namespace mif
