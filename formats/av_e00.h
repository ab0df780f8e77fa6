// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_base.h"
#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"
#include "vector/av_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Reader of coverages in the ArcInfo export format (file-type code 48), plain or compressed, for
// the newer vector file front, and the progress reporter the newer format readers share.
//
// Three kinds of feature come out: labels as points (a label coverage), polygons built from the
// arcs and the polygon-arc list (an arc coverage with a PAL section), and otherwise the arcs as
// lines, each keeping its coverage number as id. The extents pass of an arc coverage keeps every
// arc in memory, so that polygons are built without reading the arcs again. Of the attribute
// tables only the column definitions of the coverage's PAT table are read (`Columns`).
//
// Counts read from the file (vertices of an arc, arcs of a polygon) are checked against the
// bytes left before they size anything; a bad count ends its section. A second line that opens
// neither an ARC nor a LAB section gives no extents and no objects. Compressed text is decoded
// as it is read; a line longer than `MaxE00LineLength`, plain or decoded, ends the reading with a
// line in the vector log naming the file.
namespace av_e00 {

// Progress over several passes of a reader: the position is a percentage of all passes.
struct TpassProgress {
    bool disabled = false;
    std::function<void(TpassProgress&)> onChange;
    int32_t passCount = 1;
    int32_t currentPass = 1;
    int32_t position = 0;
};

// The progress object the newer readers report to; nothing sets it, so while it is unset
// their reports are dropped.
extern TpassProgress* readerProgress;

// Reports the percentage of the current pass (a negative percent: the pass is over, the next
// one begins) and calls the change event.
void ReportPassProgress(TpassProgress* progress, double percent);

// Expands one compressed line as read (up to and with its closing "~}"): "~ c" stands for
// (code of c - 32) blanks, "~~" for a tilde, "~" and a packed number for the number's text. A
// number ends at a blank (which is kept) or at a "~", after which the next character stands for
// itself, as exporters write a sign or a letter that follows a number.
std::string E00DecodeLine(const std::string& packed);

// The longest line the reader takes, plain or decoded: the format's lines are 80 characters.
inline constexpr size_t MaxE00LineLength = 4096;

// Decodes compressed text as it is read, character by character, the way `E00DecodeLine` does,
// without holding the packed text: the line grows up to `maxLength` characters, and one that
// would grow past it is marked too long and grows no further.
class TE00LineDecoder {
public:
    explicit TE00LineDecoder(size_t maxLength) : m_maxLength(maxLength) {}

    // Takes the next character of the packed text; true when it closed the line (the packed
    // text's "~}").
    bool Take(char c);
    // The line decoded from what was taken (a number cut short by the end of the text counts);
    // false when it grew too long, and the line holds only its start. The decoder starts a new
    // line afterwards.
    bool Finish(std::string& line);

private:
    enum class State { Text, Tilde, BlankCount, Number, AfterNumber, Ended };
    void Put(char c) { Put(1, c); }
    void Put(size_t count, char c);
    void PutNumber();
    void TakeAfterTilde(char c);

    size_t m_maxLength;
    State m_state = State::Text;
    std::string m_line;
    std::string m_number; // a packed number being read
    char m_previous = 0;
    bool m_tooLong = false;
};

class TreadE00 : public af_Read::Tread {
public:
    TreadE00() = default;

    // From the start: reads the header and the first section, stores the arcs of an arc
    // coverage and gives the bounds of all its features. Without an ARC or LAB section the
    // values stay as the caller gave them.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);
    // The next feature into the geometry; false once none is left (or no header was read).
    bool ReadObject(shapeRec& geometry);
    // The next feature whose bounds overlap the box strictly; a box whose minimum x equals its
    // maximum x lets every feature through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    // The columns of the coverage's PAT table, made on the first call (none without a table);
    // the reading position is where it was before the call.
    Tcolumns& Columns();

    // Kind of the features being delivered: 1 labels, 6 polygons, 2 arcs as lines, 0 none.
    int32_t Kind() const { return m_kind; }
    bool Compressed() const { return m_compressed; }
    int32_t Precision() const { return m_precision; }

private:
    bool ReadE00Line(std::string& line);
    // Ends the reading at a line too long, with a log line; false.
    bool LineTooLong(int64_t start);
    bool ReadHeader();
    bool ReadForExtents(shapeRec& geometry);
    bool ReadArc(shapeRec& geometry);
    bool ReadLabel(shapeRec& geometry);
    bool ReadPolygon(shapeRec& geometry);
    bool ReadPalRecord(shapeRec& geometry);
    void BuildPolygon(shapeRec& geometry, const TiList& arcNumbers);
    bool NextArcAsLine(shapeRec& geometry);
    double NextNumber(std::string& line, int32_t precision) const;
    // A count read from the file is usable when the bytes left can hold that many items.
    bool CountFits(int64_t count) const;
    // Notes where and why the reading stopped at damage in the vector log (once a file); false.
    bool Stopped(const std::string& fault);

    std::unique_ptr<Tcolumns> m_columns;
    bool m_headerRead = false;
    bool m_stopReported = false;
    TpolyXyValues m_arcs;
    TiList m_arcIds;
    bool m_arcsComplete = false;
    bool m_palFound = false;
    // The PAL section has been read to its end (or was not found).
    bool m_palDone = false;
    int32_t m_precision = 2;
    bool m_compressed = false;
    // A line too long was met: nothing more is read until the file is read from its start.
    bool m_lineTooLong = false;
    int64_t m_startPosition = 0;
    size_t m_nextArc = 0;
    int32_t m_featuresRead = 0;
    int32_t m_palPrecision = 2;
    int32_t m_kind = 0;
};

// The export format in the newer vector file front: the feature's numeric id is its id text and
// its caption; the PAT columns are handed out through the front.
class TE00FormatReader : public av_file::TvecFormatReader {
public:
    // False (reads as empty) when the file opens neither an ARC nor a LAB section.
    bool Open(const std::string& path, TvecObject& current) override;
    av_file::Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    const Tcolumns* Columns() override { return &m_reader.Columns(); }

private:
    TreadE00 m_reader;
    av_file::Textent m_extent;
};

} // namespace av_e00
