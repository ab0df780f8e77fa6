// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_interpolate.h"

#include "tests/surface/ContourFixture.h"

namespace {

using contourtest::ContourTest;

TEST(Tbezier, RunsStraightThroughEvenlySpacedPointsOnALine) {
    Tbezier curve;
    curve.SetXs(0, 10, 20, 30);
    curve.SetYs(5, 7, 9, 11);
    double x = 0, y = 0;
    for (const double t : {0.0, 0.25, 0.5, 1.0}) {
        EXPECT_TRUE(curve.PointAt(t, x, y));
        EXPECT_NEAR(x, 10 + 10 * t, 1e-12);
        EXPECT_NEAR(y, 7 + 2 * t, 1e-12);
    }
    EXPECT_FALSE(curve.PointAt(1.5, x, y));
    // A bend: the segment keeps its end points and bulges towards the outer points' side.
    curve.SetYs(0, 10, 10, 0);
    curve.PointAt(0.5, x, y);
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_GT(y, 10);
}

TEST_F(ContourTest, InterpolatesCubicallyAndKeepsLatticePointsAndNullsApart) {
    const std::string grid = Grid("bowl.ter", 6, 6, [](double x, double y) {
        if (x == 50 && y == 50)
            return -9999.0;
        return x + 2 * y;
    });
    as_Ter::Tter ter;
    ASSERT_TRUE(ter.Open(grid));
    Tinterpolate interpolate(ter);
    EXPECT_EQ(interpolate.HeightAt(2, 3), 80);
    // A null lattice point and one outside the grid read 0.
    EXPECT_EQ(interpolate.HeightAt(5, 5), 0);
    EXPECT_EQ(interpolate.HeightAt(7, 1), 0);
    // Between lattice points of a plane, and beyond the edges by extrapolation, the plane.
    EXPECT_NEAR(interpolate.HeightAt(1.5, 2.25), 15 + 45, 1e-9);
    EXPECT_NEAR(interpolate.HeightAt(0.5, 0), 5, 1e-9);
    double height = 0;
    EXPECT_TRUE(interpolate.HeightIfKnown(1.5, 2.25, height));
    EXPECT_NEAR(height, 60, 1e-9);
    // Any null cell in the neighbourhood (here at its far corner) leaves the height unknown.
    EXPECT_FALSE(interpolate.HeightIfKnown(3.5, 3.5, height));
    EXPECT_FALSE(interpolate.HeightIfKnown(5, 5, height));
    EXPECT_TRUE(interpolate.HeightIfKnown(4, 5, height));
    EXPECT_EQ(height, 140);
    EXPECT_TRUE(interpolate.HeightIfKnown(2.5, 2.5, height));
}

} // namespace
