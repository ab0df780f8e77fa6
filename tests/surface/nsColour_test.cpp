// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsColour.h"

#include "surface/nsBase.h"
#include "surface/nsDrapeTriangle.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <ostream>

namespace {

// Tests the isometric projection between ground and screen, the colour of a height relative to a
// top height, and the painting of one surface cell. The projection is run there and back over
// several views, each an IsoRow, and then checked against exact screen positions. Painting is
// judged by the middle pixel of a small image in which background, brush, shading and drape all
// have different colours.
struct IsoRow {
    const char* label;
    double angle, rotation, baseZ, exaggeration, unitsPerScreen;
    bool flip;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IsoRow; without it a failing row would be printed as raw bytes.
void PrintTo(const IsoRow& row, std::ostream* out) {
    *out << row.label;
}

class IsoRoundTrip : public ::testing::TestWithParam<IsoRow> {};

// Back from the screen the ground point is found again, within what rounding the screen position
// to whole units can move it.
TEST_P(IsoRoundTrip, ScreenToWorldUndoesWorldToScreen) {
    const IsoRow& row = GetParam();
    Tiso iso;
    iso.SetAngle(row.angle);
    iso.SetRotation(row.rotation);
    iso.baseZ = row.baseZ;
    iso.exaggeration = row.exaggeration;
    iso.unitsPerScreen = row.unitsPerScreen;
    iso.flip = row.flip;
    iso.screenWidth = 800;
    iso.screenHeight = 600;
    iso.originX = 5000;
    iso.originY = 7000;
    // The slack below needs the angle in radians. For the default view, 30 degrees and 2 units per
    // screen unit, it is 2 * 0.5 * (1 / 0.866 + 1 / 0.5), about 3.15 ground units. It divides by
    // both cosine and sine, so a row must not use 0 or 90 degrees.
    const double a = row.angle * std::acos(-1.0) / 180;
    // Half a unit of rounding on each screen axis, through the inverse of the projection.
    const double slack = row.unitsPerScreen * 0.5 * (1 / std::fabs(std::cos(a)) + 1 / std::fabs(std::sin(a))) + 1e-9;
    for (double x : {5000.0, 4210.5, 6333.3})
        for (double y : {7000.0, 6500.25, 7720.0})
            for (double z : {0.0, 150.0, -40.0}) {
                // The screen position is held in whole numbers; this rounding is why the way back
                // is only approximate.
                int sx = 0, sy = 0;
                iso.WorldToScreen(sx, sy, x, y, z);
                double backX = 0, backY = 0;
                // The height goes in again because a screen point fixes a ground point only once
                // its height is known.
                ASSERT_TRUE(iso.ScreenToWorld(sx, sy, backX, backY, z));
                EXPECT_LE(std::hypot(backX - x, backY - y), slack) << x << ", " << y << ", " << z;
            }
}

// The labels become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Views, IsoRoundTrip,
                         ::testing::Values(IsoRow{"default", 30, 0, 0, 1, 2, false},
                                           IsoRow{"steep_turned", 60, 45, 100, 2.5, 3, false},
                                           IsoRow{"flat_flipped", 15, -120, -50, 1, 0.5, true},
                                           IsoRow{"turned_far", 40, 359, 20, 0.3, 10, true}),
                         [](const ::testing::TestParamInfo<IsoRow>& info) { return std::string(info.param.label); });

TEST(Iso, ProjectsTheOriginToTheScreenCentreAndRefusesAFlatView) {
    Tiso iso;
    iso.screenWidth = 200;
    iso.screenHeight = 100;
    iso.originX = 10;
    iso.originY = 20;
    int sx = 0, sy = 0;
    iso.WorldToScreen(sx, sy, 10, 20, 0);
    EXPECT_EQ(sx, 100);
    EXPECT_EQ(sy, 50);
    // A height of 30 moves the point from 50 to 80; with flip set it goes the other way, to 20.
    iso.WorldToScreen(sx, sy, 10, 20, 30);
    EXPECT_EQ(sy, 80) << "heights raise the point";
    iso.flip = true;
    iso.WorldToScreen(sx, sy, 10, 20, 30);
    EXPECT_EQ(sy, 20);
    iso.SetAngle(90);
    // The -1 shows that a refused call leaves its outputs untouched. At 90 degrees the view is
    // edge-on and the projection cannot be undone.
    double x = -1, y = -1;
    EXPECT_FALSE(iso.ScreenToWorld(100, 50, x, y, 0));
    EXPECT_EQ(x, -1);
}

TEST(SurfaceColour, HeightColourScalesToTheTopHeight) {
    TsurfaceColour cell;
    cell.topHeight = 500;
    EXPECT_EQ(cell.HeightColour(500), AltitudeColour(6000.1));
    // Heights are stretched so that the top height falls on 6000: 250 of 500 becomes 3000, plus
    // the fixed 0.1. With a top height of only 0.5 nothing is stretched and 250 stays 250.1.
    EXPECT_EQ(cell.HeightColour(250), AltitudeColour(3000.1));
    cell.topHeight = 0.5;
    EXPECT_EQ(cell.HeightColour(250), AltitudeColour(250.1));
}

TEST(SurfaceColour, PaintsShadedDrapedOrPlainCells) {
    testsupport::QtTestApp();
    const auto painted = [](TsurfaceColour& cell) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        platform::PainterCanvas canvas(&image);
        platform::BrushSpec green;
        green.colour = platform::RgbColour(0, 255, 0);
        canvas.SelectBrush(green);
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        cell.Paint(canvas);
        // SelectBrush returns the brush it replaces, so selecting green once more reveals which
        // brush Paint left behind.
        EXPECT_EQ(canvas.SelectBrush(green).colour, green.colour) << "the brush is put back";
        return image;
    };
    TsurfaceColour cell;
    const platform::CanvasPoint square[4] = {{5, 5}, {35, 5}, {35, 35}, {5, 35}};
    std::copy(square, square + 4, cell.corners);
    // All corners get the same colour, so the middle pixel does not depend on how the shading
    // blends them.
    for (auto& colour : cell.colours)
        colour = platform::RgbColour(200, 0, 0);
    EXPECT_EQ(painted(cell).pixelColor(20, 20), QColor(200, 0, 0)) << "shaded";
    cell.paintMode = TsurfaceColour::kPlain;
    EXPECT_EQ(painted(cell).pixelColor(20, 20), QColor(0, 255, 0)) << "plain: the canvas's brush";
    cell.paintMode = TsurfaceColour::kDraped;
    EXPECT_EQ(painted(cell).pixelColor(20, 20), QColor(Qt::blue)) << "no drape, nothing";
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    TdrapeTriangle drape;
    drape.SetImage(&picture, 0, 100, 10);
    drape.SetFirstX(0);
    drape.SetFirstY(0);
    drape.SetSecondX(100);
    drape.SetSecondY(100);
    // The cell is given only the address of the drape, and the drape that of the picture, so both
    // have to outlive the painting.
    cell.drape = &drape;
    EXPECT_EQ(painted(cell).pixelColor(20, 20), QColor(Qt::yellow)) << "draped";
    cell.paintMode = 3;
    EXPECT_EQ(painted(cell).pixelColor(20, 20), QColor(Qt::blue)) << "other modes draw nothing";
}

} // namespace
