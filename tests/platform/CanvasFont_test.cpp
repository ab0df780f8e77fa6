// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasFont.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

FontSpec Arial(int height) {
    FontSpec font;
    font.face = "Arial";
    font.height = height;
    return font;
}

TEST(CanvasFont, MeasuresTheFontsCell) {
    testsupport::QtTestApp();
    const FontMeasures measures = MeasureFont(Arial(-40));
    EXPECT_GT(measures.ascent, 0);
    EXPECT_GT(measures.descent, 0);
    EXPECT_DOUBLE_EQ(measures.cellHeight, measures.ascent + measures.descent);
    // A character height of 40 is the em: the ascent and descent together reach beyond it.
    EXPECT_GT(measures.cellHeight, 40);
    EXPECT_NEAR(measures.cellHeight, MeasureText(Arial(-40), "x").height, 1);
    // A cell height asked for is the cell.
    EXPECT_NEAR(MeasureFont(Arial(50)).cellHeight, 50, 1);
}

TEST(CanvasFont, CharacterWidthsAddUpToTheAdvance) {
    testsupport::QtTestApp();
    const FontSpec font = Arial(-100);
    const std::string text = "jAW\xC3\xA9";
    const std::vector<CharacterWidths> widths = MeasureCharacters(font, text);
    ASSERT_EQ(widths.size(), 4u);
    double total = 0;
    for (const CharacterWidths& width : widths) {
        EXPECT_GT(width.b, 0);
        total += width.a + width.b + width.c;
    }
    EXPECT_NEAR(total, MeasureText(font, text).width, 1);
    // The hook of a j reaches back over its origin.
    EXPECT_LT(widths[0].a, 0);
    EXPECT_TRUE(MeasureCharacters(font, "").empty());
}

} // namespace
