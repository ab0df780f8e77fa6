// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bbase_drawing.h"

#include "tests/base/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::CanvasPoint;
using testsupport::RecordingCanvas;

namespace {

// Drives the drawing helpers against a RecordingCanvas, which keeps each call with its kind,
// points, text and mix mode, so the tests compare calls and not pixels. The numeric helpers,
// window overhang and interface colours are checked by their values alone. TextEffect and the
// interface colours are globals, so a value set in one test is still there for the next. The
// points made here carry their own index as x, which lets a test recognise a run by the x of its
// first point.
std::vector<CanvasPoint> Numbered(int count) {
    std::vector<CanvasPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back({i, 2 * i});
    return points;
}

} // namespace

// Each run after the first starts at the last point of the run before it, so the line has no gap.
// With 1000 points the runs cover 0 to 499, 499 to 998 and 998 to 999, and the last has just two
// points.
TEST(DrawPolylineInRuns, LongLinesGoInJoinedRunsOfAtMost500) {
    struct Row {
        int count;
        std::vector<std::pair<int, int>> runs; // first point, number of points
    };
    const Row rows[] = {
        {2, {{0, 2}}},
        {500, {{0, 500}}},
        {501, {{0, 500}, {499, 2}}},
        {999, {{0, 500}, {499, 500}}},
        {1000, {{0, 500}, {499, 500}, {998, 2}}},
    };
    for (const auto& row : rows) {
        RecordingCanvas canvas;
        const auto points = Numbered(row.count);
        DrawPolylineInRuns(canvas, points.data(), row.count);
        // This must stop the test on a mismatch, because the loop below uses the row's indexes on
        // the recorded calls.
        ASSERT_EQ(canvas.calls.size(), row.runs.size()) << row.count;
        for (size_t i = 0; i < row.runs.size(); ++i) {
            EXPECT_EQ(canvas.calls[i].points.front().x, row.runs[i].first) << row.count;
            EXPECT_EQ(static_cast<int>(canvas.calls[i].points.size()), row.runs[i].second) << row.count;
        }
        EXPECT_EQ(canvas.calls.back().points.back().x, row.count - 1);
    }
}

TEST(DrawSafeEllipse, LargeCoordinatesBecomeAPolygonRoundTheCentre) {
    RecordingCanvas canvas;
    // The middle of the box is (30050, 35) and the ring runs 50 away from it, half the width of
    // 100. The first point therefore lies at y = 35 + 50 = 85.
    DrawSafeEllipse(canvas, 30000, 10, 30100, 60);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& ring = canvas.calls[0];
    EXPECT_EQ(ring.kind, "polygon");
    // 33 steps round the circle and a last point that repeats the first to close it.
    ASSERT_EQ(ring.points.size(), 34u);
    EXPECT_EQ(ring.points.front(), (CanvasPoint{30050, 85}));
    EXPECT_EQ(ring.points.back(), ring.points.front());
    // Rounding both coordinates to whole numbers can move a point by up to about 0.71, which the
    // tolerance of 0.75 allows for.
    for (const auto& point : ring.points)
        EXPECT_NEAR(std::hypot(point.x - 30050, point.y - 35), 50, 0.75);

    RecordingCanvas small;
    DrawSafeEllipse(small, 10, 10, 20, 20);
    ASSERT_EQ(small.calls.size(), 1u);
    EXPECT_EQ(small.calls[0].kind, "ellipse");

    RecordingCanvas tiny; // at least 8 steps however small the circle
    DrawSafeEllipse(tiny, 30000, 0, 30002, 2);
    // Eight steps and the closing point make nine.
    EXPECT_EQ(tiny.calls[0].points.size(), 9u);
}

TEST(DrawTextOutline, TextEffectChoosesPlainStrokeOrMaskedFill) {
    struct Row {
        uint8_t effect;
        std::vector<std::string> kinds;
        int mixAfter;
    };
    // An effect outside 1 to 3, such as 7, is drawn as plain text. The two effects that fill leave
    // the mix mode at MixMaskPen when they return, so whatever is drawn next on the same canvas
    // starts with that mode.
    const Row rows[] = {
        {0, {"text"}, platform::MixCopyPen},
        {1, {"begin path", "text", "end path", "stroke path"}, platform::MixCopyPen},
        {2, {"begin path", "text", "end path", "fill path"}, platform::MixMaskPen},
        {3, {"begin path", "text", "end path", "stroke and fill path"}, platform::MixMaskPen},
        {7, {"text"}, platform::MixCopyPen},
    };
    for (const auto& row : rows) {
        TextEffect = row.effect;
        RecordingCanvas canvas;
        DrawTextOutline(canvas, 5, 6, std::string(300, 'a'));
        std::vector<std::string> kinds;
        for (const auto& call : canvas.calls)
            kinds.push_back(call.kind);
        EXPECT_EQ(kinds, row.kinds) << int(row.effect);
        EXPECT_EQ(canvas.MixModeNow(), row.mixAfter) << int(row.effect);
        // Of the 300 characters passed, only 255 reach the canvas, with or without a path round
        // the text.
        EXPECT_EQ(canvas.OfKind("text").at(0).text.size(), 255u);
    }
    // The effect is a global, so it goes back to plain text before other tests draw.
    TextEffect = 0;
}

