// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nGradient.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using platform::RgbColour;

// Paints a vertical gradient rectangle and two triangles into one small image, then samples single
// pixels to pin down the blend, the edges left out and the calls that draw nothing.
TEST(GradientPrimitives, RectangleRunsDownFromTheFirstColourAndTriangleShadesItsCorners) {
    testsupport::QtTestApp();
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        platform::PainterCanvas canvas(&image);
        GradientRect(canvas, {0, 0, 50, 40}, RgbColour(255, 0, 0), RgbColour(0, 0, 255));
        GradientTriangle(canvas, 50, 50, RgbColour(0, 0, 0), 99, 50, RgbColour(0, 0, 0), 50, 99,
                         RgbColour(0, 0, 0));
        GradientTriangle(canvas, 0, 60, RgbColour(200, 0, 0), 40, 60, RgbColour(200, 0, 0), 0, 60,
                         RgbColour(200, 0, 0)); // no area: nothing
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(49, 0), QColor(255, 0, 0)) << "one colour across";
    // Row 20 is half-way down the 40 rows, so red and blue each come to 127.5 and round up to 128.
    EXPECT_EQ(image.pixelColor(25, 20), QColor(128, 0, 128));
    EXPECT_EQ(image.pixelColor(25, 40), QColor(Qt::white)) << "the bottom edge is left out";
    // The slanted side runs along x + y = 149: 60 + 60 lies inside it, 90 + 90 outside.
    EXPECT_EQ(image.pixelColor(60, 60), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(90, 90), QColor(Qt::white)) << "beyond the diagonal";
    EXPECT_EQ(image.pixelColor(20, 60), QColor(Qt::white));
    EXPECT_EQ(GradientFillBound(*std::make_unique<platform::PainterCanvas>(&image), nullptr, 0, nullptr, 0,
                                platform::kGradientFillTriangle),
              0);
}

} // namespace
