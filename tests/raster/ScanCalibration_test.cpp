// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ScanCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ScanCalibration, ScaleOfTheOriginalAndBack) {
    EXPECT_NEAR(ScanScale(300, 1), 11811.024, 0.0005);
    EXPECT_NEAR(PixelSizeOfScale(300, ScanScale(300, 0.25)), 0.25, 1e-12);
    EXPECT_NEAR(ScanScale(254, 0.5), 5000, 1e-9);
}

// An image 100 pixels high; each kind's result for one set of clicks.
TEST(ScanCalibration, EachKindPlacesTheImage) {
    // Kind 1: pixel (10, 20) is at (5000, 7000) with 2 m pixels.
    const TscanPlacement point = PlaceFromPoint(10, 20, 5000, 7000, 2, 100);
    EXPECT_DOUBLE_EQ(point.leftX, 4980);
    EXPECT_DOUBLE_EQ(point.topY, 7160);

    // Kind 2: the reference flag, then a click 3-4-5 pixels away, 50 m on the ground.
    const Tflag reference{10, 20, 5000, 7000, "reference point"};
    const std::optional<TscanPlacement> distance = PlaceFromDistance(reference, 13, 24, 50, 100);
    ASSERT_TRUE(distance.has_value());
    EXPECT_DOUBLE_EQ(distance->pixelSize, 10);
    EXPECT_DOUBLE_EQ(distance->leftX, 4900);
    EXPECT_DOUBLE_EQ(distance->topY, 7800);

    // The same pixel twice leaves the pixel size undefined: refused, not infinite.
    EXPECT_FALSE(PlaceFromDistance(reference, 10, 20, 50, 100).has_value());
    EXPECT_FALSE(PlaceFromDistance(reference, 13, 24, 0, 100).has_value());
}

TEST(ScanCalibration, TwoPointsOnTheSameBearingNeedNoTurn) {
    const Tflag first{10, 10, 1000, 1000, "1"};
    const Tflag second{10, 60, 1000, 1100, "2"};
    const std::optional<TrotationPlan> plan = PlanRotation(first, second);
    ASSERT_TRUE(plan.has_value());
    EXPECT_FALSE(plan->turn);
    EXPECT_DOUBLE_EQ(plan->pixelSize, 2);
    EXPECT_FALSE(PlanRotation(first, Tflag{10, 10, 2000, 2000, "same pixel"}).has_value());
}

TEST(ScanCalibration, AQuarterTurnMovesTheFirstPointAboutTheCentre) {
    // Image north is ground east: the image must turn 90 degrees clockwise.
    const Tflag first{30, 50, 1000, 1000, "1"};
    const Tflag second{30, 70, 1020, 1000, "2"};
    const std::optional<TrotationPlan> plan = PlanRotation(first, second);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->turn);
    EXPECT_NEAR(plan->degrees, 90, 1e-9);
    // A 100 x 60 image turned becomes 60 x 100; P1, 20 pixels left of the centre (50, 30) and 20
    // above it, ends 20 right and 20 above the new centre (30, 50): at (50, 70).
    const TscanPlacement placed = PlaceAfterRotation(first, *plan, 100, 60, 60, 100);
    EXPECT_NEAR(placed.pixelSize, 1, 1e-12);
    EXPECT_NEAR(placed.leftX, 1000 - 50, 1e-9);
    EXPECT_NEAR(placed.topY, (100 - 70) + 1000, 1e-9);
}

TEST(ScanCalibration, ExtractEdgesAndWholePixels) {
    const TextractGround ground = ExtractGround({10, 5, 30, 25}, 2, 5000, 1000);
    EXPECT_DOUBLE_EQ(ground.west, 1020);
    EXPECT_DOUBLE_EQ(ground.north, 4990);
    EXPECT_DOUBLE_EQ(ground.east, 1060);
    EXPECT_DOUBLE_EQ(ground.south, 4950);
    EXPECT_EQ(ColumnOfX(1021.2, 1000, 2), 11);
    EXPECT_EQ(RowOfY(4950.9, 5000, 2), 25);
}

} // namespace
