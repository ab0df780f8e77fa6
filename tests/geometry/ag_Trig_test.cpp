// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Trig.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// Checks the plane geometry of Ttrig, the list helpers of Tutil and the default values of
// TprojectionRec. Most Ttrig methods return their result or write it to reference arguments, but
// SegmentIntersection also leaves positions in the CrossT fields, which are read before the next
// call. Tolerance is a field too and decides what counts as parallel or equal, so tests use their
// own Ttrig and change it there. The Tutil tests build up one list step by step, so each expected
// size or index depends on the calls before it.
constexpr double Pi = std::numbers::pi;

TEST(TtrigAngle, BearingsRunClockwiseFromNorth) {
    // The bearing is the arc tangent of dx over dy, not dy over dx, which puts 0 at north and
    // makes east positive. Two rows fix a choice: due south is +pi rather than -pi, and a vector
    // of no length is given the bearing of east.
    const struct {
        const char* label;
        double dx, dy, bearing;
    } rows[] = {
        {"zero vector", 0, 0, Pi / 2},
        {"east", 1, 0, Pi / 2},
        {"west", -1, 0, -Pi / 2},
        {"north", 0, 1, 0},
        {"south", 0, -1, Pi},
        {"north-east", 1, 1, Pi / 4},
        {"south-west", -1, -1, -3 * Pi / 4},
    };
    Ttrig trig;
    for (const auto& row : rows) {
        EXPECT_NEAR(trig.Angle(row.dx, row.dy), row.bearing, 1e-15) << row.label;
        EXPECT_NEAR(static_cast<double>(trig.AngleExt(row.dx, row.dy)), row.bearing, 1e-15) << row.label;
    }
}

TEST(TtrigAngle, NormalizeKeepsBothEndsOfTheRange) {
    Ttrig trig;
    // A full turn stays as it is and is not folded to 0, so the range is closed at both ends.
    EXPECT_EQ(trig.NormalizeAngle(2 * Pi), 2 * Pi);
    EXPECT_NEAR(trig.NormalizeAngle(-0.1), 2 * Pi - 0.1, 1e-15);
    // Two full turns are taken off: 5 pi - 4 pi.
    EXPECT_NEAR(trig.NormalizeAngle(5 * Pi), Pi, 1e-14);
    EXPECT_EQ(trig.NormalizeAngle(0), 0);
    // Near 1e17 neighbouring doubles are 16 apart, more than two full turns, so no particular
    // angle can be expected. Only the range is checked.
    for (const double huge : {1e300, -1e300, 1e17, -7e9}) {
        const double normal = trig.NormalizeAngle(huge);
        EXPECT_GE(normal, 0) << huge;
        EXPECT_LE(normal, 2 * Pi) << huge;
    }
    // 1001 pi is 500 turns and a half. Doubles of that size, about 3145, are some 4.5e-13 apart,
    // hence the wider margin.
    EXPECT_NEAR(trig.NormalizeAngle(1001 * Pi), Pi, 1e-11);
    // Infinities and NaN have no equivalent angle and come back as they are.
    EXPECT_EQ(trig.NormalizeAngle(INFINITY), INFINITY);
    EXPECT_EQ(trig.NormalizeAngle(-INFINITY), -INFINITY);
    EXPECT_TRUE(std::isnan(trig.NormalizeAngle(NAN)));
}

TEST(TtrigAngle, TurnsToTheRightArePositive) {
    Ttrig trig;
    // The three points make two legs. The first has bearing 0 and the second pi/2, and the turn is
    // the second less the first.
    EXPECT_NEAR(trig.TurnAngle(0, 0, 0, 1, 1, 1), Pi / 2, 1e-15);   // north, then east
    EXPECT_NEAR(trig.TurnAngle(0, 0, 0, 1, -1, 1), -Pi / 2, 1e-15); // north, then west
    EXPECT_NEAR(trig.TurnAngle(0, 0, 0, 1, 0, 2), 0, 1e-15);
    // South-west then north-west crosses the -pi/pi seam: a right turn of pi/2.
    EXPECT_NEAR(trig.TurnAngle(1, 1, 0, 0, -1, 1), Pi / 2, 1e-15);
}

