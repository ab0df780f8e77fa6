// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Canvas.h"

#include "platform/CanvasFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The fill is needed because a QImage made from a size alone has uninitialised pixels.
QImage WhiteImage() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(Canvas, FillsWithTheSelectedBrushAndMapsLogicalUnits) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0), HatchStyle::Horizontal});
        // The null pen leaves out the outline, so the brush alone colours the box.
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        // Logical 0..1000 onto device 0..100, y upwards from the bottom.
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(1000, 1000);
        // The negative extent turns the y axis up, and the viewport origin puts logical 0 at the
        // bottom edge. So y = 250 lands on 100 - 250 * 100 / 1000 = 75, and x = 500 on 50.
        canvas.SetViewportExtent(100, -100);
        canvas.SetViewportOrigin(0, 100);
        double x = 0, y = 0;
        canvas.LogicalToDevice(500, 250, x, y);
        EXPECT_DOUBLE_EQ(x, 50);
        EXPECT_DOUBLE_EQ(y, 75);
        canvas.Rectangle(0, 0, 500, 500); // the lower left quarter
    }
    // The box covers the device columns from 0 to about 50 and the rows from about 50 to 100. (20,
    // 80) is inside it and (80, 20) lies in the opposite quarter.
    EXPECT_EQ(image.pixelColor(20, 80), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(80, 20), QColor(255, 255, 255));
}

TEST(Canvas, IsotropicMappingKeepsBothAxesAlike) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    PainterCanvas canvas(&image);
    canvas.SetMapMode(MapMode::Isotropic);
    canvas.SetWindowExtent(100, 100);
    canvas.SetViewportExtent(200, -50);
    double scaleX, scaleY, offsetX, offsetY;
    canvas.MappingOf(scaleX, scaleY, offsetX, offsetY);
    // Taken apart, the extents give 200 / 100 = 2 across and -50 / 100 = -0.5 down. The isotropic
    // mode takes the smaller size for both axes, and each axis keeps its own sign.
    EXPECT_DOUBLE_EQ(scaleX, 0.5);
    EXPECT_DOUBLE_EQ(scaleY, -0.5);
}

TEST(Canvas, NotMixInvertsWhatItCovers) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 0), HatchStyle::Horizontal});
        // Setting a mode answers the one it replaces, which on a new canvas is MixCopyPen.
        EXPECT_EQ(canvas.SetMixMode(MixNot), MixCopyPen);
        canvas.Ellipse(10, 10, 90, 90);
        canvas.Ellipse(10, 10, 90, 90); // drawn twice: gone again
        // This ellipse inverts the restored white once and leaves black at (50, 50). The pixel
        // (20, 50) lies in the two large ellipses only, so it is inverted twice and ends up white.
        canvas.Ellipse(30, 30, 70, 70);
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 50), QColor(255, 255, 255));
}

TEST(Canvas, HatchedBrushLeavesGapsAndPathsFill) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Hatched, RgbColour(0, 0, 255), HatchStyle::Cross});
        canvas.Rectangle(0, 0, 50, 50);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 128, 0), HatchStyle::Horizontal});
        // From here to EndPath shapes are collected and not drawn.
        canvas.BeginPath();
        const CanvasPoint triangle[3] = {{60, 60}, {99, 60}, {99, 99}};
        // (95, 70) lies inside this triangle, so the one pixel shows first that collecting draws
        // nothing and later that FillPath paints.
        canvas.Polygon(triangle, 3);
        canvas.EndPath();
        EXPECT_EQ(image.pixelColor(95, 70), QColor(255, 255, 255)) << "a path draws nothing until filled";
        canvas.FillPath();
    }
    // Counting both kinds of pixel shows lines and gaps without depending on where the hatch lines
    // fall. The second counter takes each pixel that is not pure blue.
    int blue = 0;
    int white = 0;
    for (int x = 0; x < 50; ++x) {
        for (int y = 0; y < 50; ++y)
            (image.pixelColor(x, y) == QColor(0, 0, 255) ? blue : white) += 1;
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(image.pixelColor(95, 70), QColor(0, 128, 0));
}

TEST(Canvas, SelectingAnswersThePreviousObject) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    PainterCanvas canvas(&image);
    const PenSpec red{PenStyle::Dash, 3, RgbColour(255, 0, 0)};
    // Each selection answers the object it replaces, which lets a caller put the old one back. A
    // new canvas starts with the black pen.
    EXPECT_EQ(canvas.SelectPen(red), DeviceContext::BlackPen());
    EXPECT_EQ(canvas.SelectPen(DeviceContext::BlackPen()), red);
    FontSpec font;
    font.height = -20;
    font.face = "Arial";
    canvas.SelectFont(font);
    EXPECT_GT(canvas.TextWidth("wide text"), canvas.TextWidth("w"));
}

