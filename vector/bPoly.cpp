// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bPoly.h"

#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Measures and relates objects whose vertices form a linked list, each part but the last ending at
// a vertex with the pen-up flag. Inside tests add up the signed angles between successive vertices
// as seen from a point: about a full turn inside a ring, about 0 outside. Ring closing, area,
// label placing and object relations build on those tests. Box tests and polygon label points read
// the stored extents, not the vertices, so the extents must be current. WindingPointTest also
// leaves its boundary finding in a file-wide flag, to be read before the next test runs.
constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double TwoPi = 2 * Pi;

// Written by WindingPointTest and read through LastTestOnBoundary. A test refused for too few
// vertices leaves it unchanged, so it has meaning only after a test that ran.
bool OnBoundary = false;

struct LooseVertex {
    Real48 x;
    Real48 y;
    uint8_t flag;
};

// The flag sits on the last vertex of a part, not on the first of the next, so no drawn segment
// leads from such a vertex to its successor.
bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

// The direction runs from the vertex to the point, half a turn away from the opposite view. The
// callers use only differences of these angles, where the half turn cancels out.
long double AngleFrom(const gobNodeRec& vertex, long double x, long double y) {
    return ArcTanYX(y - vertex.y, x - vertex.x);
}

// Brings the difference of two angles into the range -π to π, adding or taking off one full turn
// at most. Going from 170 to -170 degrees gives -340, which becomes 20, the short way round.
long double ReduceTurn(long double turn) {
    if (turn < -Pi)
        turn += TwoPi;
    if (turn > Pi)
        turn -= TwoPi;
    return turn;
}

// Takes the vertices out of the object in order, leaving it without vertices; the extents and
// flags stay.
std::vector<LooseVertex> TakeVertices(gobRec& obj) {
    std::vector<LooseVertex> vertices;
    vertices.reserve(static_cast<size_t>(std::max(obj.count, 0)));
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        vertices.push_back({vertex->x, vertex->y, vertex->flag});
    }
    // Frees one vertex at a time. Each node owns the next, so dropping the head alone would free
    // the list through nested destructor calls as deep as the object has vertices.
    while (obj.first) {
        obj.first = std::move(obj.first->next);
    }
    obj.last = nullptr;
    obj.count = 0;
    return vertices;
}

// Wraps loose vertices in a temporary object, so that tests written for objects, such as
// IsClockwise, can run on a single part.
gobRecPtr PartAsObject(const std::vector<LooseVertex>& part) {
    auto scratch = NewObjectRecord();
    for (const LooseVertex& vertex : part) {
        AddObjectNodeFlagged(scratch.get(), vertex.flag, vertex.x, vertex.y);
    }
    return scratch;
}

bool WithinTolerance(long double x, long double y, long double tol, const gobNodeRec& a,
                     const gobNodeRec& b) {
    return DistanceToSegment(x, y, a.x, a.y, b.x, b.y) <= tol;
}

} // namespace

