// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_clip.h"

#include <algorithm>
#include <cmath>

namespace {

// Clips rings to a rectangle by moving points rather than by building true intersections. ClipRing
// first adds the crossings with the diagonals, which settles whether the ring is wholly inside,
// wholly outside or mixed; a mixed ring also gets the crossings with the side lines, and
// ToBoundary moves what is still outside. ClipParts runs this ring by ring after a quick test of
// the outer ring's bounds, and ClipPolygon converts pixel parts to and from it. SetRect must come
// first, and result, pixels and empty describe just the latest ring.
constexpr double kPi = 3.14159265358979323846;
// How far the diagonals run past the rectangle, in rectangle sizes: far enough for any edge.
constexpr double kDiagonalReach = 1000;

// Where the segment a->b crosses the line through p and q, as a position along a->b; false when
// they are parallel.
bool CrossingPosition(const TxyRec& a, const TxyRec& b, const TxyRec& p, const TxyRec& q, double& t) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = q.x - p.x, sy = q.y - p.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    // The position is not limited to the segment: the callers test the range themselves, which
    // also discards the far-off values of nearly parallel lines.
    t = ((p.x - a.x) * sy - (p.y - a.y) * sx) / denominator;
    return true;
}

TxyRec Along(const TxyRec& a, const TxyRec& b, double t) {
    return TxyRec{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Even-odd test of a point against a ring.
bool RingContains(const Txyvalues& ring, double x, double y) {
    bool inside = false;
    const size_t count = ring.size();
    // The edge from the last point to the first is included, so an open ring is tested as closed;
    // on a ring that repeats its first point this edge has no length and changes nothing.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const TxyRec& a = ring[i];
        const TxyRec& b = ring[j];
        // Comparing with > at both ends counts a shared corner once and skips level edges, so the
        // division never meets a zero height.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Inserts, between the points of each segment, its crossings with the lines x = first and
// x = second (or y = ...), strictly between the segment's ends, in travel order.
Txyvalues InsertCrossings(const Txyvalues& points, bool vertical, double first, double second) {
    Txyvalues out;
    out.reserve(points.size() * 2);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const TxyRec& a = points[i - 1];
            const TxyRec& b = points[i];
            const double from = vertical ? a.x : a.y, to = vertical ? b.x : b.y;
            struct Crossing {
                double t, value;
            } crossings[2];
            int found = 0;
            // Strict comparisons leave out ends lying on a line, which are added as points anyway,
            // and segments with from equal to to, which would divide by zero.
            for (const double value : {first, second})
                if ((from < value && value < to) || (to < value && value < from))
                    crossings[found++] = Crossing{(value - from) / (to - from), value};
            if (found == 2 && crossings[1].t < crossings[0].t)
                std::swap(crossings[0], crossings[1]);
            for (int k = 0; k < found; ++k) {
                TxyRec crossing = Along(a, b, crossings[k].t);
                // On the line itself, not a rounding beside it.
                (vertical ? crossing.x : crossing.y) = crossings[k].value;
                out.push_back(crossing);
            }
        }
        out.push_back(points[i]);
    }
    return out;
}

} // namespace

void TclipPoly::SetRect(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    // The members are doubles, so a rectangle from 0 to 5 has its centre at 2.5, not 2.
    m_centreX = (m_left + m_right) / 2;
    m_centreY = (m_top + m_bottom) / 2;
    const double width = m_right - m_left, height = m_bottom - m_top;
    m_diagonal1From = TxyRec{m_centreX - kDiagonalReach * width, m_centreY - kDiagonalReach * height};
    m_diagonal1To = TxyRec{m_centreX + kDiagonalReach * width, m_centreY + kDiagonalReach * height};
    m_diagonal2From = TxyRec{m_centreX - kDiagonalReach * width, m_centreY + kDiagonalReach * height};
    m_diagonal2To = TxyRec{m_centreX + kDiagonalReach * width, m_centreY - kDiagonalReach * height};
    // For a width of 30 and a height of 40 this is about 36.9 degrees, the bearing of the top
    // right corner; the other corners follow by symmetry.
    m_alpha = std::atan2(width, height);
    m_hasRect = true;
}

bool TclipPoly::Inside(const TxyRec& point) const {
    return point.x >= m_left && point.x <= m_right && point.y >= m_top && point.y <= m_bottom;
}