namespace {

// A canvas whose logical units are the image's pixels, with y down (or up from the bottom).
void MapPixels(DeviceContext& canvas, int width, int height, bool yUp) {
    canvas.SetMapMode(MapMode::Anisotropic);
    // With y up, the negative extent turns the axis and the window origin at height brings the top
    // edge to device row 0. For a height of 60, y = 50 lands on row (50 - 60) * 60 / -60 = 10.
    canvas.SetWindowExtent(width, yUp ? -height : height);
    canvas.SetWindowOrigin(0, yUp ? height : 0);
    canvas.SetViewportExtent(width, height);
}

const QColor kRed(255, 0, 0);

// With the null pen a Rectangle fills one unit less to the right and below, so boxes meant to
// cover a 100-pixel image run to 101.
void FillRed(DeviceContext& canvas) {
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
}

} // namespace

TEST(Canvas, TextStaysUprightWhenTheMappingTurnsTheYAxisUp) {
    testsupport::QtTestApp();
    QImage down = testsupport::WhiteImage(120, 60);
    QImage up = testsupport::WhiteImage(120, 60);
    FontSpec font;
    font.height = -30;
    for (const bool yUp : {false, true}) {
        PainterCanvas canvas(yUp ? &up : &down);
        MapPixels(canvas, 120, 60, yUp);
        canvas.SelectFont(font);
        // With the axis up, y = 50 is device row 60 - 50 = 10, the same as y = 10 with the axis
        // down. Both images therefore have to agree pixel for pixel.
        canvas.TextOut(10, yUp ? 50 : 10, "Fly");
    }
    // Two blank images would be equal too, so this makes sure that text was drawn at all.
    EXPECT_GT(testsupport::CountColour(down, QColor(0, 0, 0), 0, 0, 119, 59), 20);
    EXPECT_EQ(testsupport::DifferingPixelShare(down, up, 0), 0.0)
        << "text drawn mirrored under a flipped axis";
}

TEST(Canvas, TextAlignmentPlacesTextAndMayMoveThePosition) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(200, 60);
    PainterCanvas canvas(&image);
    FontSpec font;
    font.height = -20;
    canvas.SelectFont(font);
    const int width = canvas.TextWidth("abc");
    canvas.SetTextAlign(AlignRight | AlignBaseline);
    canvas.TextOut(150, 40, "abc");
    int rightmost = 0, lowest = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.pixelColor(x, y) != Qt::white) {
                rightmost = std::max(rightmost, x);
                lowest = std::max(lowest, y);
            }
    // The text ends at x = 150 and stands on y = 40, so the last inked column is near 149 and the
    // last inked row near 39. The tolerances allow for the space beside the c and for soft edges.
    EXPECT_NEAR(rightmost, 149, 2);
    EXPECT_NEAR(lowest, 39, 1) << "baseline alignment: no descenders in abc";

    canvas.SetTextAlign(AlignUpdatePosition);
    canvas.MoveTo(10, 5);
    // Under AlignUpdatePosition the text starts at the current position and the coordinates passed
    // are ignored, hence the 999. The position then moves right by the text's width, and its y
    // stays.
    canvas.TextOut(999, 999, "abc");
    EXPECT_EQ(canvas.Position(), (CanvasPoint{10 + width, 5}));
}

TEST(Canvas, WorldTransformComesBeforeTheMapping) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(100, 100);
    PainterCanvas canvas(&image);
    canvas.SetMapMode(MapMode::Anisotropic); // two device pixels per logical unit
    canvas.SetWindowExtent(50, 50);
    canvas.SetViewportExtent(100, 100);
    // With a determinant of 0 there is no way back from device to logical units, so the call
    // refuses it.
    EXPECT_FALSE(canvas.SetWorldTransform(WorldTransform{0, 0, 0, 0, 0, 0})) << "a transform without inverse";
    ASSERT_TRUE(canvas.SetWorldTransform(WorldTransform{1, 0, 0, 1, 10, 0}));
    double x, y;
    canvas.LogicalToDevice(5, 5, x, y);
    // The move by 10 is in world units and is scaled afterwards: (5 + 10) * 2 = 30. Scaling first
    // would give 5 * 2 + 10 = 20.
    EXPECT_DOUBLE_EQ(x, 30);
    EXPECT_DOUBLE_EQ(y, 10);
    FillRed(canvas);
    // Moved by 10 and doubled, the box starts at device x 20 and reaches nearly to 40 across and
    // 20 down. (15, 5) is just left of it.
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(image.pixelColor(25, 5), kRed);
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(35, 15), kRed) << "the box is scaled by the mapping";

    // A quarter turn, then a move: the order of combining decides where a point lands.
    const WorldTransform quarter{0, 1, -1, 0, 0, 0};
    // The quarter turn takes (x, y) to (-y, x). Turning (1, 2) first gives (-2, 1), moved (8, 1),
    // doubled (16, 2). Moving first gives (11, 2), turned (-2, 11), doubled (-4, 22).
    struct Case {
        const char* label;
        TransformCombine combine;
        double x, y;
    } cases[] = {{"turn applied first", TransformCombine::LeftMultiply, 16, 2},
                 {"turn applied last", TransformCombine::RightMultiply, -4, 22},
                 {"back to identity", TransformCombine::Identity, 2, 4}};
    for (const Case& c : cases) {
        // ModifyWorldTransform combines with the transform in force, so each case has to start
        // again from the same move. The Identity case drops both that move and the turn passed to
        // it.
        canvas.SetWorldTransform(WorldTransform{1, 0, 0, 1, 10, 0});
        ASSERT_TRUE(canvas.ModifyWorldTransform(quarter, c.combine)) << c.label;
        canvas.LogicalToDevice(1, 2, x, y);
        EXPECT_NEAR(x, c.x, 1e-9) << c.label;
        EXPECT_NEAR(y, c.y, 1e-9) << c.label;
    }
}

