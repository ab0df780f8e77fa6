// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/SegmentGrid.h"

#include "geometry/ag_Intersect.h"

#include <algorithm>
#include <cmath>

namespace {

// Longer segments are tested against everything: the error bound below holds up to about
// 1.7e5 units, and their widened boxes would cover much of the grid anyway.
constexpr double WideLength = 1e4;
// A segment covering more cells than this is tested against everything too.
constexpr int64_t MostCellsPerSegment = 256;

// How far beyond its box a segment can have a crossing that `TlinesIntersect` reports.
//
// The test accepts positions up to its tolerance of 1e-7 beyond either end. Its long-double
// arithmetic (unit roundoff u = 2^-64) makes each computed position differ from the exact one
// by at most 8u (L1 |e| + |a| L1 L2) / |D| + u, where D (at least 1e-7 in magnitude, or the
// pair is refused as parallel) is the denominator, e the offset between the two first points
// and L1, L2 the segment lengths. When the positions are accepted the exact crossing lies
// within about L1 + L2 of both first points, so |e| <= L1 + L2 and the point found may lie up
// to about 1.1e-10 max(L1, L2)^3 beyond the tolerance: a widening of 2e-7 L + 1e-9 L^3 per
// segment covers both segments of a pair ten times over. The last term covers the rounding of
// the widened box's own edges.
double Widening(const TxyRec& a, const TxyRec& b, double length) {
    return 2e-7 * length + 1e-9 * length * length * length +
           4e-16 * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y)) + 1e-300;
}

bool Finite(const TxyRec& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

TsegmentGrid::TsegmentGrid(const TpolyXyValues& lines) : m_lines(lines) {
    size_t total = 0;
    for (const Txyvalues& line : lines)
        total += line.empty() ? 0 : line.size() - 1;
    m_segments.reserve(total);
    for (size_t line = 0; line < lines.size(); ++line) {
        const Txyvalues& points = lines[line];
        for (size_t s = 0; s + 1 < points.size(); ++s) {
            const TxyRec& a = points[s];
            const TxyRec& b = points[s + 1];
            Segment segment;
            segment.line = static_cast<int32_t>(line);
            segment.index = static_cast<int32_t>(s);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (!Finite(a) || !Finite(b) || !(length <= WideLength)) {
                m_wide.push_back(segment);
                continue;
            }
            const double widening = Widening(a, b, length);
            segment.minX = std::min(a.x, b.x) - widening;
            segment.minY = std::min(a.y, b.y) - widening;
            segment.maxX = std::max(a.x, b.x) + widening;
            segment.maxY = std::max(a.y, b.y) + widening;
            if (!std::isfinite(segment.minX) || !std::isfinite(segment.minY) ||
                !std::isfinite(segment.maxX) || !std::isfinite(segment.maxY)) {
                m_wide.push_back(segment);
                continue;
            }
            m_segments.push_back(segment);
        }
    }
    if (m_segments.empty())
        return;

    double minX = m_segments.front().minX;
    double minY = m_segments.front().minY;
    double maxX = m_segments.front().maxX;
    double maxY = m_segments.front().maxY;
    double sizes = 0;
    for (const Segment& segment : m_segments) {
        minX = std::min(minX, segment.minX);
        minY = std::min(minY, segment.minY);
        maxX = std::max(maxX, segment.maxX);
        maxY = std::max(maxY, segment.maxY);
        sizes += std::max(segment.maxX - segment.minX, segment.maxY - segment.minY);
    }
    m_originX = minX;
    m_originY = minY;
    const double width = maxX - minX;
    const double height = maxY - minY;
    const auto count = static_cast<double>(m_segments.size());
    // Cells about the size of a segment, and not many more cells than segments. Extents beyond
    // the range of doubles get one cell.
    m_cellSize = std::max(sizes / count, std::sqrt(width * height / (2 * count)));
    if (!(m_cellSize > 0) || !std::isfinite(m_cellSize))
        m_cellSize = std::max({width, height, 1.0});
    const double cellLimit = 4 * count + 64;
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(m_cellSize)) {
        m_cellSize = 1;
        m_columns = 1;
        m_rows = 1;
    }
    while (m_columns == 0) {
        const double columns = std::floor(width / m_cellSize) + 1;
        const double rows = std::floor(height / m_cellSize) + 1;
        if (columns * rows <= cellLimit) {
            m_columns = static_cast<int64_t>(columns);
            m_rows = static_cast<int64_t>(rows);
            break;
        }
        m_cellSize *= 2;
    }

    size_t kept = 0;
    for (const Segment& segment : m_segments) {
        const int64_t cells = (ColumnOf(segment.maxX) - ColumnOf(segment.minX) + 1) *
                              (RowOf(segment.maxY) - RowOf(segment.minY) + 1);
        if (cells > MostCellsPerSegment)
            m_wide.push_back(segment);
        else
            m_segments[kept++] = segment;
    }
    m_segments.resize(kept);

    m_cellStarts.assign(static_cast<size_t>(m_columns * m_rows) + 1, 0);
    for (const Segment& segment : m_segments)
        for (int64_t row = RowOf(segment.minY); row <= RowOf(segment.maxY); ++row)
            for (int64_t column = ColumnOf(segment.minX); column <= ColumnOf(segment.maxX); ++column)
                ++m_cellStarts[static_cast<size_t>(row * m_columns + column) + 1];
    for (size_t cell = 1; cell < m_cellStarts.size(); ++cell)
        m_cellStarts[cell] += m_cellStarts[cell - 1];
    m_cellSegments.resize(static_cast<size_t>(m_cellStarts.back()));
    std::vector<int64_t> filled(m_cellStarts.begin(), m_cellStarts.end() - 1);
    for (size_t k = 0; k < m_segments.size(); ++k) {
        const Segment& segment = m_segments[k];
        for (int64_t row = RowOf(segment.minY); row <= RowOf(segment.maxY); ++row)
            for (int64_t column = ColumnOf(segment.minX); column <= ColumnOf(segment.maxX); ++column)
                m_cellSegments[static_cast<size_t>(filled[static_cast<size_t>(row * m_columns + column)]++)] =
                    static_cast<int32_t>(k);
    }
}

