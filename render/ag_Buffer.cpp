// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_Buffer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Builds a path parallel to a polyline at a signed distance. Offset drops repeated points, turns
// the line round for a negative distance so that the joins deal with one side only, then shifts
// one segment at a time. At an outer bend AddArc leads round the corner before the segment is
// appended; at an inner one AddSegment cuts the new segment against the path so far. Both grow the
// shared member result, so segments must come in travel order; OffsetPixels rounds the finished
// path.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 1e-7;

bool SameWithin(const TxyRec& a, const TxyRec& b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance;
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// The difference of two atan2 angles can reach a full turn either way: a change from 170 to -170
// degrees gives -340, brought back here to 20.
double Normalised(double angle) {
    while (angle > kPi)
        angle -= 2 * kPi;
    while (angle < -kPi)
        angle += 2 * kPi;
    return angle;
}

// Where P->Q crosses a->b, both ends included; t is the position along P->Q.
bool Crossing(const TxyRec& p, const TxyRec& q, const TxyRec& a, const TxyRec& b, double& t) {
    const double rx = q.x - p.x, ry = q.y - p.y;
    const double sx = b.x - a.x, sy = b.y - a.y;
    const double denominator = Cross(rx, ry, sx, sy);
    if (std::fabs(denominator) < 1e-12)
        return false;
    t = Cross(a.x - p.x, a.y - p.y, sx, sy) / denominator;
    const double u = Cross(a.x - p.x, a.y - p.y, rx, ry) / denominator;
    return t >= -kTolerance && t <= 1 + kTolerance && u >= -kTolerance && u <= 1 + kTolerance;
}

std::unique_ptr<Tloopbuf> Shared;

} // namespace

void Tloopbuf::Clear() {
    result.clear();
    pixels.clear();
}

void Tloopbuf::AddSegment(const TxyRec& from, const TxyRec& to, bool continuation) {
    if (result.empty()) {
        result.push_back(from);
        result.push_back(to);
        return;
    }
    if (continuation) {
        if (!SameWithin(result.back(), from))
            result.push_back(from);
        result.push_back(to);
        return;
    }
    // An inner join: the new segment is cut where it first crosses the result, searched from
    // the end, and what lies beyond the crossing is dropped.
    const bool startsAtEnd = result.back().x == from.x && result.back().y == from.y;
    // A segment starting exactly at the path's end would meet the last piece there at t = 0, so
    // that piece is skipped.
    int last = static_cast<int>(result.size()) - 1 - (startsAtEnd ? 1 : 0);
    for (int k = last; k >= 1; --k) {
        double t = 0;
        if (Crossing(from, to, result[k - 1], result[k], t)) {
            // Points 0 to k stay and point k becomes the crossing. With (0,-1), (10,-1) so far, a
            // segment (9,0) to (9,-10) crosses at t = 0.1 and leaves (0,-1), (9,-1), (9,-10).
            result.resize(k + 1);
            result[k] = TxyRec{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
            if (!SameWithin(result[k], to))
                result.push_back(to);
            return;
        }
    }
}

// Needs a path that is not empty, since the arc starts at its last point.
void Tloopbuf::AddArc(const TxyRec& vertex, const TxyRec& endOffset, double radius, double turn) {
    // The bend turns towards the side away from the offset, so the arc sweeps the same way
    // (a line that doubles back sweeps half a circle round its far side).
    const TxyRec start = result.back();
    const double startAngle = std::atan2(start.y - vertex.y, start.x - vertex.x);
    const double sweep = std::fabs(turn);
    // Adding one keeps chords within arcStep and gives at least one: a sweep of 1 radian at the
    // default step is 6.37 steps, so 7 chords.
    const int chords = static_cast<int>(sweep / arcStep) + 1;
    for (int chord = 1; chord <= chords; ++chord) {
        const double angle = startAngle + sweep * chord / chords;
        // The last chord ends on the exact offset point, not a computed one, so the segment that
        // follows joins without a sliver.
        const TxyRec point = chord == chords ? endOffset
                                             : TxyRec{vertex.x + radius * std::cos(angle),
                                                      vertex.y + radius * std::sin(angle)};
        AddSegment(result.back(), point, true);
    }
}

bool Tloopbuf::Offset(const Txyvalues& points, double distance) {
    // Cleared before the points are read, so a caller must not pass this buffer's own result as
    // the input.
    result.clear();
    if (distance == 0 || !std::isfinite(distance)) {
        result = points;
        return false;
    }
    Txyvalues line;
    line.reserve(points.size());
    // Dropping repeats also keeps each segment's length above zero for the division by it below.
    for (const TxyRec& point : points)
        if (line.empty() || !SameWithin(line.back(), point))
            line.push_back(point);
    if (line.size() < 2)
        return false;
    // Reversing the line flips its normals. For (0,0) to (10,0) at -2, the reversed line is
    // shifted to (10,2), (0,2), and turning the result back gives (0,2), (10,2).
    const bool reversed = distance < 0;
    if (reversed)
        std::reverse(line.begin(), line.end());
    const double d = std::fabs(distance);
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TxyRec& a = line[i];
        const TxyRec& b = line[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double ox = d / length * (b.y - a.y), oy = d / length * (a.x - b.x);
        const TxyRec from{a.x + ox, a.y + oy}, to{b.x + ox, b.y + oy};
        if (i == 0) {
            AddSegment(from, to, false);
            continue;
        }
        const TxyRec& before = line[i - 1];
        const double bend = Cross(a.x - before.x, a.y - before.y, b.x - before.x, b.y - before.y);
        if (bend >= 0) {
            // The line bends away from the offset side: the offset goes round the outside.
            const double turn =
                Normalised(std::atan2(b.y - a.y, b.x - a.x) - std::atan2(a.y - before.y, a.x - before.x));
            AddArc(a, from, d, turn);
            AddSegment(from, to, true);
        } else {
            const size_t n = result.size();
            // A bend this slight has no usable crossing with the last piece, so the segment is
            // appended instead of cut; otherwise it could be left out.
            const bool parallel = n >= 2 && std::fabs(Cross(result[n - 1].x - result[n - 2].x,
                                                            result[n - 1].y - result[n - 2].y, to.x - from.x,
                                                            to.y - from.y)) <= kTolerance;
            AddSegment(from, to, parallel);
        }
    }
    if (reversed)
        std::reverse(result.begin(), result.end());
    return !result.empty();
}

bool Tloopbuf::OffsetPixels(const platform::CanvasPoint* points, int count, double distance) {
    Txyvalues line;
    line.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        line.push_back(TxyRec{static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
    result.clear();
    // Emptied before the attempt, so a false answer leaves no old pixels, even at distance 0,
    // where result holds the copied points.
    pixels.clear();
    if (!Offset(line, distance))
        return false;
    for (const TxyRec& point : result) {
        const platform::CanvasPoint pixel{static_cast<int>(std::lround(point.x)),
                                          static_cast<int>(std::lround(point.y))};
        if (pixels.empty() || !(pixels.back() == pixel))
            pixels.push_back(pixel);
    }
    return true;
}

// A changed arcStep stays in force for later callers, as neither Clear nor Offset resets it.
Tloopbuf& LoopBuffer() {
    if (!Shared)
        Shared = std::make_unique<Tloopbuf>();
    return *Shared;
}