TEST(Canvas, ClipPathsRectanglesAndTheMetaRegionBoundDrawing) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(100, 100);
    PainterCanvas canvas(&image);
    // A clip path made of lines drawn corner to corner (one figure, closed when used).
    canvas.BeginPath();
    canvas.MoveTo(10, 10);
    canvas.LineTo(60, 10);
    canvas.LineTo(60, 60);
    canvas.LineTo(10, 60);
    canvas.EndPath();
    canvas.SelectClipPath(ClipCombine::Copy);
    // Turns the clip made so far into a bound that later clip calls can narrow but neither widen
    // nor remove.
    canvas.SetMetaRegion();
    canvas.IntersectClipRect(40, 40, 90, 90); // the meta region still bounds it
    FillRed(canvas);
    canvas.Rectangle(0, 0, 101, 101);
    // The meta region spans 10 to 60 and the clip 40 to 90. (50, 50) is in both, (30, 30) in the
    // meta region only and (70, 70) in the clip only.
    EXPECT_EQ(image.pixelColor(50, 50), kRed);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(70, 70), QColor(Qt::white));

    canvas.RemoveClip(); // the meta region stays
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255)});
    canvas.Rectangle(0, 0, 101, 101);
    // Without the clip (30, 30) can be painted, while (80, 80) is still outside the meta region.
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(80, 80), QColor(Qt::white));
}

TEST(Canvas, RectangleClipsCombineWithPathsAndEachOther) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(100, 100);
    PainterCanvas canvas(&image);
    // Paints over the whole image, so the pixels that change show the clip in force.
    const auto draw = [&](ColourRef colour) {
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, colour});
        canvas.Rectangle(0, 0, 101, 101);
    };
    // Two rectangles: their overlap.
    canvas.IntersectClipRect(10, 10, 70, 70);
    // The overlap runs from 40 to 70 across and from 10 to 50 down.
    canvas.IntersectClipRect(40, 0, 100, 50);
    // Saved so that the square below starts from this overlap and not from the overlap cut by the
    // triangle.
    canvas.SaveState();
    // A triangle partly outside the overlap, then a square wholly inside it.
    canvas.BeginPath();
    const CanvasPoint triangle[] = {{30, 20}, {60, 20}, {30, 45}};
    canvas.Polygon(triangle, 3);
    canvas.EndPath();
    canvas.SelectClipPath(ClipCombine::And);
    draw(RgbColour(255, 0, 0));
    // (42, 22) is in the triangle and in the overlap. (32, 22) is in the triangle, but left of 40.
    // (58, 40) is in the overlap, but at row 40 the triangle's slanted side has come in to x = 36.
    EXPECT_EQ(image.pixelColor(42, 22), kRed);
    EXPECT_EQ(image.pixelColor(32, 22), QColor(Qt::white)) << "left of the overlap";
    EXPECT_EQ(image.pixelColor(58, 40), QColor(Qt::white)) << "outside the triangle";
    canvas.RestoreState(-1);
    canvas.BeginPath();
    const CanvasPoint square[] = {{50, 20}, {60, 20}, {60, 30}, {50, 30}};
    canvas.Polygon(square, 4);
    canvas.EndPath();
    canvas.SelectClipPath(ClipCombine::And);
    canvas.IntersectClipRect(0, 0, 100, 100); // takes nothing away
    draw(RgbColour(0, 0, 255));
    // (65, 25) lies in the overlap of the rectangles but outside the square, so it would turn blue
    // if the last rectangle had replaced the path clip instead of cutting it.
    EXPECT_EQ(image.pixelColor(55, 25), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(65, 25), QColor(Qt::white));
    // Rectangles that do not meet leave nothing to draw in.
    canvas.RemoveClip();
    canvas.IntersectClipRect(0, 0, 20, 20);
    // An empty clip has to stay different from no clip, or the green would fill the whole image.
    canvas.IntersectClipRect(50, 50, 90, 90);
    draw(RgbColour(0, 255, 0));
    EXPECT_EQ(testsupport::CountColour(image, QColor(0, 255, 0), 0, 0, 99, 99), 0);
}

