// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bgeom.h"

#include "base/bbase_drawing.h"

#include <cmath>
#include <numbers>

// Computes plane geometry in extended precision: angles, distances, nearest points, box tests,
// segment crossings, Bézier points, and the mean and deviation of a list. Results beyond the
// return value go into the five variables below. `Distance` stores the last distance, so a routine
// built on it changes that value as well, and the nearest-point, snapping and crossing routines
// store the last point. A routine that rejects its input by an early box test leaves this state as
// an earlier call set it, so the state means something only after a call that got past that test.
long double LastPointX = 0;
long double LastPointY = 0;
long double LastDistanceValue = 0;
bool FootOnSegment = false;
bool NearestIsFirstEnd = false;

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double TwoPi = 2 * Pi;

void SetLastPoint(long double x, long double y) {
    LastPointX = x;
    LastPointY = y;
}

// Works in double and cuts toward zero: 2.123456789 becomes 2.12345678 and -2.123456789 becomes
// -2.12345678.
long double TruncateTo8Decimals(long double value) {
    return std::trunc(static_cast<double>(value) * 1e8) / 1e8;
}

// Folds an angle into [0, π): directions that differ by π are the same line.
long double FoldIntoHalfTurn(long double angle) {
    // One step each way is enough because the callers pass results of `ArcTanYX`: -π/4 becomes
    // 3π/4, and both π and -π become 0.
    if (angle < 0)
        angle += Pi;
    if (angle >= Pi)
        angle -= Pi;
    return angle;
}

// Turns the four control points into the coefficients of a·t³ + b·t² + c·t + P0. For x values 0,
// 0, 1, 1 they are c = 0, b = 3 and a = -2, which add up to x3 = 1 at t = 1. Nothing limits t to
// [0, 1].
void CubicPoint(long double& x, long double& y, long double t, long double x0, long double y0, long double x1,
                long double y1, long double x2, long double y2, long double x3, long double y3) {
    const long double cx = 3 * (x1 - x0);
    const long double bx = 3 * (x2 - x1) - cx;
    const long double ax = x3 - x0 - cx - bx;
    const long double cy = 3 * (y1 - y0);
    const long double by = 3 * (y2 - y1) - cy;
    const long double ay = y3 - y0 - cy - by;
    const long double square = SquareOrZero(t);
    const long double cube = t * square;
    x = ax * cube + bx * square + cx * t + x0;
    y = ay * cube + by * square + cy * t + y0;
}

} // namespace

long double ArcTanYX(long double y, long double x) {
    return std::atan2(y, x);
}

// Takes the direction of the point (x, √(1 - x²)) on the unit circle, so no division is needed and
// x = 0 gives π/2.
long double ArcCos(long double x) {
    return ArcTanYX(RootOrZero(1 - x * x), x);
}

long double ArcSin(long double x) {
    return ArcTanYX(x, RootOrZero(1 - x * x));
}

long double ArcCosRatio(long double a, long double b) {
    return b == 0 ? 1.0L : ArcCos(a / b);
}

long double ArcSinRatio(long double a, long double b) {
    return b == 0 ? 1.0L : ArcSin(a / b);
}

long double TanOf(long double angle) {
    return std::tan(angle);
}

