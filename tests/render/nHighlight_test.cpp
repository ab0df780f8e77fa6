// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nHighlight.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace platform;
using rendertest::ObjectOf;

// Checks how objects and the selection box are marked on a canvas. The tests draw into a recording
// canvas and compare the recorded calls, with the pen, brush, mix and points of each. The closing
// arguments 0, 100, 1 place the ground on the canvas, so that ground point (x, y) falls on pixel
// (x, 100 - y). Drawing a selection box also stores where its handle lies. The hit test gets no
// canvas and answers from that stored place, so the box must be drawn first.
TEST(nHighlight, EachModeSetsItsPenBrushAndMix) {
    struct Row {
        int mode;
        size_t calls;
        PenStyle penStyle;
        int penWidth;
        ColourRef penColour;
        BrushStyle brush;
        int mix;
    };
    const ColourRef red = RgbColour(255, 0, 0);
    const ColourRef grey = RgbColour(240, 240, 240);
    // Modes 5 and -3 fit a pen twice as wide as the mode's magnitude: 10 and 6. Mode 7 draws
    // nothing, so only its call count is compared and its other columns are fillers.
    const Row rows[] = {
        {1, 1, PenStyle::Solid, 2, red, BrushStyle::Null, MixCopyPen},
        {2, 1, PenStyle::Solid, 1, red, BrushStyle::Hatched, MixCopyPen},
        {3, 1, PenStyle::Dot, 1, red, BrushStyle::Null, MixCopyPen},
        {4, 2, PenStyle::Solid, 1, red, BrushStyle::Hatched, MixMaskPen},
        {5, 1, PenStyle::Solid, 10, grey, BrushStyle::Solid, MixMaskPen},
        {-3, 1, PenStyle::Solid, 6, grey, BrushStyle::Solid, MixMaskPen},
        {7, 0, PenStyle::Solid, 1, 0, BrushStyle::Solid, MixCopyPen},
    };
    // This closed triangle has four vertices while a closed extent box has five points, which is
    // how the check for mode 3 tells the two apart.
    const gobRecPtr polygon = ObjectOf(ObjectPolygon, "0 100, 10 100, 10 90, 0 100");
    polygon->xmin = 0;
    polygon->ymin = 90;
    polygon->xmax = 10;
    polygon->ymax = 100;
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawObjectHighlight(canvas, polygon.get(), row.mode, 0, 100, 1);
        // An assertion that ends the test, because the lines below index into the calls.
        ASSERT_EQ(canvas.calls.size(), row.calls) << row.mode;
        if (row.calls == 0)
            continue;
        const auto& first = canvas.calls[0];
        EXPECT_EQ(first.pen.style, row.penStyle) << row.mode;
        EXPECT_EQ(first.pen.width, row.penWidth) << row.mode;
        EXPECT_EQ(first.pen.colour, row.penColour) << row.mode;
        EXPECT_EQ(first.brush.style, row.brush) << row.mode;
        EXPECT_EQ(first.mix, row.mix) << row.mode;
        EXPECT_EQ(canvas.MixModeNow(), MixCopyPen) << row.mode;
        if (row.mode == 3) {
            EXPECT_EQ(first.points.size(), 5u); // the extent box
        }
        if (row.mode == 4) {
            // Mode 4 hatches first and then strokes a plain outline over it, so the outline is not
            // masked.
            EXPECT_EQ(canvas.calls[1].brush.style, BrushStyle::Null);
            EXPECT_EQ(canvas.calls[1].mix, MixCopyPen);
        }
    }
    testsupport::RecordingCanvas none;
    DrawObjectHighlight(none, nullptr, 1, 0, 100, 1);
    // A fresh record has no vertices; like a null object it must draw nothing.
    const gobRecPtr empty = NewObjectRecord();
    DrawObjectHighlight(none, empty.get(), 1, 0, 100, 1);
    EXPECT_TRUE(none.calls.empty());
}

TEST(nHighlight, PointObjectsGetACircleOfTenPixels) {
    testsupport::RecordingCanvas canvas;
    const gobRecPtr point = ObjectOf(ObjectPoint, "50 50");
    DrawObjectHighlight(canvas, point.get(), 1, 0, 100, 1);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, "ellipse");
    EXPECT_EQ(canvas.calls[0].points, (std::vector<CanvasPoint>{{40, 40}, {60, 60}}));
}

TEST(nHighlight, SelectionBoxAndItsHandle) {
    testsupport::RecordingCanvas canvas;
    DrawSelectionBox(canvas, 10, 60, 40, 90, 0, 100, 1);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].pen.style, PenStyle::Dot);
    EXPECT_EQ(canvas.calls[0].pen.colour, RgbColour(0, 255, 255));
    EXPECT_EQ(canvas.calls[0].points,
              (std::vector<CanvasPoint>{{40, 40}, {40, 10}, {10, 10}, {10, 40}, {40, 40}}));
    EXPECT_EQ(canvas.Background(), BackgroundMode::Transparent);
    EXPECT_EQ(canvas.calls[1].kind, "polygon");
    EXPECT_EQ(canvas.calls[1].brush.colour, RgbColour(220, 255, 255));
    EXPECT_EQ(canvas.calls[1].points, (std::vector<CanvasPoint>{{48, 44}, {52, 48}, {48, 52}, {44, 48}}));
    // The handle lies at (48, 48): 4 pixels away hits, 5 does not.
    EXPECT_TRUE(HitSelectionHandle(52, 44));
    // The diamond reaches 4 pixels each way, but the hit area is the square around it: (52, 44)
    // hits although it lies outside the diamond.
    EXPECT_FALSE(HitSelectionHandle(53, 48));
    EXPECT_FALSE(HitSelectionHandle(48, 43));

    // A box without width or height draws nothing and leaves the handle where it was.
    testsupport::RecordingCanvas flat;
    DrawSelectionBox(flat, 10, 60, 10, 90, 0, 100, 1);
    DrawSelectionBox(flat, 10, 60, 40, 60, 0, 100, 1);
    EXPECT_TRUE(flat.calls.empty());
    EXPECT_TRUE(HitSelectionHandle(48, 48));
}