TEST(Canvas, RestoringAStateBringsBackObjectsMappingAndClip) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(100, 100);
    PainterCanvas canvas(&image);
    const PenSpec red{PenStyle::Dash, 3, RgbColour(255, 0, 0)};
    canvas.SelectPen(red);
    // SaveState answers how many states are now held, and RestoreState takes the same number to
    // name the state.
    EXPECT_EQ(canvas.SaveState(), 1);
    canvas.IntersectClipRect(0, 0, 10, 10);
    canvas.SelectPen(DeviceContext::BlackPen());
    canvas.SetMapMode(MapMode::LoMetric);
    EXPECT_EQ(canvas.SaveState(), 2);
    canvas.SetTextAlign(AlignCentre);
    // 0 names no state, and -3 reaches back further than the two states saved. Both calls fail and
    // leave the saved states alone, since the -1 below still finds the second one.
    EXPECT_FALSE(canvas.RestoreState(0));
    EXPECT_FALSE(canvas.RestoreState(-3));
    // -1 is the latest state, saved after the mapping was set to LoMetric but before the text
    // alignment changed. So the alignment goes back to left and the mapping stays LoMetric.
    EXPECT_TRUE(canvas.RestoreState(-1));
    EXPECT_EQ(canvas.TextAlign(), static_cast<unsigned>(AlignLeft));
    EXPECT_EQ(canvas.Mapping(), MapMode::LoMetric);
    EXPECT_TRUE(canvas.RestoreState(1)); // the first state, counted from the start
    EXPECT_EQ(canvas.Pen(), red);
    EXPECT_EQ(canvas.Mapping(), MapMode::Text);
    // Restoring a state takes it off the stack together with the states saved after it.
    EXPECT_EQ(canvas.SavedStates(), 0);
    FillRed(canvas);
    canvas.Rectangle(0, 0, 101, 101);
    EXPECT_EQ(image.pixelColor(50, 50), kRed) << "the clip made after saving is gone";
}

TEST(Canvas, PenEndsFollowThePen) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        PenCap cap;
        bool coversBeyondTheEnd;
    } cases[] = {
        {"round", PenCap::Round, true}, {"square", PenCap::Square, true}, {"flat", PenCap::Flat, false}};
    for (const Case& c : cases) {
        QImage image = testsupport::WhiteImage(100, 100);
        {
            PainterCanvas canvas(&image);
            // The line starts at x = 30 and the pen is 12 wide, so a round or square cap reaches 6
            // further, to x = 24. The pixel (27, 50) tested below is in that extra piece.
            canvas.SelectPen(PenSpec{PenStyle::Solid, 12, RgbColour(255, 0, 0), c.cap, PenJoin::Miter});
            canvas.MoveTo(30, 50);
            canvas.LineTo(70, 50);
        }
        EXPECT_EQ(image.pixelColor(50, 50), kRed) << c.label;
        EXPECT_EQ(image.pixelColor(27, 50) == kRed, c.coversBeyondTheEnd) << c.label;
    }
}

// The sign of the height picks what it measures: a positive one is the whole cell from ascent to
// descent, a negative one the characters without the extra room. The same 40 therefore gives a
// larger font when negative.
TEST(Canvas, PositiveFontHeightIsTheCellHeight) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(10, 10);
    PainterCanvas canvas(&image);
    FontSpec font;
    font.height = 40;
    canvas.SelectFont(font);
    EXPECT_NEAR(canvas.TextExtent("Hg").height, 40, 1);
    font.height = -40; // the character height: the cell is taller
    canvas.SelectFont(font);
    EXPECT_GT(canvas.TextExtent("Hg").height, 42);
}

TEST(Canvas, TextStretchedMoreOneWayThanTheOtherIsStillDrawn) {
    testsupport::QtTestApp();
    QImage image = testsupport::WhiteImage(200, 60);
    {
        PainterCanvas canvas(&image);
        canvas.SetMapMode(MapMode::Anisotropic);
        // Across, a unit is 200 / 100 = 2 pixels, down only 2 / 10 = 0.2. The font of 100 units is
        // thus about 20 pixels high, and y = 50 lands on row 10. The escapement of 10 degrees
        // makes the text run across both scales.
        canvas.SetWindowExtent(100, 10);
        canvas.SetViewportExtent(200, 2); // ten times wider than high
        FontSpec font;
        font.height = -100;
        font.escapement = 100;
        canvas.SelectFont(font);
        canvas.TextOut(2, 50, "Wide");
    }
    // Takes the white pixels from the total, so softened edges count as ink too. It asks only that
    // some text appears, not for its shape.
    EXPECT_GT(image.width() * image.height() -
                  testsupport::CountColour(image, QColor(Qt::white), 0, 0, 199, 59),
              10);
}

TEST(Canvas, MixModesCombineTheBrushWithThePixelsBelow) {
    testsupport::QtTestApp();
    struct Row {
        const char* label;
        int mix;
        QColor below;
        QColor expected;
    };
    // The brush is (0, 255, 255) throughout.
    const Row rows[] = {
        {"copy", MixCopyPen, QColor(200, 100, 50), QColor(0, 255, 255)},
        {"mask pen", MixMaskPen, QColor(200, 100, 50), QColor(0, 100, 50)},
        {"merge pen", MixMergePen, QColor(200, 100, 50), QColor(200, 255, 255)},
        {"xor pen", MixXorPen, QColor(200, 100, 50), QColor(200, 155, 205)},
        {"not", MixNot, QColor(200, 100, 50), QColor(55, 155, 205)},
    };
    // The colours combine bit by bit in each channel. Xor with 0 leaves red at 200, and xor with
    // 255 turns 100 into 155 and 50 into 205. Not ignores the brush and gives 255 minus the pixel.
    for (const Row& row : rows) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(row.below);
        {
            PainterCanvas canvas(&image);
            canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 255, 255), HatchStyle::Horizontal});
            canvas.SetMixMode(row.mix);
            canvas.Rectangle(0, 0, 20, 20);
        }
        EXPECT_EQ(image.pixelColor(10, 10), row.expected) << row.label;
    }
}

