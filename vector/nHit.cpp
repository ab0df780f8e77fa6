// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nHit.h"

#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Answers geometric questions about drawing objects by walking their linked vertex lists. The
// point tests and the label placement share one walker that hands over the places where an outline
// meets a horizontal line, while the object-to-object tests combine vertex checks with pairwise
// segment checks. The vertex, outline and nearest-edge searches leave their result in the
// variables below, and the next search overwrites it. The edge searches read FootOnSegment,
// NearestIsFirstEnd, LastDistance and GetLastPointExt straight after a successful
// PointNearSegment, since these describe that latest call.
int32_t HitNodeIndex = 0;
gobNodeRec* HitNode = nullptr;
bool HitNodeKept = false;
bool HitNewPoint = false;
long double HitPointX = 0;
long double HitPointY = 0;
double HitBestDistance = 0;

namespace {

bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

// Exact comparison with no tolerance: vertices that differ in the last stored bit are different
// points.
bool SamePoint(const gobNodeRec& a, const gobNodeRec& b) {
    return static_cast<long double>(a.x) == static_cast<long double>(b.x) &&
           static_cast<long double>(a.y) == static_cast<long double>(b.y);
}

// Where the segments (jumps left out) cross the horizontal line through y, each handed to
// `visit` in the order of the segments. The half-open test makes a vertex on the line count for
// the segments that rise above the line from it only. Each vertex is decoded once, as the end
// of one segment and the start of the next; the test needs no extended values (a decoded
// vertex is exact in double), the crossing itself is worked out in extended precision.
template <typename Visit> void ForEachCrossing(const gobRec& obj, long double y, Visit visit) {
    const gobNodeRec* vertex = obj.first.get();
    if (vertex == nullptr) {
        return;
    }
    double x1 = vertex->x.ToDouble(), y1 = vertex->y.ToDouble();
    for (; vertex->next != nullptr; vertex = vertex->next.get()) {
        const gobNodeRec& next = *vertex->next;
        const double x2 = next.x.ToDouble(), y2 = next.y.ToDouble();
        if (!EndsPart(*vertex) && std::min(y1, y2) <= y && y < std::max(y1, y2)) {
            const long double fromX = x1, fromY = y1, toX = x2, toY = y2;
            // The half-open test has ruled out equal y values, so the divisor is never zero. An
            // edge from (0, 0) to (4, 8) with y = 2 gives 0 + 4 * 2 / 8 = 1.
            visit(fromX + (toX - fromX) * (y - fromY) / (toY - fromY));
        }
        // Carried over after a jump as well, otherwise the next segment would start from a stale
        // vertex.
        x1 = x2;
        y1 = y2;
    }
}

// Resets the node part of the hit result only; the hit point, HitNewPoint and HitBestDistance keep
// their values.
void ClearHitNode() {
    HitNodeIndex = 0;
    HitNodeKept = false;
    HitNode = nullptr;
}

} // namespace

// Counts the crossings to the left of x: an odd number means inside. With crossings at 0, 4, 6 and
// 10, x = 5 has two on its left and is outside, x = 7 has three and is inside.
bool PointInObject(const gobRec* obj, double x, double y) {
    if (obj == nullptr || !PointInBox(x, y, obj->xmin, obj->ymin, obj->xmax, obj->ymax)) {
        return false;
    }
    size_t crossings = 0, left = 0;
    ForEachCrossing(*obj, y, [&](long double at) {
        ++crossings;
        if (at < x) {
            ++left;
        }
    });
    // An open line can cross y just once; without the minimum of two, everything to the right of
    // that crossing would count as inside.
    return crossings >= 2 && left % 2 == 1;
}

bool PointInOrOnObject(const gobRec* obj, double x, double y) {
    if (obj == nullptr || x < obj->xmin || x > obj->xmax || y < obj->ymin || y > obj->ymax) {
        return false;
    }
    size_t crossings = 0, left = 0;
    bool onCrossing = false;
    ForEachCrossing(*obj, y, [&](long double at) {
        ++crossings;
        // The flag is kept apart from the left count because a crossing exactly at x is not less
        // than x and would not change the parity.
        onCrossing = onCrossing || at == x;
        if (at < x) {
            ++left;
        }
    });
    if (crossings < 2) {
        return false;
    }
    return onCrossing || left % 2 == 1;
}

bool ObjectInsideObject(const gobRec* a, const gobRec* b) {
    if (a == nullptr) {
        return true;
    }
    for (const gobNodeRec* vertex = a->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        // A null b fails at the first vertex, because PointInObject returns false for it. A null
        // or empty a has no vertex that could fail and gives true.
        if (!PointInObject(b, static_cast<double>(static_cast<long double>(vertex->x)),
                           static_cast<double>(static_cast<long double>(vertex->y)))) {
            return false;
        }
    }
    return true;
}

