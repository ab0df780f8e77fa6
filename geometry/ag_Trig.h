// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plane geometry of the newer library: the coordinate list types every geometry routine passes
// around, the geometry record of one newer-generation object, the projection record, the list
// utility `Tutil` and the plane-geometry object `Ttrig`.
//
// Coordinates are plane grid coordinates (x east, y north), angles are radians. Directions are
// bearings: atan2(dx, dy), measured clockwise from +y, so sorting by bearing sorts clockwise. A
// ring that runs clockwise has a positive trapezoid area (an outer ring); an anticlockwise one is
// an island. Every list is zero-based, growable and held by value.

struct TxyRec {
    double x = 0;
    double y = 0;
};

struct TxyzRec {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A screen point.
struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
};

using TiList = std::vector<int32_t>;
using Tdlist = std::vector<double>;
using TbList = std::vector<uint8_t>;
using Tpoints = std::vector<TPoint>;
// A chain: points read in order; a closed ring repeats its first point as its last.
using Txyvalues = std::vector<TxyRec>;
using Txyzvalues = std::vector<TxyzRec>;
// The chains of one object: outer ring first and its holes after it, or the parts of a line.
using TpolyXyValues = std::vector<Txyvalues>;
using TpolyXyzValues = std::vector<Txyzvalues>;
using TpolyIlist = std::vector<TiList>;

// The geometry record of one newer-generation vector object. Kind 6 is a polygon whose rings
// are its chains; -1 in id or kind means none.
struct shapeRec {
    int32_t id = -1;
    int32_t kind = -1;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double area = 0;
    double midY = 0;
    TpolyXyValues chains;
};

// The projection and datum of a coordinate set; a new record means plane coordinates on WGS84.
// The latitude/longitude converter derives from it.
class TprojectionRec {
public:
    double semiMajorAxis = 6378137.0;
    double semiMinorAxis = 6356752.3141;
    double eccentricitySquared = 0.00669438;
    // (a - b) / (a + b)
    double n = 0.0016792204;
    double dx = 0;
    double dy = 0;
    double dz = 0;
    double da = 0;
    double df = 0;
    double rx = 0;
    double ry = 0;
    double rz = 0;
    double ppm = 0;
    // 0 Molodensky, 1 Helmert.
    uint8_t transform = 0;
    // 67 unspecified plane coordinates; user projections are 62 Lambert conformal conic, else 61.
    int32_t projectionCode = 67;
    double inverseFlattening = 298.257223563;
    double scaleFactor = 1.0;
    double originLatitude = 0;
    double originLongitude = 0;
    double falseEasting = 0;
    double falseNorthing = 0;
    double firstParallel = 0;
    double secondParallel = 0;
    std::string projectionName = "unspecific XY coordinates";
    std::string datumName = "WGS84: Global";
    std::string ellipsoidName = "WGS 1984";
};

// The plane tangent of an angle (radians).
double Tan(double angle);

// Plane geometry with one comparison tolerance. One shared instance (`SharedTrig`) serves the
// whole program; a reader may change its tolerance for the time of a load. The crossing
// parameters of the last `SegmentIntersection` stay in the object, so a caller reads them right
// after its own call.
class Ttrig {
public:
    Ttrig() = default;

    // Comparison tolerance of `SameValue`, `SamePoint`, `Parallel` and the parallel test of
    // `SegmentIntersection`.
    double Tolerance = 1e-7;
    // Positions of the last crossing along the first (`CrossT1`) and the second (`CrossT2`)
    // segment, 0 at a segment's start and 1 at its end. For segments on one line `CrossT1` and
    // `CrossT2` place the second segment's ends along the first, `CrossT3` and `CrossT4` the
    // first segment's ends along the second.
    double CrossT1 = 0;
    double CrossT2 = 0;
    double CrossT3 = 0;
    double CrossT4 = 0;