// Picks the side by comparing the bearing with the corner bearings, then scales the ray to it. In
// a square from 0 to 10, (15,3) has a bearing of about 79 degrees, past the corner's 45, so it
// goes to the right side: y = 5 - 2 * 5 / 10 = 4, giving (10,4).
TxyRec TclipPoly::ToBoundary(const TxyRec& point) const {
    const double dx = point.x - m_centreX, dy = point.y - m_centreY;
    // Bearing from the centre: 0 straight up (towards the top side), growing clockwise.
    double bearing = std::atan2(dx, -dy);
    if (bearing < 0)
        bearing += 2 * kPi;
    TxyRec moved = point;
    if (bearing < m_alpha || bearing >= 2 * kPi - m_alpha ||
        (bearing >= kPi - m_alpha && bearing < kPi + m_alpha)) {
        const double side = bearing < m_alpha || bearing >= 2 * kPi - m_alpha ? m_top : m_bottom;
        moved.y = side;
        // The zero test matters for a rectangle of no height, where m_alpha is a quarter turn and
        // a level ray lands in this branch.
        moved.x = dy == 0 ? m_centreX : m_centreX + dx * (side - m_centreY) / dy;
    } else {
        const double side = bearing < kPi ? m_right : m_left;
        moved.x = side;
        moved.y = dx == 0 ? m_centreY : m_centreY + dy * (side - m_centreX) / dx;
    }
    // A ray that leaves through a corner may land a rounding past it.
    moved.x = std::clamp(moved.x, m_left, m_right);
    moved.y = std::clamp(moved.y, m_top, m_bottom);
    return moved;
}

void TclipPoly::ClipRing(const Txyvalues& ring) {
    // The ring is read after this, so it must not be the member result itself.
    result.clear();
    empty = false;
    if (!m_hasRect || ring.empty()) {
        empty = true;
        return;
    }
    // 1. The ring with its crossings of the two diagonals, nearer crossing first.
    Txyvalues walked;
    walked.reserve(ring.size() * 2);
    // The flags cover the added crossings too. An edge through the rectangle with both ends
    // outside must cross a diagonal within it: in a square from 0 to 10, (-2,4) to (4,-2) adds
    // (1,1), so the ring is not taken for outside.
    bool anyInside = false, anyOutside = false;
    const auto note = [&](const TxyRec& point) {
        walked.push_back(point);
        (Inside(point) ? anyInside : anyOutside) = true;
    };
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) {
            const TxyRec& a = ring[i - 1];
            const TxyRec& b = ring[i];
            double positions[2];
            int found = 0;
            double t = 0;
            // Crossings outside the rectangle are wanted as well: (12,12) beside a square from 0
            // to 10 later moves to the corner (10,10), so an edge passing round the corner does
            // not cut it off.
            if (CrossingPosition(a, b, m_diagonal1From, m_diagonal1To, t) && t > 0 && t < 1)
                positions[found++] = t;
            if (CrossingPosition(a, b, m_diagonal2From, m_diagonal2To, t) && t > 0 && t < 1)
                positions[found++] = t;
            if (found == 2 && positions[1] < positions[0])
                std::swap(positions[0], positions[1]);
            for (int k = 0; k < found; ++k)
                note(Along(a, b, positions[k]));
        }
        note(ring[i]);
    }
    // 2. Wholly inside: unchanged.
    if (!anyOutside) {
        // The given ring is copied, not the walked one, so no added crossings remain in it.
        result = ring;
        return;
    }
    // 4. Wholly outside: the rectangle when the ring goes round its centre, else nothing.
    if (!anyInside) {
        // No edge enters the rectangle here, so it lies either wholly within the ring or wholly
        // apart from it, and testing one point decides.
        if (ring.size() >= 3 && RingContains(ring, m_centreX, m_centreY)) {
            result = {
                {m_left, m_top}, {m_right, m_top}, {m_right, m_bottom}, {m_left, m_bottom}, {m_left, m_top}};
        } else {
            empty = true;
        }
        return;
    }
    // 3. Partly inside: the side crossings, then everything outside onto the boundary.
    Txyvalues points = InsertCrossings(walked, true, m_left, m_right);
    // These crossings pin an edge where it leaves. In a square from 0 to 10, (5,2) to (15,2) gains
    // (10,2); without it the end would move to (10,3.5) and tilt the part inside.
    points = InsertCrossings(points, false, m_top, m_bottom);
    for (TxyRec& point : points)
        if (!Inside(point))
            point = ToBoundary(point);
    result.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The first and last points are kept whatever their neighbours, so a closed ring stays
        // closed.
        if (i == 0 || i + 1 == points.size()) {
            result.push_back(points[i]);
            continue;
        }
        // Compared with the last point kept, not the one before in the list, so a long run along a
        // side shrinks to its ends: of (10,2), (10,4), (10,6) the middle one goes.
        const TxyRec& kept = result.back();
        const TxyRec& next = points[i + 1];
        const bool onVerticalRun = points[i].x == kept.x && points[i].x == next.x;
        const bool onHorizontalRun = points[i].y == kept.y && points[i].y == next.y;
        if (!onVerticalRun && !onHorizontalRun)
            result.push_back(points[i]);
    }
}