// Tries each segment of a against the segments of b and stops at the first intersection. The work
// grows with the product of both vertex counts, so segments of a that miss b's extents are dropped
// before the inner loop.
bool ObjectEdgesCross(const gobRec* a, const gobRec* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (const gobNodeRec* v = a->first.get(); v != nullptr && v->next != nullptr; v = v->next.get()) {
        if (EndsPart(*v)) {
            continue;
        }
        const gobNodeRec& vNext = *v->next;
        long double minx = v->x, maxx = vNext.x, miny = v->y, maxy = vNext.y;
        // A segment may run either way, so its ends are ordered before they serve as a box: x from
        // 9 to 2 becomes 2 to 9.
        OrderPair(minx, maxx);
        OrderPair(miny, maxy);
        if (!BoxesOverlapInclusive(minx, miny, maxx, maxy, b->xmin, b->ymin, b->xmax, b->ymax)) {
            continue;
        }
        for (const gobNodeRec* w = b->first.get(); w != nullptr && w->next != nullptr; w = w->next.get()) {
            if (EndsPart(*w)) {
                continue;
            }
            if (SegmentIntersection(v->x, v->y, vNext.x, vNext.y, w->x, w->y, w->next->x, w->next->y)) {
                return true;
            }
        }
    }
    return false;
}

bool ObjectsOverlap(const gobRec* a, const gobRec* b) {
    if (a == nullptr || b == nullptr ||
        !BoxesOverlapInclusive(a->xmin, a->ymin, a->xmax, a->ymax, b->xmin, b->ymin, b->xmax, b->ymax)) {
        return false;
    }
    for (const gobNodeRec* vertex = a->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (PointInObject(b, static_cast<double>(static_cast<long double>(vertex->x)),
                          static_cast<double>(static_cast<long double>(vertex->y)))) {
            return true;
        }
    }
    // Two long bars laid as a plus sign overlap although neither has a vertex inside the other;
    // only the edge test finds that case.
    return ObjectEdgesCross(a, b);
}

bool PolygonsShareEdge(const gobRec* a, const gobRec* b, bool anyVertex) {
    if (a == nullptr || b == nullptr || a->kind != ObjectPolygon || b->kind != ObjectPolygon ||
        !BoxesOverlapInclusive(a->xmin, a->ymin, a->xmax, a->ymax, b->xmin, b->ymin, b->xmax, b->ymax)) {
        return false;
    }
    // Both loops stop before the final vertex, which keeps v->next and w->next valid in the
    // comparisons below.
    for (const gobNodeRec* v = a->first.get(); v != nullptr && v->next != nullptr; v = v->next.get()) {
        const long double vx = v->x, vy = v->y;
        // A vertex outside b's extents cannot equal one of b's vertices, so the inner loop is
        // spared. This relies on b's extents being up to date.
        if (vx < b->xmin || vx > b->xmax || vy < b->ymin || vy > b->ymax) {
            continue;
        }
        for (const gobNodeRec* w = b->first.get(); w != nullptr && w->next != nullptr; w = w->next.get()) {
            if (!SamePoint(*v, *w)) {
                continue;
            }
            // The first comparison finds an edge that both polygons run in the same direction, the
            // second one run in opposite directions. If a goes P, Q and b goes Q, P, the match is
            // at Q, where a's previous vertex and b's next one are both P.
            if (anyVertex || SamePoint(*v->next, *w->next) ||
                (v->previous != nullptr && SamePoint(*v->previous, *w->next))) {
                return true;
            }
        }
    }
    return false;
}

bool HitObjectVertex(const gobRec* obj, double x, double y, double tol) {
    ClearHitNode();
    FootOnSegment = false;
    if (obj == nullptr) {
        return false;
    }
    for (gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const long double vx = vertex->x, vy = vertex->y;
        // The square is a cheap first test, the distance cuts off its corners: with tol = 5 an
        // offset of (4, 4) is inside the square but about 5.66 away, so it is no hit.
        if (PointInBox(vx, vy, x - tol, y - tol, x + tol, y + tol) && Distance(vx, vy, x, y) <= tol) {
            HitNode = vertex;
            HitNodeKept = (vertex->flag & NodeKeep) != 0;
            HitPointX = vx;
            HitPointY = vy;
            return true;
        }
        // Counts along with the walk, so after a search without a hit the index equals the number
        // of vertices while HitNode is null.
        ++HitNodeIndex;
    }
    return false;
}

bool HitObjectOutline(const gobRec* obj, double x, double y, double tol) {
    HitNewPoint = false;
    if (obj == nullptr ||
        !PointInBox(x, y, obj->xmin - tol, obj->ymin - tol, obj->xmax + tol, obj->ymax + tol)) {
        return false;
    }
    if (HitObjectVertex(obj, x, y, tol)) {
        return true;
    }
    // The failed vertex search has run HitNodeIndex up to the vertex count, so the node result is
    // reset again.
    ClearHitNode();
    // The index follows the vertex list, jumps included, so that it names the edge's first vertex.
    int32_t index = 0;
    for (gobNodeRec* v = obj->first.get(); v != nullptr && v->next != nullptr; v = v->next.get(), ++index) {
        if (EndsPart(*v)) {
            continue;
        }
        if (PointNearSegment(x, y, tol, v->x, v->y, v->next->x, v->next->y)) {
            // No vertex lay within tol, so the nearest point is the foot of the perpendicular.
            GetLastPointExt(HitPointX, HitPointY);
            HitNewPoint = true;
            HitNode = v;
            HitNodeIndex = index;
            return true;
        }
    }
    return false;
}

