// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nArrow.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using rendertest::ObjectOf;

namespace {

const ColourRef kLine = RgbColour(0, 0, 128);
// Each channel is either 255 or 0, so ANDing this colour with a background keeps the background's
// red and blue and clears its green. The fill mode test builds its expected pixels on that.
const ColourRef kFill = RgbColour(255, 0, 255);

// Label height 5 mm at 4 pixels per mm: s = 28, H = 28, m = 7.
TStyleRec ArrowStyle(int kind, int fillMode = 0, double labelHeight = 5) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetFontName("Liberation Sans");
    style.SetLabelHeight(labelHeight);
    style.SetLineColour(kLine);
    style.SetFillColour(kFill);
    // One byte carries both settings: the kind in the low six bits and the fill mode in the top
    // two. Kind 11 with fill mode 3 gives 11 | 192 = 203. A kind of 64 or more would spill into
    // the mode bits, and a mode above 3 would be cut off by the cast.
    style.SetByte(StyleOffset::Arrow, static_cast<uint8_t>(kind | (fillMode << 6)));
    return style;
}

// Tip and anchor are given in pixels and scaled to ground metres here. With the origin at 0, 0 the
// same pixel positions therefore hold at any metresPerPixel, and only sizes that depend on the
// scale can change.
void Draw(DeviceContext& canvas, const TStyleRec& style, const std::string& text, CanvasPoint tip,
          CanvasPoint anchor, bool upwards = false, double metresPerPixel = 1) {
    DrawArrow(canvas, text, style, tip.x * metresPerPixel, tip.y * metresPerPixel, anchor.x * metresPerPixel,
              anchor.y * metresPerPixel, 0, 0, metresPerPixel, 4, upwards);
}

} // namespace

TEST(DrawArrow, LeaderRunsLevelForItsLastThirdAndBarbsPointBackAtThirtyDegrees) {
    testsupport::QtTestApp();
    testsupport::RecordingCanvas canvas;
    Draw(canvas, ArrowStyle(1), "", {200, 100}, {50, 100});
    const auto strokes = canvas.OfKind("polyline");
    ASSERT_EQ(strokes.size(), 4u);
    // The knee takes the anchor's y and lies a third of the horizontal distance from it: 50 + (200
    // - 50) / 3 = 100.
    EXPECT_EQ(strokes[0].points, (std::vector<CanvasPoint>{{200, 100}, {100, 100}}));
    EXPECT_EQ(strokes[1].points, (std::vector<CanvasPoint>{{100, 100}, {50, 100}}));
    EXPECT_EQ(strokes[0].pen.colour, kLine);
    EXPECT_EQ(strokes[0].pen.width, 1);
    // The head is 3m = 21 long, at 30 degrees either side of the leader.
    for (size_t barb : {2u, 3u}) {
        const CanvasPoint end = strokes[barb].points[1];
        EXPECT_EQ(strokes[barb].points[0], (CanvasPoint{200, 100}));
        // The absolute value folds both barbs onto one side so that one expected angle serves for
        // both. The x difference keeps its sign, so a barb pointing away from the anchor would
        // give about 150 degrees and fail.
        const double angle = std::atan2(std::abs(end.y - 100.0), 200.0 - end.x) * 180 / M_PI;
        EXPECT_NEAR(angle, 30, 2) << barb;
        EXPECT_NEAR(std::hypot(end.x - 200.0, end.y - 100.0), 21, 1) << barb;
    }
    // Needed because the angle check ignores the side: two barbs drawn on top of each other would
    // pass it.
    EXPECT_NE(strokes[2].points[1].y, strokes[3].points[1].y);

    // A knee at a third of the way from the anchor.
    testsupport::RecordingCanvas bent;
    Draw(bent, ArrowStyle(0), "", {0, 0}, {90, 60});
    ASSERT_EQ(bent.OfKind("polyline").size(), 2u);
    // Here x is 90 - 90 / 3 = 60 and y is already the anchor's 60, so the slope is all in the
    // first stroke.
    EXPECT_EQ(bent.OfKind("polyline")[0].points[1], (CanvasPoint{60, 60}));
}