// Decides by the winding of the first ring and then tries the later parts one by one with
// PointInRing. A later part that holds the point turns the answer round: a point in an island of
// the first ring is outside, one in a second outline is inside. With tol above 0, a point within
// tol of a tested segment counts as inside and sets OnBoundary.
bool WindingPointTest(const gobRec* obj, bool firstRingOnly, Real48 x, Real48 y, Real48 tol) {
    // A closed triangle already has four vertices, its first one being repeated at the end.
    if (obj == nullptr || obj->count < 4) {
        return false;
    }
    OnBoundary = false;
    const long double px = x;
    const long double py = y;
    const long double tolerance = tol;
    long double winding = 0;
    bool inNoLaterPart = true;

    const gobNodeRec* first = obj->first.get();
    const long double firstAngle = AngleFrom(*first, px, py);
    long double previousAngle = firstAngle;
    // The segment that ends at the first vertex of a closed ring starts at the ring's
    // second-to-last vertex: the first ring's, not the object's, which may belong to an island.
    const gobNodeRec* firstRingEnd = first;
    while (!EndsPart(*firstRingEnd) && firstRingEnd->next != nullptr)
        firstRingEnd = firstRingEnd->next.get();
    // A first ring of a single vertex has nothing before its end, so the vertex itself stands in.
    const gobNodeRec* previousVertex = firstRingEnd->previous != nullptr ? firstRingEnd->previous : first;

    for (const gobNodeRec* vertex = first; vertex != nullptr; vertex = vertex->next.get()) {
        if (vertex != first) {
            const long double angle = AngleFrom(*vertex, px, py);
            winding += ReduceTurn(angle - previousAngle);
            previousAngle = angle;
            previousVertex = vertex->previous;
        }
        if (tolerance > 0 && WithinTolerance(px, py, tolerance, *vertex, *previousVertex)) {
            OnBoundary = true;
            break;
        }
        if (!EndsPart(*vertex)) {
            continue;
        }
        // The angle sum now covers the whole first ring, apart from the step back to its start,
        // which is added after the loop.
        if (firstRingOnly) {
            break;
        }
        // The first ring ends here: the later parts decide whether the point lies in an island
        // (or in a second outline).
        auto scratch = NewObjectRecord();
        for (const gobNodeRec* later = vertex->next.get(); later != nullptr; later = later->next.get()) {
            AddObjectNodeFlagged(scratch.get(), 0, later->x, later->y);
            if (tolerance > 0 && scratch->count >= 2 &&
                WithinTolerance(px, py, tolerance, *scratch->last, *scratch->last->previous)) {
                OnBoundary = true;
                break;
            }
            if (EndsPart(*later) || later->next == nullptr) {
                if (PointInRing(scratch.get(), x, y)) {
                    inNoLaterPart = false;
                    break;
                }
                // Emptied after each part that does not hold the point; otherwise the next part's
                // angles would be summed together with this one's.
                ResetObjectRecord(scratch.get());
            }
        }
        break;
    }
    // On the boundary the walk stopped early, so the sum is incomplete and the answer no longer
    // depends on it.
    if (!OnBoundary) {
        winding += ReduceTurn(firstAngle - previousAngle);
    }
    const long double size = std::fabs(winding);
    // The sum is near 2π, about 6.28, when the first ring goes round the point and near 0 when it
    // does not, so 6 parts the two with room for rounding. For a point in a later part, 6.28 means
    // an island and gives false, while 0 means a second outline and gives true.
    return OnBoundary || (inNoLaterPart && size > 6) || (!inNoLaterPart && size < 6);
}

// A tolerance of 0 leaves out the distance tests, so a point exactly on the outline is settled by
// the angle sum alone.
bool PointInObjectWinding(const gobRec* obj, Real48 x, Real48 y) {
    return WindingPointTest(obj, false, x, y, 0);
}

bool PointInFirstRing(const gobRec* obj, Real48 x, Real48 y) {
    return WindingPointTest(obj, true, x, y, 0);
}

bool PointInObjectMargin(const gobRec* obj, Real48 x, Real48 y, Real48 tol) {
    if (obj == nullptr || obj->count < 4) {
        return false;
    }
    return WindingPointTest(obj, false, x, y, tol);
}

bool LastTestOnBoundary() {
    return OnBoundary;
}

// Takes the whole vertex list as one ring and ignores pen-up flags, so it suits objects of one
// part. The ring may be open, since the last step turns from the last vertex back to the first. It
// leaves OnBoundary alone, which lets WindingPointTest call it midway.
bool PointInRing(const gobRec* obj, Real48 x, Real48 y) {
    if (obj == nullptr || obj->first == nullptr) {
        return false;
    }
    const long double px = x;
    const long double py = y;
    const long double firstAngle = AngleFrom(*obj->first, px, py);
    long double previousAngle = firstAngle;
    long double winding = 0;
    for (const gobNodeRec* vertex = obj->first->next.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const long double angle = AngleFrom(*vertex, px, py);
        winding += ReduceTurn(angle - previousAngle);
        previousAngle = angle;
    }
    winding += ReduceTurn(firstAngle - previousAngle);
    return std::fabs(winding) > 6;
}