TEST(Canvas, PolyFillModeDecidesWhetherANestedRingIsAHole) {
    testsupport::QtTestApp();
    // Both rings run the same way: alternate filling leaves the inner one open, winding fills it.
    const CanvasPoint points[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90},
                                  {30, 30}, {70, 30}, {70, 70}, {30, 70}};
    // Splits the eight points into two rings of four corners each.
    const int counts[] = {4, 4};
    for (const PolyFillMode mode : {PolyFillMode::Alternate, PolyFillMode::Winding}) {
        QImage polygons = WhiteImage();
        QImage paths = WhiteImage();
        // The same rings are filled directly and by way of a path, because the fill mode has to
        // hold for both.
        for (QImage* image : {&polygons, &paths}) {
            PainterCanvas canvas(image);
            canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255), HatchStyle::Horizontal});
            // Each canvas is new and starts in Alternate, so that is the answer in the winding
            // pass as well.
            EXPECT_EQ(canvas.SetPolyFillMode(mode), PolyFillMode::Alternate);
            if (image == &polygons) {
                canvas.PolyPolygon(points, counts, 2);
            } else {
                canvas.BeginPath();
                canvas.PolyPolygon(points, counts, 2);
                canvas.EndPath();
                canvas.FillPath();
            }
        }
        // Two rings running the same way enclose (50, 50). The count of 2 is even, so alternate
        // filling leaves it open, and it is not zero, so winding fills it.
        const QColor inner = mode == PolyFillMode::Winding ? QColor(0, 0, 255) : QColor(255, 255, 255);
        EXPECT_EQ(polygons.pixelColor(50, 50), inner);
        EXPECT_EQ(paths.pixelColor(50, 50), inner);
        // Only the outer ring encloses this pixel, so both modes fill it.
        EXPECT_EQ(polygons.pixelColor(20, 20), QColor(0, 0, 255));
    }
}

TEST(Canvas, AlphaBlendingMixesTheImageAtConstantOpacity) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(QColor(0, 0, 0));
    {
        PainterCanvas canvas(&image);
        canvas.AlphaBlendImage(0, 0, 50, 100, pixel, 128);
        canvas.AlphaBlendImage(50, 0, 100, 100, pixel, 0);
    }
    // Black at 128 / 255 leaves 127 / 255 of the white, which is 127. An opacity of 0 must leave
    // the ground exactly as it was.
    EXPECT_NEAR(image.pixelColor(25, 50).red(), 127, 2);
    EXPECT_EQ(image.pixelColor(75, 50), QColor(255, 255, 255));
}

TEST(Canvas, SetPixelPaintsOnePixelWithinTheClipWhateverTheMix) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        const PenSpec pen{PenStyle::Solid, 3, RgbColour(9, 9, 9)};
        canvas.SelectPen(pen);
        // Under this mode red drawn on white would come out as (0, 255, 255). The pure red
        // expected below shows that SetPixel stores its colour whatever the mode.
        canvas.SetMixMode(MixXorPen);
        canvas.SetPixel(10, 20, RgbColour(255, 0, 0));
        canvas.SetWindowOrigin(-50, -50);
        canvas.SetPixel(0, 0, RgbColour(0, 0, 255)); // logical units: device (50, 50)
        canvas.SetWindowOrigin(0, 0);
        canvas.IntersectClipRect(0, 0, 30, 100);
        canvas.SetPixel(40, 20, RgbColour(0, 255, 0));
        // However SetPixel paints, the pen and the mix mode selected by the caller have to be in
        // place afterwards.
        EXPECT_EQ(canvas.Pen(), pen);
        EXPECT_EQ(canvas.MixModeNow(), MixXorPen);
    }
    EXPECT_EQ(image.pixelColor(10, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(40, 20), QColor(255, 255, 255)) << "outside the clip";
    // Two of the three calls fall inside the clip. All other pixels have to be white, so the
    // three-unit pen may not have widened the dots either.
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 255, 255), 0, 0, 99, 99), 100 * 100 - 2);
}

// Targets without pixels of their own keep a set pixel as a one-pixel box.
class BoxCanvas : public MeasuringCanvas {
public:
    BoxCanvas() : MeasuringCanvas(96) {}
    // Notes the pen and brush along with the box, because SetPixel has put the old ones back by
    // the time it returns and a later look would miss them.
    void Rectangle(int x1, int y1, int x2, int y2) override {
        boxes.push_back({x1, y1, x2, y2});
        penStyles.push_back(Pen().style);
        brushColours.push_back(Brush().colour);
    }
    // The three lists grow together: entries with the same index belong to the same Rectangle
    // call.
    std::vector<CanvasRect> boxes;
    std::vector<PenStyle> penStyles;
    std::vector<ColourRef> brushColours;
};

