// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nSquare.h"

#include "vectortools/nFileToFile.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRightAngle = std::numbers::pi / 2;
constexpr double kNoBearing = 999;

double Bearing(const gobNodeRec& from, const gobNodeRec& to) {
    return static_cast<double>(
        std::atan2(static_cast<long double>(to.x) - from.x, static_cast<long double>(to.y) - from.y));
}

struct Edge {
    long double midX = 0, midY = 0;
    double bearing = 0;
};

Edge EdgeOf(const gobNodeRec& from, const gobNodeRec& to) {
    return {(static_cast<long double>(from.x) + to.x) / 2, (static_cast<long double>(from.y) + to.y) / 2,
            Bearing(from, to)};
}

// The working values are kept as 6-byte reals, as the vertices are: two snapped bearings count as
// one direction when they agree to that precision.
double AsStored(double value) {
    return Real48(value).ToDouble();
}

} // namespace

double SnapDirection(double bearing, double meanDirection) {
    return meanDirection + std::nearbyint((bearing - meanDirection) / kRightAngle) * kRightAngle;
}

void DropCollinearVertices(gobRec& polygon, double meanDirection) {
    double previous = kNoBearing;
    for (gobNodeRec* q = polygon.first.get(); q != nullptr && q->next;) {
        gobNodeRec* r = q->next.get();
        if ((q->flag & NodePenUp) != 0) {
            previous = kNoBearing;
        } else {
            const double snapped = AsStored(SnapDirection(Bearing(*q, *r), meanDirection));
            if (snapped == previous)
                DeleteObjectNode(&polygon, q);
            previous = snapped;
        }
        q = r;
    }
}

void IntersectBearingLines(gobNodeRec& vertex, long double x1, long double y1, double bearing1,
                           long double x2, long double y2, double bearing2) {
    // In vector form, relative to the first line's point: the tangent form loses everything at
    // grid coordinates once an edge lies east-west (its tangent near 1e16).
    const long double d1x = std::sin(static_cast<long double>(bearing1)),
                      d1y = std::cos(static_cast<long double>(bearing1));
    const long double d2x = std::sin(static_cast<long double>(bearing2)),
                      d2y = std::cos(static_cast<long double>(bearing2));
    const long double cross = d1x * d2y - d1y * d2x;
    if (std::fabs(cross) < 1e-12L)
        return;
    const long double along = ((x2 - x1) * d2y - (y2 - y1) * d2x) / cross;
    vertex.x = x1 + along * d1x;
    vertex.y = y1 + along * d1y;
}

void SquarePolygon(gobRec& object) {
    if (object.kind != ObjectPolygon || object.first == nullptr)
        return;
    // 1. The mean direction: every edge's bearing folded to within 45 degrees of the first
    // edge's, weighted by its length.
    double reference = 0, weighted = 0, total = 0;
    for (const gobNodeRec* e = object.first.get(); e->next; e = e->next.get()) {
        if ((e->flag & NodePenUp) != 0)
            continue;
        double a = Bearing(*e, *e->next);
        if (e == object.first.get()) {
            reference = a;
        } else {
            while (a < reference - kRightAngle / 2)
                a += kRightAngle;
            while (a >= reference + kRightAngle / 2)
                a -= kRightAngle;
        }
        const double length = static_cast<double>(std::hypot(static_cast<long double>(e->next->x) - e->x,
                                                             static_cast<long double>(e->next->y) - e->y));
        weighted += a * length;
        total += length;
    }
    if (!(total > 0))
        return;
    const double mean = AsStored(weighted / total);
    // 2. Vertices in the middle of a straight side go.
    DropCollinearVertices(object, mean);
    // 3. Each vertex to the crossing of its two snapped edge lines, edges measured before their
    // ends moved.
    Edge current, next, partFirst;
    gobNodeRec* partStart = nullptr;
    const gobNodeRec* before = nullptr;
    for (gobNodeRec* e = object.first.get(); e != nullptr && e->next; before = e, e = e->next.get()) {
        if ((e->flag & NodePenUp) != 0)
            continue;
        gobNodeRec& b = *e->next;
        if (before == nullptr || (before->flag & NodePenUp) != 0) {
            current = EdgeOf(*e, b);
            partFirst = current;
            partStart = e;
        } else {
            current = next;
        }
        const bool endsPart = b.next == nullptr || (b.flag & NodePenUp) != 0;
        next = endsPart ? partFirst : EdgeOf(b, *b.next);
        IntersectBearingLines(b, current.midX, current.midY, SnapDirection(current.bearing, mean), next.midX,
                              next.midY, SnapDirection(next.bearing, mean));
        if (endsPart && partStart != nullptr) {
            partStart->x = b.x;
            partStart->y = b.y;
        }
    }
    SetExtentsFromVertices(object);
}

bool SquarePolygons(const std::string& source, const std::string& target) {
    if (!FileToFileBegin(source))
        return false;
    while (FileToFileNext()) {
        SquarePolygon(FileToFileObject());
        FileToFileWrite();
    }
    return FileToFileEnd(target);
}
