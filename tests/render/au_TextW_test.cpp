// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_TextW.h"

#include "base/nFont.h"
#include "tests/base/RecordingCanvas.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// Liberation Sans at an em of 100 pixels: advances A 66.70, B 66.70, i 22.22, W 94.38; a cell
// of 111.7 (ascent 90.5 + descent 21.2).
constexpr int kLineHeight = 112;

// Tests how TtextW splits text into lines, turns numeric character codes into characters, measures
// the result and draws it. Measuring and drawing go through two separate canvas pointers; the
// fixture sets only the measuring one, with a fixed font so that widths can be given as numbers,
// and tests that draw add a recording canvas. SetText fills the lines, their widths and the line
// height that the later calls read.
struct MeasuredText : ::testing::Test {
    MeasuredText() : app(testsupport::QtTestApp()), measuring(96) {
        measuring.SelectFont(MakeTextFont(100, false, false, "Liberation Sans"));
        layout.measuringCanvas = &measuring;
    }
    // Members are initialised in the order they are declared, so the Qt application exists before
    // the measuring canvas and its fonts are set up.
    QApplication& app;
    platform::MeasuringCanvas measuring;
    TtextW layout;
};

} // namespace

TEST_F(MeasuredText, LayoutTable) {
    struct Row {
        const char* label;
        std::u16string text;
        std::vector<std::u16string> lines;
        std::vector<int> widths;
        std::u16string whole;
    };
    // Widths are the summed advances, rounded: "Ai" is 66.70 + 22.22 = 88.92, so 89, and "Wi" is
    // 94.38 + 22.22 = 116.60, so 117. A width of -1 means that the line's width is not compared.
    const Row rows[] = {
        {"plain", u"AB", {u"AB"}, {133}, u"AB"},
        {"character code", u"&#65;B", {u"AB"}, {133}, u"AB"},
        {"only digits count in a code", u"&#6x5;i", {u"Ai"}, {89}, u"Ai"},
        {"carriage return splits", u"A\rWi", {u"A", u"Wi"}, {67, 117}, u"A\rWi"},
        {"line feed is dropped from the line", u"A\r\nB", {u"A", u"B"}, {67, 67}, u"A\r\nB"},
        {"code without its semicolon stays text", u"A&#66", {u"A&#66"}, {-1}, u"A&#66"},
        {"empty", u"", {}, {}, u""},
    };
    for (const Row& row : rows) {
        layout.SetText(row.text);
        EXPECT_EQ(layout.lines, row.lines) << row.label;
        EXPECT_EQ(layout.wholeText, row.whole) << row.label;
        // Must stop the test on a mismatch, as the loop below indexes both lists by the expected
        // count.
        ASSERT_EQ(layout.lineWidths.size(), row.widths.size()) << row.label;
        for (size_t i = 0; i < row.widths.size(); ++i) {
            if (row.widths[i] >= 0) {
                EXPECT_NEAR(layout.lineWidths[i], row.widths[i], 1) << row.label << " line " << i;
            }
        }
        EXPECT_EQ(layout.LineCount(), static_cast<int>(row.lines.size())) << row.label;
        EXPECT_EQ(layout.singleLine, row.lines.size() == 1) << row.label;
        if (row.lines.empty()) {
            EXPECT_EQ(layout.lineHeight, 0);
            EXPECT_EQ(layout.Width(), 0);
        } else {
            EXPECT_EQ(layout.lineHeight, kLineHeight) << row.label;
        }
    }
    // The code left as text is measured like the rest of its line.
    layout.SetText(u"A&#66");
    // A lone A is only 67 wide, so a total past 150 shows that the characters of the unfinished
    // code are counted too.
    EXPECT_GT(layout.Width(), 150);
}

