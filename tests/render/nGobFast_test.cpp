// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nGobFast.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using rendertest::ObjectOf;

namespace {

// Ground origin (0, 100) at the top-left corner, 1 ground unit per pixel.
std::vector<testsupport::RecordingCanvas::Call> Drawn(const gobRec& object) {
    // This canvas keeps a list of the drawing calls with their points, pen and mix mode, so the
    // tests can check what was asked for without looking at pixels.
    testsupport::RecordingCanvas canvas;
    DrawObjectFast(canvas, object, 0, 100, 1);
    return canvas.calls;
}

} // namespace

TEST(nGobFast, EachKindIsDrawnItsOwnWay) {
    // The placement and the first parameter are part of a row because they, and not the kind
    // alone, choose how texts and data labels are drawn.
    struct Row {
        const char* label;
        uint8_t kind;
        uint8_t placement;
        uint8_t firstParameter;
        const char* vertices;
        const char* expectedKind;
        size_t expectedCalls;
    };
    // A polygon changes from one call type to another as soon as it has a second ring. An arrow is
    // drawn as a single ellipse, like a point. A data label is one line when its first parameter
    // is 2, but with 0 it is a fan of one line for each of its three vertices. A note draws
    // nothing, so its expected call type is not compared.
    const Row rows[] = {
        {"line", ObjectLine, 0, 0, "0 100, 10 90, 20 100", "polyline", 1},
        {"node line", ObjectNodeLine, 0, 0, "0 100, 10 90", "polyline", 1},
        {"polygon", ObjectPolygon, 0, 0, "0 100, 10 100, 10 90, 0 100", "polygon", 1},
        {"polygon with a hole", ObjectPolygon, 0, 0, "0 100, 50 100, 50 50, 0 100|10 95, 20 95, 20 85, 10 95",
         "polypolygon", 1},
        {"point", ObjectPoint, 0, 0, "10 90", "ellipse", 1},
        {"arrow", ObjectArrow, 0, 0, "10 90, 20 80", "ellipse", 1},
        {"text justified 3", ObjectText, 3, 0, "0 100, 10 90, 20 100", "polyline", 1},
        {"data label as a line", ObjectDataLabel, 0, 2, "0 100, 10 90, 20 100", "polyline", 1},
        {"data label fan", ObjectDataLabel, 0, 0, "0 100, 10 90, 20 100", "polyline", 3},
        {"note", ObjectNote, 0, 0, "0 100, 10 90", "", 0},
    };
    for (const Row& row : rows) {
        const gobRecPtr object = ObjectOf(row.kind, row.vertices);
        object->placement = row.placement;
        object->params[0] = row.firstParameter;
        const auto calls = Drawn(*object);
        // This must stop the test on a mismatch, because the loop below would pass without
        // checking anything if no calls had been made.
        ASSERT_EQ(calls.size(), row.expectedCalls) << row.label;
        for (const auto& call : calls)
            EXPECT_EQ(call.kind, row.expectedKind) << row.label;
        // Some kinds are drawn as if they were another, such as a text as a line. The object
        // itself must keep its kind, since the caller still owns it.
        EXPECT_EQ(object->kind, row.kind) << row.label;
    }
}

TEST(nGobFast, PixelsCountDownFromTheTopLeftGroundPoint) {
    const auto calls = Drawn(*ObjectOf(ObjectLine, "0 100, 10.4 89.6"));
    ASSERT_EQ(calls.size(), 1u);
    // The second vertex is at x = 10.4 and y = 100 - 89.6 = 10.4 in pixels, and both come out as
    // 10.
    EXPECT_EQ(calls[0].points, (std::vector<CanvasPoint>{{0, 0}, {10, 10}}));
    // A point object is a circle of radius 2 whatever the brush.
    const auto circle = Drawn(*ObjectOf(ObjectPoint, "10 90"));
    // The two points are opposite corners of the box round the circle: the centre (10, 10) less 2
    // and plus 2.
    EXPECT_EQ(circle[0].points, (std::vector<CanvasPoint>{{8, 8}, {12, 12}}));
    // A fan runs from every vertex to the last one.
    const auto fan = Drawn(*ObjectOf(ObjectDataLabel, "0 100, 10 90, 20 100"));
    EXPECT_EQ(fan[1].points, (std::vector<CanvasPoint>{{10, 10}, {20, 0}}));
}

TEST(nGobFast, APolygonWithAHoleIsOnePolyPolygonThatLeavesTheHoleOpen) {
    testsupport::QtTestApp();
    QImage image = rendertest::FilledImage(100, 100, Qt::white);
    {
        PainterCanvas canvas(&image);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 128, 0), HatchStyle::Horizontal});
        DrawObjectFast(
            canvas,
            *ObjectOf(ObjectPolygon, "10 90, 90 90, 90 10, 10 10, 10 90|30 70, 70 70, 70 30, 30 30, 30 70"),
            0, 100, 1);
    }
    // The canvas has gone out of scope by now, so the painting is finished before the pixels are
    // read.
    EXPECT_EQ(image.pixelColor(20, 50), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 255, 255));
}