    // Bearing of (dx, dy) in -pi..pi; pi/2 for dy = 0 and dx >= 0, -pi/2 for dy = 0 and dx < 0.
    double Angle(double dx, double dy) const;
    long double AngleExt(long double dx, long double dy) const;
    // Brings an angle into 0..2pi (both ends possible); infinities and NaN come back as they are.
    double NormalizeAngle(double angle) const;
    void SinCos(double angle, double& sine, double& cosine) const;
    // Overflow-safe vector length; 0 for the zero vector.
    double Length(double dx, double dy) const;
    long double LengthExt(long double dx, long double dy) const;
    double Distance(double x1, double y1, double x2, double y2) const;
    // Inclusive: boxes that only touch overlap.
    bool BoxesOverlap(double minx1, double miny1, double maxx1, double maxy1, double minx2, double miny2,
                      double maxx2, double maxy2) const;
    bool PointInBox(double x, double y, double minx, double miny, double maxx, double maxy) const;
    double Min(double a, double b) const;
    double Max(double a, double b) const;
    // Strictly right of the directed line from (x1, y1) to (x2, y2); on the line is false.
    bool RightOfLine(double x, double y, double x1, double y1, double x2, double y2) const;
    // Foot of the perpendicular from (px, py) on the infinite line through the segment; t is not
    // clamped (0 for a zero-length segment). Returns the distance from the point to the foot.
    double PerpendicularFoot(double px, double py, double x1, double y1, double x2, double y2, double& t,
                             double& fx, double& fy) const;
    // Turn at (x2, y2) in -pi..pi: positive to the right (clockwise), negative to the left.
    double TurnAngle(double x1, double y1, double x2, double y2, double x3, double y3) const;
    void OrderPair(double& a, double& b) const;
    void OrderIntPair(int32_t& a, int32_t& b) const;
    bool SegmentBoxesOverlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4) const;
    // Intersects (x1, y1)-(x2, y2) with (x3, y3)-(x4, y4); sets `flags` and the crossing
    // parameters. Flags: 1 parallel and apart; 2 on one line; 4 third point strictly inside the
    // first segment; 8 fourth point strictly inside the first; 0x10 first point strictly inside
    // the second segment; 0x20 second point strictly inside the second; 0x100, 0x200, 0x400,
    // 0x800 the shared ends p1=p3, p1=p4, p2=p3, p2=p4 (compared exactly). The parallel test is
    // the absolute `Tolerance` on the cross product of the two direction vectors.
    bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4, int32_t& flags);
    bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4);
    bool Parallel(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4) const;
    bool SameValue(double a, double b) const;
    bool SamePoint(const TxyRec& p, const TxyRec& q) const;
    // Trapezoid sum: the area of a closed ring, positive when it runs clockwise.
    double SignedArea(const Txyvalues& list) const;
    // A point inside a polygon with holes, on the middle line of the first chain's height, in
    // the middle of the widest inside span. Without any crossing it gives the middle of the first
    // chain's bounds (0, 0 without chains).
    void LabelPoint(double& x, double& y, const TpolyXyValues& chains) const;
    // Bounds of the list; all 0 for an empty list.
    void ListBounds(double& minx, double& miny, double& maxx, double& maxy, const Txyvalues& list) const;
};

// List utility of the newer library. Look-ups and duplicate checks compare exactly.
class Tutil {
public:
    void ClearIntList(TiList& list) const;
    void ClearXyList(Txyvalues& list) const;
    void ClearPoints(Tpoints& list) const;
    void ClearIntLists(TpolyIlist& lists) const;
    void ClearChains(TpolyXyValues& chains) const;
    // Empties the chains, sets id and kind to -1 and the six measures to 0.
    void ClearShape(shapeRec& shape) const;
    void CopyIntList(const TiList& source, TiList& destination) const;
    void CopyPoints(const Tpoints& source, Tpoints& destination) const;
    void CopyXyList(const Txyvalues& source, Txyvalues& destination) const;
    void CopyChains(const TpolyXyValues& source, TpolyXyValues& destination) const;
    int32_t AddInt(TiList& list, int32_t value) const;
    int32_t AddDouble(Tdlist& list, double value) const;
    // Appends unless the last point equals (x, y) exactly; returns the index of the new point or
    // of that last point.
    int32_t AddXy(Txyvalues& list, double x, double y) const;
    int32_t AddPoint(Tpoints& list, int32_t x, int32_t y) const;
    // Grows the chains to n + 1 when shorter, then `AddXy` on chain n.
    int32_t AddXyToChain(TpolyXyValues& chains, int32_t n, double x, double y) const;
    void AddChain(TpolyXyValues& chains, const Txyvalues& list) const;
    // Insert at index + 1: -1 (or below) inserts at the front, the last index (or beyond) appends.
    void InsertIntAfter(TiList& list, int32_t index, int32_t value) const;
    void InsertDoubleAfter(Tdlist& list, int32_t index, double value) const;
    // As above, but behind the last point it appends through `AddXy`.
    void InsertXyAfter(Txyvalues& list, int32_t index, double x, double y) const;
    // An index out of range does nothing.
    void DeleteXy(Txyvalues& list, int32_t index) const;
    // Inserts before the first element greater (ascending) or smaller (descending) than the
    // value, or appends; returns the position.
    int32_t InsertSorted(Tdlist& list, bool ascending, double value) const;
    bool ContainsXy(const Txyvalues& list, double x, double y) const;
    int32_t IndexOfInt(const TiList& list, int32_t value) const;
    int32_t IndexOfXy(const Txyvalues& list, double x, double y) const;
    int32_t CountInts(const TiList& list) const;
    void ReverseDoubles(Tdlist& list) const;
    void ReversePoints(Tpoints& list) const;
    void ReverseXyList(Txyvalues& list) const;
    void AppendXyList(Txyvalues& destination, const Txyvalues& source) const;
    // Appends the source (backwards when reversed), leaving out the joining point when it
    // repeats the destination's last point exactly.
    void AppendXyListEx(Txyvalues& destination, const Txyvalues& source, bool reversed) const;
    // Out-of-range indexes do nothing.
    void SwapChains(TpolyXyValues& chains, int32_t i, int32_t j) const;
};

// The shared instances, made on first use and kept for the run.
Ttrig& SharedTrig();
Tutil& SharedUtil();
