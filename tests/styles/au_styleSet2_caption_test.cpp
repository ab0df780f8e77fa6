// SPDX-License-Identifier: GPL-3.0-or-later
// Caption fonts, caption placement, panels with their pointers, and split circles.
#include "styles/au_styleSet2.h"

#include "base/af_Lingua.h"
#include "platform/CanvasFont.h"
#include "tests/styles/KeyValueFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

using kvtest::CountNear;
using kvtest::InkBox;
using kvtest::NotingCanvas;
using platform::CanvasRect;

namespace {

class CaptionTest : public kvtest::PainterOnImageTest {
protected:
    // Large enough for captions to be placed round the middle at (200, 150) with anchors well away
    // from their panels.
    CaptionTest() : PainterOnImageTest(400, 300) {}
    void TearDown() override {
        // Tests here set Lingua().area, which is shared; without this the next test's captions
        // could show hectares of an earlier one.
        Lingua().ResetCaptionContext();
        PainterOnImageTest::TearDown();
    }
    // The font of captions as the font system measures it: the default 3.5 mm at 4 pixels per
    // millimetre, Arial.
    static platform::FontSpec CaptionFont() {
        platform::FontSpec font;
        font.face = "Arial";
        // 3.5 x 4 = 14, negative as the painter's own fonts have it (see PreparedFontSizes).
        font.height = -14;
        font.weight = 400;
        return font;
    }
};

TEST_F(CaptionTest, CaptionBoxFollowsBothPlacements) {
    LoadStyle("caption.font.colour=black");
    const std::vector<std::string> lines = {"Long first line", "Two"};
    // The first line is the longer one, so its width is the width of the box.
    const platform::CanvasSize first = platform::MeasureText(CaptionFont(), lines[0]);
    const int height = first.height;
    const int width = first.width;
    // The codes say which part of the box lies on (x, y). Across, 0 is the left edge, 2 the right
    // edge and 6 the middle; down, 0 is the top, 6 the middle and 8 the bottom. With two lines the
    // box is 2 x height tall, so the middle puts its top at y - height.
    struct Row {
        int vertical, horizontal, left, top;
    };
    const int x = 200, y = 150;
    const Row rows[] = {
        {0, 0, x, y},
        {0, 2, x - width, y},
        {0, 6, x - width / 2, y},
        {6, 0, x, y - height},
        {6, 2, x - width, y - height},
        {6, 6, x - width / 2, y - height},
        {8, 0, x, y - 2 * height},
        {8, 2, x - width, y - 2 * height},
        {8, 6, x - width / 2, y - 2 * height},
    };
    for (const Row& row : rows) {
        image.fill(Qt::white);
        CanvasRect box;
        // The box is handed back by the call. The anchor at the end equals the caption's own
        // place, so no pointer is asked for.
        painter->DrawCaptionLines(x, y, box, true, row.vertical, row.horizontal, lines, x, y);
        const std::string label = std::to_string(row.vertical) + "/" + std::to_string(row.horizontal);
        EXPECT_EQ(box.left, row.left) << label;
        EXPECT_EQ(box.top, row.top) << label;
        EXPECT_EQ(box.Width(), width) << label;
        EXPECT_EQ(box.Height(), 2 * height) << label;
        // What is drawn lies in the box.
        const CanvasRect ink = InkBox(image);
        // One pixel of play sideways, as letters may reach slightly past their measured width.
        EXPECT_GE(ink.left, box.left - 1) << label;
        EXPECT_LE(ink.right, box.right + 1) << label;
        EXPECT_GE(ink.top, box.top) << label;
        EXPECT_LE(ink.bottom, box.bottom) << label;
        // Guards against an empty image, whose ink would tell nothing about placement.
        EXPECT_GT(ink.Width(), width / 2) << label;
    }
}

TEST_F(CaptionTest, HiddenOrEmptyCaptionsGiveAnEmptyBoxAndDrawNothing) {
    struct Row {
        const char* keys;
        std::vector<std::string> lines;
    };
    // The second row has one empty line and the third has no lines at all; both must give a box
    // without width.
    const Row rows[] = {
        {"caption.visible=no", {"Shown?"}},
        {"caption.font.colour=black", {""}},
        {"caption.font.colour=black", {}},
        // Only the exact word hides.
        {"caption.visible=No", {"Shown"}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        image.fill(Qt::white);
        LoadStyle(rows[i].keys);
        CanvasRect box;
        painter->DrawCaptionLines(100, 100, box, true, 0, 0, rows[i].lines, 100, 100);
        // Only the last row is shown. It is picked by its index, so a row added or moved above it
        // needs this number changed.
        const bool shown = i == 3;
        EXPECT_EQ(box.Width() > 0, shown) << rows[i].keys;
        EXPECT_EQ(InkBox(image).Width() > 0, shown) << rows[i].keys;
    }
}

TEST_F(CaptionTest, FontJustificationWordsAreAlignments) {
    LoadStyle("caption.font.justifyh=centre,caption.font.justifyv=bottom");
    Tfont2& font = painter->caption.font;
    const int width = platform::MeasureText(CaptionFont(), "Middle").width;
    // The arguments run x, text, y: the text is set about (200, 150) by the font's own
    // justification.
    font.DrawText(*canvas, 200, "Middle", 150);
    const CanvasRect ink = InkBox(image);
    // Centred on x, above y: "centre" and "bottom" as their words say.
    EXPECT_NEAR(ink.left, 200 - width / 2, 2);
    EXPECT_NEAR(ink.right, 200 + width / 2, 2);
    EXPECT_LE(ink.bottom, 150);

    image.fill(Qt::white);
    LoadStyle("caption.font.justifyh=right,caption.font.justifyv=top");
    painter->caption.font.DrawText(*canvas, 200, "Middle", 150);
    const CanvasRect right = InkBox(image);
    EXPECT_NEAR(right.right, 200, 2);
    // With "top" the point is the upper edge, so the ink starts at row 150 or below it.
    EXPECT_GE(right.top, 150);
}

// The same words that move a text drawn directly by its font must not move a caption, whose place
// comes from the two codes alone. A justification that got through would shift the lines out of
// their box.
TEST_F(CaptionTest, CaptionsPlaceTheirLinesWhateverTheFontJustification) {
    LoadStyle("caption.font.colour=black");
    CanvasRect box;
    painter->DrawCaptionLines(200, 150, box, true, 0, 0, {"Placed"}, 200, 150);
    // The reference: the ink of a caption whose font names no justification.
    const CanvasRect plain = InkBox(image);
    for (const char* keys :
         {"caption.font.justifyh=right", "caption.font.justifyh=centre,caption.font.justifyv=bottom"}) {
        image.fill(Qt::white);
        LoadStyle(keys);
        painter->DrawCaptionLines(200, 150, box, true, 0, 0, {"Placed"}, 200, 150);
        EXPECT_EQ(InkBox(image), plain) << keys;
    }
}

TEST_F(CaptionTest, PreparedFontSizes) {
    // The outline is height x percent / 1000, at least 1: 10 x 4 / 1000 = 0.04 becomes 1, and 100
    // x 40 / 1000 is 4. The line step is 1.4 times the height, scaled by the line space: 374 x 1.4
    // = 523.6 gives 524, and 100 x 1.4 x 1.5 gives 210. A looseness of 20 spreads letters of
    // height 100 by 10.
    struct Row {
        double height;
        double outlinePercent;
        int looseness;
        int lineSpace;
        int outlineWidth, letterSpacing, lineStep;
    };
    // At one pixel per millimetre the height is the pixel height.
    const Row rows[] = {
        {10, 4, 0, 100, 1, 0, 14},
        {374, 4, 0, 100, 1, 0, 524}, // 1.496 pixels
        {375, 4, 0, 100, 2, 0, 525}, // 1.5 pixels, halves to even
        {100, 40, 20, 150, 4, 10, 210},
    };
    // Comes before the styles are loaded, because the sizes are read straight after loading, with
    // no drawing in between to work them out again.
    StyleMan().pixelsPerMM = 1;
    for (const Row& row : rows) {
        Tfont2& font = painter->caption.font;
        LoadStyle("caption.font.outline=yes,caption.font.height=" + std::to_string(row.height) +
                  ",caption.font.outline percent=" + std::to_string(row.outlinePercent) +
                  ",caption.font.looseness=" + std::to_string(row.looseness) +
                  ",caption.font.line space=" + std::to_string(row.lineSpace));
        EXPECT_EQ(font.font.height, -static_cast<int>(row.height)) << row.height;
        EXPECT_EQ(font.outlinePen.width, row.outlineWidth) << row.height;
        EXPECT_EQ(font.letterSpacing, row.letterSpacing) << row.height;
        EXPECT_EQ(font.lineStep, row.lineStep) << row.height;
    }
}

TEST_F(CaptionTest, PanelsShowTheirFillOnlyWhenTheyHaveAType) {
    // Red below, so that a translucent panel shows it through.
    image.fill(QColor(255, 0, 0));
    // Only a colour and no type, which must not be enough to bring up a panel.
    LoadStyle("caption.background.colour=yellow");
    CanvasRect box;
    painter->DrawCaptionLines(200, 150, box, true, 6, 6, {"Panel"}, 200, 150);
    EXPECT_EQ(CountNear(image, QColor(255, 255, 0), 10, 0, 0, 399, 299), 0) << "no panel without a type";

    image.fill(QColor(255, 0, 0));
    LoadStyle("caption.background.type=square panel,caption.background.colour=white,"
              "caption.background.translucency=50");
    painter->DrawCaptionLines(200, 150, box, true, 6, 6, {"Panel"}, 200, 150);
    // Inside the margin, off the letters: half white over the red.
    const QColor margin = image.pixelColor(box.left - 1, (box.top + box.bottom) / 2);
    // Half white over pure red leaves red at 255 and lifts green and blue to about 128. The sample
    // lies one pixel left of the text box, which the panel overlaps by its margin.
    EXPECT_NEAR(margin.red(), 255, 3);
    EXPECT_NEAR(margin.green(), 128, 6);
    EXPECT_NEAR(margin.blue(), 128, 6);
}

TEST_F(CaptionTest, PointerIsDrawnOnlyToAnAnchorOutsideThePanel) {
    LoadStyle("caption.background.type=square panel,caption.background.arrow type=sharp arrow");
    CanvasRect box;
    // The anchor (205, 152) lies under the caption, which is centred on (200, 150).
    painter->DrawCaptionLines(200, 150, box, true, 6, 6, {"Here"}, 205, 152);
    // The box handed back is that of the text; the panel reaches 3 pixels further on every side.
    const CanvasRect panel{box.left - 3, box.top - 3, box.right + 3, box.bottom + 3};
    const CanvasRect inside = InkBox(image);
    // The extra pixel on each side is for the panel's border.
    EXPECT_GE(inside.left, panel.left - 1);
    EXPECT_LE(inside.right, panel.right + 1);
    EXPECT_GE(inside.top, panel.top - 1);
    EXPECT_LE(inside.bottom, panel.bottom + 1);

    image.fill(Qt::white);
    // The same caption with its anchor far to the lower right. The first window below surrounds
    // the anchor and takes in the head; the second lies on the way there, where the line from
    // (200, 150) passes near (290, 226).
    painter->DrawCaptionLines(200, 150, box, true, 6, 6, {"Here"}, 330, 260);
    // A line toward the anchor and a filled head at it.
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 40, 320, 250, 332, 262), 20);
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 40, 280, 215, 300, 235), 0);
    // Nothing of the pointer inside the panel.
    EXPECT_EQ(CountNear(image, QColor(0, 0, 0), 40, (box.right + panel.right) / 2 - 1, panel.bottom - 3,
                        panel.right - 3, panel.bottom - 3),
              0);
}

