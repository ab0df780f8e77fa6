// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_TextW.h"

#include "platform/CanvasFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class TextWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        image = testsupport::WhiteImage(200, 120);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
        font.face = "Arial";
        font.height = -20;
        canvas->SelectFont(font);
        writer.measuringCanvas = canvas.get();
    }
    int Width(const std::string& text) const { return platform::MeasureText(font, text).width; }

    QImage image;
    std::unique_ptr<platform::PainterCanvas> canvas;
    platform::FontSpec font;
    TtextW writer;
};

TEST_F(TextWriterTest, LaysTextOutInLines) {
    struct Row {
        const char* text;
        std::vector<std::string> lines;
        std::string whole;
    };
    const Row rows[] = {
        {"", {}, ""},
        {"Plain", {"Plain"}, "Plain"},
        {"&#65;&#66;c", {"ABc"}, "ABc"},
        {"One\rTwo", {"One", "Two"}, "One\rTwo"},
        {"One\r\nTwo", {"One", "Two"}, "One\r\nTwo"},
        {"Dash\nkept", {"Dashkept"}, "Dash\nkept"},
        {"&#6x5;", {"A"}, "A"},                         // not digits: skipped
        {"&#55296;", {"\xEF\xBF\xBD"}, "\xEF\xBF\xBD"}, // a surrogate half
        {"&#70000;", {"\xEF\xBF\xBD"}, "\xEF\xBF\xBD"}, // beyond 16 bits
        {"Open &#65", {"Open "}, "Open "},              // left open: dropped
        {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
    };
    for (const Row& row : rows) {
        writer.SetText(row.text);
        EXPECT_EQ(writer.lines, row.lines) << row.text;
        EXPECT_EQ(writer.wholeText, row.whole) << row.text;
        EXPECT_EQ(writer.singleLine, row.lines.size() == 1) << row.text;
    }
}

TEST_F(TextWriterTest, MeasuresEachLineAsItGrows) {
    writer.SetText("Wide line\rab");
    const int cell = platform::MeasureText(font, "W").height;
    EXPECT_EQ(writer.lineHeight, cell);
    EXPECT_EQ(writer.lineWidths, (std::vector<int>{Width("Wide line"), Width("ab")}));
    EXPECT_EQ(writer.Width(), Width("Wide line"));
    EXPECT_EQ(writer.Extent(), (platform::CanvasSize{Width("Wide line"), 2 * cell}));
    // Each character's box runs from the line's width before it to its width with it.
    const platform::CanvasRect box = writer.CharBox(1, 1);
    EXPECT_EQ(box, (platform::CanvasRect{Width("a"), cell, Width("ab"), 2 * cell}));
    EXPECT_EQ(writer.CharBox(0, 0).left, 0);
    EXPECT_EQ(writer.CharBox(0, 0).right, Width("W"));
    // Places the text has not: the row's band, no width.
    EXPECT_EQ(writer.CharBox(9, 5).Width(), 0);
}

TEST_F(TextWriterTest, DrawsTheSecondLineOneLineLower) {
    canvas->SetBackgroundMode(platform::BackgroundMode::Transparent);
    writer.SetTextAndDraw(10, 10, "I\rI");
    const int cell = writer.lineHeight;
    int firstTop = -1, secondTop = -1;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = image.pixelColor(10 + Width("I") / 2, y).red() < 128;
        if (ink && firstTop < 0)
            firstTop = y;
        else if (ink && firstTop >= 0 && secondTop < 0 && y > firstTop + cell / 2 &&
                 image.pixelColor(10 + Width("I") / 2, y - 1).red() >= 128)
            secondTop = y;
    }
    ASSERT_GE(firstTop, 0);
    EXPECT_EQ(secondTop - firstTop, cell);
}

TEST_F(TextWriterTest, WithoutACanvasNothingIsMeasuredOrDrawn) {
    TtextW bare;
    bare.SetText("Text");
    EXPECT_EQ(bare.Width(), 0);
    EXPECT_EQ(bare.lineHeight, 0);
    bare.Draw(0, 0); // nowhere to draw: nothing happens
    EXPECT_EQ(bare.AnsiText(), "Text");
}

} // namespace
