// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Point sets and chains: `Txy` measures one chain or a polygon of several chains (outer ring
// first, holes after it); `TchainFactory` edits chains in place.
//
// `Txy` refers to the caller's lists, it does not copy them: the caller keeps them alive and
// unchanged while it uses the measures. Coordinate comparisons use the shared `Ttrig` tolerance
// where they say so; closure and repeats compare exactly.

// Measures of one scanned chain. The bounds start at +/-2147483647 before the first point; the
// area is stored as an absolute value.
struct TchainInfoRec {
    double minX = 2147483647.0;
    double minY = 2147483647.0;
    double maxX = -2147483647.0;
    double maxY = -2147483647.0;
    double perimeter = 0;
    double area = 0;
    int32_t pointCount = 0;
};

// One edge (a, b) of a ring against the point (x, y) in the even-odd test of
// `Txy::PointInChain`: the point lies on the edge or a vertex, the edge crosses the ray running
// from the point towards -x (by the half-open rule: one end at or below the point's y, the
// other above), or neither. The ring's answer is "on the boundary" when any edge says so, else
// the parity of the crossings; the order of the edges does not matter.
enum class TringMeet { Apart, Crosses, OnBoundary };

// x where the segment meets the horizontal line through y, measured from its lower end so that
// a vertex on the line gives its own x exactly, whichever way the ring runs.
inline long double RingCrossingX(const TxyRec& a, const TxyRec& b, double y) {
    const TxyRec& low = a.y < b.y ? a : b;
    const TxyRec& high = a.y < b.y ? b : a;
    return low.x + (static_cast<long double>(y) - low.y) / (static_cast<long double>(high.y) - low.y) *
                       (static_cast<long double>(high.x) - low.x);
}

// The half-open rule: a segment spans the line when one end lies at or below it and the other
// above, so a vertex on the line counts once where the ring passes through, twice (or not at all)
// at a low (high) point, and horizontal segments never count.
inline bool RingEdgeSpansLine(const TxyRec& a, const TxyRec& b, double y) {
    return (a.y <= y && y < b.y) || (b.y <= y && y < a.y);
}

inline TringMeet MeetRingEdge(const TxyRec& a, const TxyRec& b, double x, double y) {
    if ((a.x == x && a.y == y) || (b.x == x && b.y == y))
        return TringMeet::OnBoundary;
    if (a.y == b.y) {
        if (y == a.y && std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x))
            return TringMeet::OnBoundary;
        return TringMeet::Apart;
    }
    if (std::min(a.y, b.y) <= y && y <= std::max(a.y, b.y)) {
        const long double crossing = RingCrossingX(a, b, y);
        if (crossing == x)
            return TringMeet::OnBoundary;
        if (RingEdgeSpansLine(a, b, y) && crossing < x)
            return TringMeet::Crosses;
    }
    return TringMeet::Apart;
}

class Txy {
public:
    // The polygon or the single chain being measured; at most one is set.
    TpolyXyValues* Chains = nullptr;
    Txyvalues* Chain = nullptr;
    std::vector<TchainInfoRec> ChainInfo;
    int32_t ChainCount = 0;
    // First chain's area minus the areas of all later chains.
    double Area = 0;
    double Perimeter = 0;
    // Bounds of the first chain only.
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
    double MidY = 0;
    // The first chain's trapezoid sum is positive.
    bool Clockwise = false;
    // The last scanned chain ends exactly on its first point.
    bool Closed = false;
    int32_t PointCount = 0;
    // The last point-in-polygon test met the point on a ring's edge or vertex.
    bool OnBoundary = false;
    int32_t NearestChain = -1;
    int32_t NearestSegment = -1;
    double NearestT = 0;
    double FootX = 0;
    double FootY = 0;
    double FootT = 0;
    bool RightSide = false;
    // Cached `SeedX`; 2147483647 means not yet computed.
    double SeedXValue = 2147483647.0;

    void Clear();
    void SetChain(Txyvalues* chain);
    void SetChains(TpolyXyValues* chains);
    void ScanChain(const Txyvalues& chain);
    // Strictly inside: inside the single chain, or inside the first chain and outside every later
    // one. A point on any ring's boundary is not inside and sets `OnBoundary`.
    bool Inside(double x, double y);
    // Even-odd test of one closed ring (its segments 0..n-2): true strictly inside; a point on
    // an edge or a vertex gives false and sets `OnBoundary`.
    bool PointInChain(const Txyvalues& chain, double x, double y);
    // Reverses the single `Chain` over the point count recorded when it was scanned.
    void ReverseChain();
    // x of the label seed on the line y = `MidY`: the middle of the widest inside span (of equally
    // wide ones, the one nearest to the middle of the bounds, the first of equally near ones).
    double SeedX();
    // A point strictly inside the polygon (or the single chain): on a line halfway between two
    // vertex heights, the middle of the widest inside span, tried from the widest gap between
    // heights on. Unlike the label seed it never lies on an edge, so a look-up by it finds the
    // face it came from. False, with x and y unchanged, when no such line holds one.
    bool InteriorPoint(double& x, double& y);
    // Smallest distance from the point to a segment that is below the search distance, else the
    // search distance; sets `NearestChain` (-1 when nothing was nearer), `NearestSegment`,
    // `NearestT` and the foot point.
    double Nearest(double px, double py, double searchDistance);
    // Distance from the point to the segment, clamped to its ends; sets the foot and `RightSide`.
    double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2);

private:
    Ttrig& m_trig = SharedTrig();
};

class TchainFactory {
public:
    TchainFactory() = default;

    void JoinChains(Txyvalues& destination, const Txyvalues& source, bool reversed) const;
    // The same join, as the vector file fronts name it.
    void AppendChain(Txyvalues& chain, const Txyvalues& points, bool reversed) const;
    bool DeletePoint(Txyvalues& chain, int32_t index) const;
    // rest := points index..end; the chain keeps 0..index (the vertex belongs to both).
    void SplitAtVertex(Txyvalues& chain, Txyvalues& rest, int32_t index) const;
    // Splits inside segment index at position t: both pieces share the new point.
    void SplitInSegment(Txyvalues& chain, Txyvalues& rest, int32_t index, double t) const;
    void ReverseChain(Txyvalues& chain) const;
    // Removes repeated points and spikes and empties closed rings of no area.
    void CleanChain(Txyvalues& chain);

private:
    Txy m_xy;
};

// The shared chain factory, made on first use and kept for the run.
TchainFactory& SharedChainFactory();
