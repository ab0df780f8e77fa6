// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/RingIndex.h"

#include <algorithm>
#include <cmath>

TringIndex::Edge TringIndex::MakeEdge(const TxyRec& a, const TxyRec& b) {
    Edge edge;
    edge.a = a;
    edge.b = b;
    edge.minX = std::min(a.x, b.x);
    edge.maxX = std::max(a.x, b.x);
    // The crossing is low.x + t (high.x - low.x) with t in [0, 1], each step rounded in long
    // double. Rounding keeps it between low.x and low.x + (high.x - low.x) as computed; where
    // that sum comes back to high.x exactly (always, unless the two x values lie many binary
    // orders apart) the crossing cannot leave the edge's x range.
    const TxyRec& low = a.y < b.y ? a : b;
    const TxyRec& high = a.y < b.y ? b : a;
    const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
    edge.boundedCrossing =
        finite && static_cast<long double>(low.x) + (static_cast<long double>(high.x) - low.x) ==
                      static_cast<long double>(high.x);
    return edge;
}

int64_t TringIndex::BandOf(double y) const {
    // Monotonic in y, so an edge's band range holds the band of every y within its ends.
    if (m_bandScale == 0)
        return 0;
    const double position = std::floor((y - m_minY) * m_bandScale);
    const auto last = static_cast<double>(BandCount() - 1);
    return static_cast<int64_t>(std::clamp(position, 0.0, last));
}

void TringIndex::Build(const Txyvalues& ring) {
    m_edgeCount = 0;
    m_always.clear();
    m_bandStarts.clear();
    m_bandEdges.clear();
    m_bandScale = 0;
    if (ring.size() < 2)
        return;
    m_edgeCount = static_cast<int32_t>(ring.size() - 1);

    std::vector<Edge> edges;
    edges.reserve(ring.size() - 1);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const Edge edge = MakeEdge(ring[i], ring[i + 1]);
        if (std::isfinite(edge.a.y) && std::isfinite(edge.b.y))
            edges.push_back(edge);
        else
            m_always.push_back(edge);
    }
    if (edges.empty())
        return;

    m_minY = edges.front().a.y;
    m_maxY = m_minY;
    double heights = 0;
    for (const Edge& edge : edges) {
        const double low = std::min(edge.a.y, edge.b.y);
        const double high = std::max(edge.a.y, edge.b.y);
        m_minY = std::min(m_minY, low);
        m_maxY = std::max(m_maxY, high);
        heights += high - low;
    }
    // As many bands as leave about as many edges starting in a band as there are edges passing
    // through it: a test then reads about twice the edges a horizontal line meets, and the index
    // holds about twice the edges of the ring.
    const double range = m_maxY - m_minY;
    int64_t bands = 1;
    const auto count = static_cast<double>(edges.size());
    if (range > 0 && std::isfinite(range) && std::isfinite(heights)) {
        const double metByLine = heights / range;
        bands = static_cast<int64_t>(std::clamp(count / std::max(1.0, metByLine), 1.0, count));
    }
    m_bandStarts.assign(static_cast<size_t>(bands) + 1, 0);
    m_bandScale = bands > 1 ? static_cast<double>(bands) / range : 0;

    for (const Edge& edge : edges) {
        const int64_t first = BandOf(std::min(edge.a.y, edge.b.y));
        const int64_t last = BandOf(std::max(edge.a.y, edge.b.y));
        for (int64_t band = first; band <= last; ++band)
            ++m_bandStarts[static_cast<size_t>(band) + 1];
    }
    for (size_t band = 1; band < m_bandStarts.size(); ++band)
        m_bandStarts[band] += m_bandStarts[band - 1];
    m_bandEdges.resize(static_cast<size_t>(m_bandStarts.back()));
    std::vector<int32_t> filled(m_bandStarts.begin(), m_bandStarts.end() - 1);
    for (const Edge& edge : edges) {
        const int64_t first = BandOf(std::min(edge.a.y, edge.b.y));
        const int64_t last = BandOf(std::max(edge.a.y, edge.b.y));
        for (int64_t band = first; band <= last; ++band)
            m_bandEdges[static_cast<size_t>(filled[static_cast<size_t>(band)]++)] = edge;
    }
}

bool TringIndex::Inside(double x, double y, bool& onBoundary) const {
    onBoundary = false;
    int crossings = 0;
    // True when the point lies on the edge.
    auto meets = [&](const Edge& edge) {
        if (edge.boundedCrossing) {
            // Wholly to the right: the ray cannot reach it. Wholly to the left: it crosses the
            // ray exactly when it spans the point's height.
            if (x < edge.minX)
                return false;
            if (x > edge.maxX) {
                if (RingEdgeSpansLine(edge.a, edge.b, y))
                    ++crossings;
                return false;
            }
        }
        const TringMeet meet = MeetRingEdge(edge.a, edge.b, x, y);
        if (meet == TringMeet::Crosses)
            ++crossings;
        return meet == TringMeet::OnBoundary;
    };
    for (const Edge& edge : m_always)
        if (meets(edge)) {
            onBoundary = true;
            return false;
        }
    // A y beyond the edges' heights, or NaN, meets none of them.
    if (!m_bandStarts.empty() && y >= m_minY && y <= m_maxY) {
        const auto band = static_cast<size_t>(BandOf(y));
        for (int32_t k = m_bandStarts[band]; k < m_bandStarts[band + 1]; ++k)
            if (meets(m_bandEdges[static_cast<size_t>(k)])) {
                onBoundary = true;
                return false;
            }
    }
    return crossings % 2 == 1;
}