TEST(Canvas, SetPixelOfAPlainContextFillsAOnePixelBox) {
    testsupport::QtTestApp();
    BoxCanvas canvas;
    // The qualified name turns off virtual dispatch, so DeviceContext's own SetPixel runs whatever
    // a class in between overrides. The Rectangle call it makes still reaches BoxCanvas.
    canvas.DeviceContext::SetPixel(7, 8, RgbColour(1, 2, 3));
    ASSERT_EQ(canvas.boxes.size(), 1u);
    EXPECT_EQ(canvas.boxes[0], (CanvasRect{7, 8, 9, 10})) << "a null pen fills one unit less each way";
    EXPECT_EQ(canvas.penStyles[0], PenStyle::Null);
    EXPECT_EQ(canvas.brushColours[0], RgbColour(1, 2, 3));
    EXPECT_EQ(canvas.Pen(), DeviceContext::BlackPen()) << "the selected objects stay";
    EXPECT_EQ(canvas.Brush(), DeviceContext::WhiteBrush());
}

TEST(Canvas, AFlattenedPathGivesItsFiguresInLogicalUnits) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    PainterCanvas canvas(&image);
    std::vector<std::vector<CanvasPoint>> figures;
    EXPECT_FALSE(canvas.FlattenedPath(figures)) << "no path";
    canvas.SetMapMode(MapMode::Anisotropic);
    // One device pixel is two logical units here, so figures given back in device units would be
    // half the size and fail below.
    canvas.SetWindowExtent(200, 200);
    canvas.SetViewportExtent(100, 100);
    canvas.BeginPath();
    const CanvasPoint line[] = {{0, 0}, {100, 0}, {100, 60}};
    canvas.Polyline(line, 3);
    EXPECT_FALSE(canvas.FlattenedPath(figures)) << "still being built";
    canvas.Ellipse(20, 20, 180, 180);
    canvas.EndPath();
    ASSERT_TRUE(canvas.FlattenedPath(figures));
    ASSERT_EQ(figures.size(), 2u);
    // An open figure comes back with its own three points and no closing one.
    EXPECT_EQ(figures[0], (std::vector<CanvasPoint>{{0, 0}, {100, 0}, {100, 60}}));
    EXPECT_GT(figures[1].size(), 8u) << "the ellipse in lines";
    // The ellipse from 20 to 180 is a circle of radius 80 about (100, 100). The 1.5 leaves room
    // for points that do not lie exactly on the curve.
    for (const CanvasPoint& point : figures[1])
        EXPECT_NEAR(std::hypot(point.x - 100, point.y - 100), 80, 1.5);
    EXPECT_EQ(figures[1].front(), figures[1].back()) << "a closed figure ends where it began";
    ASSERT_TRUE(canvas.FlattenedPath(figures)) << "the path stays";
    canvas.StrokePath();
    EXPECT_FALSE(canvas.FlattenedPath(figures)) << "used up by the stroke";
}

TEST(CanvasPatBlt, PaintsByOperationsThatNeedNoSource) {
    testsupport::QtTestApp();
    const QColor grey(100, 100, 100), red(200, 0, 0);
    struct Row {
        const char* label;
        uint32_t operation;
        QColor expected;
    } rows[] = {
        {"pattern copy", 0x00F00021, red},
        {"pattern invert", 0x005A0049, QColor(100 ^ 200, 100, 100)},
        {"destination invert", 0x00550009, QColor(155, 155, 155)},
        {"blackness", 0x00000042, QColor(0, 0, 0)},
        {"whiteness", 0x00FF0062, QColor(255, 255, 255)},
        {"source copy needs a source: nothing", 0x00CC0020, grey},
    };
    // The ground is (100, 100, 100) and the brush (200, 0, 0). The inverting pattern works on
    // bits: red becomes 100 ^ 200 = 172, and the other channels stay 100 because 100 ^ 0 = 100.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QImage image = testsupport::WhiteImage(20, 20);
        image.fill(grey);
        platform::PainterCanvas canvas(&image);
        const platform::PenSpec pen{platform::PenStyle::Solid, 3, platform::RgbColour(0, 0, 255)};
        // A wide blue pen is selected so that an outline drawn by PatBlt would show in the corner
        // pixels tested below.
        canvas.SelectPen(pen);
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(200, 0, 0)});
        canvas.PatBlt(5, 5, 10, 10, row.operation);
        // The box starts at 5 and is 10 wide and high, so it covers 5 to 14 in full. (14, 14) is
        // painted, while (15, 15) and (4, 4) keep the ground.
        EXPECT_EQ(QColor(image.pixel(5, 5)), row.expected);
        EXPECT_EQ(QColor(image.pixel(14, 14)), row.expected);
        EXPECT_EQ(QColor(image.pixel(15, 15)), grey);
        EXPECT_EQ(QColor(image.pixel(4, 4)), grey);
        // PatBlt has to hand back the pen, mix mode and brush it found, also when it refuses the
        // operation.
        EXPECT_EQ(canvas.Pen(), pen);
        EXPECT_EQ(canvas.MixModeNow(), platform::MixCopyPen);
        EXPECT_EQ(canvas.Brush().colour, platform::RgbColour(200, 0, 0));
    }
}

