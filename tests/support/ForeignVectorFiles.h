// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small files of the foreign vector formats the import tests read, made here as text: an
// ArcInfo export coverage, a Digital Line Graph, a land use and land cover quadrangle and
// TIGER/Line records.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace foreignfiles {

// ArcInfo export files.

inline std::string Padded(std::string text, size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

inline std::string Int10(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%10lld", value);
    return text;
}

inline std::string Coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%14.7E", value);
    return text;
}

// An ARC record in single precision: two vertices a line.
inline std::string Arc(int number, const std::vector<std::pair<double, double>>& vertices) {
    std::string text = Int10(number) + Int10(number) + Int10(1) + Int10(2) + Int10(0) + Int10(0) +
                       Int10(static_cast<long long>(vertices.size())) + "\n";
    for (size_t i = 0; i < vertices.size(); ++i) {
        text += Coordinate(vertices[i].first) + Coordinate(vertices[i].second);
        if (i % 2 == 1 || i + 1 == vertices.size())
            text += "\n";
    }
    return text;
}

inline const std::string kArcEnd =
    Int10(-1) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + "\n";

// A PAL record in single precision: the count and box, then two triples a line.
inline std::string Pal(const std::vector<int>& arcs) {
    std::string text = Int10(static_cast<long long>(arcs.size())) + Coordinate(0) + Coordinate(0) +
                       Coordinate(30) + Coordinate(30) + "\n";
    for (size_t i = 0; i < arcs.size(); ++i) {
        text += Int10(arcs[i]) + Int10(0) + Int10(0);
        if (i % 2 == 1 || i + 1 == arcs.size())
            text += "\n";
    }
    return text;
}

inline const std::string kPalEnd =
    Int10(-1) + Coordinate(0) + Coordinate(0) + Coordinate(0) + Coordinate(0) + "\n";

inline std::string Arcs() {
    return "ARC  2\n" + Arc(1, {{5, 5}}) + Arc(2, {{0, 0}, {1, 1}}) + Arc(3, {{0, 0}, {10, 0}, {10, 10}}) +
           Arc(5, {{0, 0}, {0, 10}, {10, 10}}) + Arc(7, {{20, 20}, {30, 20}, {30, 30}, {20, 20}}) + kArcEnd;
}

// An item definition: name in columns 1-16, width in 17-19, type in 36-37.
inline std::string Item(const std::string& name, int width, int type) {
    char widthText[8];
    std::snprintf(widthText, sizeof widthText, "%3d", width);
    return Padded(Padded(name, 16) + widthText, 35) + std::to_string(type) + "\n";
}

inline std::string PatTable() {
    std::string text = "IFO  2\nCOV.PAT         XX   4   4  34         3\n";
    text += Item("AREA", 4, 40) + Item("COV#", 4, 50) + Item("NAME", 8, 20) + Item("FLAG", 1, 20);
    const auto record = [](double area, int number, const std::string& name, char flag) {
        return Coordinate(area) + Padded(std::to_string(number), 11) + Padded(name, 8) + flag + "\n";
    };
    text += record(-900, 1, "outer", 'N') + record(100, 2, "field", 'T') + record(12.5, 3, "wood", 'F');
    return text + "EOI\n";
}

inline std::string E00Coverage(bool withPal) {
    std::string text = "EXP  0 /WORK/COV.E00\n" + Arcs();
    if (withPal)
        text += "PAL  2\n" + Pal({2}) + Pal({3, -5, 0, 7}) + Pal({7}) + Pal({2}) + Pal({3}) + kPalEnd;
    return text + PatTable() + "EOS\n";
}

// Digital Line Graphs.

// Records of an optional-format graph: corners, two nodes, four lines and one area with the
// references 3, -4, 0, 9 (line 5 is referenced by no area).
inline const std::vector<std::string> kDlgRecords = {
    "TEST QUAD DLG-3",
    "SW       45.000000 -120.000000   -100.00     -50.00",
    "NW       45.100000 -120.000000   -100.00     500.00",
    "NE       45.100000 -119.900000    800.00     500.00",
    "SE       45.000000 -119.900000    800.00     -50.00",
    "N      1      0.00      0.00",
    "N      2     10.00     10.00",
    "L      3      1      2      1      2      3",
    "     0.00      0.00     10.00      0.00",
    "    10.00     10.00",
    "L      4      1      2      2      1      3",
    "     0.00      0.00      0.00     10.00     10.00     10.00",
    "L      9      0      0      2      1      4",
    "    20.00     20.00     30.00     20.00     30.00     30.00     20.00     20.00",
    "A      1     50.00     60.00      4",
    "     3     -4      0      9",
};

inline std::string DlgAsLines(const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& record : records)
        text += record + "\n";
    return text;
}

inline std::string DlgAsFixed(const std::vector<std::string>& records, size_t length) {
    std::string text;
    for (std::string record : records) {
        record.resize(length, ' ');
        text += record;
    }
    return text;
}

