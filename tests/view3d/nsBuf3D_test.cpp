// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsBuf3D.h"

#include "base/nUtils.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "tests/view3d/RenderFixture.h"
#include "view3d/nsMaterials.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using view3dtest::Drawn;
using view3dtest::DrawWall;
using view3dtest::Face;
using view3dtest::LookNorthFromOrigin;
using view3dtest::PixelOf;

// These tests draw small scenes through Tbuf3D and check single pixels, counts and stored depths
// against values worked out by hand. The fixture gives each test a fresh 100 x 100 buffer looking
// north from the origin, so x and z at distance y map to columns and rows by a plain division.
// Most scenes are DrawWall squares, which cover columns and rows 30 to 69 when half is 0.4 of the
// distance. Options are set before ClearFrame or the draw they affect, and ClearFrame separates
// independent pictures within one test.
constexpr TColorRef kRed = platform::RgbColour(200, 0, 0);
constexpr TColorRef kBlue = platform::RgbColour(0, 0, 200);

class Buf3D : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.SetImageSize(100, 100);
        // With shading off, the pixels stay near the colours given to the faces, which the colour
        // checks rely on.
        buffer.shadowChoice = 0;
        LookNorthFromOrigin(buffer);
    }
    // Goes by depth, not colour, so a pixel painted in the background's colour would still count
    // as covered.
    std::set<std::pair<int, int>> Covered() const {
        std::set<std::pair<int, int>> pixels;
        for (int row = 0; row < buffer.Height(); ++row)
            for (int column = 0; column < buffer.Width(); ++column)
                if (buffer.DepthAt(column, row) != Tbuf3D::kSkyDepth)
                    pixels.insert({column, row});
        return pixels;
    }
    Tbuf3D buffer;
};

// The wall's corners land on pixels (30, 30), (70, 30), (30, 70) and (70, 70). Pixel centres on
// the left and top edges belong to the triangle, those on the right and bottom edges do not, and
// the shared diagonal belongs to the triangle on its left.
TEST_F(Buf3D, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    Face3DRec upperLeft = Face(-40, 100, 40, 40, 100, 40, -40, 100, -40);
    Face3DRec lowerRight = Face(40, 100, 40, 40, 100, -40, -40, 100, -40);
    buffer.DrawTriangle(upperLeft);
    const auto first = Covered();
    // Without this the second coverage would also contain the pixels of the first triangle.
    buffer.ClearFrame();
    buffer.DrawTriangle(lowerRight);
    const auto second = Covered();

    std::set<std::pair<int, int>> expectedFirst, expectedSecond;
    // Row 30 gives the first triangle 40 pixels, row 31 gives 39, and so on down to 1 in row 69,
    // 820 in all; the second gets the other 780. Pixels with column + row = 100, such as (50, 50),
    // go to the second.
    for (int row = 30; row < 70; ++row)
        for (int column = 30; column < 70; ++column)
            (column + row < 100 ? expectedFirst : expectedSecond).insert({column, row});
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(second, expectedSecond);
    EXPECT_EQ(first.size(), 820u);
}

TEST_F(Buf3D, ABackFacingTriangleIsCulledUnlessCullingIsOff) {
    // The same corners as the upper left half of the wall with the last two swapped, so only the
    // winding differs and the uncovered area is again 820 pixels.
    Face3DRec reversed = Face(-40, 100, 40, -40, 100, -40, 40, 100, 40);
    buffer.DrawTriangle(reversed);
    EXPECT_EQ(Drawn(buffer), 0);
    buffer.cullBackFaces = false;
    buffer.DrawTriangle(reversed);
    EXPECT_EQ(Drawn(buffer), 820);
}

