// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Colour.h"

#include <gtest/gtest.h>

namespace {

using platform::RgbColour;

TEST(HeightColourTest, EachStretchOfTheRampAndItsEnds) {
    struct Case {
        double height;
        platform::ColourRef colour;
    };
    const Case cases[] = {
        {1000, RgbColour(104, 158, 72)},   // halfway from green to sand
        {0, RgbColour(0, 128, 0)},         // sea level is the lowland's start
        {-1, RgbColour(240, 245, 255)},    // just below rounds back to the shallow sea's start
        {-1000, RgbColour(184, 186, 255)}, // halfway down the shallow sea
        {-2000, RgbColour(128, 128, 255)}, // deep sea starts at its own start colour
        {-4500, RgbColour(64, 64, 160)},   // halfway down the deep sea
        {-7000, RgbColour(0, 0, 64)},
        {-99999, RgbColour(0, 0, 64)},     // deeper stays at the ramp's end
        {2000, RgbColour(208, 188, 144)},
        {3000, RgbColour(200, 172, 104)},
        {4000, RgbColour(192, 156, 64)},
        {6000, RgbColour(216, 208, 255)},
        {12000, RgbColour(216, 208, 255)},
    };
    const ab_Colour::Tcolour ramp;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.height);
        EXPECT_EQ(ramp.HeightColour(test.height), test.colour);
    }
}

TEST(HeightColourTest, BlendColourClampsThePercentAndRoundsHalvesToEven) {
    const platform::ColourRef black = RgbColour(0, 0, 0), white = RgbColour(255, 255, 255);
    EXPECT_EQ(ab_Colour::BlendColour(black, white, 150), white);
    EXPECT_EQ(ab_Colour::BlendColour(black, white, -3), black);
    EXPECT_EQ(ab_Colour::BlendColour(black, white, std::nan("")), black);
    // 1 x 50 / 100 = 0.5 rounds to 0, 3 x 50 / 100 = 1.5 to 2.
    EXPECT_EQ(ab_Colour::BlendColour(black, RgbColour(1, 3, 5), 50), RgbColour(0, 2, 2));
}

} // namespace
