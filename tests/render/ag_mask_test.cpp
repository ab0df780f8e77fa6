// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_mask.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

const QColor kBeige(240, 220, 160);
const QColor kBlue(0, 0, 200);
constexpr ColourRef kBlueRef = RgbColour(0, 0, 200);

// A beige target 60 x 40 with a black bar across its middle rows (y 18 to 21).
QImage Target() {
    QImage image = rendertest::FilledImage(60, 40, kBeige);
    for (int y = 18; y < 22; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixelColor(x, y, Qt::black);
    return image;
}

void FillBox(DeviceContext& canvas, ColourRef colour, int left, int top, int right, int bottom) {
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, colour});
    canvas.Rectangle(left, top, right + 2, bottom + 2); // with a null pen one less each way
}

class MaskTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }
};

} // namespace

// Nothing drawn on the mask: a white one keeps the target whatever the work canvas holds, a
// black one hands the whole rectangle to the work canvas - and the work canvas starts as what
// the target showed, in the target's coordinates.
TEST_F(MaskTest, AnUntouchedMaskKeepsTheTargetOrTakesTheWorkCanvas) {
    const CanvasRect rect{10, 5, 50, 35};
    for (const bool blackMask : {false, true}) {
        QImage image = Target();
        const QImage before = image;
        {
            PainterCanvas target(&image);
            Tmask mask;
            DeviceContext& work = mask.BeginEx(target, rect, blackMask);
            FillBox(work, kBlueRef, 20, 10, 29, 14);
            mask.End();
        }
        const int blue = testsupport::CountColour(image, kBlue, 0, 0, 59, 39);
        if (!blackMask) {
            EXPECT_EQ(testsupport::DifferingPixelShare(image, before, 0), 0);
            continue;
        }
        EXPECT_EQ(blue, 10 * 5) << "the box drawn on the work canvas lands where it was drawn";
        EXPECT_EQ(image.pixelColor(20, 10), kBlue);
        EXPECT_EQ(image.pixelColor(30, 10), kBeige);
        // Outside the drawn box the work canvas held the target's own picture, the bar included.
        QImage expected = before;
        for (int y = 10; y < 15; ++y)
            for (int x = 20; x < 30; ++x)
                expected.setPixelColor(x, y, kBlue);
        EXPECT_EQ(testsupport::DifferingPixelShare(image, expected, 0), 0);
    }
}

// Shapes drawn on the mask invert it, whatever their colour: on a white mask they let the work
// canvas through, on a black one they keep the target. Nothing outside the rectangle changes.
TEST_F(MaskTest, ShapesOnTheMaskChooseWhereTheWorkShows) {
    const CanvasRect rect{10, 5, 50, 35};
    for (const bool blackMask : {false, true}) {
        QImage image = Target();
        {
            PainterCanvas target(&image);
            Tmask mask;
            DeviceContext& work = mask.BeginEx(target, rect, blackMask);
            FillBox(work, kBlueRef, 0, 0, 59, 39); // the whole work canvas, and beyond it
            FillBox(mask.MaskCanvas(), RgbColour(255, 255, 255), 15, 10, 24, 19);
            mask.End();
        }
        const int inside = testsupport::CountColour(image, kBlue, 15, 10, 24, 19);
        const int all = testsupport::CountColour(image, kBlue, 0, 0, 59, 39);
        if (!blackMask) {
            EXPECT_EQ(inside, 10 * 10);
            EXPECT_EQ(all, 10 * 10);
        } else {
            EXPECT_EQ(inside, 0);
            EXPECT_EQ(all, 40 * 30 - 10 * 10);
        }
        EXPECT_EQ(image.pixelColor(5, 20), QColor(Qt::black)) << "left of the rectangle";
        EXPECT_EQ(image.pixelColor(55, 2), kBeige) << "beyond it";
    }
}

TEST_F(MaskTest, TintsTheWorkAtItsOpacityAndGrowsItsBitmap) {
    QImage image = rendertest::FilledImage(80, 60, QColor(255, 255, 255));
    PainterCanvas target(&image);
    Tmask mask;
    // A small rectangle first, then a larger one: the work bitmap grows and the second copy
    // holds the target's picture, not the first use's.
    mask.BeginEx(target, CanvasRect{0, 0, 10, 10}, true);
    mask.Tint(RgbColour(0, 0, 0), 100);
    mask.End();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));

    mask.BeginEx(target, CanvasRect{20, 10, 70, 50}, true);
    mask.Tint(kBlueRef, 50);
    mask.End();
    const QColor half = image.pixelColor(45, 30);
    EXPECT_NEAR(half.red(), 128, 2);
    EXPECT_NEAR(half.green(), 128, 2);
    EXPECT_NEAR(half.blue(), 228, 2);
    EXPECT_EQ(image.pixelColor(69, 49), half);
    EXPECT_EQ(image.pixelColor(70, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(19, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black)) << "the first use stays";
    EXPECT_EQ(target.Brush(), DeviceContext::WhiteBrush());
    EXPECT_EQ(target.Pen(), DeviceContext::BlackPen());
}

// A target that cannot be read back gets only the covered pixels laid on; a rectangle of no
// size lays on nothing.
TEST_F(MaskTest, RecordingsAndEmptyRectangles) {
    testsupport::RecordingCanvas recording;
    Tmask mask;
    mask.Begin(recording, CanvasRect{0, 0, 20, 20});
    mask.End();
    EXPECT_TRUE(recording.OfKind("image").empty()) << "a white mask covers nothing";
    mask.BeginEx(recording, CanvasRect{5, 5, 5, 30}, true);
    mask.Tint(kBlueRef, 100);
    mask.End();
    EXPECT_TRUE(recording.OfKind("image").empty());
    mask.BeginEx(recording, CanvasRect{0, 0, 20, 20}, true);
    mask.End();
    EXPECT_EQ(recording.OfKind("image").size(), 1u);
}