TEST(TtrigMeasures, LengthsAvoidOverflowAndZeroVectorsAreZero) {
    Ttrig trig;
    EXPECT_EQ(trig.Length(0, 0), 0);
    EXPECT_EQ(trig.Length(3, -4), 5);
    // Squaring 1e300 would overflow, so the length cannot be the plain root of a sum of squares.
    // Dividing by 1e300 turns the margin into a relative one.
    EXPECT_NEAR(trig.Length(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(trig.Distance(1, 1, 4, 5), 5);
    double sine = 0;
    double cosine = 0;
    trig.SinCos(Pi / 6, sine, cosine);
    EXPECT_NEAR(sine, 0.5, 1e-15);
    EXPECT_NEAR(cosine, std::sqrt(3.0) / 2, 1e-15);
}

TEST(TtrigMeasures, BoxTestsIncludeTheirEdges) {
    Ttrig trig;
    // Each box is given as its lower corner, then its upper corner. These two share only the point
    // 1 1, and that is enough.
    EXPECT_TRUE(trig.BoxesOverlap(0, 0, 1, 1, 1, 1, 2, 2));
    EXPECT_FALSE(trig.BoxesOverlap(0, 0, 1, 1, 1.0001, 0, 2, 1));
    EXPECT_TRUE(trig.PointInBox(1, 0.5, 0, 0, 1, 1));
    EXPECT_FALSE(trig.PointInBox(1, 1.5, 0, 0, 1, 1));
    // Here the corners are segment ends in any order: 10 10 to 0 0 is the box 0 to 10 both ways,
    // and the second segment covers y from 10 to 20, so they meet at y = 10. Raising its lower end
    // to 10.5 parts them.
    EXPECT_TRUE(trig.SegmentBoxesOverlap(10, 10, 0, 0, 5, 20, 5, 10));
    EXPECT_FALSE(trig.SegmentBoxesOverlap(10, 10, 0, 0, 5, 20, 5, 10.5));
}

TEST(TtrigMeasures, RightOfLineIsStrict) {
    Ttrig trig;
    // The line runs north from 0 0, so positive x is on its right. A point on the line is on
    // neither side and gives false, as the last check shows.
    EXPECT_TRUE(trig.RightOfLine(1, 0.5, 0, 0, 0, 1));
    EXPECT_FALSE(trig.RightOfLine(-1, 0.5, 0, 0, 0, 1));
    EXPECT_FALSE(trig.RightOfLine(0, 5, 0, 0, 0, 1));
}

TEST(TtrigMeasures, PerpendicularFootLiesOnTheInfiniteLine) {
    Ttrig trig;
    double t = 0, fx = 0, fy = 0;
    EXPECT_EQ(trig.PerpendicularFoot(5, 5, 0, 0, 10, 0, t, fx, fy), 5);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(fx, 5);
    EXPECT_EQ(fy, 0);
    // The foot is not held to the segment: 15 along a segment of length 10 gives t = 1.5. The
    // distance has no sign, although the point lies below the line.
    EXPECT_EQ(trig.PerpendicularFoot(15, -3, 0, 0, 10, 0, t, fx, fy), 3);
    EXPECT_EQ(t, 1.5);
    EXPECT_EQ(fx, 15);
    // Equal ends give no direction, so the foot is that one point, t is 0 and the distance is the
    // offset 3, 4, which is 5.
    EXPECT_EQ(trig.PerpendicularFoot(4, 5, 1, 1, 1, 1, t, fx, fy), 5);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 1);
}

TEST(TtrigMeasures, OrderPairs) {
    Ttrig trig;
    double a = 3, b = -1;
    // Both values are passed by reference and end up in ascending order.
    trig.OrderPair(a, b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 3);
    int32_t i = 7, j = 2;
    trig.OrderIntPair(i, j);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 7);
    EXPECT_EQ(trig.Min(2, -2), -2);
    EXPECT_EQ(trig.Max(2, -2), 2);
}