TEST(DrawArrow, HeadsByKind) {
    testsupport::QtTestApp();
    // Expected number of shapes for each kind. The brush is compared only in rows that expect an
    // ellipse; elsewhere its value is a filler.
    struct Row {
        int kind;
        size_t polylines, polygons, ellipses;
        BrushStyle brush;
    };
    const Row rows[] = {
        {0, 2, 0, 0, BrushStyle::Solid},  {2, 2, 1, 0, BrushStyle::Solid},  {3, 2, 0, 1, BrushStyle::Solid},
        {4, 2, 0, 1, BrushStyle::Null},   {15, 2, 0, 0, BrushStyle::Solid}, {10, 0, 1, 0, BrushStyle::Solid},
        {20, 0, 0, 0, BrushStyle::Solid},
    };
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        Draw(canvas, ArrowStyle(row.kind), "Well", {200, 100}, {50, 100});
        EXPECT_EQ(canvas.OfKind("polyline").size(), row.polylines) << row.kind;
        EXPECT_EQ(canvas.OfKind("polygon").size(), row.polygons) << row.kind;
        EXPECT_EQ(canvas.OfKind("ellipse").size(), row.ellipses) << row.kind;
        EXPECT_TRUE(canvas.OfKind("rectangle").empty()) << row.kind;
        if (row.ellipses == 1) {
            const auto ring = canvas.OfKind("ellipse")[0];
            EXPECT_EQ(ring.brush.style, row.brush) << row.kind;
            // The first point is the top left corner of the ellipse's box, so it shows the radius:
            // m = 7 gives 193, 93 for kind 3, and 2m = 14 gives 186, 86 for kind 4.
            EXPECT_EQ(ring.points[0],
                      (CanvasPoint{200 - (row.kind == 4 ? 14 : 7), 100 - (row.kind == 4 ? 14 : 7)}));
        }
        if (row.kind == 2) {
            EXPECT_EQ(canvas.OfKind("polygon")[0].brush.colour, kLine);
            EXPECT_EQ(canvas.OfKind("polygon")[0].points.size(), 5u);
        }
        if (row.kind == 4) {
            // The leader starts on the ring.
            EXPECT_EQ(canvas.OfKind("polyline")[0].points[0], (CanvasPoint{186, 100}));
        }
        const auto texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 1u) << row.kind;
        EXPECT_EQ(texts[0].text, "Well");
        EXPECT_EQ(texts[0].textAlign, AlignBaseline | AlignRight) << "the anchor lies left of the tip";
        EXPECT_EQ(canvas.TextAlign(), AlignLeft | AlignTop) << "put back afterwards";
    }
}

TEST(DrawArrow, PanelsGrowTowardsTheirSideAndWithTheirLines) {
    testsupport::QtTestApp();
    testsupport::RecordingCanvas right;
    Draw(right, ArrowStyle(5), "Ab", {0, 100}, {90, 100});
    ASSERT_EQ(right.OfKind("rectangle").size(), 1u);
    const auto one = right.OfKind("rectangle")[0].points;
    EXPECT_EQ(one[0].x, 90);
    // The width depends on the font's metrics, so only a lower bound is checked.
    EXPECT_GT(one[1].x, 90 + 28);
    // y grows downwards: rows r0 = 100 + 21, near row r0 - 56, far row r0 - 7.
    EXPECT_EQ(one[0].y, 65);
    EXPECT_EQ(one[1].y, 114);
    EXPECT_EQ(right.OfKind("text")[0].textAlign, AlignBaseline | AlignLeft);

    testsupport::RecordingCanvas left;
    // Each \r starts a new line, so the label reads Ab, cd, ef.
    Draw(left, ArrowStyle(5), "Ab\rcd\ref", {200, 100}, {90, 100});
    const auto three = left.OfKind("rectangle")[0].points;
    EXPECT_EQ(three[1].x, 90) << "the panel ends at the anchor";
    EXPECT_LT(three[0].x, 90 - 28);
    // The top edge is the same as for one line, so the extra 56 pixels all go downwards.
    EXPECT_EQ(three[0].y, 65);
    EXPECT_EQ(three[1].y - three[0].y, (114 - 65) + 2 * 28) << "two line heights taller";

    // On a canvas whose y grows upwards the rows turn round.
    testsupport::RecordingCanvas upwards;
    Draw(upwards, ArrowStyle(5), "Ab", {0, 100}, {90, 100}, true);
    // The offsets change sign around the anchor row: r0 = 100 - 21 = 79, then 79 + 56 = 135 and 79
    // + 7 = 86.
    EXPECT_EQ(upwards.OfKind("rectangle")[0].points[0].y, 135);
    EXPECT_EQ(upwards.OfKind("rectangle")[0].points[1].y, 86);

    // A label height in metres on the ground grows with the map scale.
    testsupport::RecordingCanvas near, far;
    // A negative label height means ground metres: 40 m covers 40 pixels at 1 metre per pixel but
    // 20 at 2, so the head halves too.
    Draw(near, ArrowStyle(1, 0, -40), "", {200, 100}, {50, 100}, false, 1);
    Draw(far, ArrowStyle(1, 0, -40), "", {200, 100}, {50, 100}, false, 2);
    const auto barbLength = [](const testsupport::RecordingCanvas& canvas) {
        // Strokes 0 and 1 are the leader, so index 2 is the first barb.
        const auto barb = canvas.OfKind("polyline")[2].points;
        return std::hypot(barb[1].x - barb[0].x, barb[1].y - barb[0].y);
    };
    EXPECT_NEAR(barbLength(near), 2 * barbLength(far), 2);
}

