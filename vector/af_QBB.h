// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/LogBook.h"
#include "geometry/ag_Trig.h"
#include "vector/av_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TstringKeys;

// Reader of data-library files (".qbb"): a text file in sections that stores one or more
// geometries, each a table of integer vertices, lines that run along stretches of that table,
// loops made of lines, polygons made of loops, and points. Read only.
//
// The file opens with "[header]" (one geometry follows) or "[contains]" (a "[geometry]" list of a
// "count" and that many names follows, then the geometries in that order, their sections named
// "geometry," + name + "," + section). A geometry's header holds "units" (the divisor of its
// integers: "metres" 1, "cm" 0.01, "mm" 0.001, "km" 1000, "yard" 0.9144, "foot" 0.3048, "inch"
// 0.0254, "degrees x 10000" 10000) and "bounds" (min x, min y, max x, max y); its sections
// "points", "lines", "loops", "polygons" and "vertices" (the last) each open with a line whose
// text after "=" counts the entries, then one "number=key=value,..." line per entry. A vertex
// (vx, vy) lies at (vx / divisor + min x, vy / divisor + min y) of the extent, as does a point.
//
// References are checked: a line whose stretch leaves the vertex table, a loop's line number or a
// polygon's loop number that names nothing (or repeats one it already holds: a loop walks each
// line once in each direction, a polygon holds each loop once), and a section holding fewer
// entries than its count are skipped with a log line naming the file, the section and the entry (`LogLines`);
// what remains is read. Objects are handed out as `TvecObject`s: all polygons (kind 6, one ring per loop),
// then all lines (kind 2), then all points (kind 1).
namespace af_QBB {

class Tgeometry;

// What every entry keeps: its place in its list (from 0), its number (the key before "=" of its
// line), caption and id, and the label keys of its line, which are kept as read and not used.
class Tentity {
public:
    Tgeometry* geometry = nullptr;
    int32_t index = 0;
    int32_t number = 0;
    std::string caption;
    std::string id;
    std::string feature, labelX, labelY, labelR, tipX, tipY, hJustify, vJustify;

    void ReadKeys(const TstringKeys& keys);
};

class Tpoint : public Tentity {
public:
    double x = 0; // as stored
    double y = 0;
};

class Tline : public Tentity {
public:
    int32_t start = 0; // first vertex number
    int32_t count = 0; // number of vertices
    int32_t left = -1; // polygon numbers on either side, -1 when none
    int32_t right = -1;
    int32_t level = 0;
    // The stretch lies in the vertex table.
    bool valid = false;
    // Positions (from 0) of the left and right polygons among the polygons, -1 when none.
    int32_t leftPolygon = -1;
    int32_t rightPolygon = -1;

    // The points in coordinates of the extent; the extent of the points.
    const Txyvalues& Points();
    TxyRec Point(int32_t index);
    void Extent(double& minX, double& minY, double& maxX, double& maxY);

private:
    void Update();
    Txyvalues m_points;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    bool m_stale = true;
};

// A ring: signed line numbers counted from 1; a negative number walks the line backwards.
class Tloop {
public:
    Tgeometry* geometry = nullptr;
    int32_t index = 0;
    TiList lines;
};

class Tpolygon : public Tentity {
public:
    TiList loops; // loop indexes from 0
};

// Texts are counted among the objects but the file never holds one.
class Ttext : public Tentity {
public:
    Txyvalues points;
};

using Tpoints = std::vector<Tpoint>;
using Tlines = std::vector<Tline>;
using Tpolygons = std::vector<Tpolygon>;
using Ttexts = std::vector<Ttext>;

class Tgeometry {
public:
    Tgeometry() = default;
    Tgeometry(const Tgeometry&) = delete;
    Tgeometry& operator=(const Tgeometry&) = delete;

    // Reads the next object of any kind into the current object; false after the last.
    bool NextObject();
    // Reads the next object meeting the box (x1, y1 and x2, y2 are two corners): polygons and
    // lines whose extent overlaps it, points inside it, edges included. False after the last.
    bool NextObjectInBox(double x1, double y1, double x2, double y2);
    TvecObject& CurrentObject() { return m_object; }
    int32_t ObjectCount() const;

    // Vertex n (from 1) in coordinates of the extent; n must be in the table.
    TxyRec Vertex(int32_t n) const;
    // The points of a loop: those of its lines in order, each further line without its first
    // point (the joint it shares with the line before).
    Txyvalues LoopPoints(const Tloop& loop);

    std::string name;
    std::vector<std::pair<int32_t, int32_t>> vertices;
    double unitDivisor = 1.0;
    std::vector<Tloop> loops;
    // On until the geometry has a vertex or a point.
    bool empty = true;
    int32_t bounds[4] = {0, 0, 0, 0};
    int32_t currentIndex = -1;
    int32_t objectCounter = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double progress = 0;
    Tpoints points;
    Tlines lines;
    Tpolygons polygons;
    Ttexts texts;

private:
    bool Next(bool inBox, double minX, double minY, double maxX, double maxY);
    bool TakePolygon(size_t index, bool inBox, double x1, double y1, double x2, double y2);
    bool TakeLine(size_t index, bool inBox, double x1, double y1, double x2, double y2);
    bool TakePoint(size_t index, bool inBox, double x1, double y1, double x2, double y2);

    TvecObject m_object;
};

class Tqbb {
public:
    // Reads the file: true when its first line is "[header]" or "[contains]" (the geometries are
    // then made and read), false for any other file or one that cannot be read.
    bool Load(const std::string& fileName);
    int32_t GeometryCount() const { return static_cast<int32_t>(m_geometries.size()); }
    Tgeometry& Geometry(int32_t index) { return *m_geometries[static_cast<size_t>(index)]; }
    void Clear();
    // The references and sections passed over by the last load.
    const std::vector<std::string>& LogLines() const { return m_log.Lines(); }

private:
    std::vector<std::unique_ptr<Tgeometry>> m_geometries;
    TlogBook m_log;
};

} // namespace af_QBB