TEST_F(Buf3D, TheNearerSurfaceWinsWhateverTheOrder) {
    for (const bool nearFirst : {true, false}) {
        buffer.ClearFrame();
        if (nearFirst) {
            DrawWall(buffer, 100, 40, kBlue);
            DrawWall(buffer, 200, 80, kRed);
        } else {
            DrawWall(buffer, 200, 80, kRed);
            DrawWall(buffer, 100, 40, kBlue);
        }
        const QColor centre = PixelOf(buffer, 50, 50);
        EXPECT_GT(centre.blue(), 180) << nearFirst;
        EXPECT_LT(centre.red(), 10) << nearFirst;
        // The far wall still shows round the near one.
        EXPECT_GT(PixelOf(buffer, 50, 29).red(), 180) << nearFirst;
        // Every corner lies sqrt(40² + 40² + 100²) from the eye.
        EXPECT_NEAR(buffer.DepthAt(50, 50), std::sqrt(40.0 * 40 + 40 * 40 + 100 * 100), 1e-3);
    }
}

TEST_F(Buf3D, ALineBehindATriangleIsHiddenAndOneInFrontIsDrawn) {
    DrawWall(buffer, 100, 40, kBlue);
    buffer.noise = false;
    // The return value tells whether any pixel was drawn. This line lies at least 150 from the
    // eye, behind the wall's depth of about 114.9, so none is.
    EXPECT_FALSE(buffer.DrawPlainLine(kRed, kRed, -20, 150, 0, 20, 150, 0));
    EXPECT_GT(PixelOf(buffer, 50, 50).blue(), 180);
    EXPECT_TRUE(buffer.DrawPlainLine(kRed, kRed, -20, 50, 0, 20, 50, 0));
    // From column 30 up to, not including, the end pixel at column 70.
    for (int column = 30; column < 70; ++column)
        EXPECT_EQ(PixelOf(buffer, column, 50), QColor(200, 0, 0)) << column;
    // The line's colour has no blue, so a high blue value shows that its end pixel was left alone.
    EXPECT_GT(PixelOf(buffer, 70, 50).blue(), 180);
    EXPECT_NEAR(buffer.lastLineDepth, std::hypot(19.5, 50.0), 0.5);
}

TEST_F(Buf3D, ALineOfOnePixelDrawsItsFirstEnd) {
    // The ends project to columns 50 and 50.05, so the line has no length in pixels and must still
    // leave a mark.
    EXPECT_TRUE(buffer.DrawPlainLine(kRed, kRed, 0, 100, 0, 0.1, 100, 0));
    EXPECT_EQ(Drawn(buffer), 1);
    EXPECT_EQ(PixelOf(buffer, 50, 50), QColor(200, 0, 0));
}

TEST_F(Buf3D, BlankViewRejectsEverythingAndIsDarkGrey) {
    buffer.blankView = true;
    buffer.ClearFrame();
    DrawWall(buffer, 100, 40, kRed);
    EXPECT_FALSE(buffer.DrawPlainLine(kRed, kRed, -20, 50, 0, 20, 50, 0));
    EXPECT_FALSE(buffer.PlotPoint(kRed, 0, 50, 0));
    EXPECT_EQ(testsupport::CountColour(buffer.Image(), QColor(64, 64, 64), 0, 0, 99, 99), 100 * 100);
}

TEST_F(Buf3D, UntouchedPixelsKeepTheSkyDepthAndBackground) {
    buffer.skyMode = 1;
    buffer.skyColour = kBlue;
    buffer.ClearFrame();
    DrawWall(buffer, 100, 40, kRed);
    EXPECT_EQ(buffer.DepthAt(5, 5), Tbuf3D::kSkyDepth);
    EXPECT_EQ(PixelOf(buffer, 5, 5), QColor(0, 0, 200));
    // Outside the image the depth reads 0, not kSkyDepth, so callers cannot take such a position
    // for open sky.
    EXPECT_EQ(buffer.DepthAt(-1, 5), 0);
}

