// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the plane geometry functions in groups: angles, boxes, segments, then triangles, curves
// and statistics, mostly by tables of input and expected result. Several segment functions leave
// more than they return, in FootOnSegment, NearestIsFirstEnd and the values behind
// GetLastPointExt, GetLastPoint and LastDistance. That state is shared by successive calls, so the
// tests read it straight after the call that set it. Results are compared exactly where a guard or
// truncation fixes the value, and otherwise within a small tolerance.
constexpr long double Pi = std::numbers::pi_v<long double>;

TEST(Angles, ElementaryFunctionsAndTheirGuards) {
    // With one leg zero the result must be the other leg's absolute value exactly, while the
    // general case is only held to 1e-15.
    EXPECT_EQ(Hypot(0, 0), 0);
    EXPECT_EQ(Hypot(3, 0), 3);
    EXPECT_EQ(Hypot(0, -4), 4);
    EXPECT_NEAR(static_cast<double>(Hypot(3, 4)), 5, 1e-15);
    // Squaring 3e4000 would give 9e8000, beyond the range of an 80-bit long double, so a plain
    // root of the sum of squares would end in infinity. Dividing by 1e4000 brings the result back
    // to 5.
    EXPECT_NEAR(static_cast<double>(Hypot(3e4000L, 4e4000L) / 1e4000L), 5, 1e-12); // no overflow
    // The second argument is the divisor: (1, 2) below is the arc cosine of 1/2, which is π/3. A
    // divisor of zero gives the fixed answer 1 and no division.
    EXPECT_EQ(ArcCosRatio(0.3, 0), 1);
    EXPECT_EQ(ArcSinRatio(0.3, 0), 1);
    EXPECT_NEAR(static_cast<double>(ArcCosRatio(1, 2)), std::numbers::pi / 3, 1e-15);
    EXPECT_EQ(ArcCos(1), 0);
    EXPECT_EQ(ArcSin(1), Pi / 2);
    // Within the root guard, 1 − x² counts as 0.
    EXPECT_EQ(ArcCos(1 - 1e-8L), 0);
    // y comes first, as in atan2. With y = 1 and x = -1 the point lies in the second quadrant, so
    // the answer is 135 degrees; the quotient -1 alone would suggest -45.
    EXPECT_NEAR(static_cast<double>(ArcTanYX(1, -1)), 3 * std::numbers::pi / 4, 1e-15);
    long double sine = 0, cosine = 0;
    SinCos(Pi / 6, sine, cosine);
    EXPECT_NEAR(static_cast<double>(sine), 0.5, 1e-15);
    EXPECT_NEAR(static_cast<double>(TanOf(Pi / 4)), 1, 1e-15);
}