TEST_F(MeasuredText, CharacterBoxesAndExtent) {
    layout.SetText(u"AB\rWi");
    EXPECT_EQ(layout.CharBox(0, 0), (platform::CanvasRect{0, 0, 67, kLineHeight}));
    EXPECT_EQ(layout.CharBox(1, 0), (platform::CanvasRect{67, 0, 133, kLineHeight}));
    // The first argument is the character and the second the line, so this is the "i" of "Wi": it
    // starts where W ends, at about 94, and ends at about 117.
    const platform::CanvasRect second = layout.CharBox(1, 1);
    EXPECT_NEAR(second.left, 94, 1);
    EXPECT_NEAR(second.right, 117, 1);
    EXPECT_EQ(second.top, kLineHeight);
    EXPECT_EQ(second.bottom, 2 * kLineHeight);
    // The extent takes the widest line, "AB" at 133 rather than "Wi" at 117, and the height of
    // both lines.
    EXPECT_NEAR(layout.Extent().width, 133, 1);
    EXPECT_EQ(layout.Extent().height, 2 * kLineHeight);
    EXPECT_EQ(layout.AnsiText(), "AB\rWi");
}

TEST_F(MeasuredText, DrawWritesEachLineOneLineHeightLower) {
    testsupport::RecordingCanvas target;
    layout.drawingCanvas = &target;
    layout.SetTextAndDraw(10, 20, u"A\rB");
    const auto texts = target.OfKind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "A");
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{10, 20}));
    EXPECT_EQ(texts[1].text, "B");
    EXPECT_EQ(texts[1].points[0], (platform::CanvasPoint{10, 20 + kLineHeight}));

    // Without a measuring canvas nothing is drawn.
    TtextW unmeasured;
    unmeasured.drawingCanvas = &target;
    unmeasured.SetTextAndDraw(0, 0, u"A");
    // The target is the one used above, so a stray draw would show up as a third text.
    EXPECT_EQ(target.OfKind("text").size(), 2u);
}

// Drawing the lines only draws what laying the text out and drawing it draws, and keeps the
// same lines and text, whatever the breaks and character references.
TEST_F(MeasuredText, DrawingTheLinesDrawsAsLayingOutAndDrawing) {
    // The samples cover a break inside the text, at its end and on its own, a complete and an
    // incomplete code, empty text and letters outside ASCII.
    for (const std::u16string& text :
         {std::u16string(u"Q12345"), std::u16string(u"A\rB"), std::u16string(u"A\r\nB\r"), std::u16string(u"\r"),
          std::u16string(u"x&#65;y&#66"), std::u16string(u""), std::u16string(u"\u00e9t\u00e9\rW i")}) {
        SCOPED_TRACE(TtextW::Utf8Of(text));
        testsupport::RecordingCanvas laidOut, drawn;
        TtextW full;
        // Both objects share one measuring canvas but draw on separate recorders, so a difference
        // can only come from the way they draw.
        full.measuringCanvas = &measuring;
        full.drawingCanvas = &laidOut;
        full.SetTextAndDraw(3, 7, text);
        TtextW lines;
        lines.measuringCanvas = &measuring;
        lines.drawingCanvas = &drawn;
        lines.DrawLines(3, 7, text);
        // Equal counts must hold before the loop reads both recordings by the same index.
        ASSERT_EQ(drawn.calls.size(), laidOut.calls.size());
        for (size_t i = 0; i < drawn.calls.size(); ++i) {
            EXPECT_EQ(drawn.calls[i].kind, laidOut.calls[i].kind);
            EXPECT_EQ(drawn.calls[i].text, laidOut.calls[i].text);
            EXPECT_EQ(drawn.calls[i].points, laidOut.calls[i].points);
            EXPECT_EQ(drawn.calls[i].textAlign, laidOut.calls[i].textAlign);
        }
        EXPECT_EQ(lines.lines, full.lines);
        EXPECT_EQ(lines.wholeText, full.wholeText);
        // The line height is compared only where there is a second line for it to place.
        if (full.lines.size() > 1) {
            EXPECT_EQ(lines.lineHeight, full.lineHeight);
        }
    }
    // Without a measuring canvas nothing is drawn.
    testsupport::RecordingCanvas target;
    TtextW unmeasured;
    unmeasured.drawingCanvas = &target;
    unmeasured.DrawLines(0, 0, u"A\rB");
    EXPECT_TRUE(target.calls.empty());
}
