// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Interact.h"

#include <algorithm>

namespace {

// Relates two atoms by distance, containment and crossings. Once both atoms are set, each new one
// triggers a full recomputation, which clears the flags and the crossing list and then picks one
// of two paths: a detailed one when both atoms are single points, lines or polygons, and a
// part-by-part one otherwise. Both paths feed the same running minimum distance and go through one
// reused chain object and one segment intersector, so an instance handles one query at a time. The
// crossing flag also steers the search: once raised, it cuts short later line comparisons unless
// all crossings are wanted.
bool IsSingle(int32_t kind) {
    return kind == Tatom::PointKind || kind == Tatom::LineKind || kind == Tatom::PolygonKind ||
           kind == Tatom::PolygonsKind;
}

bool IsPolygon(int32_t kind) {
    return kind == Tatom::PolygonKind || kind == Tatom::PolygonsKind;
}

} // namespace

void Tinteract::SetA(Tatom* atom) {
    m_a = atom;
    // Passing null skips the computation, so the results for the previous pair stay in the fields.
    if (m_a && m_b)
        Compute();
}

void Tinteract::SetB(Tatom* atom) {
    m_b = atom;
    if (m_a && m_b)
        Compute();
}

bool Tinteract::InsidePart(Txyvalues& part, bool closed, double x, double y) {
    if (!closed)
        return false;
    m_xy.SetChain(&part);
    const bool inside = m_xy.Inside(x, y);
    m_xy.Clear();
    return inside;
}

double Tinteract::PointDistance(double x, double y, Txyvalues& part, double limit) {
    m_xy.SetChain(&part);
    const double distance = m_xy.Nearest(x, y, limit);
    m_xy.Clear();
    return distance;
}

double Tinteract::LineDistance(Txyvalues& partA, Txyvalues& partB, double limit, bool& crossed) {
    crossed = false;
    for (size_t i = 0; i + 1 < partA.size(); ++i) {
        for (size_t j = 0; j + 1 < partB.size(); ++j) {
            // `Crossing` belongs to the whole relation, not to this call, so a crossing found
            // between earlier parts also stops the search here. In that case `crossed` stays false
            // and the vertex distances below are still measured.
            if (Crossing && !AllCrossings)
                break;
            // The part of atom A must come first in every call, because the record below files its
            // parameters and indexes under A and B by this order.
            m_lines.SetSegments(partA[i], partA[i + 1], partB[j], partB[j + 1]);
            if (m_lines.Intersect() && !m_lines.Identical) {
                crossed = true;
                Crossing = true;
                // Touching ends count as crossings, so with `AllCrossings` one place can be
                // recorded twice: a vertex of A resting on a segment of B is reported by both A
                // segments that meet there, unless one is parallel to it.
                Crossings.push_back({m_lines.CrossX, m_lines.CrossY, m_lines.ParamA, m_lines.ParamB,
                                     static_cast<int32_t>(i), static_cast<int32_t>(j)});
                CrossingCount = static_cast<int32_t>(Crossings.size());
            }
        }
    }
    if (crossed)
        return 0;
    // Between segments that do not cross, the shortest gap starts at an end of one of them, so the
    // vertices of both parts are tried. For A (0,0)-(10,0) and B (5,3)-(5,8), A's vertices give
    // about 5.83 and B's vertex (5,3) gives the true 3. Each result becomes the limit for the next
    // query.
    double best = limit;
    for (const TxyRec& vertex : partA)
        best = std::min(best, PointDistance(vertex.x, vertex.y, partB, best));
    for (const TxyRec& vertex : partB)
        best = std::min(best, PointDistance(vertex.x, vertex.y, partA, best));
    return best;
}

// Keeps the smallest distance seen. `Compute` does not reset `Distance`, so each path must assign
// it before the first offer.
void Tinteract::OfferDistance(double distance) {
    if (distance < Distance)
        Distance = distance;
}

void Tinteract::Compute() {
    AinsideB = false;
    BinsideA = false;
    Crossing = false;
    CrossingCount = 0;
    Crossings.clear();
    if (!m_a || !m_b)
        return;
    const int32_t kindA = m_a->Kind();
    const int32_t kindB = m_b->Kind();
    if (IsSingle(kindA) && IsSingle(kindB))
        ComputeSingle(kindA, kindB);
    else
        ComputeByParts();
}