// Adds up the turns at the vertices, right turns positive, so a simple closed ring gives about
// +360 degrees when clockwise and -360 when counterclockwise. The ring must be closed: the
// direction arriving at the first vertex is taken from the second-to-last one, as the last repeats
// the first. A sum of exactly 0 counts as not clockwise.
bool IsClockwise(const gobRec* obj) {
    if (obj == nullptr || obj->count < 2) {
        return false;
    }
    // Bearings clockwise from the y axis: a right turn adds to the sum.
    auto bearing = [](const gobNodeRec& from, const gobNodeRec& to) {
        return ArcTanYX(to.x - from.x, to.y - from.y);
    };
    const gobNodeRec* secondToLast = obj->last->previous;
    long double incoming = bearing(*secondToLast, *obj->first);
    long double sum = 0;
    auto turnAt = [&](const gobNodeRec& vertex) {
        const long double outgoing = bearing(vertex, *vertex.next);
        // Lowering the incoming bearing to at most the outgoing one puts the turn between 0 and
        // 360 degrees; above 180 it is then read as a left turn. Arriving at 350 and leaving at
        // 10, the incoming bearing becomes -10 and the turn 20.
        while (incoming > outgoing)
            incoming -= TwoPi;
        long double turn = outgoing - incoming;
        if (turn > Pi)
            turn -= TwoPi;
        sum += turn;
        incoming = outgoing;
    };
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        turnAt(*vertex);
        if (EndsPart(*vertex)) {
            turnAt(*secondToLast);
            break;
        }
    }
    return sum > 0;
}

// Moves the owning pointers into a vector and relinks them from back to front, so the nodes keep
// their addresses, coordinates and flags. Pen-up flags stay on their vertices and are not shifted
// to the new part ends, which is why ClosePolygon uses this only for objects of one part.
void ReverseNodes(gobRec* obj) {
    if (obj == nullptr || obj->first == nullptr) {
        return;
    }
    std::vector<std::unique_ptr<gobNodeRec>> vertices;
    vertices.reserve(static_cast<size_t>(std::max(obj->count, 0)));
    std::unique_ptr<gobNodeRec> vertex = std::move(obj->first);
    while (vertex) {
        std::unique_ptr<gobNodeRec> following = std::move(vertex->next);
        vertices.push_back(std::move(vertex));
        vertex = std::move(following);
    }
    // Set while the vector still owns the nodes; the loop below moves them out, and the old first
    // vertex ends up last.
    obj->last = vertices.front().get();
    gobNodeRec* previous = nullptr;
    std::unique_ptr<gobNodeRec>* place = &obj->first;
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
        (*it)->previous = previous;
        previous = it->get();
        *place = std::move(*it);
        // The next node goes into the one just placed. The node placed last already has an empty
        // next, because the loop above moved it out.
        place = &previous->next;
    }
}

// Puts the rings into a fixed direction and answers whether the first ring was reversed. An object
// of one part also gets a closing vertex when its ends differ; parts of a multi-part object are
// only turned, not closed. The several-parts flag alone chooses the path, so it must agree with
// the vertices.
bool ClosePolygon(gobRec* obj) {
    if (obj == nullptr || obj->first == nullptr) {
        return false;
    }
    if ((obj->flags & ObjectSeveralParts) == 0) {
        const gobNodeRec& first = *obj->first;
        const gobNodeRec& last = *obj->last;
        // The comparison is exact, so a ring whose ends miss each other by the least amount gets
        // one more vertex.
        if (static_cast<long double>(last.x) != first.x || static_cast<long double>(last.y) != first.y) {
            AddObjectNodeFlagged(obj, NodeKeep, first.x, first.y);
        }
        if (!IsClockwise(obj)) {
            ReverseNodes(obj);
            return true;
        }
        return false;
    }

    // The object is emptied and refilled part by part, so the inside test below sees only the
    // parts already placed.
    std::vector<LooseVertex> vertices = TakeVertices(*obj);
    bool firstReversed = false;
    size_t start = 0;
    for (size_t partIndex = 0; start < vertices.size(); ++partIndex) {
        // Finds the last vertex of the part: with seven vertices and pen-up on index 3, the parts
        // are 0 to 3 and 4 to 6.
        size_t end = start;
        while (end + 1 < vertices.size() && (vertices[end].flag & NodePenUp) == 0)
            ++end;
        std::vector<LooseVertex> part(vertices.begin() + static_cast<std::ptrdiff_t>(start),
                                      vertices.begin() + static_cast<std::ptrdiff_t>(end + 1));
        start = end + 1;
        // Outer rings run clockwise, islands (later parts inside what is already there)
        // counterclockwise.
        const bool wantClockwise = partIndex == 0 || !PointInObjectWinding(obj, part.back().x, part.back().y);
        if (IsClockwise(PartAsObject(part).get()) != wantClockwise) {
            std::reverse(part.begin(), part.end());
            // Reversing brought the pen-up flag to the front, where it would end the part after
            // one vertex, so it moves to the new last vertex. A final part without the flag needs
            // no change.
            if ((part.front().flag & NodePenUp) != 0) {
                part.front().flag &= static_cast<uint8_t>(~NodePenUp);
                part.back().flag |= NodePenUp;
            }
            if (partIndex == 0)
                firstReversed = true;
        }
        for (const LooseVertex& vertex : part) {
            AddObjectNodeFlagged(obj, vertex.flag, vertex.x, vertex.y);
        }
    }
    obj->flags |= ObjectSeveralParts | ObjectWritten;
    return firstReversed;
}

