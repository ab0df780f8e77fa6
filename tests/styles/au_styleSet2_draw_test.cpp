// SPDX-License-Identifier: GPL-3.0-or-later
// The key=value style painter: sizes by units, polygons, outlines and legend samples.
#include "styles/au_styleSet2.h"

#include "tests/styles/KeyValueFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using kvtest::CountNear;
using kvtest::InkBox;
using kvtest::NotingCanvas;
using kvtest::Square;
using platform::CanvasRect;

namespace {

// Loads a key=value style into the fixture's painter, draws on a 300 by 200 image and reads pixels
// back, so colours, clips and sizes are judged by what arrives there. metresPerPixel and
// drawingRect are set after LoadStyle, and the image is refilled where an earlier picture would
// disturb the next. Sizes in millimetres rest on a scale of 4 pixels per millimetre.
class StylePainterTest : public kvtest::PainterOnImageTest {
protected:
    StylePainterTest() : PainterOnImageTest(300, 200) {}
};

// Paper units are turned into millimetres and then pixels, ground units are divided by
// metresPerPixel, and the result is rounded: an inch is 25.4 x 4 = 101.6, so 102, and 10 feet are
// 3.048 / 0.3048 = 10. The two kinds part at 0, which gives 1 pixel on paper but stays 0 on the
// ground.
TEST_F(StylePainterTest, SizesBecomePixelsByTheStyleUnits) {
    struct Row {
        const char* units;
        double metresPerPixel;
        double size;
        int pixels;
    };
    const Row rows[] = {
        {"mm", 1, 0.2, 1},                             // 0.8 at 4 pixels per millimetre
        {"mm", 1, 2.5, 10},       {"mm", 1, 0, 1},     // the manager gives no size under a pixel
        {"metres", 2, 0.5, 1},                         // 0.25 raised to a pixel
        {"metres", 2, 10, 5},     {"metres", 2, 0, 0}, // ground sizes of 0 stay 0
        {"feet", 0.3048, 10, 10}, {"feet", 1, 0, 0},   {"inch", 1, 1, 102}, // 25.4 mm
        {"point", 1, 72, 102},                                              // an inch of points
        {"furlongs", 2, 10, 5},                                             // unknown words: metres
    };
    for (const Row& row : rows) {
        LoadStyle(std::string("units=") + row.units);
        painter->metresPerPixel = row.metresPerPixel;
        EXPECT_EQ(painter->SizeToPixels(row.size), row.pixels) << row.units << " " << row.size;
    }
}

TEST_F(StylePainterTest, EmptyFillDrawsOnlyTheOutline) {
    // A blue ground tells an unpainted inside from one painted white.
    image.fill(QColor(0, 0, 255));
    LoadStyle("fill.type=empty,line.colour=red,line.width=0.5");
    painter->DrawPolygonPoints(Square(40, 40, 140, 140));
    EXPECT_EQ(image.pixelColor(90, 90), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(40, 90), QColor(255, 0, 0));
}

TEST_F(StylePainterTest, FillsOfEachKind) {
    struct Row {
        const char* keys;
        QColor inside;
    };
    // The expected colours are the fill blended over white: 220 at 60 % gives 0.6 x 220 + 0.4 x
    // 255 = 234, and blue at opacity 50 leaves half of 255 in red and green.
    const Row rows[] = {
        // The default fill: light grey (220) through the translucency painter at 60 %.
        {"line.colour=black", QColor(234, 234, 234)},
        {"fill.colour=red,fill.translucency=0", QColor(255, 0, 0)},
        {"fill.colour=blue,fill.opacity=50", QColor(127, 127, 255)},
    };
    for (const Row& row : rows) {
        image.fill(Qt::white);
        LoadStyle(row.keys);
        painter->DrawPolygonPoints(Square(40, 40, 140, 140));
        const QColor inside = image.pixelColor(90, 90);
        EXPECT_NEAR(inside.red(), row.inside.red(), 2) << row.keys;
        EXPECT_NEAR(inside.green(), row.inside.green(), 2) << row.keys;
        EXPECT_NEAR(inside.blue(), row.inside.blue(), 2) << row.keys;
        EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 255, 255)) << row.keys;
    }
}

// One point list holds several rings, and the counts say how many points belong to each in turn.
// The hole stays white because the rings are filled together; filled one after the other, the
// inner one would be green too.
TEST_F(StylePainterTest, PolygonPartsAreRingsWithHoles) {
    LoadStyle("fill.colour=green,fill.translucency=0,line.colour=black");
    TpixelPoints points = Square(20, 20, 180, 180);
    // Closes the outer ring, which brings it to the five points of the first count.
    points.push_back({20, 20});
    const TpixelPoints hole = {{70, 70}, {130, 70}, {130, 130}, {70, 130}, {70, 70}};
    points.insert(points.end(), hole.begin(), hole.end());
    painter->DrawPolygon(points, {5, 5});
    EXPECT_EQ(image.pixelColor(40, 40), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 255, 255));
    // Both rings outlined.
    EXPECT_EQ(image.pixelColor(70, 100), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 100), QColor(0, 0, 0));
    // Counts that claim more points than there are stop at the last point.
    image.fill(Qt::white);
    // Of the ten points the first ring takes 5, so the second, though it claims 50, can take just
    // the 5 that remain.
    painter->DrawPolygon(points, {5, 50});
    EXPECT_EQ(image.pixelColor(40, 40), QColor(0, 255, 0));
}