int64_t TsegmentGrid::ColumnOf(double x) const {
    const double column = std::floor((x - m_originX) / m_cellSize);
    return static_cast<int64_t>(std::clamp(column, 0.0, static_cast<double>(m_columns - 1)));
}

int64_t TsegmentGrid::RowOf(double y) const {
    const double row = std::floor((y - m_originY) / m_cellSize);
    return static_cast<int64_t>(std::clamp(row, 0.0, static_cast<double>(m_rows - 1)));
}

void TsegmentGrid::Test(const Segment& first, const Segment& second,
                        const std::function<bool(int32_t, int32_t)>& wanted,
                        std::vector<TlineCrossing>& found) const {
    const bool inOrder = first.line < second.line;
    const Segment& a = inOrder ? first : second;
    const Segment& b = inOrder ? second : first;
    if (!wanted(a.line, b.line))
        return;
    const Txyvalues& lineA = m_lines[static_cast<size_t>(a.line)];
    const Txyvalues& lineB = m_lines[static_cast<size_t>(b.line)];
    const size_t s = static_cast<size_t>(a.index);
    const size_t t = static_cast<size_t>(b.index);
    TlinesIntersect test;
    test.SetSegments(lineA[s], lineA[s + 1], lineB[t], lineB[t + 1]);
    if (test.Intersect() && !test.Identical)
        found.push_back(
            {a.line, b.line, a.index, b.index, test.CrossX, test.CrossY, test.ParamA, test.ParamB});
}

std::vector<TlineCrossing>
TsegmentGrid::Crossings(const std::function<bool(int32_t, int32_t)>& wanted) const {
    std::vector<TlineCrossing> found;
    for (int64_t row = 0; row < m_rows; ++row)
        for (int64_t column = 0; column < m_columns; ++column) {
            const size_t cell = static_cast<size_t>(row * m_columns + column);
            const int64_t begin = m_cellStarts[cell];
            const int64_t end = m_cellStarts[cell + 1];
            for (int64_t p = begin; p < end; ++p) {
                const Segment& first =
                    m_segments[static_cast<size_t>(m_cellSegments[static_cast<size_t>(p)])];
                for (int64_t q = p + 1; q < end; ++q) {
                    const Segment& second =
                        m_segments[static_cast<size_t>(m_cellSegments[static_cast<size_t>(q)])];
                    if (first.line == second.line)
                        continue;
                    const double overlapX = std::max(first.minX, second.minX);
                    const double overlapY = std::max(first.minY, second.minY);
                    if (std::min(first.maxX, second.maxX) < overlapX ||
                        std::min(first.maxY, second.maxY) < overlapY)
                        continue;
                    // A pair sharing several cells is tested in the one holding the lower left
                    // corner of the overlap of their boxes.
                    if (ColumnOf(overlapX) != column || RowOf(overlapY) != row)
                        continue;
                    Test(first, second, wanted, found);
                }
            }
        }
    for (size_t w = 0; w < m_wide.size(); ++w) {
        for (const Segment& other : m_segments)
            if (other.line != m_wide[w].line)
                Test(m_wide[w], other, wanted, found);
        for (size_t v = w + 1; v < m_wide.size(); ++v)
            if (m_wide[v].line != m_wide[w].line)
                Test(m_wide[w], m_wide[v], wanted, found);
    }
    std::sort(found.begin(), found.end(), [](const TlineCrossing& p, const TlineCrossing& q) {
        if (p.lineA != q.lineA)
            return p.lineA < q.lineA;
        if (p.lineB != q.lineB)
            return p.lineB < q.lineB;
        if (p.segmentA != q.segmentA)
            return p.segmentA < q.segmentA;
        return p.segmentB < q.segmentB;
    });
    return found;
}
