// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npBuf.h"

#include "vector/bgeom.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double TwoPi = 2 * Pi;
// A course that turns by less than this (radians) runs straight on.
constexpr long double StraightCourse = 1e-12L;

bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

struct Point {
    long double x;
    long double y;
};

// The smallest number of equal steps of at most `step` that cover the sweep; one without a step.
// The step is allowed a rounding's worth more, so that a quarter turn takes ten steps of 9 degrees.
int StepsFor(long double sweep, long double step) {
    if (!(step > 0) || !(sweep > 0)) {
        return 1;
    }
    step *= 1 + 1e-12L;
    auto steps = static_cast<int>(std::ceil(sweep / step));
    while (sweep / steps > step) {
        ++steps;
    }
    while (steps > 1 && sweep / (steps - 1) <= step) {
        --steps;
    }
    return steps < 1 ? 1 : steps;
}

} // namespace

gobRecPtr Tbuf::Buffer(gobRec* object, double distance) {
    if (object == nullptr || object->kind != ObjectPolygon || (object->flags & ObjectSeveralParts) == 0) {
        return OffsetObject(object, distance);
    }
    auto joined = NewObjectRecord();
    joined->kind = ObjectPolygon;
    if (!(distance > 0)) {
        return joined;
    }
    joined->flags |= ObjectSeveralParts;
    std::vector<gobRecPtr> parts;
    for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (parts.empty()) {
            parts.push_back(NewObjectRecord());
            parts.back()->kind = ObjectPolygon;
        }
        AddObjectNodeFlagged(parts.back().get(), vertex->flag & NodeKeep, vertex->x, vertex->y);
        if (EndsPart(*vertex) && vertex->next != nullptr) {
            parts.push_back(NewObjectRecord());
            parts.back()->kind = ObjectPolygon;
        }
    }
    for (gobRecPtr& part : parts) {
        gobRecPtr offset = OffsetObject(part.get(), distance);
        if (offset->first == nullptr) {
            continue;
        }
        if (joined->last != nullptr) {
            joined->last->flag |= NodePenUp;
        }
        for (const gobNodeRec* vertex = offset->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            AddObjectNodeFlagged(joined.get(), vertex->flag, vertex->x, vertex->y);
        }
    }
    return joined;
}

gobRecPtr Tbuf::OffsetObject(gobRec* object, double distance) {
    auto result = NewObjectRecord();
    result->kind = ObjectLine;
    if (object == nullptr || object->first == nullptr || !(distance > 0)) {
        return result;
    }
    if (object->count == 2) {
        const long double middleX = (static_cast<long double>(object->first->x) + object->last->x) / 2;
        const long double middleY = (static_cast<long double>(object->first->y) + object->last->y) / 2;
        InsertObjectNode(object, object->first.get(), 0, middleX, middleY);
    }
    for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        AddCornerPoints(*result, *object, *vertex, distance);
    }
    if (object->kind == ObjectPolygon && result->first != nullptr) {
        AddObjectNodeFlagged(result.get(), 0, result->first->x, result->first->y);
    }
    if (result->first != nullptr) {
        result->first->flag = NodeKeep;
        result->last->flag = NodeKeep;
    }
    return result;
}

void Tbuf::AddCornerPoints(gobRec& result, const gobRec& object, const gobNodeRec& vertex,
                           double distance) const {
    const bool polygon = object.kind == ObjectPolygon;
    const bool isLast = &vertex == object.last;
    // A ring's last vertex repeats its first: the neighbours wrap round past it.
    const gobNodeRec* before = vertex.previous;
    const gobNodeRec* after = vertex.next.get();
    if (polygon && before == nullptr && object.last != nullptr) {
        before = object.last->previous;
    }
    if (polygon && isLast && object.first != nullptr) {
        after = object.first->next.get();
    }
    const Point at{vertex.x, vertex.y};
    // A line runs straight through its ends: a missing neighbour is the mirror of the other.
    Point previous = at, next = at;
    if (before != nullptr) {
        previous = {before->x, before->y};
    }
    if (after != nullptr) {
        next = {after->x, after->y};
    }
    if (before == nullptr && after != nullptr) {
        previous = {2 * at.x - next.x, 2 * at.y - next.y};
    }
    if (after == nullptr && before != nullptr) {
        next = {2 * at.x - previous.x, 2 * at.y - previous.y};
    }

    const long double d = distance;
    auto emit = [&](long double bearing, long double reach) {
        AddObjectNodeFlagged(&result, 0, at.x + reach * std::sin(bearing), at.y + reach * std::cos(bearing));
    };
    const long double incomingNormal = ArcTanYX(previous.x - at.x, previous.y - at.y) - Pi / 2;
    const long double outgoingNormal = ArcTanYX(next.x - at.x, next.y - at.y) + Pi / 2;
    // Anticlockwise from the direction back to the previous vertex to the direction on to the
    // next, measured from +x.
    long double sweep =
        std::atan2(next.y - at.y, next.x - at.x) - std::atan2(previous.y - at.y, previous.x - at.x);
    while (sweep < 0) {
        sweep += TwoPi;
    }
    while (sweep > TwoPi) {
        sweep -= TwoPi;
    }
    // On a straight course (an end of a line always runs straight) both normals give one point;
    // worked out twice, rounding to 6-byte reals could make two points of it.
    const bool straight = std::fabs(sweep - Pi) <= StraightCourse;
    if (straight || sweep / 2 <= Pi / 2) {
        // Turning towards the buffered side, or straight on.
        emit(incomingNormal, d);
    } else {
        // Turning away: the buffered side is the outside of the corner and gets a round join.
        if (!(polygon && isLast)) {
            emit(incomingNormal, d);
        }
        if (!isLast) {
            // The join runs anticlockwise from the incoming to the outgoing normal, through the
            // angle the course turns by. It is taken from the sweep: brought round to below the
            // incoming normal, an outgoing normal that rounding left a hair above it on a straight
            // course would ask for a full circle.
            const long double join = sweep - Pi;
            const int steps = StepsFor(join, arcStep);
            const long double step = join / steps;
            for (int k = 1; k < steps; ++k) {
                emit(incomingNormal - k * step, d / std::cos(step));
            }
        }
    }
    if (!isLast && !straight) {
        emit(outgoingNormal, d);
    }
}