void SinCos(long double angle, long double& sine, long double& cosine) {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

double NormalizeAngle(double angle) {
    // Stepping by 2π never ends for infinities and takes forever for huge angles.
    if (!std::isfinite(angle)) {
        // NaN and the infinities go back unchanged, so the result is in range only for finite
        // input.
        return angle;
    }
    // `fmod` leaves less than one full turn, after which a loop below runs at most once. Angles up
    // to 64π skip it and take at most 32 steps.
    if (std::fabs(angle) > 64 * std::numbers::pi) {
        angle = std::fmod(angle, 2 * std::numbers::pi);
    }
    // Both loops compare strictly, so an angle of exactly π or -π stays as it is.
    while (angle > std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    while (angle < -std::numbers::pi)
        angle += 2 * std::numbers::pi;
    return angle;
}

long double AngleBetween(long double x1, long double y1, long double cx, long double cy, long double x2,
                         long double y2) {
    // The raw difference can reach a full turn either way, so it is first brought into [0, 2π] and
    // then, above π, moved down a turn. Directions of 170° and -170° differ by 340°, which becomes
    // -20°.
    long double difference = ArcTanYX(y1 - cy, x1 - cx) - ArcTanYX(y2 - cy, x2 - cx);
    while (difference < 0)
        difference += TwoPi;
    while (difference > TwoPi)
        difference -= TwoPi;
    if (difference > Pi)
        difference -= TwoPi;
    return difference;
}

long double Hypot(long double a, long double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    // Dividing by the larger side keeps the squares from overflowing: 3 and 4 give 4·√(1 + 0.75²)
    // = 5.
    const long double big = a > b ? a : b;
    const long double small = a > b ? b : a;
    // Also covers two zero sides, where the ratio would be 0/0.
    if (small == 0) {
        return big;
    }
    const long double ratio = small / big;
    return big * std::sqrt(1 + ratio * ratio);
}

long double Distance(long double x1, long double y1, long double x2, long double y2) {
    LastDistanceValue = Hypot(std::fabs(x2 - x1), std::fabs(y2 - y1));
    return LastDistanceValue;
}

long double LastDistance() {
    return LastDistanceValue;
}

void GetLastPoint(Real48& x, Real48& y) {
    x = LastPointX;
    y = LastPointY;
}

void GetLastPointExt(long double& x, long double& y) {
    x = LastPointX;
    y = LastPointY;
}

// Works in polar form around the first end: the distance to that end and the turn between segment
// and point give the projection and the height. With A (0,0), B (10,0) and P (3,4), the distance
// is 5, the projection 3, the foot (3,0) and the result 4.
long double DistanceToSegment(long double px, long double py, long double ax, long double ay, long double bx,
                              long double by) {
    FootOnSegment = false;
    NearestIsFirstEnd = false;
    const long double toFirst = Distance(px, py, ax, ay);
    // A segment without length has no direction; its single point is the nearest one, and both
    // flags stay false.
    if (ax == bx && ay == by) {
        SetLastPoint(ax, ay);
        return toFirst;
    }
    long double segmentAngle = ArcTanYX(by - ay, bx - ax);
    const long double pointAngle = ArcTanYX(py - ay, px - ax);
    // Raising the segment's angle to at least the point's makes the turn non-negative, so the next
    // loop only has to fold downward to reach (-π, π].
    while (pointAngle > segmentAngle)
        segmentAngle += TwoPi;
    long double turn = segmentAngle - pointAngle;
    while (turn > Pi)
        turn -= TwoPi;
    // More than a quarter turn means that the point lies behind the first end. A point exactly on
    // that end has no direction of its own, so the turn would mean nothing.
    if (std::fabs(turn) > Pi / 2 || toFirst == 0) {
        SetLastPoint(ax, ay);
        NearestIsFirstEnd = true;
        return toFirst;
    }
    const long double along = toFirst * std::cos(turn);
    const long double length = Distance(ax, ay, bx, by);
    // The projection falls beyond the second end. Both flags stay false here, which tells this
    // case from the other two.
    if (length < along) {
        SetLastPoint(bx, by);
        return Distance(px, py, bx, by);
    }
    const long double share = std::fabs(along) / length;
    SetLastPoint(ax + share * (bx - ax), ay + share * (by - ay));
    FootOnSegment = true;
    return std::fabs(toFirst * std::sin(turn));
}

bool PointNearSegment(long double x, long double y, long double tol, long double x1, long double y1,
                      long double x2, long double y2) {
    long double minx = x1, maxx = x2, miny = y1, maxy = y2;
    OrderPair(minx, maxx);
    OrderPair(miny, maxy);
    // The cheap box test comes first; when it fails, the flags, last point and last distance keep
    // their earlier values.
    if (!PointInBox(x, y, minx - tol, miny - tol, maxx + tol, maxy + tol)) {
        return false;
    }
    const long double distance = DistanceToSegment(x, y, x1, y1, x2, y2);
    // On the perpendicular path `DistanceToSegment` leaves the segment's length as the last
    // distance, so the real result is stored over it.
    LastDistanceValue = distance;
    return tol > distance;
}

bool PointNearPoint(double tol, double x1, double y1, double x2, double y2) {
    if (!PointInBox(x1, y1, x2 - tol, y2 - tol, x2 + tol, y2 + tol)) {
        return false;
    }
    return Distance(x1, y1, x2, y2) < tol;
}

bool PointWithinTolerance(double tol, double x1, double y1, double x2, double y2) {
    if (std::fabs(x1 - x2) > tol || std::fabs(y1 - y2) > tol) {
        return false;
    }
    return Distance(x1, y1, x2, y2) <= tol;
}

bool SegmentsNear(double tol, double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy) {
    // Each end is tested against the other segment, since segments that do not cross are closest
    // at an end. The first hit stops the tests, and the shared state then belongs to that hit.
    return PointNearSegment(ax, ay, tol, cx, cy, dx, dy) || PointNearSegment(bx, by, tol, cx, cy, dx, dy) ||
           PointNearSegment(cx, cy, tol, ax, ay, bx, by) || PointNearSegment(dx, dy, tol, ax, ay, bx, by);
}

bool SnapPointToSegment(Real48& x, Real48& y, long double tol, long double x1, long double y1, long double x2,
                        long double y2) {
    long double minx = x1, maxx = x2, miny = y1, maxy = y2;
    OrderPair(minx, maxx);
    OrderPair(miny, maxy);
    const long double px = x;
    const long double py = y;
    // The last point is taken from the stored 6-byte values, so it carries their rounding.
    auto moveTo = [&](long double nx, long double ny) {
        x = nx;
        y = ny;
        SetLastPoint(x, y);
    };
    // Ends go before the foot, and the first before the second. The test is a square, not a
    // circle: with tol 1, a point 0.9 away on both axes still snaps, though its distance is about
    // 1.27.
    if (PointInBox(px, py, x1 - tol, y1 - tol, x1 + tol, y1 + tol)) {
        moveTo(x1, y1);
        return true;
    }
    if (PointInBox(px, py, x2 - tol, y2 - tol, x2 + tol, y2 + tol)) {
        moveTo(x2, y2);
        return true;
    }
    if (!PointInBox(px, py, minx - tol, miny - tol, maxx + tol, maxy + tol)) {
        return false;
    }
    long double footX = 0;
    long double footY = 0;
    // Upright and level segments are handled apart, because the slope or its negative reciprocal
    // would divide by zero.
    if (maxx - minx == 0) {
        footX = x1;
        footY = py;
    } else if (maxy - miny == 0) {
        footX = px;
        footY = y1;
    } else {
        const long double slope = (y2 - y1) / (x2 - x1);
        const long double normal = -1 / slope;
        // Intersects the segment's line with the perpendicular through the point. For
        // (0,0)–(10,10) and the point (4,6), the slopes are 1 and -1 and the foot is (5,5).
        footX = (normal * px + y1 - py - slope * x1) / (normal - slope);
        footY = (footX - x1) * slope + y1;
    }
    const long double distance = Distance(footX, footY, px, py);
    if (tol >= distance) {
        moveTo(footX, footY);
        return true;
    }
    return false;
}

long double TriangleArea(long double x0, long double y0, long double x1, long double y1, long double x2,
                         long double y2) {
    const long double first = Distance(x0, y0, x1, y1);
    const long double second = Distance(x0, y0, x2, y2);
    // The difference needs no folding, as a full turn more or less does not change the sine.
    const long double between = ArcTanYX(y1 - y0, x1 - x0) - ArcTanYX(y2 - y0, x2 - x0);
    return 0.5L * first * second * std::sin(between);
}

bool PointInTriangle(long double x, long double y, long double x1, long double y1, long double x2,
                     long double y2, long double x3, long double y3) {
    const long double minx = std::fmin(x1, std::fmin(x2, x3));
    const long double maxx = std::fmax(x1, std::fmax(x2, x3));
    const long double miny = std::fmin(y1, std::fmin(y2, y3));
    const long double maxy = std::fmax(y1, std::fmax(y2, y3));
    if (x < minx || x > maxx || y < miny || y > maxy) {
        return false;
    }
    // Seen from inside, the three angles add up to a full turn; from outside they cancel to 0. The
    // absolute value below accepts corners in either order.
    const long double sum = AngleBetween(x2, y2, x, y, x1, y1) + AngleBetween(x3, y3, x, y, x2, y2) +
                            AngleBetween(x1, y1, x, y, x3, y3);
    // 2π − π/1000: a point on an edge or a vertex does not close the full turn.
    return std::fabs(sum) >= 6.280043714525997L;
}

void BezierPoint(Real48& x, Real48& y, long double t, long double x0, long double y0, long double x1,
                 long double y1, long double x2, long double y2, long double x3, long double y3) {
    long double px = 0, py = 0;
    CubicPoint(px, py, t, x0, y0, x1, y1, x2, y2, x3, y3);
    x = px;
    y = py;
}

void BezierPointDouble(double& x, double& y, long double t, long double x0, long double y0, long double x1,
                       long double y1, long double x2, long double y2, long double x3, long double y3) {
    long double px = 0, py = 0;
    CubicPoint(px, py, t, x0, y0, x1, y1, x2, y2, x3, y3);
    x = static_cast<double>(px);
    y = static_cast<double>(py);
}

void OrderPair(long double& a, long double& b) {
    if (a > b)
        std::swap(a, b);
}

void OrderPairDouble(double& a, double& b) {
    if (a > b)
        std::swap(a, b);
}

void OrderPairReal48(Real48& a, Real48& b) {
    if (a > b)
        std::swap(a, b);
}

bool PointInBox(long double x, long double y, long double minx, long double miny, long double maxx,
                long double maxy) {
    // A box without width or height, or with swapped corners, holds no point, so callers widen it
    // by a tolerance or order its corners first.
    return minx < x && x < maxx && miny < y && y < maxy;
}

bool PointInBoxAnyCorners(long double x, long double y, long double ax, long double ay, long double bx,
                          long double by) {
    OrderPair(ax, bx);
    OrderPair(ay, by);
    return PointInBox(x, y, ax, ay, bx, by);
}

bool BoxesOverlap(long double minx1, long double miny1, long double maxx1, long double maxy1,
                  long double minx2, long double miny2, long double maxx2, long double maxy2) {
    // Boxes that only share an edge, such as 0 to 1 and 1 to 2, do not overlap here, but do in
    // `BoxesOverlapInclusive`.
    return maxx2 > minx1 && minx2 < maxx1 && maxy2 > miny1 && miny2 < maxy1;
}

bool BoxesOverlapInclusive(long double minx1, long double miny1, long double maxx1, long double maxy1,
                           long double minx2, long double miny2, long double maxx2, long double maxy2) {
    return maxx2 >= minx1 && minx2 <= maxx1 && maxy2 >= miny1 && miny2 <= maxy1;
}

bool BoxesOverlapAnyCorners(long double ax1, long double ay1, long double bx1, long double by1,
                            long double ax2, long double ay2, long double bx2, long double by2) {
    OrderPair(ax1, bx1);
    OrderPair(ay1, by1);
    OrderPair(ax2, bx2);
    OrderPair(ay2, by2);
    return BoxesOverlapInclusive(ax1, ay1, bx1, by1, ax2, ay2, bx2, by2);
}

bool SegmentIntersection(long double x1, long double y1, long double x2, long double y2, long double x3,
                         long double y3, long double x4, long double y4) {
    // The inclusive test keeps segments that merely touch. Failing it leaves the last point
    // unchanged.
    if (!BoxesOverlapAnyCorners(x1, y1, x2, y2, x3, y3, x4, y4)) {
        return false;
    }
    // A horizontal and a vertical segment whose boxes meet always cross.
    if (y1 == y2 && x3 == x4) {
        // The crossing is read straight from the coordinates and stored without truncation.
        SetLastPoint(x3, y1);
        return true;
    }
    if (y3 == y4 && x1 == x2) {
        SetLastPoint(x1, y3);
        return true;
    }
    // Swapping x alone is allowed only because both ends have the same y; otherwise it would
    // change the line.
    if (y1 == y2)
        OrderPair(x1, x2);
    if (y3 == y4)
        OrderPair(x3, x4);
    // Directions measured from the y axis and folded into a half turn; compared without
    // wrapping at π, as stored results depend on it.
    const long double first = FoldIntoHalfTurn(ArcTanYX(x2 - x1, y2 - y1));
    const long double second = FoldIntoHalfTurn(ArcTanYX(x4 - x3, y4 - y3));
    // Directions of 0.0002 and π - 0.0002 are nearly the same line, yet compare as 3.1412 apart
    // and go on to the crossing.
    if (std::fabs(first - second) < 0.001L) {
        return false;
    }
    long double crossX = 0;
    long double crossY = 0;
    if (x2 - x1 == 0) {
        crossX = x1;
        // The first segment is upright, so its x is the crossing's and the other line supplies y.
        // A run below 0.001 is not divided by; that segment's y3 is used instead.
        crossY = std::fabs(x4 - x3) < 0.001L ? y3 : (crossX - x3) * ((y4 - y3) / (x4 - x3)) + y3;
    } else if (x4 - x3 == 0) {
        crossX = x3;
        crossY = std::fabs(x2 - x1) < 0.001L ? y1 : (crossX - x1) * ((y2 - y1) / (x2 - x1)) + y1;
    } else {
        const long double slope1 = (y2 - y1) / (x2 - x1);
        const long double slope2 = (y4 - y3) / (x4 - x3);
        // Sets the two line equations equal. For (0,0)–(4,4) and (0,2)–(2,0), the slopes are 1 and
        // -1, giving x = -2 / -2 = 1 and then y = 1.
        crossX = ((y1 - y3) - x1 * slope1 + x3 * slope2) / (slope2 - slope1);
        crossY = (crossX - x1) * slope1 + y1;
    }
    crossX = TruncateTo8Decimals(crossX);
    crossY = TruncateTo8Decimals(crossY);
    SetLastPoint(crossX, crossY);
    // Ordering x and y separately turns the ends into box limits and breaks up their pairs, so it
    // must come after the slopes are used.
    OrderPair(x1, x2);
    OrderPair(y1, y2);
    OrderPair(x3, x4);
    OrderPair(y3, y4);
    // The tolerance grows with the first segment's lower limits: 5,000,000 gives 0.05, while
    // values below 1000 fall back to 0.00001.
    long double tol = std::fmax(std::fabs(x1) / 1e8L, std::fabs(y1) / 1e8L);
    if (tol < 1e-5L)
        tol = 1e-5L;
    return crossX >= x1 - tol && crossX <= x2 + tol && crossX >= x3 - tol && crossX <= x4 + tol &&
           crossY >= y1 - tol && crossY <= y2 + tol && crossY >= y3 - tol && crossY <= y4 + tol;
}

long double SumOfValues(const std::vector<double>& values) {
    long double sum = 0;
    for (double value : values)
        sum += value;
    return sum;
}

void MeanAndStdDev(const std::vector<double>& values, long double& mean, long double& deviation) {
    mean = 0;
    deviation = 0;
    if (values.empty()) {
        return;
    }
    const auto count = static_cast<long double>(values.size());
    mean = SumOfValues(values) / count;
    if (values.size() == 1) {
        return; // one value does not deviate
    }
    long double squares = 0;
    for (double value : values)
        squares += SquareOrZero(mean - value);
    // Divides by one less than the count, which is why a single value has returned already. The
    // values 2, 4, 6 have mean 4 and squares adding up to 8, so the deviation is √(8/2) = 2.
    deviation = RootOrZero(squares / (count - 1));
}
