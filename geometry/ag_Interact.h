// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Atom.h"
#include "geometry/ag_Chain.h"
#include "geometry/ag_Intersect.h"

#include <cstdint>
#include <vector>

// One crossing of a segment of atom A with a segment of atom B: the point, the positions along
// both segments and the segments' indexes within their parts.
struct TintersectRec {
    double x = 0;
    double y = 0;
    double paramA = 0;
    double paramB = 0;
    int32_t segmentA = 0;
    int32_t segmentB = 0;
};

using TintersectList = std::vector<TintersectRec>;

// Relates two atoms: the distance between them (between their outlines: a point inside a
// polygon is as far from it as from its nearest edge; 0 when their lines cross), whether a point
// of either lies inside the other's polygon (and not in one of its holes), and where their lines
// cross. A point counts as inside only while the lines do not cross: a line or polygon crossing
// the outline, or the ring of a hole, is not inside. The atoms are not owned: the caller keeps them alive and
// unchanged while they are set.
//
// Atoms of several points, several lines or mixed parts are related part by part: the distance
// is that of the nearest pair of parts, lines crossing in any pair of parts count as crossing,
// and the inside flags stay false. An atom without geometry is `Unlimited` away.
class Tinteract {
public:
    static constexpr double Unlimited = 2147483647.0;

    double Distance = 0;
    bool AinsideB = false;
    bool BinsideA = false;
    bool Crossing = false;
    int32_t CrossingCount = 0;
    // Keep searching after the first crossing.
    bool AllCrossings = false;
    TintersectList Crossings;

    // Store an atom, or nothing to forget it; with both set the relation is computed.
    void SetA(Tatom* atom);
    void SetB(Tatom* atom);
    void Compute();

    // Whether (x, y) lies strictly inside the part; false for a part that is not closed.
    bool InsidePart(Txyvalues& part, bool closed, double x, double y);
    // Distance from a point to the nearest segment of the part, never above the limit.
    double PointDistance(double x, double y, Txyvalues& part, double limit = Unlimited);
    // Crossing search between two parts (recording every crossing found), then, without a
    // crossing, the smallest vertex-to-part distance. `crossed` says whether this call found one.
    double LineDistance(Txyvalues& partA, Txyvalues& partB, double limit, bool& crossed);

private:
    void ComputeSingle(int32_t kindA, int32_t kindB);
    void ComputeByParts();
    void OfferDistance(double distance);

    Tatom* m_a = nullptr;
    Tatom* m_b = nullptr;
    TlinesIntersect m_lines;
    Txy m_xy;
};
