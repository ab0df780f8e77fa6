// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_textOutline.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

// Checks the outlines that TtextOutline makes from text, mostly through the box around their
// points. The box starts inside out with huge limits, so the first point sets all four sides, and
// it stays inside out if there are no points. Face, height and angle must be set through Prepare
// before Outline is called; the tests then read the outlines it leaves in the painter.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

Box BoxOf(const TtextOutline& painter) {
    Box box;
    for (const auto& outline : painter.outlines)
        for (const auto& [x, y] : outline) {
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    return box;
}

void Prepare(TtextOutline& painter, double height, double angle) {
    painter.face = "Liberation Sans";
    painter.height = height;
    painter.angle = angle;
}

} // namespace

TEST(TtextOutline, CapitalOGivesTwoOutlinesEachClosedOnItsFirstPoint) {
    testsupport::QtTestApp();
    TtextOutline painter;
    Prepare(painter, 100, 0);
    painter.Outline("O", 500, 1000);
    ASSERT_EQ(painter.outlines.size(), 2u);
    for (const auto& outline : painter.outlines) {
        ASSERT_GT(outline.size(), 8u);
        EXPECT_EQ(outline.front(), outline.back());
        // Only neighbours are compared, so the closing point may equal the first one while a
        // doubled point within the outline fails.
        for (size_t i = 1; i < outline.size(); ++i)
            EXPECT_NE(outline[i], outline[i - 1]) << "repeated point " << i;
    }
    // The outlines are in output units about the point: a capital of a 100-unit font stands about
    // 70 units high (y grows upwards, the text hangs from the point).
    const Box box = BoxOf(painter);
    EXPECT_NEAR(box.maxY - box.minY, 71, 3);
    EXPECT_GE(box.minX, 500);
    EXPECT_LE(box.maxY, 1000);
    EXPECT_TRUE(painter.OwnsCanvas());
}

TEST(TtextOutline, EmptyTextGivesNoOutlinesAndClearEmpties) {
    testsupport::QtTestApp();
    TtextOutline painter;
    Prepare(painter, 100, 0);
    painter.Outline("", 0, 0);
    EXPECT_TRUE(painter.outlines.empty());
    painter.Outline("HI", 0, 0);
    // Neither letter has an enclosed hole, unlike the O above, which gives two outlines by itself.
    EXPECT_EQ(painter.outlines.size(), 2u); // one figure each
    painter.Clear();
    EXPECT_TRUE(painter.outlines.empty());
}

TEST(TtextOutline, BracketedScriptSuffixIsDroppedFromTheFace) {
    testsupport::QtTestApp();
    const platform::FontSpec font = TtextOutline::MakeFont(1000, 450, "Liberation Sans [Greek]", true, true);
    EXPECT_EQ(font.face, "Liberation Sans");
    // A negative height asks for the character height without the internal leading, as in Windows
    // fonts.
    EXPECT_EQ(font.height, -1000);
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(font.clipPrecision, platform::kClipLhAngles);
    // The clip flag that the font turned by 450 carries is absent at angle 0.
    EXPECT_EQ(TtextOutline::MakeFont(10, 0, "Liberation Sans", false, false).clipPrecision, 0);
}

TEST(TtextOutline, TextTurnedUpTheGridRunsUpwardsInOutputUnits) {
    testsupport::QtTestApp();
    // The text painter's angle for a baseline running up a grid whose y grows upwards.
    TtextOutline level;
    Prepare(level, 100, 0);
    level.Outline("HHHH", 0, 0);
    TtextOutline turned;
    Prepare(turned, 100, -std::numbers::pi / 2);
    turned.Outline("HHHH", 0, 0);
    const Box flat = BoxOf(level);
    const Box up = BoxOf(turned);
    // Four capitals in a row are much wider than high, so the long side of the box tells which way
    // the text runs.
    EXPECT_GT(flat.maxX - flat.minX, 2 * (flat.maxY - flat.minY));
    EXPECT_GT(up.maxY - up.minY, 2 * (up.maxX - up.minX));
    // Turning must keep the length of the text; the tolerance of 2 units allows for rounding in
    // the glyph outlines.
    EXPECT_NEAR(up.maxY - up.minY, flat.maxX - flat.minX, 2);
    // The text rises from its starting point at y 0; a turn the other way would put the box below
    // it.
    EXPECT_GE(up.minY, -1);
}
