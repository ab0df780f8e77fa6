// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nNorth.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Draws the design about the middle of a 120 x 120 image with a size of 50, which leaves 10 pixels
// free on each side. The angle is in degrees here, while TurnedNorthPoint takes radians.
QImage NorthPoint(int design, double angle) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(120, 120);
    {
        platform::PainterCanvas canvas(&image);
        DrawNorthPoint(canvas, design, false, 60, 60, 50, angle, false, "DejaVu Sans", "North", "NESW");
    }
    return image;
}

// Counts over a rectangle whose right and bottom edges are included. The grey limit of 160 leaves
// out the faint pixels of softened edges.
int DarkPixels(const QImage& image, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return dark;
}

TEST(NorthPoints, TurningMovesNorthTowardsEastClockwise) {
    // A clockwise turn is negative here. North at (0, -50) goes to (25, -43.3), so to 125 and
    // 56.7, rounded to 57. East at (50, 0) goes to (43.3, 25), so to 143 and 125.
    const double turn = -30 * std::numbers::pi / 180;
    const platform::CanvasPoint north = TurnedNorthPoint(100, 100, 0, -50, turn);
    EXPECT_EQ(north.x, 125);
    EXPECT_EQ(north.y, 57);
    const platform::CanvasPoint east = TurnedNorthPoint(100, 100, 50, 0, turn);
    EXPECT_EQ(east.x, 143);
    EXPECT_EQ(east.y, 125);
    // Rounding comes after the sum: 100.4 + 0.2 = 100.6 gives 101, and 100.6 - 50.2 = 50.4 gives
    // 50. Rounding the parts first would give 100 and 51.
    const platform::CanvasPoint unturned = TurnedNorthPoint(100.4, 100.6, 0.2, -50.2, 0);
    EXPECT_EQ(unturned.x, 101);
    EXPECT_EQ(unturned.y, 50);
}

TEST(NorthPoints, DesignsMatchTheirPicturesAtZeroAndThirtyDegrees) {
    for (int design = 0; design <= 4; ++design) {
        for (int angle : {0, 30}) {
            const std::string name = "north_" + std::to_string(design) + "_" + std::to_string(angle) + ".png";
            EXPECT_EQ(testsupport::GoldenMismatch(NorthPoint(design, angle),
                                                  std::string(KTX_LAYOUT_TEST_DATA) + "/" + name),
                      "")
                << name;
        }
    }
}

TEST(NorthPoints, UnturnedArrowIsSymmetricAndTurnedOneLeansEast) {
    // The arrow of design 1 without its word: the rose and star carry letters or nudges.
    testsupport::QtTestApp();
    QImage upright = testsupport::WhiteImage(120, 120);
    QImage turned = testsupport::WhiteImage(120, 120);
    {
        platform::PainterCanvas canvas(&upright);
        DrawNorthPoint(canvas, 1, false, 60, 60, 50, 0, false, "DejaVu Sans", "", "NESW");
        platform::PainterCanvas other(&turned);
        DrawNorthPoint(other, 1, false, 60, 60, 50, 30, false, "DejaVu Sans", "", "NESW");
    }
    // Mirrored about the pixel column 60, which the flip of the whole image shifts by one.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(upright, upright.mirrored(true, false), 48, 1),
              0.002);
    // The head lies in the upper half: turned clockwise it moves to the right of the centre line.
    EXPECT_GT(DarkPixels(turned, 61, 0, 119, 59), 3 * DarkPixels(turned, 0, 0, 59, 59));
}

TEST(NorthPoints, OtherDesignsDrawOnlyASquare) {
    // 4 is the last design with a stored picture, while 9 and -1 lie outside the range; all three
    // must give the same plain square.
    for (int design : {4, 9, -1}) {
        const QImage image = NorthPoint(design, 30);
        // The top edge lies at row 60 - 50 = 10. It is dark nearly all the way across although the
        // angle is 30, so the square is not turned.
        EXPECT_GT(DarkPixels(image, 10, 10, 110, 10), 90) << design;
        // Starts two pixels in from the edge, to keep the square's own line out of the count.
        EXPECT_EQ(DarkPixels(image, 12, 12, 108, 108), 0) << design;
    }
}

} // namespace
