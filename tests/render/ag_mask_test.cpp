// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ag_mask.h"

#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr platform::ColourRef kRed = platform::RgbColour(255, 0, 0);
constexpr platform::ColourRef kBlue = platform::RgbColour(0, 0, 255);

class MaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        image = testsupport::WhiteImage(100, 80);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
        // Something under the mask that must stay where the mask keeps it.
        canvas->SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kRed});
        canvas->Rectangle(0, 0, 51, 81);
    }
    static void Fill(platform::DeviceContext& on, int left, int top, int right, int bottom,
                     platform::ColourRef colour) {
        on.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        on.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
        on.Rectangle(left, top, right + 1, bottom + 1);
    }

    QImage image;
    std::unique_ptr<platform::PainterCanvas> canvas;
    Tmask mask;
};

TEST_F(MaskTest, WhiteMaskWithNothingOnItLeavesTheTarget) {
    const QImage before = image.copy();
    platform::DeviceContext* work = mask.Begin(*canvas, platform::CanvasRect{10, 10, 90, 70});
    ASSERT_NE(work, nullptr);
    Fill(*work, 0, 0, 100, 80, kBlue);
    mask.End();
    EXPECT_EQ(image, before);
}

TEST_F(MaskTest, BlackMaskWithNothingOnItTakesTheWork) {
    platform::DeviceContext* work = mask.BeginEx(*canvas, platform::CanvasRect{10, 10, 90, 70}, true);
    ASSERT_NE(work, nullptr);
    Fill(*work, 0, 0, 100, 80, kBlue);
    mask.End();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(80, 60), QColor(0, 0, 255));
    // Outside the rectangle nothing changes.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(95, 75), QColor(255, 255, 255));
}

TEST_F(MaskTest, ShapesOnTheMaskTakeTheTintedWork) {
    ASSERT_NE(mask.Begin(*canvas, platform::CanvasRect{10, 10, 90, 70}), nullptr);
    // In the target's coordinates: a square across the red and the white.
    Fill(*mask.MaskCanvas(), 40, 20, 60, 40, 0);
    mask.Tint(kBlue, 50);
    mask.End();
    EXPECT_EQ(image.pixelColor(45, 30), QColor(127, 0, 128));
    EXPECT_EQ(image.pixelColor(55, 30), QColor(127, 127, 255));
    EXPECT_EQ(image.pixelColor(45, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(55, 50), QColor(255, 255, 255));
}

TEST_F(MaskTest, FollowsTheTargetMapping) {
    // The target mapped y up from the bottom, as the layer painter maps it.
    canvas->SetMapMode(platform::MapMode::Anisotropic);
    canvas->SetWindowExtent(100, 80);
    canvas->SetViewportOrigin(0, 80);
    canvas->SetViewportExtent(100, -80);
    ASSERT_NE(mask.Begin(*canvas, platform::CanvasRect{10, 10, 90, 70}), nullptr);
    Fill(*mask.MaskCanvas(), 60, 10, 70, 20, 0);
    mask.Tint(kBlue, 100);
    mask.End();
    // Logical (65, 15) is device (65, 65).
    EXPECT_EQ(image.pixelColor(65, 65), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(65, 15), QColor(255, 255, 255));
}

TEST_F(MaskTest, RecordingsAndEmptyRectanglesCannotBeMasked) {
    EXPECT_EQ(mask.Begin(*canvas, platform::CanvasRect{10, 10, 10, 70}), nullptr);
    EXPECT_EQ(mask.MaskCanvas(), nullptr);
    platform::EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(1000);
    metafile.SetHundredthMmHeight(1000);
    platform::MetafileCanvas recording(metafile, platform::ScreenCapabilities());
    EXPECT_EQ(mask.Begin(recording, platform::CanvasRect{0, 0, 50, 50}), nullptr);
    mask.Tint(kBlue, 50);
    mask.End(); // nothing under way: nothing happens
    recording.Close();
}

} // namespace
