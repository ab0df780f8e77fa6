// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Hand-built NTF files for the tests: records are given by their data (positions 1-based, as the
// readers count them) and laid out as the standard's 80-column lines, a record longer than 76
// characters going on in continuation lines ("00" ... "1%" then "0%" on the last).
namespace testsupport {

// The text cut or padded with blanks to the width.
inline std::string NtfPad(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The number with leading zeros to the width.
inline std::string NtfDigits(int64_t value, size_t width) {
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    if (value < 0) {
        text[0] = '-';
    }
    return text;
}

// The lines of one record; `piece` is the data per line.
inline std::string NtfRecordLines(int type, const std::string& data, size_t piece = 76) {
    std::string lines;
    size_t at = 0;
    std::string descriptor = NtfDigits(type, 2);
    do {
        const std::string part = data.substr(at, piece);
        at += piece;
        const bool more = at < data.size();
        lines += descriptor + part + (more ? "1" : "0") + "%\r\n";
        descriptor = "00";
    } while (at < data.size());
    return lines;
}

class NtfFileBuilder {
public:
    // Volume header: the level at data position 55, the version (x 100) at 56-59.
    NtfFileBuilder& Volume(int level = 3, int version = 200) {
        return Add(1,
                   NtfPad("ORDNANCE SURVEY     19990101", 54) + NtfDigits(level, 1) + NtfDigits(version, 4));
    }
    // Database header: the name at 1-20, the product version text at 77-96, the data year at
    // 97-100.
    NtfFileBuilder& Database(const std::string& name, const std::string& productVersion = "LL 1.0",
                             int year = 1999) {
        return Add(2, NtfPad(name, 20) + NtfPad("", 56) + NtfPad(productVersion, 20) + NtfDigits(year, 4));
    }
    // Feature classification: the code at 1-4, the description from 35, ended by "\".
    NtfFileBuilder& FeatureClass(int code, const std::string& description) {
        return Add(5, NtfDigits(code, 4) + NtfPad("", 30) + description + "\\");
    }
    // Section header: coordinate length, multiplier in thousandths (10 is 0.01), origin, the
    // extents from the origin (95-114) and the scale at 181-189 (the third line's characters 31-39).
    NtfFileBuilder& Section(int64_t originX, int64_t originY, int coordinateLength = 6, int multiplier = 10,
                            int scale = 1250, int64_t sizeX = 0, int64_t sizeY = 0) {
        std::string data = NtfPad("SU12NE", 10) + "12" + NtfDigits(coordinateLength, 5) + "1" +
                           NtfDigits(multiplier, 10) + NtfDigits(coordinateLength, 5) + "1" +
                           NtfDigits(10, 10) + NtfDigits(originX, 10) + NtfDigits(originY, 10) +
                           NtfDigits(0, 10) + NtfDigits(0, 10) + NtfDigits(0, 10) + NtfDigits(sizeX, 10) +
                           NtfDigits(sizeY, 10);
        data = NtfPad(data, 180) + NtfDigits(scale, 9); // the third line's characters 31-39
        return Add(7, data);
    }
    // A geometry record of vertices given in file units (before the multiplier).
    NtfFileBuilder& Geometry(int id, const std::vector<std::pair<int64_t, int64_t>>& points, int length = 6,
                             bool threeD = false) {
        std::string data = NtfDigits(id, 6) + (points.size() == 1 ? "1" : "2") + NtfDigits(points.size(), 4);
        for (const auto& [x, y] : points) {
            data += NtfDigits(x, length) + NtfDigits(y, length);
            data += threeD ? NtfDigits(0, length) + "00" : "0";
        }
        return Add(threeD ? 22 : 21, data + "0");
    }
    // Land-Line records: a line (id, feature code), a point, a name and its position.
    NtfFileBuilder& Line(int id, int code) {
        return Add(23, NtfDigits(id, 6) + NtfDigits(id, 6) + "00" + NtfDigits(code, 4));
    }
    NtfFileBuilder& Point(int id, int code) {
        return Add(15, NtfDigits(id, 6) + NtfDigits(id, 6) + "00" + NtfDigits(code, 4) + "0000");
    }
    NtfFileBuilder& Name(int id, int code, const std::string& text, int height = 35, char digit = '4',
                         int orientation = 900) {
        Add(11,
            NtfDigits(id, 6) + NtfDigits(code, 4) + NtfDigits(static_cast<int64_t>(text.size()), 2) + text);
        return Add(12,
                   "0001" + NtfDigits(height, 3) + std::string(1, digit) + NtfDigits(orientation, 4) + "0");
    }
    NtfFileBuilder& End() { return Add(99, "END OF VOLUME"); }
    NtfFileBuilder& Add(int type, const std::string& data) {
        m_bytes += NtfRecordLines(type, data);
        return *this;
    }
    NtfFileBuilder& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A small Land-Line sheet at (415000, 125000) in centimetres: a line of code 1, a point of
// code 49 and a name of code 1211.
inline std::string LandLineSample() {
    NtfFileBuilder file;
    file.Volume(2)
        .Database("LAND-LINE.93")
        .FeatureClass(1, "Building outline")
        .FeatureClass(49, "Spot height");
    file.Section(415000, 125000, 6, 10, 1250);
    file.Line(1, 1).Geometry(101, {{1000, 2000}, {3000, 2000}, {3000, 4500}});
    file.Point(2, 49).Geometry(102, {{2500, 2500}});
    file.Name(3, 1211, "Church", 35, '4', 900).Geometry(103, {{4000, 4000}});
    return file.End().Bytes();
}

// Boundary-Line: an area-code list, two lines, a polygon whose chain takes the second line
// backwards, and the collection that names it.
inline std::string BoundaryLine(int year, const char* areaCode = "CTY") {
    // Each link and the polygon carry an (empty) attribute record, as the data sets' record
    // groups do; the product version names the layout of 2000 from 2002 on.
    NtfFileBuilder file;
    file.Volume(3).Database("BOUNDARY-LINE", year < 2002 ? "A10N_FC" : "A20N_FC", year);
    file.Add(42, NtfPad("", 10) + "AC" + NtfPad("", 5) + "002" + "CTY\\County\\DIS\\District\\");
    file.Section(400000, 100000, 6, 10, 1250, 1000, 1000);
    file.Add(23, NtfDigits(1, 6) + NtfDigits(1, 6) + "00" + "0000");
    file.Geometry(1, {{0, 0}, {10000, 0}, {10000, 10000}});
    file.Add(14, NtfDigits(1, 6) + "0");
    file.Add(23, NtfDigits(2, 6) + NtfDigits(2, 6) + "00" + "0000");
    file.Geometry(2, {{0, 0}, {0, 10000}, {10000, 10000}});
    file.Add(14, NtfDigits(2, 6) + "0");
    file.Add(31, NtfDigits(7, 6) + "0001");
    file.Add(14, NtfDigits(7, 6) + "0");
    file.Add(24, NtfDigits(7, 6) + "0002" + NtfDigits(1, 6) + "1" + NtfDigits(2, 6) + "2");
    file.Add(34, NtfDigits(9, 6) + "0001" + "31" + NtfDigits(7, 6));
    if (year < 2002) {
        file.Add(14, NtfDigits(9, 6) + NtfPad("", 10) + NtfPad("Wessex", 6) + NtfPad("", 6) + areaCode +
                         "  " + "Wessex County\\");
    } else {
        file.Add(14, NtfDigits(9, 6) + NtfPad("", 24) + NtfPad("Wessex", 7) + NtfPad("", 6) + areaCode +
                         "  " + "Wessex County\\");
    }
    return file.End().Bytes();
}

// Address-Point and Code-Point: attribute descriptions, then a point with its attributes.
inline std::string PostalPoints(const std::string& database) {
    NtfFileBuilder file;
    file.Volume(2).Database(database);
    file.Add(40, "PC" + NtfPad("", 3) + "A" + NtfPad("", 4) + "Postcode\\");
    file.Add(40, "BN" + std::string("  ") + " " + "I" + NtfPad("", 4) + "RM Building number\\");
    file.Add(40, "TN" + std::string("  ") + " " + "A" + NtfPad("", 4) + "RM Thoroughfare\\");
    file.Add(40, "RV" + std::string("008") + "A" + NtfPad("", 4) + "RM Version Date\\");
    file.Section(0, 0, 8, 100, 1250);
    file.Add(15, NtfDigits(1, 6) + NtfDigits(1, 6) + "00" + "0000");
    file.Geometry(1, {{4123456, 1234567}}, 8);
    file.Add(14, NtfDigits(1, 6) + "PCSO16 7BA\\BN0012\\TNHigh Street\\RV20010101" + "0");
    return file.End().Bytes();
}

// Contours: lines with heights in the line record, spot heights named from their geometry.
inline std::string Contours(const std::string& database) {
    NtfFileBuilder file;
    file.Volume(2).Database(database).Section(400000, 100000, 6, 1000);
    file.Add(23, NtfDigits(1, 6) + "H" + "0" + "001250" + "0201");
    file.Geometry(1, {{0, 0}, {100, 100}});
    file.Add(14, NtfDigits(1, 6) + "HT" + "012500" + "0");
    file.Add(15, NtfDigits(2, 6) + NtfDigits(2, 6) + "00" + "0301");
    file.Add(21, NtfDigits(2, 6) + "1" + "0001" + "000050000050" + "0" + "0012345");
    return file.End().Bytes();
}

// A height grid in the Landranger form: 2 columns of 3 rows of 50 m cells at (400000, 100000),
// the second column one height short.
inline std::string LandrangerGrid() {
    NtfFileBuilder file;
    file.Volume(5).Database("OS_LANDRANGER_DTM").Section(0, 0);
    file.Add(50, "0" + NtfPad("", 9) + "0002" + "0003" + NtfPad("", 4) + NtfDigits(400000, 10) +
                     NtfDigits(100000, 10));
    file.Add(51, NtfPad("", 24) + "0001" + NtfPad("", 53) + "0010" + "0020" + "0030");
    file.Add(51, NtfPad("", 24) + "0002" + NtfPad("", 53) + "0040" + "0050");
    return file.End().Bytes();
}

} // namespace testsupport
