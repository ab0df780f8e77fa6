// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PolygonFill.h"

#include <QRectF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The painter's fixed-point ranges: corners beyond this many pixels from the origin are cut to
// it first, which is not followed here.
constexpr double kFarthestCorner = (1 << 23) - 1;

constexpr int64_t kWhole = 1 << 16; // one pixel in 65,536ths

// The most pixels an edge may move across for each pixel down.
constexpr double kSteepest = 1 << 16;

// Corners are kept in 64ths of a pixel, edges in 65,536ths: 1.5 pixels are 96, and 96 * 1024 =
// 98,304.
inline int64_t InFine(int64_t sixtyFourths) {
    return sixtyFourths * (1 << 10);
}

} // namespace

// Fills m_points with the closed figures, m_figureEnds with the index of each figure's last point,
// and m_corners with the same points in 64ths. False for a curve or for corners out of range.
bool PolygonFill::Corners(const QPainterPath& path) {
    // Every figure is closed with a line back to its start unless it ends there already; a move
    // that ends the path starts no figure.
    m_points.clear();
    m_figureEnds.clear();
    size_t figureStart = 0;
    const auto close = [&]() {
        if (!m_points.empty() && m_points.back() != m_points[figureStart]) {
            const QPointF start = m_points[figureStart];
            m_points.push_back(start);
        }
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& element = path.elementAt(i);
        if (element.type == QPainterPath::MoveToElement) {
            if (i == count - 1)
                continue;
            // A move straight after a move leaves a figure of one point, which gives no edge
            // later.
            close();
            if (!m_points.empty())
                m_figureEnds.push_back(m_points.size() - 1);
            figureStart = m_points.size();
            m_points.emplace_back(element.x, element.y);
        } else if (element.type == QPainterPath::LineToElement) {
            m_points.emplace_back(element.x, element.y);
        } else {
            return false;
        }
    }
    close();
    // m_corners is not cleared on this way out and may hold an earlier path; FillPath goes by the
    // empty m_figureEnds.
    if (m_points.empty())
        return true;
    m_figureEnds.push_back(m_points.size() - 1);
    double left = m_points[0].x(), right = left, top = m_points[0].y(), bottom = top;
    for (const QPointF& point : m_points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // The extent is limited as well as the place: corners at -8,000,000 and 8,000,000 each pass,
    // but not the 16,000,000 between them.
    if (!(left >= -kFarthestCorner && right <= kFarthestCorner && top >= -kFarthestCorner &&
          bottom <= kFarthestCorner && right - left <= kFarthestCorner && bottom - top <= kFarthestCorner))
        return false;
    m_corners.clear();
    for (const QPointF& point : m_points)
        m_corners.push_back(Corner{qRound(point.x() * 64), qRound(point.y() * 64)});
    return true;
}

// Cuts an edge at one side of the clip, narrowing x, top and bottom in place to the part still
// inside. The parts outside are kept as upright edges on the side, not dropped, because the rows
// there still need their winding.
bool PolygonFill::CutAt(int64_t& x, int& top, int& bottom, int64_t step, int64_t side, int winding) {
    // The part of an edge beyond a side of the clip runs along that side instead; true when
    // nothing of the edge is left inside.
    const bool right = side == m_right;
    // An edge that starts right on the side stays whole when it leans inwards, to the right at
    // m_left or to the left at m_right.
    if (x == side) {
        if ((step > 0) ^ right)
            return false;
        m_edges.push_back(Edge{side, 0, top, bottom, winding});
        return true;
    }
    const int64_t last = x + step * (bottom - top);
    // The same for an edge that ends on the side: it stays whole when it comes from inside.
    if (last == side) {
        if ((step < 0) ^ right)
            return false;
        m_edges.push_back(Edge{side, 0, top, bottom, winding});
        return true;
    }
    if ((last < side) ^ (x < side)) {
        // The rows down to the crossing, in 65,536ths. From x = -2.5 pixels, moving one pixel a
        // row towards a side at 0, this is 163,840, or 2.5 rows.
        const auto rows = static_cast<int64_t>((side - x) / (step * (1. / 65536.)));
        if ((x < side) ^ right) {
            // The edge's top part lies beyond the side.
            const int height = static_cast<int>((rows + 1) >> 16);
            const int middle = top + height;
            m_edges.push_back(Edge{side, 0, top, middle, winding});
            if (middle == bottom)
                return true;
            // In that example height is 2: rows 0 to 2 run along the side, and the edge goes on
            // from row 3 at -2.5 + 3 = 0.5 pixels.
            x += step * (height + 1);
            top = middle + 1;
        } else {
            // Its bottom part.
            const int height = static_cast<int>(rows >> 16);
            const int middle = top + height;
            if (middle != bottom) {
                m_edges.push_back(Edge{side, 0, middle + 1, bottom, winding});
                bottom = middle;
            }
        }
        return false;
    }
    // Both ends lie on the same side of the limit, here the outer one.
    if ((x < side) ^ right) {
        m_edges.push_back(Edge{side, 0, top, bottom, winding});
        return true;
    }
    return false;
}

// Adds one line of a figure to m_edges, always running down, with winding 1 if it was drawn
// downwards and -1 if upwards. A level line spans no row centre and adds nothing.
void PolygonFill::AddEdge(Corner a, Corner b) {
    int winding = 1;
    if (a.y > b.y) {
        std::swap(a, b);
        winding = -1;
    }
    // The rows whose centres the edge spans.
    int top = std::max(m_top, static_cast<int>((a.y + 32) >> 6));
    // Row y has its centre at 64 y + 32. A corner right on a centre, say 96, ends the line above
    // at row 1 and starts the line below at row 2, so the row counts once.
    int bottom = std::min(m_bottom, static_cast<int>((b.y - 32) >> 6));
    if (top > bottom)
        return;
    // Where it crosses the first row's centre, with half a pixel added: a pixel is inside when
    // its centre is.
    const int64_t start = kWhole / 2 + InFine(a.x);
    if (b.x == a.x) {
        // Beyond the clip an upright edge moves onto the nearer side, where it still counts for
        // the winding.
        m_edges.push_back(Edge{std::clamp(start, m_left, m_right), 0, top, bottom, winding});
        return;
    }
    // The row test above has turned away level lines, so the divisor is at least 1.
    const double slope = static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
    // The painter steps such an edge in integers that overflow: it is left to it.
    if (!(std::fabs(slope) < kSteepest)) {
        m_leaveToPainter = true;
        return;
    }
    const auto step = static_cast<int64_t>(slope * 65536.);
    // Moves x from the height of corner a to the centre of the first row. Step and distance are
    // both in 65,536ths, hence the shift of their product.
    int64_t x = start + ((step * (int64_t(top) * kWhole + kWhole / 2 - InFine(a.y))) >> 16);
    if (CutAt(x, top, bottom, step, m_left, winding))
        return;
    if (CutAt(x, top, bottom, step, m_right, winding))
        return;
    m_edges.push_back(Edge{x, step, top, bottom, winding});
}

// Goes down the rows with the edges that cross the current one in m_active, left to right, and
// fills between neighbours where the winding counts as inside. There must be at least one edge,
// and their x must already be cut to the clip, as no column is checked here.
template <bool Upright> void PolygonFill::Fill(const FillTarget& target, int insideMask) {
    // Sorted before m_active takes pointers into it; m_edges must not change again until the fill
    // ends.
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    m_active.clear();
    const auto leftOf = [](const Edge* a, const Edge* b) { return a->x < b->x; };
    size_t next = 0;
    for (int y = m_edges.front().top; y <= m_bottom; ++y) {
        for (; next < m_edges.size() && m_edges[next].top == y; ++next) {
            Edge* edge = &m_edges[next];
            if constexpr (Upright) {
                // Edges that never move across are kept in order as they come.
                m_active.push_back(edge);
                size_t at = m_active.size() - 1;
                for (; at > 0 && leftOf(edge, m_active[at - 1]); --at)
                    m_active[at] = m_active[at - 1];
                m_active[at] = edge;
            } else {
                m_active.push_back(edge);
            }
        }
        if constexpr (!Upright) {
            // Leaning edges may have crossed since the last row, so the order is restored on each;
            // an insertion sort has little to do on a list nearly in order.
            for (size_t i = 1; i < m_active.size(); ++i) {
                Edge* edge = m_active[i];
                size_t at = i;
                for (; at > 0 && leftOf(edge, m_active[at - 1]); --at)
                    m_active[at] = m_active[at - 1];
                m_active[at] = edge;
            }
        }
        uint32_t* const row = target.pixels + target.pixelsPerLine * y;
        int from = 0;
        int winding = 0;
        for (size_t i = 0; i < m_active.size(); ++i) {
            Edge* edge = m_active[i];
            // The half pixel added in AddEdge makes this the first pixel whose centre is not left
            // of the edge: 2.3 becomes 2.8 and gives 2, while 2.6 becomes 3.1 and gives 3.
            const int at = static_cast<int>(edge->x >> 16);
            if ((winding & insideMask) != 0 && at > from)
                std::fill(row + from, row + at, target.colour);
            from = at;
            winding += edge->winding;
            if (edge->bottom == y) {
                m_active.erase(m_active.begin() + static_cast<ptrdiff_t>(i));
                // The next edge has moved into this place. At 0 the unsigned index wraps, and the
                // loop's ++i brings it back to 0.
                --i;
            } else if constexpr (!Upright) {
                edge->x += edge->step;
            }
        }
    }
    m_active.clear();
}

// True means the path is dealt with, also when nothing of it shows. False comes only before the
// first pixel is written, so the path can still be drawn whole another way.
bool PolygonFill::FillPath(const FillTarget& target, const QPainterPath& path) {
    if (path.isEmpty() || target.clip.isEmpty())
        return true;
    // The painter passes over a path whose corners cover no area of the device.
    const int count = path.elementCount();
    double left = path.elementAt(0).x, right = left, top = path.elementAt(0).y, bottom = top;
    for (int i = 1; i < count; ++i) {
        const QPainterPath::Element& element = path.elementAt(i);
        if (element.x < left)
            left = element.x;
        else if (element.x > right)
            right = element.x;
        if (element.y < top)
            top = element.y;
        else if (element.y > bottom)
            bottom = element.y;
    }
    const QRectF corners(QPointF(left, top), QPointF(right, bottom));
    if (!corners.intersects(QRectF(target.device)) || !corners.isValid())
        return true;
    if (!Corners(path))
        return false;
    if (m_corners.size() < 3 || m_figureEnds.empty())
        return true;
    int64_t lowest = m_corners[0].y, highest = lowest;
    for (const Corner& corner : m_corners) {
        lowest = std::min(lowest, corner.y);
        highest = std::max(highest, corner.y);
    }
    // The same rounding to row centres as in AddEdge, which cuts its edges to these two rows.
    m_top = std::max(target.clip.top(), static_cast<int>((lowest + 32) >> 6));
    m_bottom = std::min(target.clip.bottom(), static_cast<int>((highest - 32) >> 6));
    if (m_top > m_bottom)
        return true;
    m_left = int64_t(target.clip.left()) * kWhole;
    // The right limit is the first column outside: a clip of columns 0 to 9 gives 10 pixels,
    // 655,360.
    m_right = int64_t(target.clip.right() + 1) * kWhole;
    m_edges.clear();
    m_leaveToPainter = false;
    size_t first = 0;
    // Corners are joined only within a figure; its last one is never joined to the start of the
    // next.
    for (const size_t last : m_figureEnds) {
        for (size_t i = first; i < last; ++i)
            AddEdge(m_corners[i], m_corners[i + 1]);
        first = last + 1;
    }
    if (m_edges.empty())
        return true;
    if (m_leaveToPainter || m_edges.size() > kMostEdges)
        return false;
    // With all bits set any winding but 0 is inside; with 1 only an odd one is, so two figures
    // wound the same way leave a hole where they overlap.
    const int insideMask = path.fillRule() == Qt::WindingFill ? ~0 : 1;
    // A single leaning edge calls for the version that sorts and steps on every row.
    const bool upright = std::all_of(m_edges.begin(), m_edges.end(), [](const Edge& edge) { return edge.step == 0; });
    if (upright)
        Fill<true>(target, insideMask);
    else
        Fill<false>(target, insideMask);
    return true;
}

} // namespace platform