// One pass finds the extents, marks the first and last vertex of each part as kept, and brings the
// several-parts flag into line with the pen-up flags. An object without vertices ends with its
// minimum at 9.9e32 and its maximum at -9.9e32, so the bounds are the wrong way round.
void RecalcObjectExtents(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    // Stored values are doubles exactly, and so are their minimum and maximum: the extents are
    // found in double and stored unchanged. A bound no vertex passes stays the extended 9.9e32.
    constexpr double Unset = 9.9e32;
    double minx = Unset, miny = Unset, maxx = -Unset, maxy = -Unset;
    bool severalParts = false;
    for (gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const double x = vertex->x.ToDouble();
        const double y = vertex->y.ToDouble();
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
        const bool afterPenUp = vertex->previous != nullptr && EndsPart(*vertex->previous);
        if (vertex == obj->first.get() || vertex == obj->last || EndsPart(*vertex) || afterPenUp) {
            // The mark is only added here; one set earlier on an inner vertex stays.
            vertex->flag |= NodeKeep;
        }
        severalParts = severalParts || EndsPart(*vertex);
    }
    const auto bound = [](double value) {
        return std::fabs(value) == Unset ? Real48(std::copysign(9.9e32L, value)) : Real48(value);
    };
    obj->xmin = bound(minx);
    obj->ymin = bound(miny);
    obj->xmax = bound(maxx);
    obj->ymax = bound(maxy);
    if (severalParts) {
        obj->flags |= ObjectSeveralParts;
    } else {
        obj->flags &= static_cast<uint8_t>(~ObjectSeveralParts);
    }
}

// The target's vertices, vertex count and extents are not touched, so this can be used on an
// object that already has its own geometry.
void CopyObjectAttributes(const gobRec* from, gobRec* to) {
    if (from == nullptr || to == nullptr || from == to) {
        return;
    }
    to->kind = from->kind;
    // The name slot of an embedded file or style set holds its data, which a text copy would
    // garble while the parameter bytes still give the data size.
    if (from->kind == ObjectEmbeddedFile || from->kind == ObjectEmbeddedStyleSet) {
        to->name = from->name;
    } else {
        SetObjectString(to->name, GetObjectString(from->name));
    }
    SetObjectString(to->id, GetObjectString(from->id));
    to->styleNumber = from->styleNumber;
    to->flags = from->flags;
    to->placement = from->placement;
    to->size = from->size;
    to->angle = from->angle;
    to->params = from->params;
}

// The caller owns the copy, whose vertices are new nodes; a null object gives null.
gobRecPtr CloneObject(const gobRec* obj) {
    if (obj == nullptr) {
        return nullptr;
    }
    auto copy = NewObjectRecord();
    CopyObjectAttributes(obj, copy.get());
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        AddObjectNodeFlagged(copy.get(), vertex->flag, vertex->x, vertex->y);
    }
    return copy;
}

// Measures each ring by itself and takes the size of the sum, so the direction of a ring does not
// matter. The first ring is added; a later one is taken off when its second vertex lies in the
// first ring, and added otherwise. Other kinds, and fewer than three vertices, give 0.
Real48 PolygonArea(const gobRec* obj) {
    if (obj == nullptr || obj->kind != ObjectPolygon || obj->count < 3) {
        return 0;
    }
    // Each ring is summed with the segment from its last vertex back to its first: a ring that
    // is closed already adds nothing there, one that is not is measured whole (closing it by
    // moving its last vertex onto the first would drop that vertex's corner).
    long double total = 0;
    bool firstPart = true;
    const gobNodeRec* start = obj->first.get();
    while (start != nullptr) {
        const gobNodeRec* end = start;
        while (end->next != nullptr && !EndsPart(*end))
            end = end->next.get();
        long double sum = 0;
        for (const gobNodeRec* vertex = start; vertex != end; vertex = vertex->next.get()) {
            const gobNodeRec& following = *vertex->next;
            const long double x0 = vertex->x, y0 = vertex->y, x1 = following.x, y1 = following.y;
            // Signed area between the segment and the x axis. For (0,0), (0,2), (3,2), (3,0) the
            // terms are 0, 6 and 0, the closing one is 0, and the area is 6.
            sum += (x1 - x0) * (y1 + y0) / 2;
        }
        const long double xLast = end->x, yLast = end->y, xFirst = start->x, yFirst = start->y;
        sum += (xFirst - xLast) * (yFirst + yLast) / 2;
        const long double area = std::fabs(sum);
        if (firstPart) {
            // A later part of one vertex has no second vertex to test; its sum is 0, so the branch
            // it takes makes no difference.
            total += area;
        } else if (start != end && PointInFirstRing(obj, start->next->x, start->next->y)) {
            total -= area;
        } else {
            total += area;
        }
        firstPart = false;
        start = end->next.get();
    }
    return std::fabs(total);
}