TEST(DrawingHelpers, PensAndBrushesAreRestoredToStockObjects) {
    RecordingCanvas canvas;
    SelectNewPen(canvas, ColourOf(1, 2, 3));
    SelectNewBrush(canvas, ColourOf(4, 5, 6));
    // Red sits in the lowest byte and blue in the third, so ColourOf(1, 2, 3) reads as 0x030201.
    EXPECT_EQ(canvas.Pen().colour, 0x030201u);
    EXPECT_EQ(canvas.Brush().colour, 0x060504u);
    RestoreBlackPen(canvas);
    RestoreWhiteBrush(canvas);
    EXPECT_EQ(canvas.Pen(), platform::DeviceContext::BlackPen());
    EXPECT_EQ(canvas.Brush(), platform::DeviceContext::WhiteBrush());
}

TEST(DrawingHelpers, FlashCircleDrawsFourInvertedCirclesAndRestoresTheMix) {
    RecordingCanvas canvas;
    FlashCircle(canvas, 100, 200);
    const auto ellipses = canvas.OfKind("ellipse");
    // Inverting the same pixels an even number of times gives back what was there, so four circles
    // leave no trace.
    ASSERT_EQ(ellipses.size(), 4u);
    for (const auto& call : ellipses) {
        EXPECT_EQ(call.mix, platform::MixNot);
        // The box reaches 6 to each side of the given centre: 100 - 6 = 94 and 200 - 6 = 194.
        EXPECT_EQ(call.points[0], (CanvasPoint{94, 194}));
        EXPECT_EQ(call.points[1], (CanvasPoint{106, 206}));
    }
    EXPECT_EQ(canvas.MixModeNow(), platform::MixCopyPen);
}

TEST(DrawingHelpers, WindowOverhangKeepsWindowsInsideTheDesktop) {
    int left = 0, up = 0;
    WindowOverhang(1054, 500, 1024, 768, left, up);
    // The overhang past the desktop's width gets 10 more: 1054 - 1024 + 10 = 40. A right edge of
    // exactly 1024, tested below, gives 0 and not 10.
    EXPECT_EQ(left, 40);
    EXPECT_EQ(up, 0);
    WindowOverhang(1000, 750, 1024, 768, left, up);
    EXPECT_EQ(left, 0);
    // The lower limit lies 40 above the desktop's bottom edge: 768 - 40 = 728, and 750 - 728 = 22.
    // An edge at 728 itself needs no move.
    EXPECT_EQ(up, 22);
    WindowOverhang(1024, 728, 1024, 768, left, up);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(up, 0);
}

TEST(DrawingHelpers, NumericHelpers) {
    // Tiny values count as zero: 0.00005 is below the cut and 0.0001 is already squared. The cut
    // goes by size without sign, since -3 still gives 9.
    EXPECT_EQ(SquareOrZero(0.00005L), 0.0L);
    EXPECT_NEAR(static_cast<double>(SquareOrZero(0.0001L)), 0.00000001, 1e-20);
    EXPECT_EQ(SquareOrZero(-3), 9);
    // Negative input gives 0 where a plain square root would give NaN, and so does a tiny positive
    // value.
    EXPECT_EQ(RootOrZero(-4), 0);
    EXPECT_EQ(RootOrZero(0.00000009L), 0);
    EXPECT_EQ(RootOrZero(16), 4);
    EXPECT_EQ(LargerOf(2, 3), 3);
    EXPECT_EQ(SmallerOf(2, 3), 2);
}

TEST(InterfaceColours, LowColourScreensTakeTheFirstPanelAndHighlightValues) {
    InitBaseColours(8);
    EXPECT_TRUE(LowColourScreen);
    EXPECT_EQ(BasePanelGrey, ColourOf(192, 192, 192));
    EXPECT_EQ(BaseHighlight, ColourOf(166, 202, 240));
    // A second call replaces the values of the first, so the colours can be set again when the
    // depth changes.
    InitBaseColours(32);
    EXPECT_FALSE(LowColourScreen);
    EXPECT_EQ(BasePanelGrey, ColourOf(220, 220, 220));
    EXPECT_EQ(BaseHighlight, ColourOf(172, 200, 234));
    EXPECT_EQ(BaseNavy, ColourOf(0, 0, 128));
}