TEST_F(CaptionTest, BubblePointerRunsOutOfTheEllipseToTheAnchor) {
    // A blue ground keeps three things apart: yellow fill, black border and what was never
    // painted.
    image.fill(QColor(0, 0, 255));
    LoadStyle("caption.background.type=elliptical bubble,caption.background.arrow type=bubble,"
              "caption.background.colour=yellow");
    CanvasRect box;
    // Both yellow probes below lie on the straight line from the centre (150, 100) to the anchor.
    // At 320 across it is 100 + 170 x 170 / 190, about 252 down, and at 280 about 216.
    painter->DrawCaptionLines(150, 100, box, true, 6, 6, {"Bubble"}, 340, 270);
    // The fill reaches out toward the anchor, inside one outline with the ellipse.
    EXPECT_EQ(image.pixelColor(320, 252), QColor(255, 255, 0));
    EXPECT_EQ(image.pixelColor(280, 216), QColor(255, 255, 0));
    // Away from the pointer the blue stays.
    EXPECT_EQ(image.pixelColor(330, 150), QColor(0, 0, 255));
    // The border follows the pointer out: black near the tip.
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 40, 332, 262, 341, 271), 0);
}

TEST_F(CaptionTest, SplitCircleShowsTheCaptionAboveAndHectaresBelow) {
    LoadStyle("caption.type=split circle");
    // In square metres, of which 10000 make a hectare, so the lower half must read "2.50".
    Lingua().area = 25000;
    CanvasRect box;
    painter->DrawCaption(200, 150, box, 6, 6, "Field 7");
    const int size = 14; // 3.5 mm at 4 pixels per millimetre
    // The radius: 1.85 x 14 = 25.9, rounded to 26, so the box runs from 174 to 226 across and from
    // 124 to 176 down.
    const int f = static_cast<int>(std::nearbyint(1.85 * size));
    EXPECT_EQ(box, (CanvasRect{200 - f, 150 - f, 200 + f, 150 + f}));
    const auto written = canvas->Written();
    // The canvas notes the texts in the order they were written, the caption first. The count must
    // hold before they are indexed.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].text, "Field 7");
    EXPECT_EQ(written[0].font.weight, 700);
    // The two heights are fixed distances from the centre at 150: 17 pixels above it for the
    // caption and 4 below it for the hectares.
    EXPECT_EQ(written[0].y, 150 - 17);
    EXPECT_EQ(written[1].text, "2.50");
    EXPECT_EQ(written[1].font.weight, 400);
    EXPECT_EQ(written[1].y, 150 + 4);
    for (const auto& text : written) {
        EXPECT_EQ(text.x, 200);
        // Only the horizontal part of the alignment is compared, since the same number can carry
        // other flags too.
        EXPECT_EQ(text.align & platform::kHorizontalAlignMask, unsigned{platform::AlignCentre});
    }
    // The circle's rim and its diameter.
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 40, 200 - f, 149, 200 - f + 3, 151), 0);
    // This window lies a few pixels inside the right rim, so what it finds is the diameter and not
    // the circle.
    EXPECT_GT(CountNear(image, QColor(0, 0, 0), 40, 200 + f - 8, 149, 200 + f - 4, 151), 0);
}

