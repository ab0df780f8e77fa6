// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_blend.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

using platform::RgbColour;

TEST(TranslucentFillTest, PercentSetsHowMuchOfTheColourCoversTheCanvas) {
    testsupport::QtTestApp();
    struct Case {
        double percent;
        int red; // of blue filled over white
    };
    const Case cases[] = {{0, 255}, {50, 127}, {100, 0}, {-100, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.percent);
        QImage target = testsupport::WhiteImage(8, 6);
        {
            platform::PainterCanvas canvas(&target);
            ab_blend::Tblend blend;
            blend.FillRect(canvas, {2, 1, 6, 4}, test.percent, RgbColour(0, 0, 255));
        }
        for (const QPoint inside : {QPoint(2, 1), QPoint(5, 3)}) {
            EXPECT_NEAR(qRed(target.pixel(inside)), test.red, 1);
            EXPECT_EQ(qBlue(target.pixel(inside)), 255);
        }
        // The rectangle's right and bottom edges are outside it.
        for (const QPoint outside : {QPoint(1, 1), QPoint(6, 3), QPoint(2, 4)})
            EXPECT_EQ(target.pixel(outside), qRgb(255, 255, 255));
    }
}

TEST(TranslucentFillTest, BlendCopiesAStretchedSourceAtTheConstantOpacity) {
    testsupport::QtTestApp();
    QImage sourceImage(2, 1, QImage::Format_RGB32);
    sourceImage.setPixel(0, 0, qRgb(0, 0, 0));
    sourceImage.setPixel(1, 0, qRgb(255, 0, 0));
    QImage target = testsupport::WhiteImage(8, 4);
    {
        platform::PainterCanvas source(&sourceImage);
        platform::PainterCanvas canvas(&target);
        ab_blend::Tblend blend;
        // Arguments in the order the raster units pass them: x, percent, then the source's
        // height, width, y and x, the source, the destination's height, width and y.
        EXPECT_TRUE(blend.Blend(canvas, 0, -40, 1, 2, 0, 0, source, 4, 8, 0));
        EXPECT_FALSE(blend.Blend(canvas, 0, 100, 1, 2, 0, 0, source, 0, 8, 0));
    }
    // 40 percent is alpha 102: black over white leaves 153.
    EXPECT_NEAR(qGreen(target.pixel(1, 2)), 153, 1);
    EXPECT_NEAR(qRed(target.pixel(6, 2)), 255, 1);
    EXPECT_NEAR(qGreen(target.pixel(6, 2)), 153, 1);
}

} // namespace
