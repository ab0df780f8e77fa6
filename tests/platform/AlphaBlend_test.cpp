// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AlphaBlend.h"

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// A source of four coloured quarters: red, green (top), blue, black (bottom).
QImage Quarters() {
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y,
                           y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < 2 ? qRgb(0, 0, 255) : qRgb(0, 0, 0)));
    return image;
}

// Allows one step of difference per channel, so that rounding in the blend or the stretching does
// not fail a test.
void ExpectNear(QRgb actual, int red, int green, int blue) {
    EXPECT_NEAR(qRed(actual), red, 1);
    EXPECT_NEAR(qGreen(actual), green, 1);
    EXPECT_NEAR(qBlue(actual), blue, 1);
}

TEST(AlphaBlend, MixesTheSourceOverTheDestinationAtTheConstantOpacity) {
    testsupport::QtTestApp();
    QImage sourceImage = Quarters();
    QImage target = testsupport::WhiteImage(10, 10);
    {
        PainterCanvas source(&sourceImage);
        PainterCanvas destination(&target);
        BlendFunction half;
        // 128 / 255 is about 0.502. Red is 255 on both sides and stays there, while green and blue
        // fall from 255 to 255 * (1 - 0.502) = 127.
        half.constantAlpha = 128;
        // The top-left quarter of the source, stretched onto 4 x 4 pixels at (3, 3).
        ASSERT_TRUE(AlphaBlend(destination, 3, 3, 4, 4, source, 0, 0, 2, 2, half));
    }
    // White under red at 128 / 255.
    for (const QPoint at : {QPoint(3, 3), QPoint(6, 6), QPoint(4, 5)})
        ExpectNear(target.pixel(at), 255, 127, 127);
    // The drawn box covers 3 to 6 on both axes, since 3 + 4 = 7 is excluded. These pixels touch it
    // on the left, on the right and below, and must still be exactly white.
    EXPECT_EQ(target.pixel(2, 3), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(7, 6), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(3, 7), qRgb(255, 255, 255));
}

TEST(AlphaBlend, TakesTheSourceRectangleWhereTheSourceMappingPutsIt) {
    testsupport::QtTestApp();
    QImage sourceImage = Quarters();
    QImage target = testsupport::WhiteImage(4, 4);
    {
        PainterCanvas source(&sourceImage);
        // Logical (10, 10) is device pixel (2, 2): the black quarter.
        source.SetWindowOrigin(8, 8);
        PainterCanvas destination(&target);
        // The default function has to be fully opaque here: over a white target a lower opacity
        // would leave grey, not black.
        ASSERT_TRUE(AlphaBlend(destination, 0, 0, 4, 4, source, 10, 10, 2, 2, BlendFunction{}));
    }
    ExpectNear(target.pixel(0, 0), 0, 0, 0);
    ExpectNear(target.pixel(3, 3), 0, 0, 0);
}

TEST(AlphaBlend, RefusesWhatItCannotDoAndDrawsNothing) {
    testsupport::QtTestApp();
    QImage sourceImage = Quarters();
    QImage target = testsupport::WhiteImage(6, 6);
    // QImage shares its pixels until one of the copies is written to, so this keeps the white
    // picture even if a later call draws on target.
    const QImage before = target;
    struct Row {
        const char* label;
        int width, height, sourceWidth, sourceHeight;
        BlendFunction function;
    };
    // The first three rows spoil one size of a valid 2 x 2 to 4 x 4 stretch. The last two keep
    // valid sizes and change the blend function instead.
    const Row rows[] = {
        {"no width", 0, 4, 2, 2, {}},
        {"negative height", 4, -4, 2, 2, {}},
        {"empty source", 4, 4, 0, 2, {}},
        {"another operation", 4, 4, 2, 2, {1, 0, 255, 0}},
        {"per-pixel alpha", 4, 4, 2, 2, {0, 0, 255, 1}},
    };
    PainterCanvas source(&sourceImage);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        {
            PainterCanvas destination(&target);
            EXPECT_FALSE(AlphaBlend(destination, 0, 0, row.width, row.height, source, 0, 0, row.sourceWidth,
                                    row.sourceHeight, row.function));
        }
        // Comparing after each row makes a call that drew before refusing fail under its own
        // label.
        EXPECT_EQ(target, before);
    }
}

} // namespace