bool NearestEdgeHit(const gobRec* obj, double x, double y, double tol) {
    if (obj == nullptr) {
        return false;
    }
    bool found = false;
    long double best = tol;
    int32_t index = 0;
    for (gobNodeRec* v = obj->first.get(); v != nullptr && v->next != nullptr; v = v->next.get(), ++index) {
        if (EndsPart(*v)) {
            continue;
        }
        gobNodeRec* following = v->next.get();
        // The best distance so far serves as the tolerance, so the search narrows as it goes. With
        // tol = 5 and edges at distances 3, 4 and 2, the first is taken, the second refused and
        // the third replaces the first.
        if (!PointNearSegment(x, y, best, v->x, v->y, following->x, following->y)) {
            continue;
        }
        best = LastDistance();
        // When the nearest point is the edge's second end, the hit moves to the following vertex
        // and the index goes up by one to match.
        if (FootOnSegment || NearestIsFirstEnd) {
            HitNode = v;
            HitNodeIndex = index;
        } else {
            HitNode = following;
            HitNodeIndex = index + 1;
        }
        GetLastPointExt(HitPointX, HitPointY);
        // Compared with the chosen vertex instead of taken from FootOnSegment, because a foot can
        // fall exactly on a vertex.
        HitNewPoint = HitPointX != static_cast<long double>(HitNode->x) ||
                      HitPointY != static_cast<long double>(HitNode->y);
        HitBestDistance = static_cast<double>(best);
        found = true;
    }
    return found;
}

long double PartSignedArea(const gobNodeRec* from, const gobNodeRec* to) {
    long double sum = 0;
    if (from == nullptr) {
        return sum;
    }
    // Each vertex is decoded once.
    long double x = from->x, y = from->y;
    for (const gobNodeRec* vertex = from; vertex != to && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        const long double nextX = vertex->next->x, nextY = vertex->next->y;
        // Signed trapezoid between the segment and the x axis. For the square (0,0), (0,2), (2,2),
        // (2,0), (0,0) the terms are 0, 2 * 4 / 2 = 4, 0 and 0, so this clockwise run gives +4.
        sum += (nextX - x) * (y + nextY) / 2;
        x = nextX;
        y = nextY;
    }
    return sum;
}

long double ObjectAreaAndSense(const gobRec* obj, bool& clockwise) {
    clockwise = false;
    if (obj == nullptr || obj->first == nullptr) {
        return 0;
    }
    long double sum = 0;
    if ((obj->flags & ObjectSeveralParts) != 0) {
        for (const gobNodeRec* start = obj->first.get(); start != nullptr;) {
            const gobNodeRec* end = start;
            // Stops at the vertex that carries the pen-up bit, so the jump adds no area and the
            // next part starts at its successor.
            while (end->next != nullptr && !EndsPart(*end))
                end = end->next.get();
            sum += PartSignedArea(start, end);
            start = end->next.get();
        }
    } else {
        sum = PartSignedArea(obj->first.get(), obj->last);
    }
    // The sign is read before the absolute value discards it. An outer part of +100 and an island
    // of -20 give 80 and clockwise; a zero sum counts as not clockwise.
    clockwise = sum > 0;
    return std::fabs(sum);
}

void CentreLabelInPolygon(gobRec* obj) {
    if (obj == nullptr || obj->kind != ObjectPolygon) {
        return;
    }
    const long double middle = (static_cast<long double>(obj->ymin) + obj->ymax) / 2;
    // The leftmost crossing and the nearest one right of it.
    size_t crossings = 0;
    long double left = 0, right = 0;
    bool haveRight = false;
    ForEachCrossing(*obj, middle, [&](long double at) {
        // Keeps the two smallest distinct crossings in one pass, whatever order they come in. For
        // 7, 2, 5: left becomes 7, then 2 takes its place and 7 moves to right, then 5 replaces 7,
        // so the middle is 3.5.
        if (crossings++ == 0 || at < left) {
            if (crossings > 1) {
                right = left;
                haveRight = true;
            }
            left = at;
        } else if (at > left && (!haveRight || at < right)) {
            right = at;
            haveRight = true;
        }
    });
    if (crossings < 2) {
        return;
    }
    // The line only touched the outline at one place (all crossings equal): there is no stretch
    // inside to centre on, and the label stays where it is.
    if (!haveRight) {
        return;
    }
    obj->labelDy = 0;
    // The label offset is relative to the centre of the extents, and the middle line passes
    // through that centre, hence labelDy = 0. With extents from 0 to 10 and crossings at 0 and 4,
    // labelDx is 2 - 5 = -3.
    obj->labelDx = (left + right) / 2 - (static_cast<long double>(obj->xmin) + obj->xmax) / 2;
}
