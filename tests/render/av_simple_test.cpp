// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/av_simple.h"

#include "base/af_Base.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using platform::CanvasPoint;

// Notes where texts are written and the pens lines are drawn with.
class NotingCanvas : public platform::PainterCanvas {
public:
    explicit NotingCanvas(QImage* image) : platform::PainterCanvas(image) {}
    // The position is noted and the call passed on, so a test can check both the coordinates and
    // the pixels.
    void TextOut(int x, int y, const std::string& text) override {
        written.push_back({x, y});
        PainterCanvas::TextOut(x, y, text);
    }
    void Polyline(const CanvasPoint* points, int count) override {
        // The pen is copied at the moment of the call, so whatever is selected afterwards does not
        // alter the record.
        pens.push_back(Pen());
        PainterCanvas::Polyline(points, count);
    }
    std::vector<CanvasPoint> written;
    std::vector<platform::PenSpec> pens;
};

// The first corner is repeated to close the ring, so one square is a part of 5 points.
std::vector<CanvasPoint> Square(int left, int top, int side) {
    return {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}, {left, top}};
}

// Sets up a white image, a noting canvas on it and a painter with blue fill and a black outline
// one pixel wide. The tests change the painter's fields, draw, and then read pixels or the
// canvas's notes.
class SimpleDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The scale lives in an object shared beyond this fixture, so the old value is kept here
        // and put back in TearDown. At 10 pixels per millimetre the expected sizes come out as
        // whole pixels.
        pixelsPerMMBefore = SharedBase().pixelsPerMM;
        SharedBase().pixelsPerMM = 10;
        image = testsupport::WhiteImage(200, 200);
        canvas = std::make_unique<NotingCanvas>(&image);
        painter.fillColour = platform::RgbColour(0, 0, 255);
        painter.lineColour = platform::RgbColour(0, 0, 0);
        painter.lineWidthPixels = 1;
    }
    void TearDown() override { SharedBase().pixelsPerMM = pixelsPerMMBefore; }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }

    double pixelsPerMMBefore = 0;
    QImage image;
    std::unique_ptr<NotingCanvas> canvas;
    TsimpleDraw painter;
};

TEST_F(SimpleDrawTest, OpaqueAndTranslucentPolygons) {
    painter.kind = 6;
    painter.points = Square(20, 20, 60);
    painter.Draw(*canvas);
    EXPECT_EQ(At(50, 50), QColor(0, 0, 255)) << "opacity 100 fills plainly";
    EXPECT_EQ(At(20, 50), QColor(0, 0, 0)) << "with its outline";

    painter.points = Square(110, 20, 60);
    painter.opacity = 60;
    painter.tint = 50;
    painter.Draw(*canvas);
    // Half-tinted blue (128, 128, 255) at 60 % over white.
    const QColor inside = At(140, 50);
    // Red is 128 × 0.6 + 255 × 0.4 = 178.8, so about 179, and green is the same; blue is 255 in
    // both colours and stays there.
    EXPECT_NEAR(inside.red(), 179, 3);
    EXPECT_NEAR(inside.green(), 179, 3);
    EXPECT_EQ(inside.blue(), 255);
    EXPECT_EQ(At(110, 50), QColor(0, 0, 0)) << "the outline on top";
    EXPECT_EQ(At(100, 50), QColor(255, 255, 255)) << "nothing outside the polygon";
}

