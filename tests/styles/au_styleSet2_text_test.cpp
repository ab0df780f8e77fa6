// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of key=value styles: straight, spread, along bending lines, and their sizes.
#include "styles/au_styleSet2.h"

#include "platform/CanvasFont.h"
#include "tests/styles/KeyValueFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using kvtest::CountNear;
using kvtest::InkBox;
using kvtest::NotingCanvas;
using platform::CanvasRect;

namespace {

constexpr double kPi = 3.14159265358979323846;

class TextAlongTest : public kvtest::PainterOnImageTest {
protected:
    TextAlongTest() : PainterOnImageTest(400, 300) {}
    // A text style: its sizes are metres on the ground, one metre a pixel here.
    void LoadTextStyle(const std::string& keys) {
        LoadStyle("type=text," + keys);
        painter->metresPerPixel = 1;
    }
    // The angle (radians, y down) the world transform turns text written under it by.
    static double TurnOf(const platform::WorldTransform& world) { return std::atan2(world.m12, world.m11); }
};

TEST_F(TextAlongTest, SpreadTextFillsTheSegment) {
    LoadTextStyle("font.height=20");
    painter->DrawTextAlong({{40, 100}, {340, 100}}, "SPREAD", 24, 32, 0);
    const CanvasRect spread = InkBox(image);
    // Each of the five gaps may round by half a pixel; the letters' own side bearings are thin.
    EXPECT_NEAR(spread.left, 40, 3);
    EXPECT_NEAR(spread.right, 340, 5);
    EXPECT_LE(spread.bottom, 101);

    image.fill(Qt::white);
    painter->DrawTextAlong({{40, 100}, {340, 100}}, "SPREAD", 24, 0, 0);
    EXPECT_LT(InkBox(image).right, 200) << "left aligned, not spread";

    // Along a bending line the spread reaches from its start to its end as well.
    image.fill(Qt::white);
    painter->DrawTextAlong({{40, 200}, {190, 200}, {340, 200}}, "SPREAD", 24, 32, 0);
    const CanvasRect bent = InkBox(image);
    EXPECT_NEAR(bent.left, 40, 3);
    EXPECT_NEAR(bent.right, 340, 3);
}

TEST_F(TextAlongTest, OneCharacterIsNotSpread) {
    LoadTextStyle("font.height=20");
    painter->DrawTextAlong({{40, 100}, {340, 100}}, "W", 24, 32, 0);
    const CanvasRect ink = InkBox(image);
    EXPECT_NEAR(ink.left, 40, 3);
    EXPECT_LT(ink.right, 70);
}

TEST_F(TextAlongTest, TextsOfFivePixelsOrLessAreNotDrawn) {
    struct Row {
        int height;
        bool drawn;
    };
    for (const Row row : {Row{5, false}, Row{6, true}, Row{30, true}}) {
        image.fill(Qt::white);
        LoadTextStyle("font.height=" + std::to_string(row.height));
        painter->DrawTextAt(100, 100, 24, 0, "Height");
        EXPECT_EQ(InkBox(image).Width() > 0, row.drawn) << row.height;
        // A pixel height given by the caller counts the same way.
        image.fill(Qt::white);
        LoadTextStyle("font.height=30");
        painter->DrawTextAlong({{100, 100}, {150, 100}}, "Height", 24, 0, row.height);
        EXPECT_EQ(InkBox(image).Width() > 0, row.drawn) << row.height;
    }
}

TEST_F(TextAlongTest, CapitalsStandAsHighAsAsked) {
    LoadTextStyle("font.height=40");
    painter->DrawTextAt(50, 150, 24, 0, "HEH");
    const CanvasRect ink = InkBox(image);
    EXPECT_LE(ink.bottom, 151);
    // A capital's height is most of the ascent; the ascent is the asked height.
    EXPECT_NEAR(ink.Height(), 40 * 0.8, 4);
}

TEST_F(TextAlongTest, EachCharacterTurnsToItsOwnSegment) {
    LoadTextStyle("font.height=16");
    // Right along, then straight up.
    const TpixelPoints line = {{40, 250}, {240, 250}, {240, 20}};
    painter->DrawTextAlong(line, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 24, 0, 0);
    const auto written = canvas->Written();
    ASSERT_EQ(written.size(), 26u);
    int along = 0, up = 0;
    for (const auto& text : written) {
        const double turn = TurnOf(text.world);
        EXPECT_EQ(text.align, unsigned{platform::AlignCentre | platform::AlignBaseline});
        if (std::abs(turn) < 1e-6)
            ++along;
        else if (std::abs(turn + kPi / 2) < 1e-6)
            ++up;
        // The character's centre lies on the line.
        const double x = text.world.dx, y = text.world.dy;
        const bool onFirst = std::abs(y - 250) < 0.6 && x >= 40 && x <= 240;
        const bool onSecond = std::abs(x - 240) < 0.6 && y >= 20 && y <= 250;
        EXPECT_TRUE(onFirst || onSecond) << text.text << " at " << x << "," << y;
    }
    EXPECT_GT(along, 5);
    EXPECT_GT(up, 5);
    EXPECT_EQ(along + up, 26);
}

TEST_F(TextAlongTest, VerticalValuesPlaceTheTextAgainstTheLine) {
    struct Row {
        int vertical;
        const char* where;
    };
    for (const Row row : {Row{0, "below"}, Row{6, "across"}, Row{24, "above"}, Row{8, "above"}}) {
        image.fill(Qt::white);
        LoadTextStyle("font.height=30");
        painter->DrawTextAt(50, 150, row.vertical, 0, "HEH");
        const CanvasRect ink = InkBox(image);
        const std::string where = row.where;
        if (where == "below")
            EXPECT_GE(ink.top, 145) << row.vertical;
        else if (where == "above")
            EXPECT_LE(ink.bottom, 151) << row.vertical;
        else
            EXPECT_TRUE(ink.top < 150 && ink.bottom > 150) << row.vertical;
    }
}

TEST_F(TextAlongTest, TextAtAPointFollowsTheFontRotation) {
    LoadTextStyle("font.height=20,font.rotation=90");
    painter->DrawTextAt(200, 250, 24, 0, "UPWARDS");
    const CanvasRect ink = InkBox(image);
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    EXPECT_LE(ink.bottom, 252);
    EXPECT_LE(ink.right, 202);
}

TEST_F(TextAlongTest, OutlineWidthIsAPercentOfTheHeight) {
    LoadTextStyle("font.height=100,font.outline=yes,font.outline percent=4,font.outline colour=red");
    painter->DrawTextAt(20, 200, 24, 0, "O");
    ASSERT_EQ(canvas->strokes.size(), 1u);
    EXPECT_EQ(canvas->strokes[0].width, 4);
    EXPECT_EQ(canvas->strokes[0].colour, platform::RgbColour(255, 0, 0));
}

TEST_F(TextAlongTest, TranslucentAndShadowedTextsBlendOverWhatIsBelow) {
    image.fill(QColor(255, 0, 0));
    LoadTextStyle("font.height=60,font.colour=blue,font.translucency=50");
    painter->DrawTextAt(20, 200, 24, 0, "II");
    // Half blue over the red inside the letters, and nothing written in full colour.
    EXPECT_GT(CountNear(image, QColor(128, 0, 128), 4, 0, 0, 399, 299), 100);
    EXPECT_EQ(CountNear(image, QColor(0, 0, 255), 4, 0, 0, 399, 299), 0);

    image.fill(Qt::white);
    LoadTextStyle("font.height=60,font.shadow=yes,font.shadow percent=30,font.shadow intensity=60");
    painter->DrawTextAt(20, 200, 24, 0, "II");
    // The shadow: 6 pixels down and right, black at 30 % over white.
    EXPECT_GT(CountNear(image, QColor(178, 178, 178), 4, 0, 0, 399, 299), 50);
}

TEST_F(TextAlongTest, RegionHoldsTheLettersOutline) {
    LoadTextStyle("font.height=40");
    std::vector<TpixelPoints> region;
    painter->DrawTextAlong({{50, 150}, {150, 150}}, "O", 24, 0, 0, &region);
    // The outer and the inner ring of the O, within the ink.
    ASSERT_EQ(region.size(), 2u);
    const CanvasRect ink = InkBox(image);
    for (const TpixelPoints& figure : region)
        for (const auto& point : figure) {
            EXPECT_GE(point.x, ink.left - 1);
            EXPECT_LE(point.x, ink.right + 1);
            EXPECT_GE(point.y, ink.top - 1);
            EXPECT_LE(point.y, ink.bottom + 1);
        }
    painter->DrawTextAlong({{50, 150}, {150, 150}}, "O", 24, 0, 3, &region);
    EXPECT_TRUE(region.empty()) << "too small: no region either";
}

} // namespace