TEST_F(CaptionTest, CaptionLinesExpandTheirPlaceholders) {
    LoadStyle("caption.font.colour=black");
    Lingua().area = 12345;
    CanvasRect box;
    // DrawCaptionText takes one text and splits it at the carriage return, whereas
    // DrawCaptionLines is given its lines ready. The placeholder becomes 12345 / 10000 with two
    // decimals, "1.23", and the words round it stay.
    painter->DrawCaptionText(50, 50, box, 0, 0, "Plot\r{hectares} ha", 50, 50);
    const auto written = canvas->Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].text, "Plot");
    EXPECT_EQ(written[1].text, "1.23 ha");
}

} // namespace

namespace {

// One cell per picture: captions on panels of every shape with their pointers, a split circle,
// texts along a line, and the legend samples of the four kinds.
TEST_F(CaptionTest, CaptionsTextsAndSamplesMatchTheirGoldenImage) {
    // Four columns and the two rows of the atlas hold exactly the eight cells below. A ninth would
    // fall outside the picture unless the atlas grows as well.
    constexpr int kCellWidth = 160, kCellHeight = 110, kColumns = 4;
    struct Cell {
        const char* label;
        const char* keys;
        // Gets the cell's upper left corner, so that a picture is described by offsets and can
        // move to another cell.
        std::function<void(TstyleDraw2&, int left, int top)> draw;
    };
    // Builds the drawing function of a caption cell. The inner function captures by value, as it
    // is called long after the lines and offsets passed in here are gone.
    const auto caption = [](const std::vector<std::string>& lines, int dx, int dy, int anchorX, int anchorY) {
        return [=](TstyleDraw2& painter, int left, int top) {
            CanvasRect box;
            painter.DrawCaptionLines(left + dx, top + dy, box, true, 6, 6, lines, left + anchorX,
                                     top + anchorY);
        };
    };
    // A margin of 10 pixels inside the cell leaves a sample area of 140 by 90.
    const auto sample = [](TstyleDraw2& painter, int left, int top) {
        painter.DrawSample(CanvasRect{left + 10, top + 10, left + kCellWidth - 10, top + kCellHeight - 10});
    };
    const std::vector<Cell> cells = {
        {"bubble",
         "caption.background.type=elliptical bubble,caption.background.arrow type=bubble,"
         "caption.background.colour=yellow",
         caption({"Bubble"}, 70, 35, 140, 100)},
        {"round cornered",
         "caption.background.type=round cornered panel,caption.background.arrow type=sharp arrow,"
         "caption.background.shadow width=1,caption.font.bold=yes",
         caption({"Rounded", "two lines"}, 70, 40, 150, 100)},
        {"square",
         "caption.background.type=square panel,caption.background.arrow type=ring,"
         "caption.background.colour=light blue,caption.font.colour=red,caption.font.outline=yes",
         caption({"Square"}, 90, 40, 20, 95)},
        {"blob, shadowed font",
         "caption.background.type=square panel,caption.background.arrow type=blob,"
         "caption.font.shadow=yes,caption.font.shadow percent=20,caption.font.height=5",
         caption({"Shadow"}, 80, 40, 140, 95)},
        {"split circle", "caption.type=split circle",
         [](TstyleDraw2& painter, int left, int top) {
             // Set just before drawing, because the split circle takes its hectares from this
             // shared value.
             Lingua().area = 25000;
             CanvasRect box;
             painter.DrawCaption(left + 80, top + 55, box, 6, 6, "Field 7");
         }},
        {"text along", "type=text,font.height=14,font.colour=dark blue,font.translucency=30",
         [](TstyleDraw2& painter, int left, int top) {
             // The line goes down to the middle of the cell and up again, so the letters have to
             // follow a bend.
             painter.DrawTextAlong({{left + 5, top + 20}, {left + 80, top + 90}, {left + 155, top + 20}},
                                   "Along the valley", 24, 32, 0);
         }},
        {"line sample", "type=line,line.colour=dark green,line.width=0.5,line.finish.type=arrow", sample},
        {"polygon sample",
         "fill.type=cross hatch,fill.colour=light yellow,line.colour=dark red,legend.caption=Wood", sample},
    };
    QImage atlas = testsupport::WhiteImage(kCellWidth * kColumns, kCellHeight * 2);
    NotingCanvas atlasCanvas(&atlas);
    std::vector<std::string> labels;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cells fill the atlas row by row: number 5 goes to column 1 of row 1, with its corner at
        // (160, 110).
        const int left = static_cast<int>(i % kColumns) * kCellWidth;
        const int top = static_cast<int>(i / kColumns) * kCellHeight;
        Load(*painter, cells[i].keys);
        // The painter belongs to the fixture, so it is turned to the atlas here. The drawing
        // rectangle set below is narrowed to the one cell.
        painter->canvas = &atlasCanvas;
        painter->metresPerPixel = 1;
        painter->drawingRect = CanvasRect{left, top, left + kCellWidth, top + kCellHeight};
        cells[i].draw(*painter, left, top);
        labels.push_back(cells[i].label);
    }
    // Labels stand in the order of the cells, and the cell size goes with them, so that a
    // difference can be named by its cell.
    kvtest::ExpectMatchesGolden(atlas, "keyvalue_captions.png", kCellWidth, kCellHeight, labels);
}

} // namespace