// Land use and land cover files.

inline std::string Int(long long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", width, value);
    return text;
}

inline std::string GrsRecord(std::string text) {
    text.resize(80, ' ');
    return text;
}

// A block of 5-wide values rounded up to whole records.
inline std::string GrsValues(const std::vector<long long>& values) {
    std::string text;
    for (const long long value : values)
        text += Int(value, 5);
    text.resize((text.size() + 79) / 80 * 80, ' ');
    return text;
}

// One map section: two arcs (a square of 100 m and a triangle further out), a polygon of class
// 21 made of arc 1, a part break and arc 2, and a polygon named by a longer class text made of
// arc 2 backwards. Coordinates are tens of metres from the zone's 100 km origin.
inline std::string GrsQuadrangle(int mapType) {
    // Header: sections 1 and the map type in the first record, extents in the second, the two
    // corners (45°30'15" N 93°20'30" W and 45°00'00" N 92°50'00" W) in the third.
    std::string text = GrsRecord(std::string(40, ' ') + Int(1, 5) + Int(mapType, 5));
    text += GrsRecord(Int(0, 5) + Int(0, 5) + Int(100, 5) + Int(100, 5));
    text += GrsRecord("    453015    932030" + std::string(40, ' ') + "    450000    925000");
    text += GrsRecord("");
    text += GrsRecord("TEST QUADRANGLE");
    const std::vector<long long> coordinates = {0, 0,  10, 0,  10, 10, 0,  10, 0,
                                                0, 20, 20, 30, 20, 30, 30, 20, 20};
    const std::vector<long long> arcList = {0, 1, 0, 2, -2};
    text += GrsRecord(Int(0, 5) + Int(2, 5) + Int(static_cast<long long>(coordinates.size()), 5) + Int(2, 5) +
                      Int(static_cast<long long>(arcList.size()), 5));
    text += GrsRecord(Int(1, 5) + Int(10, 5));
    text += GrsRecord(Int(2, 5) + Int(18, 5));
    text += GrsValues(coordinates);
    text += GrsRecord(Int(1, 5) + Int(4, 5) + Int(5, 5) + Int(5, 5) + Int(21, 10) + Int(12345, 10));
    text += GrsRecord(Int(2, 5) + Int(5, 5) + Int(25, 5) + Int(25, 5) + "URBAN EDGE" + Int(500, 10));
    text += GrsValues(arcList);
    return text;
}

// TIGER/Line records.

// Puts the text into the record at the one-based column, right-aligned in the width.
inline void Put(std::string& record, size_t column, size_t width, const std::string& text,
                bool right = true) {
    if (record.size() < column - 1 + width)
        record.resize(column - 1 + width, ' ');
    const std::string field = right ? std::string(width - std::min(width, text.size()), ' ') + text : text;
    record.replace(column - 1, width, field.substr(0, width));
}

inline std::string Millionths(double degrees) {
    char text[16];
    std::snprintf(text, sizeof text, "%+d", static_cast<int>(degrees * 1000000));
    return text;
}

struct Tchain {
    std::string lineId;
    std::string name;
    std::string featureClass; // letter and digit
    std::string countyLeft = "001", countyRight = "001";
    std::string tractLeft = "000100", tractRight = "000100";
    double startX = -90, startY = 40, endX = -89, endY = 41;
};

inline std::string Rt1(const Tchain& chain) {
    std::string record(228, ' ');
    Put(record, 1, 5, "10000", false);
    Put(record, 6, 10, chain.lineId);
    Put(record, 20, 30, chain.name, false);
    Put(record, 56, 2, chain.featureClass, false);
    Put(record, 135, 3, chain.countyLeft);
    Put(record, 138, 3, chain.countyRight);
    Put(record, 171, 6, chain.tractLeft);
    Put(record, 177, 6, chain.tractRight);
    Put(record, 191, 10, Millionths(chain.startX));
    Put(record, 201, 9, Millionths(chain.startY));
    Put(record, 210, 10, Millionths(chain.endX));
    Put(record, 220, 9, Millionths(chain.endY));
    return record + "\n";
}

// A shape record of up to ten points; the rest blank (longitude and latitude 0).
inline std::string Rt2(const std::string& lineId, const std::vector<std::pair<double, double>>& points,
                       int sequence = 1) {
    std::string record(208, ' ');
    Put(record, 1, 5, "20000", false);
    Put(record, 6, 10, lineId);
    Put(record, 16, 3, std::to_string(sequence));
    for (size_t k = 1; k <= 10; ++k) {
        const auto point = k <= points.size() ? points[k - 1] : std::pair<double, double>{0, 0};
        Put(record, 19 * k, 10, Millionths(point.first));
        Put(record, 19 * k + 10, 9, Millionths(point.second));
    }
    return record + "\n";
}

} // namespace foreignfiles
