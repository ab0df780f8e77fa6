// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_clip.h"

#include "tests/geometry/ShapeText.h"
#include "tests/support/GeosReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geometrytest::Chain;

// Half the shoelace sum over the consecutive points (the rings here repeat their first point).
double Area(const Txyvalues& ring) {
    double sum = 0;
    for (size_t k = 0; k + 1 < ring.size(); ++k)
        sum += ring[k].x * ring[k + 1].y - ring[k + 1].x * ring[k].y;
    return std::abs(sum) / 2;
}

bool OnBoundary(const TxyRec& point, double left, double top, double right, double bottom) {
    const bool inside = point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
    return inside && (point.x == left || point.x == right || point.y == top || point.y == bottom);
}

class ClipPolyTest : public ::testing::Test {
protected:
    void SetUp() override { clipper.SetRect(0, 0, 100, 50); }
    TclipPoly clipper;
};

TEST_F(ClipPolyTest, RingsInsideAroundAndOutside) {
    const struct {
        const char* label;
        const char* ring;
        const char* expected; // nullptr: empty
    } rows[] = {
        {"inside: unchanged", "10 10, 20 10, 20 20, 10 20, 10 10", "10 10, 20 10, 20 20, 10 20, 10 10"},
        {"touching the edges counts as inside", "0 0, 100 0, 100 50, 0 50, 0 0",
         "0 0, 100 0, 100 50, 0 50, 0 0"},
        {"enclosing: the rectangle", "-10 -10, 110 -10, 110 60, -10 60, -10 -10",
         "0 0, 100 0, 100 50, 0 50, 0 0"},
        {"outside, not round the centre: nothing", "200 200, 210 200, 210 210, 200 200", nullptr},
    };
    for (const auto& row : rows) {
        clipper.ClipRing(Chain(row.ring));
        if (!row.expected) {
            EXPECT_TRUE(clipper.empty) << row.label;
            EXPECT_TRUE(clipper.result.empty()) << row.label;
            continue;
        }
        EXPECT_FALSE(clipper.empty) << row.label;
        const Txyvalues expected = Chain(row.expected);
        ASSERT_EQ(clipper.result.size(), expected.size()) << row.label;
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_DOUBLE_EQ(clipper.result[k].x, expected[k].x) << row.label << " point " << k;
            EXPECT_DOUBLE_EQ(clipper.result[k].y, expected[k].y) << row.label << " point " << k;
        }
    }
}

TEST_F(ClipPolyTest, CornerOutsideIsReplacedByPointsOnTheSide) {
    clipper.ClipRing(Chain("40 10, 130 25, 40 40, 40 10"));
    ASSERT_FALSE(clipper.empty);
    // The corner at x 130 is gone; points stand on the right side where the edges crossed it.
    int onRightSide = 0;
    for (const TxyRec& point : clipper.result) {
        EXPECT_LE(point.x, 100);
        onRightSide += point.x == 100;
    }
    EXPECT_GE(onRightSide, 2);
    // The edges cross x = 100 at y = 20 and y = 30: the part inside keeps its exact shape.
    EXPECT_NEAR(Area(clipper.result), 0.5 * 30 * 90 - 0.5 * 10 * 30, 1e-9);
}

TEST_F(ClipPolyTest, AreaInsideEqualsTheGeosIntersection) {
    testsupport::Geos geos;
    const auto box = geos.Box(0, 0, 100, 50);
    const char* rings[] = {
        "40 10, 130 25, 40 40, 40 10",                        // a corner out of the right side
        "-20 -20, 60 -10, 120 30, 50 80, -30 40, -20 -20",    // out on every side, round the centre
        "20 20, 80 -30, 90 20, 150 30, 80 45, 60 120, 20 20", // spikes over two sides
        "10 10, 150 10, 150 20, 20 20, 20 70, 10 70, 10 10",  // an L leaving by two sides
        "-50 25, 50 -40, 150 25, 50 90, -50 25",              // a diamond cut at four sides
    };
    for (const char* text : rings) {
        const Txyvalues ring = Chain(text);
        clipper.ClipRing(ring);
        ASSERT_FALSE(clipper.empty) << text;
        const auto polygon = geos.Polygon({ring});
        const auto cut = geos.Own(GEOSIntersection_r(geos.Handle(), polygon.get(), box.get()));
        EXPECT_NEAR(Area(clipper.result), geos.Area(cut.get()), 1e-6) << text;
        for (const TxyRec& point : clipper.result)
            EXPECT_TRUE(point.x >= 0 && point.x <= 100 && point.y >= 0 && point.y <= 50) << text;
    }
}

TEST_F(ClipPolyTest, PolygonsWithHoles) {
    // A hole outside the rectangle goes; the outer ring is clipped.
    std::vector<platform::CanvasPoint> points{{-10, 10}, {90, 10},  {90, 40},  {-10, 40}, {-10, 10},
                                              {200, 20}, {210, 20}, {210, 30}, {200, 20}};
    std::vector<int> sizes{5, 4};
    ASSERT_TRUE(clipper.ClipPolygon(points, sizes));
    ASSERT_EQ(sizes.size(), 1u);
    for (const platform::CanvasPoint& point : points)
        EXPECT_GE(point.x, 0);

    // An outer ring wholly inside keeps every ring as it was.
    const std::vector<platform::CanvasPoint> holed{{10, 10}, {90, 10}, {90, 40}, {10, 40}, {10, 10},
                                                   {20, 20}, {30, 20}, {30, 30}, {20, 20}};
    points = holed;
    sizes = {5, 4};
    ASSERT_TRUE(clipper.ClipPolygon(points, sizes));
    EXPECT_EQ(points, holed);
    EXPECT_EQ(sizes, (std::vector<int>{5, 4}));

    // Wholly outside: nothing, both lists emptied.
    points = {{300, 300}, {310, 300}, {310, 310}, {300, 300}};
    sizes = {4};
    EXPECT_FALSE(clipper.ClipPolygon(points, sizes));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(sizes.empty());
}

TEST_F(ClipPolyTest, OutsidePointsLandOnTheBoundary) {
    clipper.ClipRing(Chain("20 20, 80 -30, 90 20, 150 30, 80 45, 60 120, 20 20"));
    ASSERT_FALSE(clipper.empty);
    int onBoundary = 0;
    for (const TxyRec& point : clipper.result) {
        EXPECT_TRUE(point.x >= 0 && point.x <= 100 && point.y >= 0 && point.y <= 50)
            << point.x << ", " << point.y;
        onBoundary += OnBoundary(point, 0, 0, 100, 50);
    }
    EXPECT_GE(onBoundary, 4);
}

} // namespace