TEST(TtrigArea, ClockwiseRingsArePositive) {
    Ttrig trig;
    EXPECT_EQ(trig.SignedArea(Chain("0 0, 0 1, 1 1, 1 0, 0 0")), 1);
    // The same square walked the other way has the same size with the opposite sign, so the sign
    // alone tells the direction.
    EXPECT_EQ(trig.SignedArea(Chain("0 0, 1 0, 1 1, 0 1, 0 0")), -1);
    // One point, or none, encloses nothing and gives 0.
    EXPECT_EQ(trig.SignedArea(Chain("4 4")), 0);
    EXPECT_EQ(trig.SignedArea(Chain("")), 0);
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    trig.ListBounds(minx, miny, maxx, maxy, Chain("3 -1, -2 5, 7 2"));
    EXPECT_EQ(minx, -2);
    EXPECT_EQ(miny, -1);
    EXPECT_EQ(maxx, 7);
    EXPECT_EQ(maxy, 5);
}

TEST(TtrigLabelPoint, PicksTheWidestSpanOnTheMiddleLine) {
    // The middle line is y = 5 here. With the hole at 2 to 4 it leaves the spans 0 to 2 and 4 to
    // 10, and the middle of the wider one is 7. With the centred hole the spans 0 to 4 and 6 to 10
    // are equally wide, and the first is taken.
    const struct {
        const char* label;
        const char* shape;
        double x, y;
    } rows[] = {
        {"plain square: the middle", "0 0, 0 10, 10 10, 10 0, 0 0", 5, 5},
        {"centred hole: the left of two equal spans", "0 0, 0 10, 10 10, 10 0, 0 0; 4 4, 6 4, 6 6, 4 6, 4 4",
         2, 5},
        {"hole off to the left: the wider right span", "0 0, 0 10, 10 10, 10 0, 0 0; 2 4, 4 4, 4 6, 2 6, 2 4",
         7, 5},
        // A vertex on the middle line counts once where the outline passes through it.
        {"diamond with vertices on the line", "0 5, 5 10, 10 5, 5 0, 0 5", 5, 5},
        {"U shape: the wider arm", "0 0, 0 10, 2 10, 2 3, 7 3, 7 10, 10 10, 10 0, 0 0", 8.5, 5},
    };
    Ttrig trig;
    for (const auto& row : rows) {
        // No row expects -1, so an output that was never written would show.
        double x = -1, y = -1;
        trig.LabelPoint(x, y, Chains(row.shape));
        EXPECT_EQ(x, row.x) << row.label;
        EXPECT_EQ(y, row.y) << row.label;
    }
}