// Steps from one part to the next are left out. The closing side of a polygon counts only when the
// closing vertex is stored.
Real48 ObjectLength(const gobRec* obj) {
    if (obj == nullptr || obj->count < 2 ||
        (obj->kind != ObjectLine && obj->kind != ObjectPolygon && obj->kind != ObjectNodeLine)) {
        return 0;
    }
    long double length = 0;
    for (const gobNodeRec* vertex = obj->first.get(); vertex->next != nullptr; vertex = vertex->next.get()) {
        if (!EndsPart(*vertex)) {
            length += Distance(vertex->x, vertex->y, vertex->next->x, vertex->next->y);
        }
    }
    return length;
}

// A line is labelled halfway along its middle segment, a polygon at the centre of its extent.
// Points and notes ignore the label offset, while the kinds in the default branch add it even when
// withOffset is false. On false, x and y are 0.
bool LabelPoint(const gobRec* obj, long double& x, long double& y, bool withOffset) {
    x = 0;
    y = 0;
    if (obj == nullptr) {
        return false;
    }
    const bool singleVertexKind =
        obj->kind == ObjectPoint || obj->kind == ObjectText || obj->kind == ObjectNote;
    // Polygons skip the count check because their label point comes from the stored extent, not
    // from vertices.
    if (obj->kind != ObjectPolygon && obj->count < (singleVertexKind ? 1 : 2)) {
        return false;
    }
    switch (obj->kind) {
    case ObjectLine: {
        // The middle goes by vertex count, not by length. With five vertices it is 2, the walk
        // takes one step, and the label falls between the second and third vertex; with two it
        // falls between the first and second, so there is a next vertex to read.
        const int middle = obj->count / 2;
        const gobNodeRec* vertex = obj->first.get();
        for (int index = 0; index < middle - 1; ++index)
            vertex = vertex->next.get();
        x = (static_cast<long double>(vertex->x) + vertex->next->x) / 2;
        y = (static_cast<long double>(vertex->y) + vertex->next->y) / 2;
        if (withOffset) {
            x += obj->labelDx;
            y += obj->labelDy;
        }
        return true;
    }
    case ObjectPolygon:
        x = (static_cast<long double>(obj->xmin) + obj->xmax) / 2;
        y = (static_cast<long double>(obj->ymin) + obj->ymax) / 2;
        if (withOffset) {
            x += obj->labelDx;
            y += obj->labelDy;
        }
        return true;
    case ObjectPoint:
    case ObjectNote:
        x = obj->first->x;
        y = obj->first->y;
        return true;
    default:
        x = static_cast<long double>(obj->first->x) + obj->labelDx;
        y = static_cast<long double>(obj->first->y) + obj->labelDy;
        return true;
    }
}

bool ObjectLabelPoint(const gobRec* obj, long double& x, long double& y) {
    return LabelPoint(obj, x, y, true);
}