TEST_F(StylePainterTest, FillBoxIsCutToTheDrawingRectangle) {
    LoadStyle("fill.colour=red");
    painter->drawingRect = CanvasRect{50, 50, 150, 150};
    painter->DrawPolygonPoints(Square(0, 0, 250, 190));
    // Without a recorded blend the loop below would check nothing and still pass.
    ASSERT_FALSE(canvas->blends.empty());
    for (const CanvasRect& blend : canvas->blends) {
        EXPECT_GE(blend.left, 50);
        EXPECT_GE(blend.top, 50);
        EXPECT_LE(blend.right, 150);
        EXPECT_LE(blend.bottom, 150);
    }
    EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 255, 255));
    EXPECT_NE(image.pixelColor(100, 100), QColor(255, 255, 255));
}

// Runs polygon, caption and text drawing under a caller's clip and a smaller drawing rectangle,
// then paints over the whole image: what gets coloured is the clip that is left.
TEST_F(StylePainterTest, CanvasClipComesBackAfterEveryOperation) {
    canvas->IntersectClipRect(0, 0, 200, 200);
    LoadStyle(
        "fill.type=cross hatch,fill.colour=yellow,line.colour=black,caption.background.type=square panel");
    painter->drawingRect = CanvasRect{50, 50, 150, 150};
    painter->DrawPolygonPoints(Square(60, 60, 140, 140));
    CanvasRect box;
    painter->DrawCaption(100, 100, box, 6, 6, "Clip");
    LoadStyle("type=text,font.height=20,font.translucency=30,font.shadow=yes");
    painter->drawingRect = CanvasRect{50, 50, 150, 150};
    painter->DrawTextAt(100, 100, 6, 6, "Clip");
    // What the caller draws next is clipped by the caller's clip, not by the drawing rectangle.
    canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 0, 255)});
    canvas->SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas->Rectangle(0, 0, 300, 200);
    // (10, 10) is within the caller's clip but outside the drawing rectangle, so a clip left
    // narrowed would keep it white; (250, 10) is beyond the caller's 200, so a dropped clip would
    // colour it.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(250, 10), QColor(255, 255, 255));
}

// The cap is written into the painter's own symbol.size, so after the sample it holds 3.5 and not
// the 10 it loaded. A size under the cap is left alone.
TEST_F(StylePainterTest, PointSampleShowsNoSymbolLargerThanThreeAndAHalfMillimetres) {
    LoadStyle("type=point,symbol.size=10");
    painter->DrawSample(CanvasRect{0, 0, 60, 40});
    EXPECT_DOUBLE_EQ(painter->symbol.size, 3.5);
    LoadStyle("type=point,symbol.size=2");
    painter->DrawSample(CanvasRect{0, 0, 60, 40});
    EXPECT_DOUBLE_EQ(painter->symbol.size, 2);
}

TEST_F(StylePainterTest, LineSampleIsAWaveThroughTheMiddle) {
    LoadStyle("type=line,line.colour=red,line.width=0.5,legend.caption=");
    const CanvasRect sample{0, 0, 200, 100};
    painter->DrawSample(sample);
    // Working rectangle 3..197 x 3..97: starts at the left, at mid height; a quarter of the
    // height below the middle at the fifth point (sine of 90 degrees).
    const int middle = 50, left = 3 + 10, width = 194 - 20;
    EXPECT_GT(CountNear(image, QColor(255, 0, 0), 40, left - 1, middle - 1, left + 1, middle + 1), 0);
    // The wave is set in 10 pixels at both ends and has 20 steps of 18 degrees, so its 90 degree
    // point is at 13 + 5 x 174 / 20 = 56.5, rounded to 57. The depth is a quarter of 94, which
    // puts it near y 73.
    const int fifthX = static_cast<int>(std::lround(left + 5 * width / 20.0));
    EXPECT_GT(CountNear(image, QColor(255, 0, 0), 40, fifthX - 1, middle + 23, fifthX + 1, middle + 25), 0);
    // A straight line would pass here at mid height, so the absence of red proves the bend.
    EXPECT_EQ(CountNear(image, QColor(255, 0, 0), 40, fifthX - 1, middle - 2, fifthX + 1, middle + 2), 0);

    image.fill(Qt::white);
    LoadStyle("type=line,line.colour=red,legend.straight line=yes,legend.caption=");
    painter->DrawSample(sample);
    const CanvasRect straight = InkBox(image);
    EXPECT_EQ(straight.left, 3);
    EXPECT_GE(straight.top, middle - 1);
    EXPECT_LE(straight.bottom, middle + 2);
}

