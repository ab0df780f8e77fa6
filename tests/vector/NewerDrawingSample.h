// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrawingBytes.h"

#include <initializer_list>
#include <string>
#include <utility>

// Newer-variant drawing fixtures, built record by record: a 48-byte header (length, kind,
// extents as doubles, id, text length), the key=value text and the body.
namespace newerdrawing {

struct Box {
    double minX, minY, maxX, maxY;
};

inline std::string NewRecord(int kind, Box box, int id, const std::string& text, const std::string& body) {
    DrawingBytes record;
    record.i32(48 + static_cast<int64_t>(text.size() + body.size())).i32(kind);
    record.f64(box.minX).f64(box.minY).f64(box.maxX).f64(box.maxY).i32(id).i32(
        static_cast<int64_t>(text.size()));
    return record.bytes + text + body;
}

inline std::string Points(std::initializer_list<std::pair<double, double>> points, bool counted = true) {
    DrawingBytes body;
    if (counted) {
        body.i32(static_cast<int64_t>(points.size()));
    }
    for (const auto& [x, y] : points) {
        body.f64(x).f64(y);
    }
    return body.bytes;
}

inline std::string Ids(std::initializer_list<int> ids, bool withFlagWord) {
    DrawingBytes body;
    if (withFlagWord) {
        body.i32(0);
    }
    body.i32(static_cast<int64_t>(ids.size()));
    for (int id : ids) {
        body.i32(id);
    }
    return body.bytes;
}

// A newer-variant drawing: a point, shared edges and rings, two polygons built from them (one
// using an edge of the other backwards), one built from a ring that is missing, a text, a
// polygon with two rings and a raster.
inline std::string SampleFile() {
    std::string file = NewRecord(100, {-10, -10, 20, 20}, 0, "data field=", "");
    file += NewRecord(1, {1, 2, 1, 2}, 1, "object.caption=P1,label.hjustify=curved,object.feature=7",
                      Points({{1, 2}}, false));
    file += NewRecord(2, {0, 0, 10, 10}, 10, "", Points({{0, 0}, {10, 0}, {10, 10}}));
    file += NewRecord(2, {0, 0, 10, 10}, 11, "", Points({{0, 0}, {0, 10}, {10, 10}}));
    file += NewRecord(2, {2, 2, 4, 4}, 12, "", Points({{2, 2}, {2, 4}, {4, 4}}));
    file += NewRecord(2, {2, 2, 4, 4}, 13, "", Points({{4, 4}, {4, 2}, {2, 2}}));
    file += NewRecord(2, {0, -10, 10, 10}, 14, "", Points({{0, 0}, {10, -10}, {10, 10}}));
    file += NewRecord(5, {0, 0, 10, 10}, 100, "", Ids({10, -11}, true));
    file += NewRecord(5, {2, 2, 4, 4}, 101, "", Ids({12, 13}, true));
    file += NewRecord(5, {0, -10, 10, 10}, 102, "", Ids({-10, 14}, true));
    file += NewRecord(52, {0, 0, 10, 10}, 200, "object.caption=Field", Ids({100, 101}, false));
    file += NewRecord(52, {0, -10, 10, 10}, 201, "", Ids({102}, false));
    file += NewRecord(52, {0, 0, 10, 10}, 202, "object.caption=Broken", Ids({100, 999}, false));
    file +=
        NewRecord(20, {5, 5, 6, 5}, 30, "object.caption=Hi,label.rotation=30,text.height=2.5,object.id=zzz",
                  Points({{5, 5}, {6, 5}}));
    DrawingBytes twoRings;
    twoRings.i32(2).bytes +=
        Points({{15, 15}, {15, 19}, {19, 19}, {15, 15}}) + Points({{16, 16}, {17, 17}, {16, 17}, {16, 16}});
    file += NewRecord(6, {15, 15, 19, 19}, 40, "object.caption=Pair", twoRings.bytes);
    DrawingBytes raster;
    raster.i32(1).i32(1).i32(8).i32(4).zeros(4);
    file += NewRecord(60, {0, 0, 1, 1}, 50, "", raster.bytes);
    return file;
}

} // namespace newerdrawing
