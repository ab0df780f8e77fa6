// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/PixelSampling.h"

#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using platform::ColourRef;
using platform::RgbColour;

// 4 x 2 pixels; the red channel tells the column (0, 40, 80, 120), green the row (0, 200), blue
// is 7 throughout.
QImage Ramp() {
    QImage image(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(40 * x, 200 * y, 7));
    return image;
}

constexpr ColourRef kWhite = RgbColour(255, 255, 255);

TEST(SampleBitmapAt, SamplesByEdgeRuleAndSmoothing) {
    const QImage ramp = Ramp();
    struct Case {
        const char* label;
        bool smooth, wrap;
        double x, y;
        ColourRef colour;
    };
    const Case cases[] = {
        {"nearest truncates", false, false, 2.9, 0.1, RgbColour(80, 0, 7)},
        {"nearest at the last pixel", false, true, 3.99, 1.99, RgbColour(120, 200, 7)},
        {"width itself is outside", false, false, 4, 0, kWhite},
        {"height itself is outside", true, false, 0, 2, kWhite},
        {"left of the picture", true, true, -0.01, 0, kWhite},
        {"not a number", true, true, NAN, 0, kWhite},
        {"on a pixel centre", true, false, 1, 0, RgbColour(40, 0, 7)},
        // The four top-left pixels weigh a quarter each. Each weighted value is rounded before
        // the sum: a quarter of blue 7 is 1.75, four times 2.
        {"between four pixels", true, false, 0.5, 0.5, RgbColour(20, 100, 8)},
        // 0.25 x 40 + 0.75 x 80; blue 1.75 and 5.25 round to 2 and 5.
        {"a quarter of the way", true, false, 1.75, 0, RgbColour(70, 0, 7)},
        // The last column mixes with itself when the edge is kept, with the first column when
        // the picture wraps round (half of blue 7 rounds to 4, twice).
        {"edge kept", true, false, 3.5, 0, RgbColour(120, 0, 8)},
        {"edge wrapped", true, true, 3.5, 0, RgbColour(60, 0, 8)},
        {"bottom edge kept", true, false, 0, 1.5, RgbColour(0, 200, 8)},
        {"bottom edge wrapped", true, true, 0, 1.5, RgbColour(0, 100, 8)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(SampleBitmapAt(&ramp, row.smooth, row.wrap, row.x, row.y), row.colour);
    }
    EXPECT_EQ(SampleBitmapAt(nullptr, true, true, 0, 0), kWhite);
}

TEST(SampleBitmapAt, TheTwoSamplersDifferOnlyInTheirEdgeRule) {
    const QImage ramp = Ramp();
    EXPECT_EQ(SampleBilinearPixel(&ramp, true, 3.5, 0), SampleBitmapAt(&ramp, true, true, 3.5, 0));
    EXPECT_EQ(SampleNearestPixel(&ramp, true, 3.5, 0), SampleBitmapAt(&ramp, true, false, 3.5, 0));
    EXPECT_NE(SampleBilinearPixel(&ramp, true, 3.5, 0), SampleNearestPixel(&ramp, true, 3.5, 0));
}

TEST(SampleOnCanvas, WeighsThePixelsByTheirCentresHalfAPixelIn) {
    testsupport::QtTestApp();
    QImage image = Ramp();
    platform::PainterCanvas canvas(&image);
    struct Case {
        const char* label;
        double x, y;
        ColourRef colour;
    };
    const Case cases[] = {
        {"a pixel centre is that pixel", 0.5, 0.5, RgbColour(0, 0, 7)},
        {"another centre", 2.5, 1.5, RgbColour(80, 200, 7)},
        // Column 1 weighs 0.75, column 2 0.25: 0.75 x 40 + 0.25 x 80 = 50.
        {"a quarter towards the right", 1.75, 0.5, RgbColour(50, 0, 7)},
        // Column 1 weighs 0.75 and column 0 0.25: 30.
        {"a quarter towards the left", 1.25, 0.5, RgbColour(30, 0, 7)},
        // Row 0 weighs 0.75, the white row above the canvas 0.25: 255 x 0.25 = 63.75.
        {"white beyond the top", 0.5, 0.25, RgbColour(64, 64, 69)},
        {"far outside", 40, 0.5, kWhite},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(SampleOnCanvas(canvas, 4, 2, row.x, row.y), row.colour);
    }
}

TEST(SampleOnCanvas, ACanvasThatCannotBeReadReadsWhite) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile;
    platform::MetafileCanvas recording(metafile, platform::ScreenCapabilities());
    EXPECT_EQ(SampleOnCanvas(recording, 10, 10, 2.5, 2.5), kWhite);
}

} // namespace