// The sample lays a white ground of its own, so even an empty fill shows white on a blue image.
TEST_F(StylePainterTest, PolygonSampleIsAWhiteRectangleWithItsFill) {
    image.fill(QColor(0, 0, 255));
    LoadStyle("fill.type=empty,line.colour=black,legend.caption=");
    painter->DrawSample(CanvasRect{0, 0, 100, 60});
    EXPECT_EQ(image.pixelColor(50, 30), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(3, 30), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 30), QColor(0, 0, 255)) << "outside the working rectangle";

    image.fill(QColor(0, 0, 255));
    // (6, 6) is inside the working rectangle but outside the ellipse within it, while (3, 30) is
    // the ellipse's leftmost point and so gets the outline.
    LoadStyle("fill.type=empty,line.colour=black,legend.rectangular=no,legend.caption=");
    painter->DrawSample(CanvasRect{0, 0, 100, 60});
    // An ellipse: the corners stay as they were.
    EXPECT_EQ(image.pixelColor(6, 6), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(3, 30), QColor(0, 0, 0));
}

TEST_F(StylePainterTest, TextSampleWritesItsCaptionCentred) {
    LoadStyle("type=text,legend.caption=Abc");
    painter->DrawSample(CanvasRect{0, 0, 100, 60});
    const auto written = canvas->Written();
    ASSERT_FALSE(written.empty());
    const CanvasRect ink = InkBox(image);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 3);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
    // The height is 0.3 of the width (30) against the height (60): the capitals stand about
    // 30 pixels high.
    EXPECT_NEAR(ink.Height(), 24, 4);
}

// DrawSymbol returns how far a caption has to move down and keeps the same number in captionDrop:
// 12 pixels for the font and 8 for half the symbol.
TEST_F(StylePainterTest, CaptionDropsBelowAPointSymbol) {
    LoadStyle("type=point,symbol.size=4,caption.font.height=3");
    // 3 mm of caption font and half of 4 mm of symbol, at 4 pixels a millimetre.
    EXPECT_EQ(painter->DrawSymbol(100, 100), 20);
    EXPECT_EQ(painter->captionDrop, 20);
}

} // namespace

namespace {

TEST_F(StylePainterTest, PointSymbolsAreDrawnThroughTheSymbolCollection) {
    LoadStyle("type=point,symbol.type=solid square,symbol.size=5,symbol.colour=red,symbol.coloured=yes,"
              "caption.font.height=2");
    const int drop = painter->DrawSymbol(100, 100);
    // 5 mm at 4 pixels a millimetre, centred on the point.
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 91, 91, 109, 109), 19 * 19);
    // The count above takes the solid inside, 19 by 19, and leaves out the rim; with it the symbol
    // is 21 pixels wide.
    EXPECT_EQ(InkBox(image).Width(), 21);
    EXPECT_DOUBLE_EQ(painter->symbol.lastPixelSize, 20);
    EXPECT_EQ(drop, 2 * 4 + 10);

    image.fill(Qt::white);
    LoadStyle("type=point,symbol.type=none");
    painter->DrawSymbol(100, 100);
    EXPECT_EQ(InkBox(image).Width(), 0);

    LoadStyle("type=point,symbol.type=font,symbol.font=Arial,symbol.character=M,symbol.size=8,"
              "symbol.colour=blue,symbol.coloured=yes");
    painter->DrawSymbol(100, 100);
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 0, 255), 80, 80, 120, 120), 40)
        << "the character of the font";
}

TEST_F(StylePainterTest, SymbolFillsSpillOutWhole) {
    // Spacing and size are 20 and 12 pixels, so a symbol reaches 6 from its centre. The outline
    // has no width, so blue can come from the symbols alone.
    const std::string fill = "fill.type=symbols,fill.symbol spacing=5,fill.fill symbol.type=solid square,"
                             "fill.fill symbol.size=3,fill.fill symbol.colour=blue,"
                             "fill.fill symbol.coloured=yes,line.width=0";
    const QColor blue(0, 0, 255);
    LoadStyle(fill);
    painter->DrawPolygonPoints(Square(40, 40, 140, 140));
    EXPECT_GT(testsupport::CountColour(image, blue, 40, 40, 139, 139), 500);
    EXPECT_EQ(testsupport::CountColour(image, blue, 0, 0, 39, 199), 0) << "cut at the outline";

    image.fill(Qt::white);
    LoadStyle(fill + ",fill.symbols spill out=yes");
    painter->DrawPolygonPoints(Square(40, 40, 140, 140));
    // Symbols centred on the left edge are whole; none whose centre lies outside is drawn.
    EXPECT_GT(testsupport::CountColour(image, blue, 34, 40, 39, 139), 50);
    // A centre on the right edge at 140 reaches 146 and one on the left edge at 40 reaches 34, so
    // blue at 147 or 33 would belong to a symbol centred outside.
    EXPECT_EQ(testsupport::CountColour(image, blue, 147, 0, 299, 199), 0);
    EXPECT_EQ(testsupport::CountColour(image, blue, 0, 0, 33, 199), 0);
}

} // namespace