TEST(CanvasPatternBrush, TilesItsImageInDevicePixelsWhateverTheMapping) {
    testsupport::QtTestApp();
    QImage tile(2, 1, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(200, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 0, 200));
    QImage image = testsupport::WhiteImage(40, 40);
    platform::PainterCanvas canvas(&image);
    canvas.SetMapMode(platform::MapMode::Anisotropic);
    canvas.SetWindowExtent(1, 1);
    canvas.SetViewportExtent(4, 4);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::PatternBrush(tile));
    // The null pen takes one unit off, so the box ends at logical 10, which is device 40, the edge
    // of the image.
    canvas.Rectangle(0, 0, 11, 11);
    // Alternate device columns, not columns four pixels wide.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(200, 0, 0));
    // Even device columns are red and odd ones blue. The last check is ten rows further down and
    // shows that the columns do not shift from row to row.
    EXPECT_EQ(QColor(image.pixel(11, 10)), QColor(0, 0, 200));
    EXPECT_EQ(QColor(image.pixel(12, 20)), QColor(200, 0, 0));
}

// Text under a clip rectangle whose sides fall between pixels draws the same pixels whether the
// clip is that rectangle alone or the rectangle with a further piece far off the image (which
// the canvas cannot take for a rectangle): inside it, across its sides, on an opaque ground, and
// across the image's edge where the clip reaches to it or past it, alone or with a side between
// pixels.
TEST(Canvas, TextUnderAClipRectangleBetweenPixelsDrawsAsUnderTheClipPath) {
    testsupport::QtTestApp();
    // These are whole numbers, but the path is built under a move by (0.4, 0.7), so the left side
    // at 5 falls on device x 5.4.
    constexpr platform::CanvasRect kWithin{5, 10, 110, 90};
    constexpr platform::CanvasRect kPastTheImage{-30, -30, 200, 200};
    constexpr platform::CanvasRect kToTheImage{0, 10, 120, 100}; // moved just past its right and bottom
    const struct {
        const char* label;
        platform::CanvasRect clip;
        int x, y;
        bool opaque;
    } rows[] = {
        {"inside", kWithin, 30, 40, false},
        {"inside, opaque", kWithin, 30, 40, true},
        {"across the top", kWithin, 30, 8, false},
        {"across the left", kWithin, 2, 40, false},
        {"across the bottom", kWithin, 30, 80, true},
        {"over the image's top, clip past it", kPastTheImage, 30, 4, false},
        {"over the image's left, clip past it", kPastTheImage, -6, 40, true},
        {"over the image's bottom, clip just past it", kToTheImage, 60, 90, false},
        {"over the image's left and the clip's top", kToTheImage, -6, 8, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QImage drawn[2];
        // The first pass draws under the bare rectangle, the second under the same rectangle with
        // the far triangle added. The two results are kept side by side for the comparison.
        for (const bool withFarPiece : {false, true}) {
            QImage& image = drawn[withFarPiece ? 1 : 0];
            image = testsupport::WhiteImage(120, 100);
            PainterCanvas canvas(&image);
            canvas.SetGraphicsMode(GraphicsMode::Advanced);
            ASSERT_TRUE(canvas.SetWorldTransform(WorldTransform{1, 0, 0, 1, 0.4, 0.7}));
            canvas.BeginPath();
            canvas.MoveTo(row.clip.left, row.clip.top);
            canvas.LineTo(row.clip.right, row.clip.top);
            canvas.LineTo(row.clip.right, row.clip.bottom);
            canvas.LineTo(row.clip.left, row.clip.bottom);
            canvas.CloseFigure();
            if (withFarPiece) {
                canvas.MoveTo(5000, 5000);
                canvas.LineTo(5010, 5000);
                canvas.LineTo(5000, 5010);
                canvas.CloseFigure();
            }
            canvas.EndPath();
            canvas.SelectClipPath(ClipCombine::Copy);
            // The clip was fixed in device units when it was selected and keeps its fractional
            // place. With the move undone, the text and the red shapes land on whole pixels.
            ASSERT_TRUE(canvas.SetWorldTransform(WorldTransform{1, 0, 0, 1, 0, 0}));
            FontSpec font;
            font.height = -16;
            canvas.SelectFont(font);
            canvas.SetBackgroundMode(row.opaque ? BackgroundMode::Opaque : BackgroundMode::Transparent);
            canvas.SetBackgroundColour(RgbColour(255, 255, 0));
            canvas.TextOut(row.x, row.y, "Clip 42");
            // A shape after the text: the clip path is back in force.
            FillRed(canvas);
            // The null pen takes one unit off, so this band covers rows 0 to 2 and the next one
            // columns 100 to 119. The first is cut away by clips that start at row 10, and the
            // second reaches into all three clips at (105, 50).
            canvas.Rectangle(0, 0, 121, 4);
            canvas.Rectangle(100, 0, 121, 101);
        }
        // Makes sure that some text is visible, since two images without any would agree as well.
        EXPECT_GT(testsupport::CountColour(drawn[0], QColor(0, 0, 0), 0, 0, 119, 99), 0);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn[0], drawn[1], 0), 0.0);
        EXPECT_EQ(drawn[0].pixelColor(50, 2), row.clip.top > 4 ? QColor(Qt::white) : kRed)
            << "the red band lies above the clip or within it";
        EXPECT_EQ(drawn[0].pixelColor(105, 50), kRed);
    }
}