void TclipPoly::ClipRingPixels(const std::vector<platform::CanvasPoint>& ring) {
    Txyvalues doubles;
    doubles.reserve(ring.size());
    for (const platform::CanvasPoint& point : ring)
        doubles.push_back(TxyRec{static_cast<double>(point.x), static_cast<double>(point.y)});
    ClipRing(doubles);
    // An empty result empties the pixels too. The sides are whole numbers, so rounding cannot
    // carry a clipped point past them.
    pixels.clear();
    pixels.reserve(result.size());
    for (const TxyRec& point : result)
        pixels.push_back(platform::CanvasPoint{static_cast<int>(std::nearbyint(point.x)),
                                               static_cast<int>(std::nearbyint(point.y))});
}

bool TclipPoly::ClipParts(std::vector<Txyvalues>& rings) {
    if (rings.empty() || rings.front().empty()) {
        rings.clear();
        return false;
    }
    // Just the first ring is measured: holes are taken to lie within it, so its bounds decide for
    // the whole polygon.
    double minX = rings[0][0].x, maxX = minX, minY = rings[0][0].y, maxY = minY;
    for (const TxyRec& point : rings[0]) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // Returns with the rings untouched, and result and empty still tell of an earlier call. A ring
    // touching a side fails this strict test and is clipped in full.
    if (minX > m_left && minY > m_top && maxX < m_right && maxY < m_bottom)
        return true;
    if (maxX < m_left || minX > m_right || maxY < m_top || minY > m_bottom) {
        rings.clear();
        return false;
    }
    std::vector<Txyvalues> kept;
    for (const Txyvalues& ring : rings) {
        ClipRing(ring);
        // The result is copied because the next ClipRing call clears it.
        if (!empty)
            kept.push_back(result);
    }
    rings = std::move(kept);
    return !rings.empty();
}

bool TclipPoly::ClipPolygon(std::vector<platform::CanvasPoint>& points, std::vector<int>& partSizes) {
    // A single size is not read: all points form the ring, whatever number it holds.
    if (partSizes.size() <= 1) {
        ClipRingPixels(points);
        if (empty) {
            points.clear();
            partSizes.clear();
            return false;
        }
        points = pixels;
        partSizes.assign(1, static_cast<int>(points.size()));
        return true;
    }
    std::vector<Txyvalues> rings;
    size_t first = 0;
    // A negative size counts as 0. With 7 points and sizes 5 and 4, the second ring gets the 2
    // points left; first never passes the number of points, so the subtraction cannot wrap. Points
    // beyond the sum of the sizes are dropped.
    for (const int size : partSizes) {
        // Part sizes claiming more points than there are end the rings there.
        const size_t count = std::min(static_cast<size_t>(std::max(size, 0)), points.size() - first);
        Txyvalues ring;
        ring.reserve(count);
        for (size_t k = first; k < first + count; ++k)
            ring.push_back(TxyRec{static_cast<double>(points[k].x), static_cast<double>(points[k].y)});
        rings.push_back(std::move(ring));
        first += count;
    }
    if (!ClipParts(rings)) {
        points.clear();
        partSizes.clear();
        return false;
    }
    // The rings hold their own copies, so the caller's lists can be emptied and refilled.
    points.clear();
    partSizes.clear();
    for (const Txyvalues& ring : rings) {
        for (const TxyRec& point : ring)
            points.push_back(platform::CanvasPoint{static_cast<int>(std::nearbyint(point.x)),
                                                   static_cast<int>(std::nearbyint(point.y))});
        // Clipping adds and removes points, so each size is taken anew and the sizes again add up
        // to the number of points.
        partSizes.push_back(static_cast<int>(ring.size()));
    }
    return true;
}