TEST(TtrigLabelPoint, WithoutCrossingsGivesTheMiddleOfTheBounds) {
    Ttrig trig;
    double x = -1, y = -1;
    // All points lie on the middle line y = 2, so there is no span to choose and the middle of the
    // bounds, 4 2, is used.
    trig.LabelPoint(x, y, Chains("0 2, 8 2"));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    // An empty list writes 0 to both outputs, replacing the 4 and 2 left by the call before.
    trig.LabelPoint(x, y, TpolyXyValues{});
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// One row per case of the flag word: the shared ends compare exactly, positions on one line are
// strict, and a box test comes first.
struct SegmentCase {
    const char* label;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    bool meets;
    int32_t flags;
};

TEST(TtrigSegmentIntersection, FlagTable) {
    // The rows spell out the flags. 1 is parallel but off the line and 2 is on one line. 4 and 8
    // mark the second segment's start and end lying within the first, 0x10 and 0x20 the first's
    // start and end lying within the second. 0x100 is a shared start, 0x800 a shared end, 0x200
    // the first's start on the second's end, and 0x400 the first's end on the second's start.
    // Overlapping 0 to 10 and 5 to 15 thus gives 2 | 4 | 0x20.
    const SegmentCase rows[] = {
        {"crossing at the middles", 0, 0, 10, 10, 0, 10, 10, 0, true, 0},
        {"touching at an end", 0, 0, 10, 0, 10, 0, 10, 10, true, 0x400},
        {"sharing their starts", 0, 0, 10, 0, 0, 0, 0, 10, true, 0x100},
        {"T: the second ends on the first", 0, 0, 10, 0, 5, 5, 5, 0, true, 0},
        {"near miss beyond the second's end", 0, 0, 10, 10, 10, 0, 6, 4, false, 0},
        {"collinear overlapping", 0, 0, 10, 10, 5, 5, 15, 15, true, 2 | 4 | 0x20},
        {"collinear, second inside the first", 0, 0, 10, 0, 2, 0, 8, 0, true, 2 | 4 | 8},
        {"collinear, first inside the second", 2, 0, 8, 0, 0, 0, 10, 0, true, 2 | 0x10 | 0x20},
        {"collinear vertical overlapping", 0, 0, 0, 10, 0, 5, 0, 15, true, 2 | 4 | 0x20},
        {"collinear sharing only an end", 0, 0, 10, 0, 10, 0, 20, 0, true, 2 | 0x400},
        {"identical", 0, 0, 10, 10, 0, 0, 10, 10, true, 2 | 0x100 | 0x800},
        {"identical, reversed", 0, 0, 10, 10, 10, 10, 0, 0, true, 2 | 0x200 | 0x400},
        // The box test comes first: collinear segments with a gap never reach the line test.
        {"collinear apart", 0, 0, 10, 10, 12, 12, 20, 20, false, 0},
        {"collinear apart, vertical", 0, 0, 0, 10, 0, 12, 0, 20, false, 0},
        {"parallel apart, boxes overlapping", 0, 0, 10, 10, 1, 0, 11, 10, false, 1},
        {"parallel apart, boxes apart", 0, 0, 10, 0, 0, 5, 10, 5, false, 0},
        {"degenerate first segment", 5, 0, 5, 0, 0, 0, 10, 0, false, 0},
        {"degenerate second segment on the first", 0, 0, 10, 0, 5, 0, 5, 0, true, 2 | 4 | 8},
    };
    Ttrig trig;
    for (const SegmentCase& row : rows) {
        // Starting from -1 shows that the call writes the flags even when the result is 0.
        int32_t flags = -1;
        EXPECT_EQ(
            trig.SegmentIntersection(row.x1, row.y1, row.x2, row.y2, row.x3, row.y3, row.x4, row.y4, flags),
            row.meets)
            << row.label;
        // A plain crossing and a miss can both give 0, as the first row and the near miss do, so
        // the flags are checked together with the return value and never instead of it.
        EXPECT_EQ(flags, row.flags) << row.label;
        // SegmentsCross takes no flags but has to reach the same verdict on every row.
        EXPECT_EQ(trig.SegmentsCross(row.x1, row.y1, row.x2, row.y2, row.x3, row.y3, row.x4, row.y4),
                  row.meets)
            << row.label;
    }
}

TEST(TtrigSegmentIntersection, CrossingParameters) {
    Ttrig trig;
    int32_t flags = 0;
    ASSERT_TRUE(trig.SegmentIntersection(0, 0, 10, 10, 0, 10, 10, 0, flags));
    EXPECT_EQ(trig.CrossT1, 0.5);
    EXPECT_EQ(trig.CrossT2, 0.5);
    ASSERT_TRUE(trig.SegmentIntersection(0, 0, 10, 0, 10, 0, 10, 10, flags));
    // The first segment is met at its end and the second at its start, hence 1 and 0.
    EXPECT_EQ(trig.CrossT1, 1);
    EXPECT_EQ(trig.CrossT2, 0);
    ASSERT_TRUE(trig.SegmentIntersection(0, 0, 10, 0, 2.5, 4, 2.5, -4, flags));
    // 2.5 along a length of 10 is 0.25, and y = 0 is halfway between 4 and -4.
    EXPECT_EQ(trig.CrossT1, 0.25);
    EXPECT_EQ(trig.CrossT2, 0.5);
    // On one line: the second segment's ends along the first, the first's along the second.
    ASSERT_TRUE(trig.SegmentIntersection(0, 0, 10, 10, 5, 5, 15, 15, flags));
    // Along the first segment the second's ends lie at 5 / 10 and 15 / 10. Along the second, the
    // first's ends lie at (0 - 5) / 10 = -0.5 and (10 - 5) / 10 = 0.5. Values outside 0 to 1 are
    // normal here.
    EXPECT_EQ(trig.CrossT1, 0.5);
    EXPECT_EQ(trig.CrossT2, 1.5);
    EXPECT_EQ(trig.CrossT3, -0.5);
    EXPECT_EQ(trig.CrossT4, 0.5);
    // A vertical pair has no extent in x, so the positions have to come from y; dividing by the x
    // difference would fail.
    ASSERT_TRUE(trig.SegmentIntersection(0, 0, 0, 10, 0, 5, 0, 15, flags));
    EXPECT_EQ(trig.CrossT1, 0.5);
    EXPECT_EQ(trig.CrossT4, 0.5);
}

TEST(TtrigTolerance, ToleranceTable) {
    Ttrig trig;
    int32_t flags = 0;
    // The parallel test is absolute on the cross product: two tiny segments at right angles
    // (cross product 2e-8) count as parallel, and lie too far apart to be on one line.
    EXPECT_FALSE(trig.SegmentIntersection(0, 0, 1e-4, 1e-4, 0, 1e-4, 1e-4, 0, flags));
    EXPECT_EQ(flags, 1);
    // Offsets below a thousandth of the first segment's length put parallel segments on one line.
    EXPECT_TRUE(trig.SegmentIntersection(0, 0, 100, 100, 50, 50.05, 150, 150.05, flags));
    // The segment is about 141.4 long, so a thousandth is about 0.14. Raising the second by 0.05
    // stays below that, and raising it by 0.5 goes beyond it.
    EXPECT_EQ(flags, 2 | 4 | 0x20);
    EXPECT_FALSE(trig.SegmentIntersection(0, 0, 100, 100, 50, 50.5, 150, 150.5, flags));
    EXPECT_EQ(flags, 1);
    // Crossing positions compare exactly: a hair beyond the end misses.
    EXPECT_FALSE(trig.SegmentIntersection(0, 0, 10, 0, 10 + 1e-12, -1, 10 + 1e-12, 1, flags));

    // The directions are 1, 0 and 1, 5e-8, so their cross product is 5e-8, under the tolerance of
    // 1e-7. The next line makes it 5e-7, which is over.
    EXPECT_TRUE(trig.Parallel(0, 0, 1, 0, 0, 1, 1, 1 + 5e-8));
    EXPECT_FALSE(trig.Parallel(0, 0, 1, 0, 0, 1, 1, 1 + 5e-7));
    // A difference equal to the tolerance still counts as the same value.
    EXPECT_TRUE(trig.SameValue(0, 1e-7));
    EXPECT_FALSE(trig.SameValue(0, 1.5e-7));
    EXPECT_TRUE(trig.SamePoint({1, 2}, {1 + 5e-8, 2 - 5e-8}));
    EXPECT_FALSE(trig.SamePoint({1, 2}, {1, 2 + 2e-7}));

    // A reader may set the tolerance to 0: the tiny right-angled pair then crosses.
    trig.Tolerance = 0;
    EXPECT_TRUE(trig.SegmentIntersection(0, 0, 1e-4, 1e-4, 0, 1e-4, 1e-4, 0, flags));
    EXPECT_EQ(flags, 0);
    EXPECT_NEAR(trig.CrossT1, 0.5, 1e-12);
    // With a tolerance of 0, points 5e-8 apart are different, although a similar pair matched
    // above.
    EXPECT_FALSE(trig.SamePoint({1, 2}, {1 + 5e-8, 2}));
}

TEST(TtrigShared, OneInstanceForTheRun) {
    EXPECT_EQ(&SharedTrig(), &SharedTrig());
    // The shared instance must still have its default tolerance. Code that changed it there would
    // alter the results of every other user of that instance, which is why the test above sets 0
    // on its own Ttrig.
    EXPECT_EQ(SharedTrig().Tolerance, 1e-7);
    EXPECT_EQ(&SharedUtil(), &SharedUtil());
}

TEST(TprojectionRecDefaults, NewRecordMeansPlaneCoordinatesOnWgs84) {
    // Nothing is assigned here, so each value checked below comes from the record's own defaults.
    const TprojectionRec record;
    EXPECT_EQ(record.semiMajorAxis, 6378137.0);
    EXPECT_EQ(record.projectionCode, 67);
    EXPECT_EQ(record.inverseFlattening, 298.257223563);
    EXPECT_EQ(record.scaleFactor, 1.0);
    EXPECT_EQ(record.transform, 0);
    EXPECT_EQ(record.projectionName, "unspecific XY coordinates");
    EXPECT_EQ(record.datumName, "WGS84: Global");
    EXPECT_EQ(record.ellipsoidName, "WGS 1984");
    EXPECT_NEAR(Tan(Pi / 4), 1, 1e-15);
}

// --- Tutil ---

TEST(TutilXyLists, RepeatsOfTheLastPointAreNotAppended) {
    const Tutil util;
    Txyvalues list = Chain("0 0, 1 1");
    // The return value is the index where the point now stands. A repeat of the last point adds
    // nothing and gives the existing index, 1.
    EXPECT_EQ(util.AddXy(list, 1, 1), 1);
    EXPECT_EQ(list.size(), 2u);
    // The comparison is exact, without Ttrig's tolerance, so an offset of 1e-12 makes a new point.
    // Only the last point is looked at, which is why 0 0 can be added again next.
    EXPECT_EQ(util.AddXy(list, 1, 1 + 1e-12), 2);
    EXPECT_EQ(util.AddXy(list, 0, 0), 3);

    Txyvalues inserted = Chain("0 0, 1 1, 2 2");
    // Inserting after the last index acts like appending, so a repeat of the last point is
    // dropped.
    util.InsertXyAfter(inserted, 2, 2, 2);
    EXPECT_EQ(inserted.size(), 3u);
    // An index past the end appends.
    util.InsertXyAfter(inserted, 7, 3, 3);
    EXPECT_EQ(inserted.size(), 4u);
    // Inside the list no repeat is looked for: a second 0 0 goes in next to the first.
    util.InsertXyAfter(inserted, 0, 0, 0);
    EXPECT_EQ(inserted.size(), 5u);
    EXPECT_EQ(inserted[1].x, 0);
    // Index -1 puts the point at the front.
    util.InsertXyAfter(inserted, -1, 9, 9);
    EXPECT_EQ(inserted.front().x, 9);

    // The list has indexes 0 to 5, so 6 is ignored.
    util.DeleteXy(inserted, 6);
    EXPECT_EQ(inserted.size(), 6u);
    util.DeleteXy(inserted, 0);
    EXPECT_EQ(inserted.size(), 5u);
    EXPECT_EQ(inserted.front().x, 0);

    // The list is now 0 0, 0 0, 1 1, 2 2, 3 3. The search is exact, so the next check finds no
    // match at 1e-12 away.
    EXPECT_EQ(util.IndexOfXy(inserted, 2, 2), 3);
    EXPECT_EQ(util.IndexOfXy(inserted, 2, 2 + 1e-12), -1);
    EXPECT_TRUE(util.ContainsXy(inserted, 3, 3));

    Tpoints points;
    EXPECT_EQ(util.AddPoint(points, 1, 2), 0);
    // The repeated point is not added, so the index stays 0 and the next different point gets 1.
    EXPECT_EQ(util.AddPoint(points, 1, 2), 0);
    EXPECT_EQ(util.AddPoint(points, 2, 2), 1);
    util.ReversePoints(points);
    EXPECT_EQ(points[0].x, 2);
}

TEST(TutilXyLists, AppendDropsTheJoiningPoint) {
    const Tutil util;
    Txyvalues destination = Chain("0 0, 1 0");
    // The source starts where the destination ends, so 1 0 is kept once and the size is 2 + 1.
    util.AppendXyList(destination, Chain("1 0, 2 0"));
    EXPECT_EQ(destination.size(), 3u);
    // With true the source is read backwards, as 2 0, 5 5; the joining point is looked for after
    // that turn and 2 0 is dropped.
    util.AppendXyListEx(destination, Chain("5 5, 2 0"), true);
    ASSERT_EQ(destination.size(), 4u);
    EXPECT_EQ(destination[3].x, 5);
    // Read backwards this starts with 6 6, which differs from the last point 5 5, so both points
    // are added.
    util.AppendXyListEx(destination, Chain("7 7, 6 6"), true);
    ASSERT_EQ(destination.size(), 6u);
    EXPECT_EQ(destination[4].x, 6);
    EXPECT_EQ(destination[5].x, 7);
    util.AppendXyList(destination, Chain("1 1"));
    EXPECT_EQ(destination.size(), 7u);
    Txyvalues empty;
    util.AppendXyList(empty, Chain("1 1, 2 2"));
    EXPECT_EQ(empty.size(), 2u);
}

TEST(TutilIntLists, InsertAfterAndSortedInsert) {
    const Tutil util;
    TiList ints{1, 2, 3};
    // -1 inserts at the front, which shifts the others, so the 3 in the next call is the index of
    // the last element and its value goes to the end. The 9 then lands behind index 1.
    util.InsertIntAfter(ints, -1, 0);
    util.InsertIntAfter(ints, 3, 4);
    util.InsertIntAfter(ints, 1, 9);
    EXPECT_EQ(ints, (TiList{0, 1, 9, 2, 3, 4}));
    EXPECT_EQ(util.IndexOfInt(ints, 9), 2);
    EXPECT_EQ(util.IndexOfInt(ints, 8), -1);
    EXPECT_EQ(util.CountInts(ints), 6);
    EXPECT_EQ(util.AddInt(ints, 5), 6);

    Tdlist ascending;
    for (double value : {3.0, 1.0, 2.0, 2.0, 5.0})
        util.InsertSorted(ascending, true, value);
    EXPECT_EQ(ascending, (Tdlist{1, 2, 2, 3, 5}));
    // An equal value goes behind its equals.
    EXPECT_EQ(util.InsertSorted(ascending, true, 2), 3);
    Tdlist descending;
    for (double value : {3.0, 1.0, 2.0, 5.0})
        util.InsertSorted(descending, false, value);
    EXPECT_EQ(descending, (Tdlist{5, 3, 2, 1}));
    util.ReverseDoubles(descending);
    EXPECT_EQ(descending, (Tdlist{1, 2, 3, 5}));
    Tdlist doubles{1};
    util.InsertDoubleAfter(doubles, 0, 2);
    EXPECT_EQ(util.AddDouble(doubles, 3), 2);
    EXPECT_EQ(doubles, (Tdlist{1, 2, 3}));
}

TEST(TutilChains, GrowCopySwapAndClear) {
    const Tutil util;
    TpolyXyValues chains;
    // The list is empty and chain 2 is asked for, so it grows to three chains, with 0 and 1 left
    // empty. The result is the point's index within its chain, not the chain's index.
    EXPECT_EQ(util.AddXyToChain(chains, 2, 1, 1), 0);
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_TRUE(chains[0].empty());
    util.AddChain(chains, Chain("4 4, 5 5"));
    util.SwapChains(chains, 2, 3);
    EXPECT_EQ(chains[2].size(), 2u);
    EXPECT_EQ(chains[3].front().x, 1);
    // There are four chains, so index 9 does not exist and the call must leave chains[2] in place
    // for the check below.
    util.SwapChains(chains, 0, 9);
    TpolyXyValues copy;
    util.CopyChains(chains, copy);
    // Changing the copy must not reach the source: the points themselves are copied, not shared.
    copy[2][0].x = 99;
    EXPECT_EQ(chains[2][0].x, 4);

    shapeRec shape;
    shape.id = 4;
    shape.kind = 6;
    shape.area = 12;
    shape.maxX = 3;
    shape.chains = chains;
    // The fields were filled with other values first, so a call that did nothing would fail. The
    // id and kind return to -1, while the area and bounds return to 0.
    util.ClearShape(shape);
    EXPECT_EQ(shape.id, -1);
    EXPECT_EQ(shape.kind, -1);
    EXPECT_EQ(shape.area, 0);
    EXPECT_EQ(shape.maxX, 0);
    EXPECT_TRUE(shape.chains.empty());
    util.ClearChains(chains);
    EXPECT_TRUE(chains.empty());
}

} // namespace
