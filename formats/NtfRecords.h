// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The record layer of Ordnance Survey NTF files (BS 7567), shared by the NTF converter, the
// product recognition and the Land-Line reader of the newer front.
//
// An NTF file is a text file of records, one a line. A line's first two characters are the
// record's descriptor (a two-digit type), its last two a continuation mark ("1": the record goes
// on in the next line) and an end mark. A record's data is the text from the third character up
// to the continuation mark; continuation lines add their own data, again from their third
// character and without their last two. Positions in the data are 1-based: the standard's column
// minus 2. A position past the end of the data reads as a blank, so a short record gives blank
// or zero fields, never a fault.

// Record types.
enum NtfRecordType : int {
    NtfVolumeHeader = 1,
    NtfDatabaseHeader = 2,
    NtfFeatureClass = 5,
    NtfSectionHeader = 7,
    NtfName = 11,
    NtfNamePosition = 12,
    NtfAttributes = 14,
    NtfPoint = 15,
    NtfGeometry2D = 21,
    NtfGeometry3D = 22,
    NtfLine = 23,
    NtfChain = 24,
    NtfPolygon = 31,
    NtfComplexPolygon = 33,
    NtfCollection = 34,
    NtfAttributeDescription = 40,
    NtfCodeList = 42,
    NtfGridHeader = 50,
    NtfGridData = 51,
    NtfVolumeEnd = 99,
};

// The most data a record may gather over its continuation lines: well above the longest a record
// of the standard holds (a three-dimensional geometry of 9,999 vertices comes to about 320 KB).
inline constexpr size_t MaxNtfRecordBytes = 1 << 20;

struct NtfRecord {
    int type = -1; // the descriptor as a number; -1 when it is not two digits
    std::string data;
    int64_t lines = 0;    // the lines it was read from, its continuation lines included
    bool tooLong = false; // its data ran past `MaxNtfRecordBytes`: it holds none
};

// The text a reader reports for a record that ran too long, after the file's name.
std::string NtfRecordTooLongText(const NtfRecord& record);

// The data part of one line (empty for a line shorter than four characters) and whether the line
// continues in the next one.
std::string_view NtfLineData(std::string_view line);
bool NtfLineContinues(std::string_view line);
// The descriptor of a line as a number, -1 when its first two characters are not digits.
int NtfLineType(std::string_view line);

// Reads the next record through `nextLine` (a callable `bool (std::string&)` that answers false
// when no line is left): its type from the first line, its data joined over the continuation
// lines. A record whose data would grow past `MaxNtfRecordBytes` is read to its last line and
// marked too long, without its data, so that the reader can pass it over and say why. False
// when no line was left to start a record.
template <typename NextLine> bool ReadNtfRecord(NextLine&& nextLine, NtfRecord& record, std::string& line) {
    if (!nextLine(line)) {
        return false;
    }
    record.type = NtfLineType(line);
    record.data.assign(NtfLineData(line));
    record.lines = 1;
    record.tooLong = false;
    while (NtfLineContinues(line) && nextLine(line)) {
        ++record.lines;
        const std::string_view piece = NtfLineData(line);
        if (record.tooLong) {
            continue;
        }
        if (piece.size() > MaxNtfRecordBytes - record.data.size()) {
            record.tooLong = true;
            record.data.clear();
            record.data.shrink_to_fit();
            continue;
        }
        record.data.append(piece);
    }
    return true;
}

// The characters at positions from..to (1-based, both included) of the data, as far as the data
// reaches: positions past its end give a shorter or empty text.
std::string_view NtfField(std::string_view data, size_t from, size_t to);
// The data from position `from` on.
std::string_view NtfFieldFrom(std::string_view data, size_t from);
// The field without surrounding blanks, as text in memory (UTF-8; the file's bytes are taken as
// UTF-8 when valid, else as Windows-1252).
std::string NtfFieldText(std::string_view data, size_t from, size_t to);
std::string NtfText(std::string_view bytes);
// The field as a whole number or a number: blanks round it are dropped, a blank field gives 0,
// and so does a field that is not a number as a whole.
int64_t NtfFieldInteger(std::string_view data, size_t from, size_t to);
double NtfFieldNumber(std::string_view data, size_t from, size_t to);
// A text without its leading zeros, one character kept ("0021" gives "21", "000" gives "0").
std::string WithoutLeadingZeros(std::string_view text);

// How the coordinates of a section are written: characters per coordinate, the multiplier that
// makes them metres, and the section's origin that is added.
struct NtfCoordinateForm {
    int length = 10;
    double multiplier = 0.01;
    double originX = 0;
    double originY = 0;
};

// Takes the coordinate length (positions 13-17, 0 gives 10), the multiplier (positions 19-28 /
// 1000; a blank or zero one keeps the multiplier in force) and the origin (positions 45-54 and
// 55-64) from a section header record.
void ReadNtfSectionHeader(std::string_view data, NtfCoordinateForm& form);

// The vertices of a geometry record (type 21, x y and one more character per vertex; type 22,
// x y z and two more, z passed over), in metres. The count at positions 8-11 is kept to the
// vertices whose x begins inside the data, so a damaged count costs no memory; a record of
// another type gives none. `end` receives the position just after the last coordinate read.
void ReadNtfVertices(const NtfRecord& record, const NtfCoordinateForm& form,
                     std::vector<std::pair<double, double>>& vertices, size_t* end = nullptr);

// Text alignment from the position digit of a name position record (position 8): the painter's
// codes 0 left, 1 centre, 2 right; digits 0-2 left, 3-5 centre, 6-8 right, others left.
int NtfTextAlignment(char digit);
