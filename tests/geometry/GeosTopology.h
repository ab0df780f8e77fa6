// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <string>
#include <vector>

// GEOS (through tests/support/GeosReference.h) as the reference of the topology tests: polygon
// faces of line work, clipping at a rectangle, offset curves and points along lines. Geometries
// pass as WKT built from our coordinate lists.
namespace geometrytest {

struct GeosFace {
    double area = 0;
    // Of the exterior ring.
    bool clockwise = false;
    int holes = 0;
};

std::string LinesWkt(const TpolyXyValues& lines);
std::string PolygonWkt(const TpolyXyValues& rings);

// The area of the ring less the union of the other rings (GEOS unary union and difference).
double GeosAreaLessUnion(const Txyvalues& ring, const TpolyXyValues& others);

// The faces GEOS polygonize makes of the lines after noding them (unary union).
std::vector<GeosFace> GeosPolygonize(const TpolyXyValues& lines);
// Area (polygons) or length (lines) of the geometry clipped at the rectangle.
double GeosClippedArea(const std::string& wkt, double minX, double minY, double maxX, double maxY);
double GeosClippedLength(const std::string& wkt, double minX, double minY, double maxX, double maxY);

// The Hausdorff distance (densified to a twentieth of each segment) between a line and GEOS's
// offset curve of another line at the distance to its right, with round joins of 32 segments a
// quarter circle (close to the true arcs).
double GeosRightOffsetDeviation(const Txyvalues& line, double distance, const Txyvalues& offset);
// The point at the distance along the line.
TxyRec GeosInterpolate(const Txyvalues& line, double distance);

} // namespace geometrytest