TEST(DrawArrow, FillModesOnAColouredBackground) {
    testsupport::QtTestApp();
    const QColor background(100, 200, 100);
    struct Row {
        int kind, fillMode;
        QColor inside;
    };
    // The fill colour as it is (opaque), ANDed with the background (translucent), or ANDed with
    // the background first ORed with light grey (semi-translucent).
    const Row rows[] = {
        {7, 0, QColor(255, 0, 255)},  {7, 2, QColor(100, 0, 100)},  {7, 1, QColor(246, 0, 246)},
        {10, 0, QColor(255, 0, 255)}, {10, 2, QColor(100, 0, 100)}, {11, 3, QColor(255, 0, 255)},
    };
    for (const Row& row : rows) {
        QImage image = rendertest::FilledImage(300, 200, background);
        {
            // The inner scope destroys the canvas, and so ends its painting, before the pixels are
            // read.
            PainterCanvas canvas(&image);
            Draw(canvas, ArrowStyle(row.kind, row.fillMode), "Ab", {20, 150}, {150, 100});
        }
        // Inside the panel or bubble, below the text's descenders.
        EXPECT_EQ(image.pixelColor(153, 70), row.inside) << row.kind << " " << row.fillMode;
        // A corner well away from the arrow must keep the background, which shows that the fill
        // stays local.
        EXPECT_EQ(image.pixelColor(290, 190), background);
    }
}

TEST(DrawArrowObject, TipIsTheFirstVertexAndAnchorTheSecond) {
    testsupport::QtTestApp();
    const gobRecPtr arrow = ObjectOf(ObjectArrow, "20 30, 140 90");
    SetObjectString(arrow->name, "Gate");
    testsupport::RecordingCanvas canvas;
    DrawArrowObject(canvas, *arrow, ArrowStyle(0), 0, 0, 1, 4, true);
    const auto strokes = canvas.OfKind("polyline");
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].points[0], (CanvasPoint{20, 30}));
    EXPECT_EQ(strokes[1].points[1], (CanvasPoint{140, 90}));
    ASSERT_EQ(canvas.OfKind("text").size(), 1u);
    // The offset is 0.3 * 28 = 8.4 pixels, which lands on 140 + 8 = 148.
    EXPECT_EQ(canvas.OfKind("text")[0].points[0], (CanvasPoint{148, 90})) << "0.3 s right of the anchor";

    testsupport::RecordingCanvas lone;
    // With a single vertex there is no anchor, and the canvas must receive no calls at all, not
    // even a label.
    DrawArrowObject(lone, *ObjectOf(ObjectArrow, "20 30"), ArrowStyle(0), 0, 0, 1, 4, true);
    EXPECT_TRUE(lone.calls.empty());
}
