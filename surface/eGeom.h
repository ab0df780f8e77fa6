// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <memory>
#include <vector>

// Angle routines in extended precision for the sun-position code (angles in radians), and the
// plane-geometry records of the same unit: lines, crossings, polylines and polygons. The records
// hold state only; nothing computes with them. Each record owns the records it holds.

long double eArcTan2(long double y, long double x);
// `eArcTan2`, except that x = 0 gives π/2 for y >= 0 and -π/2 for y < 0.
long double eArcTan2Safe(long double y, long double x);
// From `eArcTan2` and sqrt(1 - x²); arguments beyond -1..1 give NaN.
long double eArcCos(long double x);
long double eArcSin(long double x);
long double eTan(long double angle);
void eSinCos(long double angle, long double& sine, long double& cosine);

// A point in extended precision, and its dynamic array beside the double-precision `Txyvalues`.
struct TxyRecE {
    long double x = 0;
    long double y = 0;
};
using TxyvaluesE = std::vector<TxyRecE>;

namespace eGeom {

class Tline {};

class TpointAndLine {
public:
    uint8_t Flag = 0; // 1 when owned by a `TpointAndPolyline`
};

// The crossing of two lines and what a search for it found.
class Tcross {
public:
    Tcross();
    // Each stores the line and clears the result state.
    void SetFirstLine(std::unique_ptr<Tline> line);
    void SetSecondLine(std::unique_ptr<Tline> line);

    std::unique_ptr<Tline> FirstLine;
    std::unique_ptr<Tline> SecondLine;
    std::unique_ptr<TpointAndLine> PointAndLine;
    bool Found = false;
    int32_t ResultIndex = -1;
    uint8_t FlagA = 0;
    uint8_t FlagB = 0;
    long double Tolerance = 1e-4L;

private:
    void ClearResult();
};

class TpolyLine {
public:
    TpolyLine() { Reset(); }
    // Count 0, flag 0, bounds set to an empty box (minimum 9.9e32, maximum -9.9e32); the point
    // arrays are kept (they go with the polyline).
    void Reset();

    long double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    int32_t Count = 0;
    uint8_t Flag = 0;
    Txyvalues Points;
    TxyvaluesE PointsE;
};

class TpointAndPolyline {
public:
    TpointAndPolyline();
    std::unique_ptr<Tline> Line;
    std::unique_ptr<TpointAndLine> PointAndLine; // its flag set to 1
};

class Tpolygon {
public:
    Tpolygon();
    std::unique_ptr<TpointAndPolyline> PointAndPolyline;
    std::vector<std::unique_ptr<TpolyLine>> PolyLines;
};

// The shared instance of each record, made at first use and freed when the program ends.
struct TsharedRecords {
    Tcross cross;
    Tline line;
    TpointAndLine pointAndLine;
    TpointAndPolyline pointAndPolyline;
    TpolyLine polyLine;
    Tpolygon polygon;
};
TsharedRecords& SharedRecords();

} // namespace eGeom