// Leaves a label that is already inside where it is. Otherwise it scans from the left edge of the
// extent to the right at the present labelDy and centres the label in the first run of inside
// positions. When no position is inside, it answers false and labelDx ends at 0. Other kinds of
// object answer true unchanged.
bool SlideLabelIntoPolygon(gobRec* obj, int steps) {
    if (obj == nullptr || obj->kind != ObjectPolygon) {
        return true;
    }
    // Fewer than one step would never end the scan.
    steps = std::max(steps, 1);
    const long double width = static_cast<long double>(obj->xmax) - obj->xmin;
    const long double half = width / 2;
    const long double step = width / steps;
    // For a width of 100 and 20 steps, the step is 5 and the margin 1.
    const long double margin = step / 5;
    const long double centreX = (static_cast<long double>(obj->xmin) + obj->xmax) / 2;
    const long double centreY = (static_cast<long double>(obj->ymin) + obj->ymax) / 2;
    // A position within the margin of the outline passes the first test but is then turned down by
    // the boundary flag. The order matters: the flag is read straight after the test that set it,
    // and not at all when that test answered false.
    auto inside = [&]() {
        return PointInObjectMargin(obj, centreX + obj->labelDx, centreY + obj->labelDy, margin) &&
               !LastTestOnBoundary();
    };
    if (inside()) {
        return true;
    }
    bool haveStart = false;
    bool haveStop = false;
    long double start = 0;
    long double stop = 0;
    obj->labelDx = -half;
    while (obj->labelDx < half) {
        const bool here = inside();
        // The position does not advance here; the next pass finds the same spot inside with
        // haveStart set and moves on from it.
        if (here && !haveStart) {
            start = obj->labelDx;
            haveStart = true;
        } else if (!here && haveStart) {
            // One step back is the last position found inside. With a step of 5, inside from -20
            // and outside again at 15, stop is 10 and the label goes to -5.
            stop = obj->labelDx - step;
            haveStop = true;
            break;
        } else {
            obj->labelDx = obj->labelDx + step;
        }
    }
    if (!haveStart)
        start = -half;
    // The run reached the right edge without leaving the polygon.
    if (!haveStop)
        stop = half;
    obj->labelDx = (start + stop) / 2;
    return haveStart;
}

// Tries finer scans only after coarser ones fail, with steps of a twentieth, a fiftieth and a
// 250th of the width, so narrow polygons cost the most tests. A failed scan leaves labelDx at 0,
// from where the next one starts.
bool FitLabelInPolygon(gobRec* obj) {
    return SlideLabelIntoPolygon(obj, 20) || SlideLabelIntoPolygon(obj, 50) ||
           SlideLabelIntoPolygon(obj, 250);
}

// ---- relations to boxes, points and other objects

namespace {

// ObjectDistance answers this value when an object is null or when there is no segment to measure
// against.
constexpr long double NoDistanceYet = 1e32L;
constexpr long double NoSegmentDistance = 9.9e32L;
constexpr long double TouchingVertexGap = 0.5L; // ground units

bool StrictExtentsOverlap(const gobRec& a, const gobRec& b) {
    return BoxesOverlap(a.xmin, a.ymin, a.xmax, a.ymax, b.xmin, b.ymin, b.xmax, b.ymax);
}

bool IsLinework(uint8_t kind) {
    return kind == ObjectLine || kind == ObjectPolygon || kind == ObjectNodeLine;
}

// Shortest distance from any vertex of `from` to any segment (every consecutive pair) of `to`.
long double VerticesToSegments(const gobRec& from, const gobRec& to, long double best) {
    for (const gobNodeRec* vertex = from.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        for (const gobNodeRec* w = to.first.get(); w != nullptr && w->next != nullptr; w = w->next.get()) {
            best =
                std::min(best, DistanceToSegment(vertex->x, vertex->y, w->x, w->y, w->next->x, w->next->y));
        }
    }
    return best;
}

} // namespace

// Goes from cheap to costly: stored extents, one box corner inside the object, a vertex in the
// box, then segments against the four sides. The box must come with its smaller corner first, as
// the extents do.
bool ObjectMeetsBox(const gobRec* obj, Real48 x1, Real48 y1, Real48 x2, Real48 y2) {
    if (obj == nullptr || !BoxesOverlap(x1, y1, x2, y2, obj->xmin, obj->ymin, obj->xmax, obj->ymax)) {
        return false;
    }
    // A box wholly inside a polygon holds no vertex and cuts no segment, so only this test finds
    // it.
    if (PointInObjectWinding(obj, x1, y1)) {
        return true;
    }
    const long double left = x1, bottom = y1, right = x2, top = y2;
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (PointInBox(vertex->x, vertex->y, left, bottom, right, top)) {
            return true;
        }
        if (EndsPart(*vertex)) {
            break;
        }
    }
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        const long double vx = vertex->x, vy = vertex->y, nx = vertex->next->x, ny = vertex->next->y;
        if (SegmentIntersection(left, bottom, left, top, vx, vy, nx, ny) ||
            SegmentIntersection(left, top, right, top, vx, vy, nx, ny) ||
            SegmentIntersection(right, top, right, bottom, vx, vy, nx, ny) ||
            SegmentIntersection(right, bottom, left, bottom, vx, vy, nx, ny)) {
            return true;
        }
        if (EndsPart(*vertex)) {
            break;
        }
    }
    return false;
}