TEST(nGobFast, TextJustifiedSixIsDrawnAsASmoothCurve) {
    const gobRecPtr text = ObjectOf(ObjectText, "0 100, 50 50, 100 100");
    text->placement = 6;
    const auto calls = Drawn(*text);
    ASSERT_EQ(calls.size(), 1u);
    // More points than the three vertices show that samples were put in between. The two checks
    // below hold the curve to the first and last vertex.
    EXPECT_GT(calls[0].points.size(), 3u);
    EXPECT_EQ(calls[0].points.front(), (CanvasPoint{0, 0}));
    EXPECT_EQ(calls[0].points.back(), (CanvasPoint{100, 0}));
}

TEST(nGobFast, SmoothCurvesFollowTheirVertices) {
    // Two vertices: the straight segment.
    const gobRecPtr straight = SmoothLineCurve(*ObjectOf(ObjectText, "0 0, 10 5"), 1);
    ASSERT_EQ(straight->count, 2);
    // The curve is a new object of kind line, although it was made from a text.
    EXPECT_EQ(straight->kind, ObjectLine);
    EXPECT_DOUBLE_EQ(static_cast<double>(straight->last->x), 10);

    // Three vertices on a straight line: every sample stays on it, in order.
    const gobRecPtr source = ObjectOf(ObjectText, "0 0, 10 0, 20 0");
    // An arbitrary mark, used to see that the parameters are carried over from the source to the
    // curve.
    source->params[0] = 7;
    const gobRecPtr line = SmoothLineCurve(*source, 1);
    EXPECT_EQ(line->params[0], 7);
    EXPECT_EQ(line->count, 21); // ten samples per piece and the last vertex
    // Starts below the first x, which is 0, so that the first vertex also passes the test for a
    // growing x.
    double previous = -1;
    // The nodes are owned by the chain that starts at the curve's first vertex. The plain pointer
    // only walks along it and is valid while the curve is held.
    for (const gobNodeRec* vertex = line->first.get(); vertex; vertex = vertex->next.get()) {
        EXPECT_NEAR(static_cast<double>(vertex->y), 0, 1e-9);
        EXPECT_GT(static_cast<double>(vertex->x), previous);
        previous = static_cast<double>(vertex->x);
    }

    // A bend: the curve passes through the middle vertex and bulges past the straight chords.
    const gobRecPtr bend = SmoothLineCurve(*ObjectOf(ObjectText, "0 0, 10 10, 20 0"), 0.5);
    bool throughMiddle = false;
    double highest = 0;
    for (const gobNodeRec* vertex = bend->first.get(); vertex; vertex = vertex->next.get()) {
        // Collects the answer over all the vertices, since the sample at the bend may stand
        // anywhere in the list. The small distance allows for rounding.
        throughMiddle |=
            std::hypot(static_cast<double>(vertex->x) - 10, static_cast<double>(vertex->y) - 10) < 1e-6;
        highest = std::max(highest, static_cast<double>(vertex->y));
    }
    EXPECT_TRUE(throughMiddle);
    EXPECT_NEAR(highest, 10, 1e-6); // the tangent at the top is level
    // A step longer than a piece adds no samples: the curve is the last vertex after the first.
    EXPECT_EQ(SmoothLineCurve(*ObjectOf(ObjectText, "0 0, 10 10, 20 0"), 100)->count, 1);
}

TEST(nGobFast, SelectedVerticesGetRedSquaresOnlyInTheSelectedVariant) {
    const gobRecPtr line = ObjectOf(ObjectLine, "0 100, 10 90, 20 100");
    // Marks the middle vertex, at ground (10, 90), which is pixel (10, 10). It is the only one
    // that should get a square.
    line->first->next->flag |= NodeKeep;
    testsupport::RecordingCanvas canvas;
    DrawObjectFastSelected(canvas, *line, 3, 0, 100, 1);
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[0].mix, MixMaskPen);
    EXPECT_EQ(canvas.calls[1].pen.colour, RgbColour(255, 0, 0));
    // The argument 3 is the distance in pixels from the vertex to each side of the square, so the
    // corners are 10 - 3 = 7 and 10 + 3 = 13.
    EXPECT_EQ(canvas.calls[1].points.front(), (CanvasPoint{7, 7}));
    EXPECT_EQ(canvas.calls[1].points[2], (CanvasPoint{13, 13}));
    // The red pen must not stay selected, or whatever is drawn next would be red as well.
    EXPECT_EQ(canvas.Pen().colour, RgbColour(0, 0, 0));

    testsupport::RecordingCanvas plain;
    // The vertex is still marked here, yet the plain variant draws the line and nothing else.
    DrawObjectFast(plain, *line, 0, 100, 1);
    EXPECT_EQ(plain.calls.size(), 1u);
}

TEST(nGobFast, TheExtentBoxIsFourLines) {
    const gobRecPtr object = ObjectOf(ObjectLine, "10 90, 30 60");
    // The extent is filled in by hand, from 10 to 30 across and from 60 to 90 upwards. In pixels
    // the lower edge is at 100 - 60 = 40 and the upper at 100 - 90 = 10.
    object->xmin = 10;
    object->ymin = 60;
    object->xmax = 30;
    object->ymax = 90;
    testsupport::RecordingCanvas canvas;
    DrawObjectBox(canvas, *object, 0, 100, 1);
    // The four sides are one call with five points, the last repeating the first to close the box.
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].points,
              (std::vector<CanvasPoint>{{10, 40}, {10, 10}, {30, 10}, {30, 40}, {10, 40}}));
}