TEST_F(Buf3D, AGradedSkyFillsTheTopThirdWithTheGradient) {
    buffer.SetImageSize(40, 275);
    buffer.skyMode = 1;
    buffer.skyGraded = true;
    buffer.skyColour = kBlue;
    buffer.hazeColour = platform::RgbColour(255, 255, 255);
    buffer.ClearFrame();
    EXPECT_EQ(PixelOf(buffer, 20, 0), QColor(0, 0, 200));
    // The gradient runs from the sky colour in row 0 to the haze colour by row 90, about a third
    // of 275. Row 45 is halfway, so red is near 127, and rows 91 to 274 are 184 rows of plain
    // haze.
    EXPECT_EQ(PixelOf(buffer, 20, 90), QColor(255, 255, 255));
    const QColor middle = PixelOf(buffer, 20, 45);
    EXPECT_NEAR(middle.red(), 127, 3);
    EXPECT_EQ(testsupport::CountColour(buffer.Image(), QColor(255, 255, 255), 0, 91, 39, 274), 40 * 184);
}

TEST_F(Buf3D, ASkyImageIsStretchedOverTheWidthFromTheTop) {
    testsupport::TempFolder folder;
    // 10 x 5: blue rows above a grey one, the row before last green.
    QImage sky(10, 5, QImage::Format_RGB888);
    sky.fill(QColor(0, 0, 255));
    for (int column = 0; column < 10; ++column) {
        sky.setPixelColor(column, 3, QColor(0, 255, 0));
        sky.setPixelColor(column, 4, QColor(128, 128, 128));
    }
    buffer.skyFile = folder.file("sky.png");
    ASSERT_TRUE(sky.save(QString::fromStdString(buffer.skyFile), "PNG"));
    buffer.skyMode = 2;
    buffer.ClearFrame();
    // Stretched ten times: 50 rows, the rest filled with the colour of pixel (5, 3).
    EXPECT_EQ(PixelOf(buffer, 50, 0), QColor(0, 0, 255));
    // At ten times the size, source row 4 fills rows 40 to 49, so row 45 is grey and row 80 lies
    // below the stretched image.
    EXPECT_EQ(PixelOf(buffer, 50, 45), QColor(128, 128, 128));
    EXPECT_EQ(PixelOf(buffer, 50, 80), QColor(0, 255, 0));
    // A sky file that cannot be read leaves a white background instead of keeping the previous
    // picture.
    buffer.skyFile = folder.file("missing.png");
    buffer.ClearFrame();
    EXPECT_EQ(testsupport::CountColour(buffer.Image(), QColor(255, 255, 255), 0, 0, 99, 99), 100 * 100);
}

TEST_F(Buf3D, ATriangleWhollyOutOfFrameIsDroppedAndOneWithAMidpointInFrameIsKept) {
    // All corners far to the sides and below, none in frame, but the midpoint of the first
    // edge is straight ahead.
    Face3DRec acrossTheView = Face(-200, 100, 40, 200, 100, 40, 0, 100, -300);
    buffer.DrawTriangle(acrossTheView);
    EXPECT_GT(Drawn(buffer), 0);
    buffer.ClearFrame();
    // Dividing by the negative distance would put these corners inside the frame, (-10, -100) at
    // column 55, so they must be rejected for lying behind the eye. Culling is off so that the
    // winding cannot be the cause.
    Face3DRec behind = Face(-10, -100, 10, 10, -100, 10, -10, -100, -10);
    buffer.cullBackFaces = false;
    buffer.DrawTriangle(behind);
    EXPECT_EQ(Drawn(buffer), 0);
}

TEST_F(Buf3D, OverlayToleranceLetsAPointJustBehindWin) {
    DrawWall(buffer, 100, 40, kBlue);
    // About 114.9, not 100, because the wall's depth is interpolated from its corners' distances
    // to the eye. The points below lie straight ahead, so their y is their depth.
    const double stored = buffer.DepthAt(50, 50);
    EXPECT_FALSE(buffer.PlotPoint(kRed, 0, stored + 5, 0));
    buffer.overlayTolerance = true;
    EXPECT_TRUE(buffer.PlotPoint(kRed, 0, stored + 5, 0));
    EXPECT_FALSE(buffer.PlotPoint(kRed, 0, stored + 5 + 15, 0));
}

