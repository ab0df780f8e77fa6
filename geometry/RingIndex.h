// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Chain.h"

#include <cstdint>
#include <vector>

// A point-in-ring look-up for a ring that is asked about many points: the edges sorted once
// into horizontal bands, so that a test visits only the edges whose height range holds the
// point's y. Every answer, `OnBoundary` included, is the one `Txy::PointInChain` gives for the
// same ring, whatever the coordinates (NaN and infinities too): the index only leaves out edges
// that cannot meet the point's ray.
//
// The index keeps its own copy of the edges; later changes to the ring do not reach it. An
// empty ring or a single point has no edges: nothing is inside.
class TringIndex {
public:
    TringIndex() = default;
    explicit TringIndex(const Txyvalues& ring) { Build(ring); }

    // Replaces the index with one of the ring (its segments 0..n-2, as the scan reads them).
    void Build(const Txyvalues& ring);
    // Strictly inside; a point on an edge or a vertex gives false and sets `onBoundary`.
    bool Inside(double x, double y, bool& onBoundary) const;
    bool Inside(double x, double y) const {
        bool onBoundary = false;
        return Inside(x, y, onBoundary);
    }
    int32_t EdgeCount() const { return m_edgeCount; }
    int32_t BandCount() const {
        return static_cast<int32_t>(m_bandStarts.empty() ? 0 : m_bandStarts.size() - 1);
    }

private:
    struct Edge {
        TxyRec a;
        TxyRec b;
        double minX = 0;
        double maxX = 0;
        // Whether the crossing x of this edge always lies between its end x values, so that an
        // edge wholly to one side of the point is decided without working the crossing out.
        bool boundedCrossing = false;
    };

    static Edge MakeEdge(const TxyRec& a, const TxyRec& b);
    int64_t BandOf(double y) const;

    int32_t m_edgeCount = 0;
    // Edges with a coordinate y that is no finite number: asked every time.
    std::vector<Edge> m_always;
    double m_minY = 0;
    double m_maxY = 0;
    double m_bandScale = 0;
    // Band k holds m_bandEdges[m_bandStarts[k] .. m_bandStarts[k + 1]).
    std::vector<int32_t> m_bandStarts;
    std::vector<Edge> m_bandEdges;
};