TEST(Angles, NormalizeKeepsBothEndsAndEnds) {
    // Both ends of the range come back unchanged, so π and -π remain two values for one direction.
    // Code that compares normalized angles has to allow for that.
    EXPECT_EQ(NormalizeAngle(std::numbers::pi), std::numbers::pi);
    EXPECT_EQ(NormalizeAngle(-std::numbers::pi), -std::numbers::pi);
    // 3π/2 less one turn is -π/2. The next line needs two turns, -7π/2 + 4π = π/2, and gets a
    // wider tolerance.
    EXPECT_NEAR(NormalizeAngle(3 * std::numbers::pi / 2), -std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(NormalizeAngle(-7 * std::numbers::pi / 2), std::numbers::pi / 2, 1e-14);
    // At 1e300 neighbouring doubles lie much further apart than 2π, so subtracting one turn at a
    // time would change nothing and never finish. For the same reason only the range of the result
    // is checked, not its value.
    const double huge = NormalizeAngle(1e300);
    EXPECT_LE(std::fabs(huge), std::numbers::pi);
    // No number of turns brings infinity into range; it has to come back as it is instead of
    // keeping the function busy.
    EXPECT_TRUE(std::isinf(NormalizeAngle(INFINITY)));
}

TEST(Angles, AngleBetweenIsSignedAndHalfOpen) {
    // The arguments are three points with the vertex in the middle. The angle runs from the ray to
    // the third point round to the ray to the first, counterclockwise positive: from (1, 0) to (0,
    // 1) is +π/2, and swapping the two changes the sign.
    EXPECT_NEAR(static_cast<double>(AngleBetween(0, 1, 0, 0, 1, 0)), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(AngleBetween(1, 0, 0, 0, 0, 1)), -std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(static_cast<double>(AngleBetween(-1, 0, 0, 0, 1, 0)), std::numbers::pi, 1e-15);
    // The rays point to -1e-9 and π, a difference just below -π. Adding a full turn gives just
    // under π, so the result lies above -π and reaches up to π inclusive.
    EXPECT_NEAR(static_cast<double>(AngleBetween(1, -1e-9L, 0, 0, -1, 0)), std::numbers::pi, 1e-8);
}

TEST(Boxes, StrictAndInclusiveTests) {
    struct Row {
        const char* label;
        long double a[4];
        long double b[4];
        // Expected from BoxesOverlap, for which mere contact is no overlap.
        bool strict;
        // Expected from BoxesOverlapInclusive and also from BoxesOverlapAnyCorners, which must
        // agree on all rows.
        bool inclusive;
    };
    // Boxes are given as min x, min y, max x, max y. Only the two rows that share an edge or a
    // corner tell the strict test from the inclusive one.
    const Row rows[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, true, true},
        {"sharing an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, true},
        {"sharing a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, false, true},
        {"inside", {0, 0, 10, 10}, {2, 2, 3, 3}, true, true},
        {"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, false, false},
        {"apart on y only", {0, 0, 10, 10}, {0, 10.5, 10, 20}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(
            BoxesOverlap(row.a[0], row.a[1], row.a[2], row.a[3], row.b[0], row.b[1], row.b[2], row.b[3]),
            row.strict);
        EXPECT_EQ(BoxesOverlapInclusive(row.a[0], row.a[1], row.a[2], row.a[3], row.b[0], row.b[1], row.b[2],
                                        row.b[3]),
                  row.inclusive);
        // Corners given in any order: ordered, then inclusive.
        EXPECT_EQ(BoxesOverlapAnyCorners(row.a[2], row.a[3], row.a[0], row.a[1], row.b[0], row.b[3], row.b[2],
                                         row.b[1]),
                  row.inclusive);
    }
    // The box test is strict on its sides: x = 10 on the right side and y = 0 on the bottom both
    // count as outside.
    EXPECT_TRUE(PointInBox(5, 5, 0, 0, 10, 10));
    EXPECT_FALSE(PointInBox(10, 5, 0, 0, 10, 10));
    EXPECT_FALSE(PointInBox(5, 0, 0, 0, 10, 10));
    // The corners (10, 0) and (0, 10) are sorted per axis first, which gives the same box as
    // above.
    EXPECT_TRUE(PointInBoxAnyCorners(5, 5, 10, 0, 0, 10));
    EXPECT_FALSE(PointInBox(5, 5, 10, 10, 0, 0)); // inverted corners hold nothing
    long double low = 3, high = 1;
    // Swaps 3 and 1 in place. The variants for Real48 and double follow, the last with a pair
    // already in order, which must stay as it is.
    OrderPair(low, high);
    EXPECT_EQ(low, 1);
    Real48 a = 2.5, b = -1;
    OrderPairReal48(a, b);
    EXPECT_EQ(static_cast<long double>(a), -1);
    double c = 1, d = 4;
    OrderPairDouble(c, d);
    EXPECT_EQ(c, 1);
}

TEST(Segments, IntersectionTable) {
    struct Row {
        const char* label;
        // Both segments in turn, each as x1, y1, x2, y2.
        long double s[8];
        bool crosses;
        long double x, y; // last point, checked when crossing
    };
    // About 0.005. The row using it runs from y = -0.001 to about 0.004 and so really crosses the
    // x axis near x = 2; it is refused only because the directions are too close to parallel.
    const long double tiny = std::tan(0.0005L) * 10; // 0.0005 rad off the x axis over 10 units
    // The last row meets where 0.00001y = 0.00005 - 0.000005y, so y = 10/3 and x = y/100000.
    // Collinear segments that touch at an end count as not crossing, unlike sloped ones that touch
    // at an end.
    const Row rows[] = {
        {"horizontal and vertical", {0, 0, 10, 0, 5, -5, 5, 5}, true, 5, 0},
        {"vertical and horizontal", {5, -5, 5, 5, 10, 0, 0, 0}, true, 5, 0},
        {"horizontal meets vertical at its end", {0, 0, 10, 0, 10, 0, 10, 5}, true, 10, 0},
        {"diagonals", {0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {"diagonals reversed", {10, 10, 0, 0, 10, 0, 0, 10}, true, 5, 5},
        {"vertical and sloped", {2, 0, 2, 10, 0, 0, 10, 10}, true, 2, 2},
        {"sloped and vertical", {0, 0, 10, 10, 2, 0, 2, 10}, true, 2, 2},
        {"touching at an end", {0, 0, 5, 5, 5, 5, 10, 0}, true, 5, 5},
        {"lines cross outside the segments", {0, 0, 4, 4, 4, 0, 3.5, 0.5}, false, 2, 2},
        {"boxes apart", {0, 0, 1, 1, 2, 2, 3, 0}, false, 0, 0},
        {"collinear touching", {0, 0, 1, 0, 1, 0, 2, 0}, false, 0, 0},
        {"parallel within 0.0005 rad", {0, 0, 10, 0, 0, -0.001, 10, -0.001 + tiny}, false, 0, 0},
        {"steep segments near 0 and π are not folded together",
         {0, 0, 0.0001, 10, 0.00005, 0, 0, 10},
         true,
         0.00003333,
         3.33333333},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const long double* s = row.s;
        EXPECT_EQ(SegmentIntersection(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), row.crosses);
        // A row without a crossing is checked too when its x is not zero. The lines y = x and x +
        // y = 4 meet at (2, 2) outside the segments: the call returns false yet leaves that point
        // behind, so the last point alone proves no crossing.
        if (row.crosses || row.x != 0) {
            long double x = 0, y = 0;
            GetLastPointExt(x, y);
            // The crossing is cut to 8 decimals, so the tolerance cannot be tighter than 1e-8.
            EXPECT_NEAR(static_cast<double>(x), static_cast<double>(row.x), 1e-8);
            EXPECT_NEAR(static_cast<double>(y), static_cast<double>(row.y), 1e-8);
        }
    }
}

TEST(Segments, CrossingIsTruncatedToEightDecimals) {
    // The crossing lies near x = 2.000000008: truncated, not rounded, to 8 decimals.
    ASSERT_TRUE(
        SegmentIntersection(0, 0, 10, 0.000000001L, 2.000000008L - 0.001L, -1, 2.000000008L + 0.001L, 1));
    long double x = 0, y = 0;
    GetLastPointExt(x, y);
    // Rounding would give 2.00000001, so an exact comparison tells the two apart.
    EXPECT_EQ(x, static_cast<long double>(2.0));
    EXPECT_GE(y, 0);
    // Truncation goes toward zero on the negative side too.
    ASSERT_TRUE(
        SegmentIntersection(0, 0, -10, -0.000000001L, -2.000000008L - 0.001L, -1, -2.000000008L + 0.001L, 1));
    GetLastPointExt(x, y);
    EXPECT_EQ(x, static_cast<long double>(-2.0));
}

TEST(Segments, DistanceToSegmentTable) {
    struct Row {
        const char* label;
        long double p[2];
        long double distance;
        long double x, y;
        // Expected FootOnSegment and NearestIsFirstEnd. Both are false when the second end is the
        // nearest point.
        bool foot, firstEnd;
        // Not always the returned distance: with the foot inside the segment, LastDistance gives
        // 10 here, the length of the segment, while the call returns 3 or 4.
        long double lastDistance;
    };
    const long double root2 = std::sqrt(2.0L);
    // All rows measure to the segment from (0, 0) to (10, 0). A point lying on the first end
    // counts as nearest to that end, not as a foot on the segment.
    const Row rows[] = {
        {"behind the first end", {-1, 1}, root2, 0, 0, false, true, root2},
        {"above the middle", {5, 3}, 3, 5, 0, true, false, 10},
        {"below the middle", {5, -3}, 3, 5, 0, true, false, 10},
        {"beyond the second end", {12, 0}, 2, 10, 0, false, false, 2},
        {"on the first end", {0, 0}, 0, 0, 0, false, true, 0},
        {"beside the second end", {9, 4}, 4, 9, 0, true, false, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Set beforehand so that a row expecting false passes only if the call itself clears the
        // flag.
        FootOnSegment = true;
        const long double distance = DistanceToSegment(row.p[0], row.p[1], 0, 0, 10, 0);
        EXPECT_NEAR(static_cast<double>(distance), static_cast<double>(row.distance), 1e-15);
        long double x = 0, y = 0;
        GetLastPointExt(x, y);
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(row.x), 1e-15);
        EXPECT_NEAR(static_cast<double>(y), static_cast<double>(row.y), 1e-15);
        EXPECT_EQ(FootOnSegment, row.foot);
        EXPECT_EQ(NearestIsFirstEnd, row.firstEnd);
        EXPECT_NEAR(static_cast<double>(LastDistance()), static_cast<double>(row.lastDistance), 1e-15);
    }
    // A segment of one point: the distance to it, neither flag.
    EXPECT_EQ(DistanceToSegment(3, 4, 0, 0, 0, 0), 5);
    EXPECT_FALSE(FootOnSegment);
    EXPECT_FALSE(NearestIsFirstEnd);
}

TEST(Segments, NearTestsAreStrictOrInclusiveAsNamed) {
    // The tolerance is the third argument here, behind the point, but the first one in
    // PointNearPoint, PointWithinTolerance and SegmentsNear. All are plain numbers, so the
    // compiler will not notice a mix-up.
    EXPECT_TRUE(PointNearSegment(5, 0.5, 1, 0, 0, 10, 0));
    EXPECT_NEAR(static_cast<double>(LastDistance()), 0.5, 1e-15);
    EXPECT_TRUE(FootOnSegment);
    EXPECT_FALSE(PointNearSegment(5, 1, 1, 0, 0, 10, 0));     // outside the widened box
    EXPECT_FALSE(PointNearSegment(5, 0.5, 0.5, 0, 0, 10, 0)); // tol > d is strict
    EXPECT_TRUE(PointNearPoint(1, 0.5, 0.5, 0, 0));
    EXPECT_FALSE(PointNearPoint(5, 3, 4, 0, 0)); // distance exactly 5
    EXPECT_FALSE(PointNearPoint(1, 1, 0, 0, 0)); // on the square's edge
    // The same points and tolerance that PointNearPoint refused above: a distance equal to the
    // tolerance is accepted here.
    EXPECT_TRUE(PointWithinTolerance(5, 3, 4, 0, 0));
    EXPECT_EQ(LastDistance(), 5);
    EXPECT_TRUE(PointWithinTolerance(1, 1, 0, 0, 0));
    // Inside the square of half-width 1, but the distance is about 1.13, so the square alone must
    // not decide.
    EXPECT_FALSE(PointWithinTolerance(1, 0.8, 0.8, 0, 0));
    // The end (5, 0.5) of the second segment is 0.5 from the first. The next line swaps the
    // segments, so the ends of both have to be tried.
    EXPECT_TRUE(SegmentsNear(1, 0, 0, 10, 0, 5, 0.5, 5, 5));
    EXPECT_TRUE(SegmentsNear(1, 5, 0.5, 5, 5, 0, 0, 10, 0));
    EXPECT_FALSE(SegmentsNear(1, 0, 0, 10, 0, 5, 2, 5, 5));
    // Crossing segments whose ends are all far from the other segment are not "near".
    EXPECT_FALSE(SegmentsNear(1, 0, 0, 10, 10, 0, 10, 10, 0));
}

TEST(Segments, SnapTable) {
    struct Row {
        const char* label;
        long double p[2];
        long double tol;
        long double s[4];
        bool snapped;
        // The point after the call; when nothing is snapped, this is the input point unchanged.
        long double x, y;
    };
    // An end within the tolerance wins over the foot: (0.5, 0.5) goes to (0, 0) and not to (0.5,
    // 0). At exactly the tolerance along x the end no longer attracts, and (1, 0.5) goes to its
    // foot (1, 0). For the sloped rows, (0, 2) lies 2/√2 = √2 from the line and just passes, while
    // (2, 8) lies 6/√2, about 4.24, away.
    const Row rows[] = {
        {"near the first end", {0.5, 0.5}, 1, {0, 0, 10, 0}, true, 0, 0},
        {"near the second end", {9.5, -0.5}, 1, {0, 0, 10, 0}, true, 10, 0},
        {"exactly tol from an end along x: foot", {1, 0.5}, 1, {0, 0, 10, 0}, true, 1, 0},
        {"on the widened box's edge", {5, 1}, 1, {0, 0, 10, 0}, false, 5, 1},
        {"outside the widened box", {5, 1.5}, 1, {0, 0, 10, 0}, false, 5, 1.5},
        {"vertical segment", {0.5, 5}, 1, {0, 0, 0, 10}, true, 0, 5},
        {"exactly tol from a sloped line (inclusive)", {0, 2}, std::sqrt(2.0L), {0, 0, 10, 10}, true, 1, 1},
        {"sloped, too far from the line", {2, 8}, 2, {0, 0, 10, 10}, false, 2, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The call changes the point in place, hence two variables per row. Their 6-byte precision
        // is why the results are compared within 1e-11.
        Real48 x = row.p[0];
        Real48 y = row.p[1];
        EXPECT_EQ(SnapPointToSegment(x, y, row.tol, row.s[0], row.s[1], row.s[2], row.s[3]), row.snapped);
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(row.x), 1e-11);
        EXPECT_NEAR(static_cast<double>(y), static_cast<double>(row.y), 1e-11);
        if (row.snapped) {
            // Compared by bytes: the last point must be the very value stored in x and y, not a
            // more precise one from before the rounding.
            Real48 lastX, lastY;
            GetLastPoint(lastX, lastY);
            EXPECT_EQ(lastX.Bytes(), x.Bytes());
            EXPECT_EQ(lastY.Bytes(), y.Bytes());
        }
    }
    // The last point carries the 6-byte rounding of the stored point.
    Real48 x = 0.1, y = 5;
    ASSERT_TRUE(SnapPointToSegment(x, y, 1, 0, 0, 0, 10));
    long double lastX = 0, lastY = 0;
    GetLastPointExt(lastX, lastY);
    EXPECT_EQ(lastY, static_cast<long double>(y));
    EXPECT_NE(lastY, 0.1L);
}

TEST(Points, TrianglesBezierAndStatistics) {
    // The area has a sign: these corners run clockwise with y upwards and give +0.5, while the
    // counterclockwise order on the next line gives -0.5.
    EXPECT_EQ(TriangleArea(0, 0, 0, 1, 1, 0), 0.5L);
    EXPECT_NEAR(static_cast<double>(TriangleArea(0, 0, 1, 0, 0, 1)), -0.5, 1e-15);
    EXPECT_TRUE(PointInTriangle(1, 1, 0, 0, 3, 0, 0, 3));
    EXPECT_FALSE(PointInTriangle(0, 0, 0, 0, 3, 0, 0, 3)); // on a vertex
    EXPECT_FALSE(PointInTriangle(2, 2, 0, 0, 3, 0, 0, 3)); // in the box, outside the triangle
    EXPECT_FALSE(PointInTriangle(5, 1, 0, 0, 3, 0, 0, 3)); // outside the box

    Real48 x, y;
    // At t = 0.5 the four control points weigh 1, 3, 3 and 1 eighths: x = (3·10 + 10)/8 = 5 and y
    // = (3·10 + 3·10)/8 = 7.5.
    BezierPoint(x, y, 0.5, 0, 0, 0, 10, 10, 10, 10, 0);
    EXPECT_EQ(static_cast<long double>(x), 5);
    EXPECT_EQ(static_cast<long double>(y), 7.5L);
    double dx = 0, dy = 0;
    BezierPointDouble(dx, dy, 1, 0, 0, 0, 10, 10, 10, 10, 0);
    EXPECT_NEAR(dx, 10, 1e-15);
    EXPECT_NEAR(dy, 0, 1e-15);
    // t² below the square guard counts as 0: only the linear term moves the point.
    BezierPointDouble(dx, dy, 0.00005, 0, 0, 0, 10, 10, 10, 10, 0);
    // In full, y = 30t - 30t². The dropped square term is 7.5e-8, far above the tolerance of
    // 1e-15, so this line fails if the guard goes.
    EXPECT_NEAR(dy, 30 * 0.00005, 1e-15);
    EXPECT_NEAR(dx, 0, 1e-20);

    EXPECT_EQ(SumOfValues({1, 2, 3.5}), 6.5L);
    long double mean = 0, deviation = 0;
    MeanAndStdDev({5}, mean, deviation);
    EXPECT_EQ(mean, 5);
    EXPECT_EQ(deviation, 0); // one value does not deviate
    MeanAndStdDev({1, 3}, mean, deviation);
    EXPECT_EQ(mean, 2);
    // The squares 1 + 1 are divided by n - 1 = 1, giving √2; dividing by n would give 1. That
    // divisor is zero for a single value, which is why that case above needs its own answer.
    EXPECT_NEAR(static_cast<double>(deviation), std::sqrt(2.0), 1e-15);
    MeanAndStdDev({1, 1.00001, 0.99999}, mean, deviation);
    EXPECT_EQ(deviation, 0); // each departure below 1e-4 squares to 0
    // The mean still holds about 1 from the call before, so the 0 shows that an empty list writes
    // its result too.
    MeanAndStdDev({}, mean, deviation);
    EXPECT_EQ(mean, 0);
}

} // namespace
