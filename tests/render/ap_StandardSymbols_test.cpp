// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ap_StandardSymbols.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

using platform::CanvasPoint;

constexpr double kPi = 3.14159265358979323846;

// Notes the shapes the painter asks for, with the pen and brush then selected.
class ShapeCanvas : public platform::PainterCanvas {
public:
    // The meaning of points depends on kind: a polygon or polyline keeps its vertices in call
    // order, an ellipse the two corners of its box, and a run its start followed by the end of
    // each line.
    struct Shape {
        char kind; // 'p' polygon, 'l' polyline, 'e' ellipse, 'm' a run of MoveTo and LineTo
        std::vector<CanvasPoint> points;
        platform::PenSpec pen;
        platform::BrushSpec brush;
    };
    explicit ShapeCanvas(QImage* image) : platform::PainterCanvas(image) {}
    // The points are copied because the caller's array need not outlive the call. The shape is
    // noted first and then really painted, so one drawing can be checked both by its geometry and
    // by its pixels.
    void Polygon(const CanvasPoint* points, int count) override {
        shapes.push_back({'p', {points, points + count}, Pen(), Brush()});
        PainterCanvas::Polygon(points, count);
    }
    void Polyline(const CanvasPoint* points, int count) override {
        shapes.push_back({'l', {points, points + count}, Pen(), Brush()});
        PainterCanvas::Polyline(points, count);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override {
        shapes.push_back({'e', {{x1, y1}, {x2, y2}}, Pen(), Brush()});
        PainterCanvas::Ellipse(x1, y1, x2, y2);
    }
    // Each MoveTo opens a new shape, even when no line follows it, so separate strokes of one
    // symbol count as separate shapes.
    void MoveTo(int x, int y) override {
        shapes.push_back({'m', {{x, y}}, Pen(), Brush()});
        PainterCanvas::MoveTo(x, y);
    }
    void LineTo(int x, int y) override {
        // A line joins the run only while that run is the latest shape. After a polygon or on an
        // empty list it is still painted but leaves no record.
        if (!shapes.empty() && shapes.back().kind == 'm')
            shapes.back().points.push_back({x, y});
        PainterCanvas::LineTo(x, y);
    }
    // Grows over successive Draw calls. Tests that count shapes or index from zero clear it first,
    // since drawing never does.
    std::vector<Shape> shapes;
};

// Draws one symbol on a 200 x 200 white image through the recording canvas, mostly centred on
// (100, 100), so expected points read as 100 plus or minus an offset.
class StandardSymbolTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        image = testsupport::WhiteImage(200, 200);
        // The canvas holds a pointer to image, so the image must get its final size first. Being
        // declared after image, the canvas is also destroyed before it.
        canvas = std::make_unique<ShapeCanvas>(&image);
        symbol.penColour = platform::RgbColour(255, 0, 0);
        symbol.fillColour = platform::RgbColour(255, 0, 0);
    }
    QImage image;
    std::unique_ptr<ShapeCanvas> canvas;
    TstandardSymbol symbol;
};

// The tip lies half the size from the centre, 40 / 2 = 20 pixels. Unflipped it starts below at y
// 120, flipped above at y 80, yet a quarter turn takes both to x 120. The same positive angle
// therefore turns the two in opposite senses on the canvas.
TEST_F(StandardSymbolTest, ArrowTipFollowsFlipAndRotation) {
    const struct {
        const char* label;
        bool flip;
        double rotation;
        CanvasPoint tip;
    } rows[] = {
        {"no flip: design y runs down the canvas", false, 0, {100, 120}},
        {"flip: upright", true, 0, {100, 80}},
        {"a quarter turn points right", false, kPi / 2, {120, 100}},
        {"a quarter turn points right, flipped too", true, kPi / 2, {120, 100}},
    };
    for (const auto& row : rows) {
        canvas->shapes.clear();
        symbol.flip = row.flip;
        symbol.Draw(*canvas, 100, 100, 40, row.rotation, 9);
        ASSERT_EQ(canvas->shapes.size(), 1u) << row.label;
        const auto& arrow = canvas->shapes[0];
        EXPECT_EQ(arrow.kind, 'p') << row.label;
        ASSERT_EQ(arrow.points.size(), 8u) << row.label;
        EXPECT_EQ(arrow.points.front(), row.tip) << row.label;
        EXPECT_EQ(arrow.brush.colour, symbol.fillColour) << row.label;
    }
}

// For size 20 the disc reaches 10 pixels each way, 90 to 110, and the dot 2 pixels, 98 to 102. The
// disc is recorded first because the dot must be painted over it.
TEST_F(StandardSymbolTest, TargetDrawsAWhiteDiscAndADotWithAFourPixelPen) {
    symbol.Draw(*canvas, 100, 100, 20, 0, 16);
    ASSERT_EQ(canvas->shapes.size(), 2u);
    const auto& disc = canvas->shapes[0];
    const auto& dot = canvas->shapes[1];
    EXPECT_EQ(disc.pen.width, 4);
    EXPECT_EQ(disc.brush.colour, platform::RgbColour(255, 255, 255));
    EXPECT_EQ(disc.points, (std::vector<CanvasPoint>{{90, 90}, {110, 110}}));
    EXPECT_EQ(dot.brush.colour, symbol.penColour);
    EXPECT_EQ(dot.points, (std::vector<CanvasPoint>{{98, 98}, {102, 102}}));
    // Turned, the circles stay circles about the point.
    canvas->shapes.clear();
    // An ellipse is given by the corners of its box. If those corners were turned by 45 degrees
    // instead of the centre alone, the box would no longer be 90 to 110.
    symbol.Draw(*canvas, 100, 100, 20, kPi / 4, 16);
    EXPECT_EQ(canvas->shapes.at(0).points, (std::vector<CanvasPoint>{{90, 90}, {110, 110}}));
    // The other shapes keep a 1-pixel pen.
    canvas->shapes.clear();
    symbol.Draw(*canvas, 100, 100, 20, 0, 3);
    EXPECT_EQ(canvas->shapes.at(0).pen.width, 1);
}

