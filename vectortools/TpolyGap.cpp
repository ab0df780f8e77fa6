// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyGap.h"

#include <cmath>
#include <numbers>

namespace {

// Joins the loose ends of a line network held as nodes, links and arms. JoinDangles first lists
// the nodes with one active link, then takes them in turn, gathers the later ends that pass the
// distance and angle tests, and links the nearest through JoinNodes. Node kinds carry the state of
// the run: a chosen partner is marked so that it is neither chosen nor used as a start again.
constexpr double Pi = std::numbers::pi;

// The difference of two bearings reduced into (-π, π].
double BearingDifference(double a, double b) {
    // fmod stays within one turn either way, so a single correction is enough: 350° minus 10°
    // gives 340° and comes out as -20°.
    double difference = std::fmod(a - b, 2 * Pi);
    if (difference > Pi)
        difference -= 2 * Pi;
    else if (difference <= -Pi)
        difference += 2 * Pi;
    return difference;
}

} // namespace

TpolyGap::TpolyGap() : m_joinLine(NewObjectRecord()) {
    m_joinLine->kind = 1;
}

double TpolyGap::OutwardBearing(int32_t node) const {
    for (const cellArmRec* arm = Nodes[static_cast<size_t>(node)].arms; arm != nullptr; arm = arm->next) {
        if (Links[static_cast<size_t>(arm->link)].active == 0)
            continue;
        double outward = arm->bearing + Pi;
        if (outward > 2 * Pi)
            outward -= 2 * Pi;
        return outward;
    }
    return 0;
}

void TpolyGap::JoinNodes(int32_t from, int32_t to) {
    const cellNodeRec& a = Nodes[static_cast<size_t>(from)];
    const cellNodeRec& b = Nodes[static_cast<size_t>(to)];
    ClearObjectNodes(m_joinLine.get());
    m_joinLine->kind = 1;
    AddObjectNodeFlagged(m_joinLine.get(), 16, a.x, a.y);
    AddObjectNodeFlagged(m_joinLine.get(), 16, b.x, b.y);
    AddLink(m_joinLine.get(), false, NoLinkValue);
}

void TpolyGap::JoinDangles(double distance, double searchAngleDegrees) {
    const double angle = searchAngleDegrees * Pi / 180;
    m_danglingNodes.clear();
    for (size_t node = 0; node < Nodes.size(); ++node)
        if (NodeDegree(static_cast<int32_t>(node)) == 1)
            m_danglingNodes.push_back(static_cast<int32_t>(node));

    if (m_danglingNodes.size() >= 2) {
        for (size_t i = 0; i + 1 < m_danglingNodes.size(); ++i) {
            const int32_t from = m_danglingNodes[i];
            const uint8_t kind = Nodes[static_cast<size_t>(from)].kind;
            if (kind != NodeOrdinary && kind != NodeFixedKind)
                continue;
            const double outward = OutwardBearing(from);
            const double x = Nodes[static_cast<size_t>(from)].x, y = Nodes[static_cast<size_t>(from)].y;
            m_candidates.clear();
            for (size_t j = i + 1; j < m_danglingNodes.size(); ++j) {
                const int32_t to = m_danglingNodes[j];
                const cellNodeRec& partner = Nodes[static_cast<size_t>(to)];
                if (partner.kind != NodeOrdinary)
                    continue;
                // Strictly inside the square round the end, then within the distance.
                if (!(partner.x > x - distance && partner.x < x + distance && partner.y > y - distance &&
                      partner.y < y + distance))
                    continue;
                // The square still lets its corners through: with distance 10 an offset of (8, 8)
                // has a gap of about 11.3 and is dropped, while (6, 8) at exactly 10 stays.
                const double gap = std::hypot(partner.x - x, partner.y - y);
                if (gap > distance)
                    continue;
                const double towards = LinkBearing(x, y, partner.x, partner.y);
                if (std::fabs(BearingDifference(towards, outward)) > angle)
                    continue;
                // Turning the bearing round gives the view from the partner, whose own line must
                // point back within the same angle.
                if (std::fabs(BearingDifference(towards + Pi, OutwardBearing(to))) > angle)
                    continue;
                m_candidates.push_back({gap, to});
            }
            if (m_candidates.empty())
                continue;
            Candidate nearest = m_candidates.front();
            // The strict comparison keeps the earlier node when two gaps are equal.
            for (const Candidate& candidate : m_candidates)
                if (candidate.distance < nearest.distance)
                    nearest = candidate;
            JoinNodes(from, nearest.node);
            // Only the partner needs the mark, as the loops never come back to `from`.
            Nodes[static_cast<size_t>(nearest.node)].kind = NodeJoinedThisRun;
        }
    }
    for (cellNodeRec& node : Nodes)
        if (node.kind == NodeJoinedThisRun)
            node.kind = NodeOrdinary;
}