TEST_F(Buf3D, WaterTransparencyShowsThePixelBeneath) {
    buffer.needXY = true;
    buffer.needHeight = true;
    buffer.Projection().viewer.z = 10;
    buffer.Projection().target.z = 10;
    // Changes to the viewer or target are followed by UpdateView, as in LookFrom.
    buffer.Projection().UpdateView();
    // Land wall first, then a water wall just in front of it.
    DrawWall(buffer, 100, 40, kRed);
    const QImage land = buffer.Image().copy();
    for (const int transparency : {100, 0}) {
        buffer.ClearFrame();
        DrawWall(buffer, 100, 40, kRed);
        Face3DRec upper = Face(-40, 99, 40, 40, 99, 40, -40, 99, -40, 0, -4);
        upper.transparency = static_cast<uint8_t>(transparency);
        buffer.DrawTriangle(upper);
        const QColor pixel = PixelOf(buffer, 35, 40);
        // Full transparency must give exactly the land pixel, which relies on the redrawn wall
        // repeating its earlier pixels. At 0 the pure red of the land, 200 above green and blue,
        // must be gone.
        if (transparency == 100)
            EXPECT_EQ(pixel, land.pixelColor(35, 40));
        else
            EXPECT_LT(pixel.red() - std::min(pixel.green(), pixel.blue()), 40) << "no land colour left";
    }
}

TEST_F(Buf3D, AMaterialNumberBeyondTheListFallsBackToTheOwnColour) {
    buffer.LoadMaterials("", "");
    ASSERT_EQ(buffer.Materials()->entries.size(), 6u);
    // The list has entries 0 to 5, so 6 is the first number past its end.
    DrawWall(buffer, 100, 40, kRed, 6);
    const QColor pixel = PixelOf(buffer, 50, 50);
    EXPECT_NEAR(pixel.red(), 200, 5);
    EXPECT_LE(pixel.green(), 5);
    DrawWall(buffer, 90, 40, kRed, 4);
    // Entry 4 is the built-in "water": light blue mixed with blue.
    EXPECT_GT(PixelOf(buffer, 50, 50).blue(), 240);
}

TEST_F(Buf3D, HideDistanceDropsFarTriangles) {
    buffer.hideDistance = 150;
    DrawWall(buffer, 200, 80, kRed);
    EXPECT_EQ(Drawn(buffer), 0);
    // The magnitude counts, so a negative distance beyond the limit is rejected too.
    EXPECT_FALSE(buffer.WithinHideDistance(-151));
    EXPECT_TRUE(buffer.WithinHideDistance(149));
    DrawWall(buffer, 100, 40, kRed);
    EXPECT_GT(Drawn(buffer), 0);
}

TEST_F(Buf3D, ASnapshotRestoresImageAndDepth) {
    EXPECT_FALSE(buffer.RestoreSnapshot());
    DrawWall(buffer, 100, 40, kRed);
    buffer.TakeSnapshot();
    const QImage before = buffer.Image().copy();
    DrawWall(buffer, 50, 40, kBlue);
    ASSERT_TRUE(buffer.RestoreSnapshot());
    EXPECT_EQ(buffer.Image(), before);
    EXPECT_NEAR(buffer.DepthAt(50, 50), std::sqrt(40.0 * 40 + 40 * 40 + 100 * 100), 1e-3);
    buffer.ClearFrame();
    // ClearFrame discards the snapshot, so an old picture cannot come back over a new frame.
    EXPECT_FALSE(buffer.RestoreSnapshot());
}

TEST_F(Buf3D, HazeMovesTheColourTowardsTheHazeColourWithDistance) {
    buffer.hazeDistance = 400;
    buffer.hazeColour = platform::RgbColour(255, 255, 255);
    QImage pictures;
    for (const double distance : {100.0, 200.0, 300.0}) {
        buffer.ClearFrame();
        // Half the size grows with the distance, so each wall covers the same pixels. The corner
        // distance is 1.149 times the wall's, giving about 28.7 % haze at 100 and 86.2 % at 300.
        DrawWall(buffer, distance, distance * 0.4, kRed);
        const double eye = std::sqrt(2 * 0.16 + 1) * distance;
        const TColorRef expected = BlendColours(kRed, platform::RgbColour(255, 255, 255), eye / 400 * 100);
        const QColor pixel = PixelOf(buffer, 50, 50);
        EXPECT_NEAR(pixel.green(), platform::GreenOf(expected), 6) << distance;
        EXPECT_NEAR(pixel.red(), platform::RedOf(expected), 6) << distance;
    }
}