// Texts are drawn as the painter's own text layout draws them, to the last pixel, whether the
// canvas draws them as glyphs (texts its font lays out plainly) or leaves them to the painter:
// moved by fractions and to the left of the image, turned, scaled under a clip path, in faces
// with and without ligatures, on an opaque ground.
TEST(Canvas, TextsDrawAsThePaintersLayoutDrawsThem) {
    testsupport::QtTestApp();
    const struct {
        const char* label;
        const char* face;
        const char* text;
        // The fractions in the rows are sums of powers of two, such as 0.40625 = 13 / 32, so a
        // float holds them exactly and both ways of drawing start from the same place.
        WorldTransform world;
        int escapement;
        bool clipped;
        bool opaque;
    } rows[] = {
        {"moved by fractions", "Liberation Sans", "Q12345", {1, 0, 0, 1, 0.40625f, 0.71875f}, 0, false, false},
        {"left of the image", "Liberation Sans", "Q98765 AV", {1, 0, 0, 1, -23.375f, 0.5f}, 0, false, false},
        {"turned", "DejaVu Serif", "Q42 turned", {1, 0, 0, 1, 0.25f, 0}, 300, false, false},
        {"scaled and clipped", "Liberation Sans", "Q7 scaled", {1.5f, 0, 0, 1.5f, 0.25f, 0.5f}, 0, true, false},
        {"ligatures", "DejaVu Sans", "office fi", {1, 0, 0, 1, 0.40625f, 0}, 0, false, false},
        {"opaque", "Liberation Sans", "Q1", {1, 0, 0, 1, 0, 0}, 0, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        FontSpec font;
        font.face = row.face;
        font.height = -17;
        font.escapement = row.escapement;
        const int x = 10, y = 40;
        // The same corners as the canvas's clip path, in logical units. Both go through the row's
        // world transform, so the two clips coincide.
        const QPolygonF triangle({QPointF(0, 0), QPointF(90, 8), QPointF(20, 70)});
        QImage drawn = testsupport::WhiteImage(160, 100);
        {
            PainterCanvas canvas(&drawn);
            canvas.SetGraphicsMode(GraphicsMode::Advanced);
            ASSERT_TRUE(canvas.SetWorldTransform(row.world));
            if (row.clipped) {
                canvas.BeginPath();
                const CanvasPoint corners[] = {{0, 0}, {90, 8}, {20, 70}};
                canvas.Polygon(corners, 3);
                canvas.EndPath();
                canvas.SelectClipPath(ClipCombine::Copy);
            }
            canvas.SelectFont(font);
            // QPainter's drawText takes a point on the baseline, so the canvas has to align its
            // text there too.
            canvas.SetTextAlign(AlignBaseline | AlignLeft);
            canvas.SetBackgroundMode(row.opaque ? BackgroundMode::Opaque : BackgroundMode::Transparent);
            canvas.SetBackgroundColour(RgbColour(255, 255, 0));
            canvas.TextOut(x, y, row.text);
        }
        // The painter's own layout, with the text's place worked out as the canvas works it out.
        QImage expected = testsupport::WhiteImage(160, 100);
        {
            const QTransform device(row.world.m11, row.world.m12, row.world.m21, row.world.m22, row.world.dx,
                                    row.world.dy);
            // For the scaled row this gives (10 * 1.5 + 0.25, 40 * 1.5 + 0.5) = (15.25, 60.5).
            const QPointF origin = device.map(QPointF(x, y));
            QTransform turn;
            // The escapement counts tenths of a degree against the clock, while QTransform turns
            // clockwise where y points down. So 300 becomes a rotation by -30.
            turn.rotate(-row.escapement / 10.0);
            // Keeps the scale and drops the move, which is already contained in origin and would
            // otherwise count twice.
            const QTransform linear(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
            QPainter painter(&expected);
            if (row.clipped) {
                QPainterPath clip;
                clip.addPolygon(device.map(triangle));
                clip.closeSubpath();
                // Set while the painter has no transform, because the triangle is already in
                // device units. After setTransform the painter would map it again.
                painter.setClipPath(clip, Qt::ReplaceClip);
            }
            painter.setBackgroundMode(row.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
            painter.setBackground(QBrush(QColor(255, 255, 0)));
            // QTransform products apply the left factor first: the text is turned about its own
            // starting point, then scaled, then moved to its place.
            painter.setTransform(turn * linear * QTransform::fromTranslate(origin.x(), origin.y()));
            painter.setFont(QtFontOf(font));
            painter.setPen(QColor(0, 0, 0));
            painter.drawText(QPointF(0, 0), QString::fromUtf8(row.text));
        }
        // Looks for ink in the reference image first, because two blank images would pass the
        // comparison.
        EXPECT_GT(testsupport::CountColour(expected, QColor(0, 0, 0), 0, 0, 159, 99), 10);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
    }
}