// Looks at vertices and segments without an inside test, unlike ObjectMeetsBox: a box lying wholly
// within a polygon, clear of its outline, is not touched.
bool ObjectTouchesBox(const gobRec* obj, double x1, double y1, double x2, double y2) {
    if (obj == nullptr || !BoxesOverlap(x1, y1, x2, y2, obj->xmin, obj->ymin, obj->xmax, obj->ymax)) {
        return false;
    }
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (PointInBox(vertex->x, vertex->y, x1, y1, x2, y2)) {
            return true;
        }
    }
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        const auto vx = static_cast<double>(static_cast<long double>(vertex->x));
        const auto vy = static_cast<double>(static_cast<long double>(vertex->y));
        const auto nx = static_cast<double>(static_cast<long double>(vertex->next->x));
        const auto ny = static_cast<double>(static_cast<long double>(vertex->next->y));
        if (SegmentCrossesBox(vx, vy, nx, ny, x1, y1, x2, y2)) {
            return true;
        }
    }
    return false;
}

// Tests only the four sides, so a segment wholly within the box gives false; ObjectTouchesBox has
// caught that case before by its vertices.
bool SegmentCrossesBox(double x1, double y1, double x2, double y2, double bx1, double by1, double bx2,
                       double by2) {
    return SegmentIntersection(x1, y1, x2, y2, bx1, by1, bx1, by2) ||
           SegmentIntersection(x1, y1, x2, y2, bx1, by2, bx2, by2) ||
           SegmentIntersection(x1, y1, x2, y2, bx2, by2, bx2, by1) ||
           SegmentIntersection(x1, y1, x2, y2, bx2, by1, bx1, by1);
}

bool BoxesOverlapReal48(Real48 minx1, Real48 miny1, Real48 maxx1, Real48 maxy1, Real48 minx2, Real48 miny2,
                        Real48 maxx2, Real48 maxy2) {
    return BoxesOverlapInclusive(minx1, miny1, maxx1, maxy1, minx2, miny2, maxx2, maxy2);
}

// Compares each segment of one object with those of the other, which the extent test avoids for
// objects far apart. An object lying inside the other without cutting its outline does not cross
// it.
bool ObjectsCross(const gobRec* a, const gobRec* b) {
    if (a == nullptr || b == nullptr || !StrictExtentsOverlap(*a, *b)) {
        return false;
    }
    for (const gobNodeRec* v = a->first.get(); v != nullptr && v->next != nullptr; v = v->next.get()) {
        for (const gobNodeRec* w = b->first.get(); w != nullptr && w->next != nullptr; w = w->next.get()) {
            if (SegmentIntersection(w->x, w->y, w->next->x, w->next->y, v->x, v->y, v->next->x, v->next->y)) {
                return true;
            }
        }
    }
    return false;
}

// Objects are not apart when two of their vertices lie within 0.5 of each other in both x and y,
// as (10, 10) and (10.4, 9.6) do, or when a vertex of a lies in b. Only a's vertices are tried, so
// the answer can change when the arguments are swapped. Outlines that cut each other with no
// vertex inside are left to ObjectsCross.
bool ObjectsApart(const gobRec* a, const gobRec* b) {
    if (a == nullptr || b == nullptr ||
        !BoxesOverlapReal48(a->xmin, a->ymin, a->xmax, a->ymax, b->xmin, b->ymin, b->xmax, b->ymax)) {
        return true;
    }
    for (const gobNodeRec* v = a->first.get(); v != nullptr; v = v->next.get()) {
        for (const gobNodeRec* w = b->first.get(); w != nullptr; w = w->next.get()) {
            if (std::fabs(static_cast<long double>(v->x) - w->x) <= TouchingVertexGap &&
                std::fabs(static_cast<long double>(v->y) - w->y) <= TouchingVertexGap) {
                return false;
            }
        }
    }
    for (const gobNodeRec* v = a->first.get(); v != nullptr; v = v->next.get()) {
        if (PointInObjectWinding(b, v->x, v->y)) {
            return false;
        }
    }
    return true;
}