void Tinteract::ComputeSingle(int32_t kindA, int32_t kindB) {
    Tatom& a = *m_a;
    Tatom& b = *m_b;
    Txyvalues& a0 = a.Part(0);
    Txyvalues& b0 = b.Part(0);
    // Without a crossing, an outline lies wholly on one side of a ring, so its first vertex
    // decides containment for all of it. `front()` needs at least one vertex in part 0 of each
    // atom.
    const TxyRec pa = a0.front();
    const TxyRec pb = b0.front();
    const bool a0closed = a.IsClosedPart(0);
    const bool b0closed = b.IsClosedPart(0);

    // A point against anything: its distance to the other's first part, its containment, and
    // for a polygon with holes the holes' distances and containment.
    auto pointAgainst = [&](const TxyRec& point, Tatom& other, bool& inside) {
        Txyvalues& ring = other.Part(0);
        Distance = PointDistance(point.x, point.y, ring);
        const int32_t kind = other.Kind();
        if (!IsPolygon(kind))
            return;
        inside = InsidePart(ring, other.IsClosedPart(0), point.x, point.y);
        if (kind == Tatom::PolygonsKind && inside)
            for (int32_t h = 1; h < other.PartCount(); ++h) {
                Txyvalues& hole = other.Part(h);
                // The nearest edge may belong to a hole: in a square 0..10 with a hole 4..6, the
                // point (3,5) is 3 from the outer ring but 1 from the hole, so `Distance` becomes
                // 1.
                OfferDistance(PointDistance(point.x, point.y, hole));
                if (InsidePart(hole, other.IsClosedPart(h), point.x, point.y))
                    inside = false;
            }
    };

    if (kindA == Tatom::PointKind && kindB == Tatom::PointKind) {
        Distance = SharedTrig().Distance(pa.x, pa.y, pb.x, pb.y);
        return;
    }
    if (kindA == Tatom::PointKind) {
        pointAgainst(pa, b, AinsideB);
        return;
    }
    if (kindB == Tatom::PointKind) {
        pointAgainst(pb, a, BinsideA);
        return;
    }

    bool crossed = false;
    Distance = LineDistance(a0, b0, Unlimited, crossed);

    // B's holes against A's first part while A's point counts as inside B.
    auto testHolesOfB = [&]() {
        for (int32_t h = 1; h < b.PartCount() && AinsideB; ++h) {
            Txyvalues& hole = b.Part(h);
            bool holeCrossed = false;
            OfferDistance(LineDistance(a0, hole, Unlimited, holeCrossed));
            if (holeCrossed || InsidePart(hole, b.IsClosedPart(h), pa.x, pa.y))
                AinsideB = false;
        }
    };
    // A's holes against B's first part while B's point counts as inside A (or, searching every
    // crossing, while A is not inside B).
    auto testHolesOfA = [&]() {
        for (int32_t h = 1; h < a.PartCount(); ++h) {
            // Once B is known not to be inside A, the remaining holes matter only for collecting
            // their crossings.
            if (!BinsideA && !(AllCrossings && !AinsideB))
                break;
            Txyvalues& hole = a.Part(h);
            bool holeCrossed = false;
            OfferDistance(LineDistance(hole, b0, Unlimited, holeCrossed));
            if (holeCrossed || InsidePart(hole, a.IsClosedPart(h), pb.x, pb.y))
                BinsideA = false;
        }
    };

    if (kindA == Tatom::LineKind || kindA == Tatom::PolygonKind) {
        if (IsPolygon(kindB) && !Crossing)
            AinsideB = InsidePart(b0, b0closed, pa.x, pa.y);
        if (kindA == Tatom::PolygonKind && !Crossing) {
            if (kindB == Tatom::PolygonKind) {
                // Of two rings that do not cross, only one can contain the other, so the second
                // test is needed only when the first fails.
                if (!AinsideB)
                    BinsideA = InsidePart(a0, a0closed, pb.x, pb.y);
            } else {
                BinsideA = InsidePart(a0, a0closed, pb.x, pb.y);
            }
        }
        if (kindB == Tatom::PolygonsKind && AinsideB && !BinsideA)
            testHolesOfB();
        return;
    }

    // A is a polygon with holes.
    if (!Crossing) {
        BinsideA = InsidePart(a0, a0closed, pb.x, pb.y);
        if (!BinsideA && IsPolygon(kindB))
            AinsideB = InsidePart(b0, b0closed, pa.x, pa.y);
    }
    if (BinsideA || (AllCrossings && !AinsideB))
        testHolesOfA();
    // The loop in the lambda runs only while `AinsideB` holds, so this call does nothing when A is
    // outside B.
    if (kindB == Tatom::PolygonsKind)
        testHolesOfB();
}

void Tinteract::ComputeByParts() {
    Tatom& a = *m_a;
    Tatom& b = *m_b;
    Distance = Unlimited;
    for (int32_t i = 0; i < a.PartCount(); ++i) {
        const int32_t kindA = a.PartInfo(i).partKind;
        if (kindA == Tatom::EmptyPart)
            continue;
        Txyvalues& partA = a.Part(i);
        for (int32_t j = 0; j < b.PartCount(); ++j) {
            const int32_t kindB = b.PartInfo(j).partKind;
            if (kindB == Tatom::EmptyPart)
                continue;
            Txyvalues& partB = b.Part(j);
            double distance = Unlimited;
            if (kindA == Tatom::PointKind && kindB == Tatom::PointKind) {
                distance = SharedTrig().Distance(partA[0].x, partA[0].y, partB[0].x, partB[0].y);
            } else if (kindA == Tatom::PointKind) {
                // Passing the best distance so far as the limit means a farther part cannot raise
                // the result.
                distance = PointDistance(partA[0].x, partA[0].y, partB, Distance);
            } else if (kindB == Tatom::PointKind) {
                distance = PointDistance(partB[0].x, partB[0].y, partA, Distance);
            } else {
                bool crossed = false;
                distance = LineDistance(partA, partB, Distance, crossed);
            }
            OfferDistance(distance);
        }
    }
}