TEST_F(SimpleDrawTest, PartsAfterTheFirstAreHoles) {
    painter.kind = 6;
    std::vector<CanvasPoint> points = Square(10, 10, 180);
    for (const auto& hole : {Square(30, 30, 40), Square(120, 120, 40)})
        points.insert(points.end(), hole.begin(), hole.end());
    painter.points = points;
    // The counts follow the order of the points: the outer square first, then the two holes, 15
    // points in all.
    painter.partSizes = {5, 5, 5};
    painter.Draw(*canvas);
    // This pixel lies between the holes, which span 30 to 70 and 120 to 160.
    EXPECT_EQ(At(100, 100), QColor(0, 0, 255));
    EXPECT_EQ(At(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(At(140, 140), QColor(255, 255, 255));
}

TEST_F(SimpleDrawTest, GradedEdgeFadesInwards) {
    painter.kind = 6;
    painter.points = Square(40, 40, 120);
    painter.opacity = 99;
    painter.tint = 20;
    painter.edgeWidth = 1; // 10 pixels
    painter.gradedEdge = true;
    painter.Draw(*canvas);
    // Red (and green) of the blended colour from the outline inwards: the full blue at the
    // boundary, the 20 % tint past the inner half of the widest outline.
    std::vector<int> reds;
    // The outline runs at x 40, so the samples start one pixel inside it and cover the 10 pixels
    // of the edge.
    for (int x = 41; x <= 50; ++x)
        reds.push_back(At(x, 100).red());
    EXPECT_LT(reds.front(), 40);
    // At 30 pixels in, well past the edge, the 20 % tint leaves red at 255 × 0.8 = 204, and 99 %
    // opacity over white adds less than one.
    EXPECT_NEAR(At(70, 100).red(), 204, 4);
    for (size_t k = 1; k < reds.size(); ++k)
        EXPECT_GE(reds[k], reds[k - 1]) << "no darker step further in, at " << 41 + k;
    // Steps that never darken would also pass for a flat colour, so a real rise is required
    // between x 41 and x 45.
    EXPECT_GT(reds[4], reds[0] + 40) << "graded, not a band of one colour";
}

TEST_F(SimpleDrawTest, PointsLinesAndPens) {
    painter.kind = 1;
    painter.pointSize = 0.01; // below a pixel: still a mark of d = 1
    painter.pointShape = 1;
    painter.points = {{50, 50}};
    painter.Draw(*canvas);
    // Red is neither the fill nor the line colour set in SetUp, so the mark is drawn in neither of
    // them.
    EXPECT_EQ(At(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(At(53, 50), QColor(255, 255, 255));

    painter.kind = 2;
    painter.points = {{10, 150}, {190, 150}};
    // With the pixel width at zero the width in millimetres counts: 0.3 × 10 = 3 pixels.
    painter.lineWidthPixels = 0;
    painter.lineWidth = 0.3; // 3 pixels
    painter.dashed = true;
    painter.Draw(*canvas);
    ASSERT_FALSE(canvas->pens.empty());
    // A copy, because the second Draw below may add to the list and move its elements.
    const platform::PenSpec pen = canvas->pens.back();
    EXPECT_EQ(pen.width, 3);
    EXPECT_EQ(pen.style, platform::PenStyle::User);
    EXPECT_EQ(pen.dashes, (std::vector<uint32_t>{12, 6}));
    EXPECT_EQ(pen.cap, platform::PenCap::Flat);
    bool beforeDraw = false;
    // The callback refers to a local variable, so the painter must not draw again once this test
    // has returned.
    painter.beforeDraw = [&beforeDraw](TsimpleDraw&) { beforeDraw = true; };
    painter.Draw(*canvas);
    EXPECT_TRUE(beforeDraw);
}

TEST_F(SimpleDrawTest, CaptionAlignments) {
    painter.caption = "Quarry";
    painter.textHeight = 3;
    // Where the text's top left goes for a caption point (100, 100): x less 0, 1 or 2 halves of
    // the text's width, y less 0, 1 or 2 halves of its height; -1 the canvas's edge (0).
    const struct {
        int horizontal, vertical;
        int widthHalves, heightHalves;
    } rows[] = {{0, 0, 0, 0}, {2, 6, 2, 1}, {6, 8, 1, 2}, {6, 24, 1, 2}, {5, 3, -1, -1}};
    // The rows with vertical 8 and 24 expect the same place, the text wholly above the point.
    for (const auto& row : rows) {
        // Emptied for each row, so that the single entry checked below belongs to this row's
        // caption.
        canvas->written.clear();
        painter.captionRecord.x = 100;
        painter.captionRecord.y = 100;
        painter.captionRecord.horizontal = row.horizontal;
        painter.captionRecord.vertical = row.vertical;
        painter.DrawCaption(*canvas);
        // Measured after DrawCaption, because the extent depends on the font which that call
        // leaves selected on the canvas.
        const platform::CanvasSize size = canvas->TextExtent(painter.caption);
        const auto place = [](int halves, int extent) {
            // For a text 41 wide, one half gives 100 - 20 = 80, as the division drops the
            // remainder, and two halves give 100 - 41 = 59.
            return halves < 0 ? 0 : halves == 0 ? 100 : halves == 1 ? 100 - extent / 2 : 100 - extent;
        };
        ASSERT_EQ(canvas->written.size(), 1u);
        EXPECT_EQ(canvas->written[0].x, place(row.widthHalves, size.width))
            << "horizontal " << row.horizontal;
        EXPECT_EQ(canvas->written[0].y, place(row.heightHalves, size.height)) << "vertical " << row.vertical;
    }
}

TEST_F(SimpleDrawTest, CaptionBoxWithShadow) {
    painter.caption = "Box";
    painter.textHeight = 3;
    painter.textBox = true;
    painter.boxColour = platform::RgbColour(255, 255, 0);
    painter.captionRecord.x = 100;
    painter.captionRecord.y = 100;
    painter.DrawCaption(*canvas);
    // The box reaches a millimetre (10 pixels) past the text; its shadow down and right.
    EXPECT_EQ(At(95, 95), QColor(255, 255, 0));
    // The text starts at 100, so 10 pixels of margin put the box's left side at 90.
    EXPECT_EQ(At(90, 95), QColor(0, 0, 0)) << "the box's outline";
    const platform::CanvasSize size = canvas->TextExtent(painter.caption);
    // 15 pixels past the text is 5 past the box, so this pixel can show only the shadow or the
    // background.
    const QColor shadow = At(100 + size.width + 15, 100 + size.height + 15);
    // The two limits accept a light grey: white would give 255, and a solid dark shadow would fall
    // below 200.
    EXPECT_LT(shadow.red(), 250);
    EXPECT_GT(shadow.red(), 200);
}

} // namespace