// Answers -1 for polygons that overlap or touch and for linework that crosses, otherwise the
// shortest distance found.
Real48 ObjectDistance(const gobRec* a, const gobRec* b) {
    if (a == nullptr || b == nullptr) {
        return NoDistanceYet;
    }
    // Apartness tries only the first object's vertices; a polygon lying wholly inside the other
    // is found only the other way round, and overlapping is overlapping whichever comes first.
    if (a->kind == ObjectPolygon && b->kind == ObjectPolygon &&
        (!ObjectsApart(a, b) || !ObjectsApart(b, a))) {
        return -1;
    }
    if (IsLinework(a->kind) && IsLinework(b->kind) && ObjectsCross(a, b)) {
        return -1;
    }
    // Two points have no segments, so the general search below would find nothing to measure.
    if (a->kind == ObjectPoint && b->kind == ObjectPoint && a->first != nullptr && b->first != nullptr) {
        return Distance(a->first->x, a->first->y, b->first->x, b->first->y);
    }
    // The shortest gap between two outlines that do not cross starts at a vertex of one of them,
    // so both directions must be searched. It also serves a point and a line, where only one of
    // them has segments.
    const long double best = VerticesToSegments(*a, *b, NoDistanceYet);
    return VerticesToSegments(*b, *a, best);
}

// Only vertices are checked, so a side of inner may still cut across a notch in outer. An inner
// object that is null or has no vertices counts as inside.
bool AllVerticesInside(const gobRec* outer, const gobRec* inner) {
    if (inner == nullptr) {
        return true;
    }
    for (const gobNodeRec* vertex = inner->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (!PointInObjectWinding(outer, vertex->x, vertex->y)) {
            return false;
        }
    }
    return true;
}

bool FindSegmentAtPoint(const gobRec* obj, Real48 x, Real48 y, Real48 tol) {
    if (obj == nullptr || obj->first == nullptr) {
        return false;
    }
    for (const gobNodeRec* vertex = obj->first->next.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const gobNodeRec& previous = *vertex->previous;
        if (EndsPart(previous)) {
            continue;
        }
        // Fresh copies for each segment, so that a snap tried on one cannot shift the point for
        // the next.
        Real48 snapX = x;
        Real48 snapY = y;
        if (SnapPointToSegment(snapX, snapY, tol, vertex->x, vertex->y, previous.x, previous.y)) {
            return true;
        }
    }
    return false;
}

// For lines and polygons only the outline counts: a point deep inside a polygon, further than tol
// from its sides, is clear. Other kinds are measured from their first vertex, and a null or empty
// object is clear of everything.
bool PointClearOfObject(const gobRec* obj, double x, double y, double tol) {
    if (obj == nullptr || obj->first == nullptr) {
        return true;
    }
    if (obj->kind != ObjectLine && obj->kind != ObjectPolygon) {
        return Distance(x, y, obj->first->x, obj->first->y) > tol;
    }
    for (const gobNodeRec* v = obj->first.get(); v->next != nullptr; v = v->next.get()) {
        if (!EndsPart(*v) && PointNearSegment(x, y, tol, v->x, v->y, v->next->x, v->next->y)) {
            return false;
        }
    }
    return true;
}

// Measures to the outline, so a point inside a polygon gets its distance to the nearest side, not
// 0. A null or empty object, or a line or polygon without a segment, gives 9.9e32.
double DistanceToObject(const gobRec* obj, double x, double y) {
    if (obj == nullptr || obj->first == nullptr) {
        return static_cast<double>(NoSegmentDistance);
    }
    if (obj->kind != ObjectLine && obj->kind != ObjectPolygon) {
        return static_cast<double>(Distance(x, y, obj->first->x, obj->first->y));
    }
    long double best = NoSegmentDistance;
    bool found = false;
    for (const gobNodeRec* v = obj->first.get(); v->next != nullptr; v = v->next.get()) {
        if (EndsPart(*v)) {
            continue;
        }
        const long double x1 = v->x, y1 = v->y, x2 = v->next->x, y2 = v->next->y;
        // Once a distance is known, a segment whose box lies further off cannot be nearer.
        if (!found) {
            best = DistanceToSegment(x, y, x1, y1, x2, y2);
            found = true;
        } else if (PointNearSegment(x, y, best, x1, y1, x2, y2)) {
            // Reads the distance PointNearSegment has just measured, so no other distance call may
            // come between. The best distance so far serves as the tolerance, so it can only
            // shrink from segment to segment.
            best = LastDistance();
        }
    }
    return static_cast<double>(best);
}