// A square 20 metres across round x = 0 on the plane y = 100 of the near wall.
gobRecPtr CentreSquare() {
    return ObjectFromText(ObjectPolygon, "-10 90, -10 110, 10 110, 10 90, -10 90");
}

TEST_F(Buf3D, ACuttingLetsALaterFartherLayerShowThrough) {
    const gobRecPtr square = CentreSquare();
    buffer.needXY = true;
    buffer.needHeight = true;
    // Inside the square the wall's depth becomes 5000, so a later surface at about 230 wins there.
    // Pixel (50, 50) is at x = 0, inside; (35, 50) is at x = -30, outside. Cuttings is shared
    // beyond this buffer, so it is emptied after each draw.
    Cuttings = {CuttingRec{square.get(), -100, 5000}};
    DrawWall(buffer, 100, 40, kBlue);
    Cuttings.clear();
    EXPECT_EQ(buffer.DepthAt(50, 50), 5000);
    EXPECT_LT(buffer.DepthAt(35, 50), 200);
    DrawWall(buffer, 200, 80, kRed);
    EXPECT_GT(PixelOf(buffer, 50, 50).red(), 180) << "the far wall shows in the cut";
    EXPECT_GT(PixelOf(buffer, 35, 50).blue(), 180) << "the near wall stays round it";
    // A cutting whose level is above the ground cuts nothing.
    buffer.ClearFrame();
    // The level 100 is above the wall's top at 40.
    Cuttings = {CuttingRec{square.get(), 100, 5000}};
    DrawWall(buffer, 100, 40, kBlue);
    Cuttings.clear();
    EXPECT_LT(buffer.DepthAt(50, 50), 200);
}

TEST_F(Buf3D, AClipPolygonLimitsWhereTrianglesDraw) {
    const gobRecPtr square = CentreSquare();
    buffer.SetClipObject(square.get());
    DrawWall(buffer, 100, 40, kBlue);
    // x from -10 to 10 at 100 metres: columns 45 to 55.
    EXPECT_NE(buffer.DepthAt(50, 50), Tbuf3D::kSkyDepth);
    // Column 46 is x = -8, inside the square; columns 40 and 60 are x = -20 and 20, outside.
    EXPECT_NE(buffer.DepthAt(46, 50), Tbuf3D::kSkyDepth);
    EXPECT_EQ(buffer.DepthAt(40, 50), Tbuf3D::kSkyDepth);
    EXPECT_EQ(buffer.DepthAt(60, 50), Tbuf3D::kSkyDepth);
    buffer.ClearFrame();
    buffer.invertClip = 1;
    DrawWall(buffer, 100, 40, kBlue);
    EXPECT_EQ(buffer.DepthAt(50, 50), Tbuf3D::kSkyDepth);
    EXPECT_NE(buffer.DepthAt(40, 50), Tbuf3D::kSkyDepth);
    buffer.SetClipObject(nullptr);
    buffer.ClearFrame();
    DrawWall(buffer, 100, 40, kBlue);
    // With no clip object the whole wall is drawn, 820 + 780 pixels, although invertClip is still
    // 1.
    EXPECT_EQ(Drawn(buffer), 1600);
}

TEST_F(Buf3D, TheSameSceneTwiceGivesTheSameImage) {
    buffer.shadowChoice = 2;
    buffer.hazeDistance = 300;
    buffer.LoadMaterials("", "");
    // Each call starts from ClearFrame, so anything a draw carries over into the next frame shows
    // up as a difference. The copy keeps the first picture apart from the second draw.
    const auto draw = [&] {
        buffer.ClearFrame();
        DrawWall(buffer, 100, 40, kRed, 0);
        buffer.DrawShadedLine(kRed, kBlue, -30, 60, -5, 30, 60, 5);
        return buffer.Image().copy();
    };
    EXPECT_EQ(draw(), draw());
}

} // namespace