TEST_F(StandardSymbolTest, OutlinesFillsAndUnknownCodes) {
    // Kind 'p' rows are filled shapes and 'l' rows open outlines; an ellipse always records 2
    // points. The row for 555 has to stay last, because the check after the loop reads the shape
    // it left behind.
    const struct {
        int code;
        char kind;
        size_t points;
    } rows[] = {{1, 'p', 25}, {2, 'l', 25},   {3, 'p', 5},    {4, 'l', 5},  {7, 'p', 11}, {8, 'l', 11},
                {13, 'p', 5}, {1000, 'p', 8}, {1001, 'p', 8}, {12, 'e', 2}, {555, 'e', 2}};
    for (const auto& row : rows) {
        canvas->shapes.clear();
        symbol.Draw(*canvas, 100, 100, 30, 0, row.code);
        ASSERT_EQ(canvas->shapes.size(), 1u) << row.code;
        EXPECT_EQ(canvas->shapes[0].kind, row.kind) << row.code;
        EXPECT_EQ(canvas->shapes[0].points.size(), row.points) << row.code;
    }
    // An unknown code: a filled circle as wide as the size.
    EXPECT_EQ(canvas->shapes[0].points, (std::vector<CanvasPoint>{{85, 85}, {115, 115}}));
    canvas->shapes.clear();
    // Code 0 is the exception to the fallback circle: it draws nothing at all.
    symbol.Draw(*canvas, 100, 100, 30, 0, 0);
    EXPECT_TRUE(canvas->shapes.empty());
    // The embankment's tip up, the reversed one's down (flipped: upright on the canvas).
    symbol.flip = true;
    // Both draws go into the emptied list without a clear between them, so shapes[0] belongs to
    // code 1000 and shapes[1] to 1001. Point 3 is the tip, 20 pixels from the centre.
    symbol.Draw(*canvas, 100, 100, 40, 0, 1000);
    symbol.Draw(*canvas, 100, 100, 40, 0, 1001);
    EXPECT_EQ(canvas->shapes[0].points[3], (CanvasPoint{100, 80}));
    EXPECT_EQ(canvas->shapes[1].points[3], (CanvasPoint{100, 120}));
}

// The code just below each group is its single member, so drawing that first tells how many shapes
// one member takes; the group must then record three times as many.
TEST_F(StandardSymbolTest, GroupsDrawThreeMembersAtFortyPercent) {
    for (const int group : {101, 103, 105, 107, 109}) {
        canvas->shapes.clear();
        symbol.Draw(*canvas, 100, 100, 50, 0, group - 1);
        const size_t memberRuns = canvas->shapes.size();
        // Without this a member that drew nothing would let the group pass with 3 x 0 shapes.
        ASSERT_GT(memberRuns, 0u) << group;
        canvas->shapes.clear();
        symbol.Draw(*canvas, 100, 100, 50, 0, group);
        ASSERT_EQ(canvas->shapes.size(), 3 * memberRuns) << group;
        // Every point of a member lies within 0.4 x 50 / 2 = 10 pixels of its centre (and a
        // pixel of rounding).
        const CanvasPoint centres[] = {{88, 100}, {106, group == 109 ? 117 : 112}, {112, 88}};
        for (size_t k = 0; k < canvas->shapes.size(); ++k) {
            // Shapes arrive member by member, so integer division finds the owner: with 2 shapes a
            // member, indices 0 and 1 belong to the first centre, 2 and 3 to the second, 4 and 5
            // to the third.
            const CanvasPoint centre = centres[k / memberRuns];
            for (const CanvasPoint& point : canvas->shapes[k].points) {
                EXPECT_LE(std::abs(point.x - centre.x), 11) << group;
                EXPECT_LE(std::abs(point.y - centre.y), 11) << group;
            }
        }
    }
}

TEST_F(StandardSymbolTest, PictogramsFitTheirSquare) {
    for (int code = 100; code <= 125; ++code) {
        canvas->shapes.clear();
        symbol.Draw(*canvas, 100, 100, 40, 0, code);
        // Every code from 100 to 125 must leave at least one recorded shape, otherwise the bounds
        // check below would pass on nothing.
        ASSERT_FALSE(canvas->shapes.empty()) << code;
        for (const auto& shape : canvas->shapes)
            for (const CanvasPoint& point : shape.points) {
                // Half of 40 is 20, with no allowance for rounding, so a point at 79 or 121
                // already fails.
                EXPECT_LE(std::abs(point.x - 100), 20) << code;
                EXPECT_LE(std::abs(point.y - 100), 20) << code;
            }
    }
}

// Text does not pass through any of the overridden calls, so the shape list stays empty and only
// the painted red pixels can show that something was drawn.
TEST_F(StandardSymbolTest, QuestionMarkIsACharacter) {
    symbol.Draw(*canvas, 100, 100, 40, 0, 14);
    EXPECT_TRUE(canvas->shapes.empty());
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 80, 60, 120, 140), 20);
}

} // namespace
