// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "tests/support/GermanLocale.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using platform::RgbColour;

namespace {

// The style manager behind StyleMan() is shared by all tests in the process, so it is freed on
// both sides of each test. A value such as the pixelsPerMM of 4 set further down is never put back
// by hand and relies on this to stay out of the next test.
class KeyValueStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        FreeStyleMan();
    }
    void TearDown() override { FreeStyleMan(); }

    // The painter loaded with the keys of a comma text, as a style set hands them over.
    void Load(TstyleDraw2& painter, const std::string& commaText) {
        // SetCommaText does the splitting, and it must keep a colour whole: fill.colour=10,20,30
        // arrives as one key and not as three pieces, or the colour rows below would fail.
        TstringKeys keys;
        keys.SetCommaText(commaText);
        painter.LoadKeys(keys.items);
    }
};

} // namespace

TEST_F(KeyValueStyleTest, StyleSetFilesGetTheDefaultAndSingleEditStyles) {
    testsupport::TempFolder folder;
    const struct {
        const char* label;
        // A null pointer and an empty string are different cases here: the first gives a path
        // where nothing was written, the second a real file with no content. Both must leave the
        // set with its two built-in styles.
        const char* file; // nullptr: no file
        std::vector<std::string> names;
    } rows[] = {
        {"a section header goes", "[styles]\nroads=type=line\n", {"default", "roads", "singleedit"}},
        {"default is not doubled",
         "default=type=compound\nwater=type=polygon\n",
         {"default", "water", "singleedit"}},
        {"a header only", "[x]", {"default", "singleedit"}},
        {"an empty file", "", {"default", "singleedit"}},
        {"no file", nullptr, {"default", "singleedit"}},
        {"dotted names are one style",
         "roads.major=type=line\r\nroads.minor=type=line\r\n",
         {"default", "roads", "singleedit"}},
    };
    for (const auto& row : rows) {
        // A fresh set for each row, so that names read from one file cannot satisfy the
        // expectations of the next.
        TstyleSet2 set;
        const std::string path = row.file ? folder.write("set.uxl", row.file) : folder.file("missing.uxl");
        set.Load(path);
        EXPECT_EQ(set.Path(), path);
        EXPECT_EQ(set.StyleNames(), row.names) << row.label;
        // CurrentKeys answers for the style selected last, so each check needs its Select first.
        // The row that brings its own default style uses the same type=compound as the built-in
        // one, which is why a single expectation serves the whole table.
        set.Select("default");
        ASSERT_NE(set.CurrentKeys(), nullptr) << row.label;
        EXPECT_EQ(set.CurrentKeys()->CommaText(), "type=compound") << row.label;
        set.Select("singleedit");
        ASSERT_NE(set.CurrentKeys(), nullptr) << row.label;
        // An existing style without keys gives an empty list, not null. Null is kept for names the
        // set cannot resolve, as the next test shows with rivers.
        EXPECT_EQ(set.CurrentKeys()->Count(), 0) << row.label;
    }
}

TEST_F(KeyValueStyleTest, SelectingStylesByDottedNameOrWrittenOutWhole) {
    testsupport::TempFolder folder;
    TstyleSet2 set;
    TstyleDraw2 painter;
    int notified = 0;
    // The callback is set before Load so that the count also shows whether loading notifies. It
    // holds references to locals, so the set must not select anything once they are gone.
    set.onSelect = [&](TstyleSet2& selected) {
        ++notified;
        painter.LoadFromSet(selected);
    };
    // The first equals sign ends the style name and the rest is its key list, so roads.major
    // becomes a branch under roads with three keys.
    set.Load(folder.write("roads.uxl", "roads.major=type=line,line.colour=200,0,0,line.width=0.5\n"));

    set.Select("roads.major");
    ASSERT_NE(set.CurrentKeys(), nullptr);
    // The commas inside 200,0,0 stay within one key while the other commas separate keys, giving
    // three items and not five.
    EXPECT_EQ(set.CurrentKeys()->items,
              (std::vector<std::string>{"type=line", "line.colour=200,0,0", "line.width=0.5"}));
    EXPECT_EQ(painter.kind, 2);
    EXPECT_EQ(painter.line.main.colour, RgbColour(200, 0, 0));
    EXPECT_DOUBLE_EQ(painter.line.main.width, 0.5);

    set.Select("roads");
    ASSERT_NE(set.CurrentKeys(), nullptr) << "the branch exists, with no keys of its own";
    // Selecting the bare branch does not inherit from roads.major: the list is empty and the
    // painter falls back from a line, kind 2, to the default polygon, kind 6.
    EXPECT_EQ(set.CurrentKeys()->Count(), 0);
    EXPECT_EQ(painter.kind, 6);

    // A name with an equals sign carries its own keys, which need not be in the file. The whole
    // text stays the current name, and as no type key is given the kind remains 6.
    set.Select("generated=fill.colour=red,fill.type=solid");
    EXPECT_EQ(set.CurrentName(), "generated=fill.colour=red,fill.type=solid");
    EXPECT_EQ(painter.kind, 6);
    EXPECT_EQ(painter.fill.colour, RgbColour(255, 0, 0));
    EXPECT_EQ(painter.fill.type, 1);

    // An unknown name still counts as a selection: the callback runs with null keys and the
    // painter must cope, replacing the red fill of the previous style with its defaults.
    set.Select("rivers");
    EXPECT_EQ(set.CurrentKeys(), nullptr);
    EXPECT_EQ(painter.kind, 6) << "no style: the defaults, a polygon";
    EXPECT_EQ(painter.fill.colour, kLightGrey);
    EXPECT_EQ(painter.fill.translucency, 40);

    set.Select("generated");
    ASSERT_NE(set.CurrentKeys(), nullptr);
    // The keys written out earlier under this name were not stored with it, so selecting the name
    // alone finds an empty list.
    EXPECT_EQ(set.CurrentKeys()->Count(), 0);
    // One call for each of the five Select calls, including the one that found nothing, and none
    // for Load.
    EXPECT_EQ(notified, 5);
}

TEST_F(KeyValueStyleTest, PartsStartFromTheirDefaults) {
    TstyleDraw2 painter;
    // An empty key list still goes through the full loading path, so these are the values a style
    // gets for whatever it leaves out. Changing one of them alters the look of every style that
    // relies on it.
    Load(painter, "");
    EXPECT_EQ(painter.kind, 6);
    EXPECT_EQ(painter.units, 2);
    EXPECT_EQ(painter.base, "default");
    EXPECT_FALSE(painter.hasSymbol);
    EXPECT_EQ(painter.legendCaption, "Abc");
    EXPECT_TRUE(painter.rectangular);

    const Tfill2& fill = painter.fill;
    EXPECT_EQ(fill.type, 1);
    EXPECT_EQ(fill.colour, kLightGrey);
    EXPECT_EQ(fill.translucency, 40);
    // This flag tells a colour that was asked for from the default grey, which the colour value
    // alone cannot do.
    EXPECT_FALSE(fill.colourGiven);
    EXPECT_DOUBLE_EQ(fill.hatchSpacing, 2.0);
    EXPECT_DOUBLE_EQ(fill.symbolSpacing, 5.0);
    EXPECT_DOUBLE_EQ(fill.dotSize, 0.5);
    EXPECT_EQ(fill.dotColour, 0u);

    const TsimpleLine2& main = painter.line.main;
    EXPECT_EQ(main.type, 20);
    EXPECT_DOUBLE_EQ(main.width, 0.2);
    EXPECT_DOUBLE_EQ(main.gap, 1.0);
    EXPECT_DOUBLE_EQ(main.dot, 0.4);
    EXPECT_DOUBLE_EQ(main.dash, 1.5);
    EXPECT_EQ(main.dotColour, kNoColour);
    EXPECT_EQ(main.effectWord, "none");
    EXPECT_DOUBLE_EQ(main.effectWidth, 8.0);
    EXPECT_DOUBLE_EQ(main.effectSpacing, 8.0);
    EXPECT_EQ(main.effectColour, kLightGrey);
    EXPECT_EQ(main.effectTranslucency, 50);
    for (const TsimpleLine2* line :
         {&painter.line.leftEdge, &painter.line.rightEdge, &painter.line.centreLine})
        EXPECT_EQ(line->type, 19) << "edges and the centre line start as none";
    EXPECT_EQ(painter.line.symbol.index, 0);
    EXPECT_EQ(painter.line.start.type, 0);
    EXPECT_DOUBLE_EQ(painter.line.start.size, 3.0);

    EXPECT_EQ(painter.symbol.name, "basic.solid circle");
    EXPECT_DOUBLE_EQ(painter.symbol.size, 4.0);
    EXPECT_EQ(painter.symbol.character, "?");

    const Tcaption2& caption = painter.caption;
    EXPECT_EQ(caption.type, 1);
    EXPECT_EQ(caption.labelChoice, 1);
    EXPECT_TRUE(caption.visible);
    EXPECT_EQ(caption.verticalAlignment, 50);
    EXPECT_EQ(caption.words, "unnamed");
    EXPECT_EQ(caption.font.shadowIntensity, 40);
    EXPECT_EQ(caption.font.fontName, "Arial");
    EXPECT_DOUBLE_EQ(caption.font.height, 3.5);
    EXPECT_EQ(caption.panel.colour, RgbColour(255, 255, 255));
    EXPECT_EQ(caption.panel.arrowType, 2);
    EXPECT_DOUBLE_EQ(caption.panel.margin, 0.6);
}

// Each row loads a style and checks where its keys went.
TEST_F(KeyValueStyleTest, KeysGoToTheirParts) {
    const struct {
        const char* keys;
        // The lambdas take auto&, which std::function resolves to a const painter, so a check can
        // read the result but not alter it.
        std::function<void(const TstyleDraw2&)> check;
    } rows[] = {
        {"fill.colour=10,20,30",
         [](auto& p) {
             EXPECT_EQ(p.fill.colour, RgbColour(10, 20, 30));
             EXPECT_TRUE(p.fill.colourGiven);
         }},
        {"line.colour=red",
         [](auto& p) {
             EXPECT_EQ(p.kind, 6) << "a polygon whose outline is red";
             EXPECT_EQ(p.line.main.colour, RgbColour(255, 0, 0));
         }},
        {"type=text",
         [](auto& p) {
             EXPECT_EQ(p.kind, 20);
             // The type key alone moves the units from the default 2 to 0. In the next row a units
             // key following it sets them back to 2.
             EXPECT_EQ(p.units, 0) << "text sizes are metres on the ground";
         }},
        {"type=text,units=mm", [](auto& p) { EXPECT_EQ(p.units, 2); }},
        {"units=metres", [](auto& p) { EXPECT_EQ(p.units, 0); }},
        {"type=line,type=hexagon",
         [](auto& p) { EXPECT_EQ(p.kind, 2) << "an unknown type leaves the kind"; }},
        {"type=point", [](auto& p) { EXPECT_EQ(p.kind, 1); }},
        {"type=compound", [](auto& p) { EXPECT_EQ(p.kind, 53); }},
        {"symbol.type=none",
         [](auto& p) {
             // The flag records that a symbol key was present, even one that asks for no symbol.
             // Index -1 stands for none and -2 for a font character, while the named symbols in
             // this table have indexes above 1000000.
             EXPECT_TRUE(p.hasSymbol);
             EXPECT_EQ(p.symbol.index, -1);
         }},
        {"symbol.type=font,symbol.character=A,symbol.font=Serif",
         [](auto& p) {
             EXPECT_EQ(p.symbol.index, -2);
             EXPECT_EQ(p.symbol.character, "A");
             EXPECT_EQ(p.symbol.fontName, "Serif");
         }},
        {"symbol.type=Solid Circle,symbol.size=2.5,symbol.coloured=yes",
         [](auto& p) {
             EXPECT_EQ(p.symbol.index, 1000001);
             EXPECT_DOUBLE_EQ(p.symbol.size, 2.5);
             EXPECT_TRUE(p.symbol.coloured);
         }},
        {"line.left edge.width=0.5",
         [](auto& p) {
             EXPECT_EQ(p.line.leftEdge.type, 20) << "a line key turns the edge on";
             EXPECT_DOUBLE_EQ(p.line.leftEdge.width, 0.5);
         }},
        {"line.right edge.effect.type=embankment",
         [](auto& p) {
             EXPECT_EQ(p.line.rightEdge.type, 19) << "an effect key does not";
             EXPECT_EQ(p.line.rightEdge.effect, 22);
         }},
        {"line.centre line.type=dashed,line.centre line.nonsense=4",
         [](auto& p) { EXPECT_EQ(p.line.centreLine.type, 21); }},
        {"line.right edge.nonsense=4", [](auto& p) { EXPECT_EQ(p.line.rightEdge.type, 19); }},
        {"line.effect.type=zigzag,line.effect.colour=red,line.effect.colour2=blue",
         [](auto& p) {
             EXPECT_EQ(p.line.main.effect, 1);
             EXPECT_EQ(p.line.main.effectWord, "zigzag");
             EXPECT_EQ(p.line.main.effectColour, RgbColour(255, 0, 0));
             EXPECT_EQ(p.line.main.effectColour2, RgbColour(0, 0, 255));
         }},
        {"line.effect.type=swirl",
         [](auto& p) {
             // The effect number falls back to 0 for a word that is not known, so the number alone
             // cannot tell an unknown effect from none.
             EXPECT_EQ(p.line.main.effect, 0);
             EXPECT_EQ(p.line.main.effectWord, "swirl") << "the word is kept";
         }},
        {"line.start.type=squat arrow,line.start.size=2,line.finish.type=hammerhead",
         [](auto& p) {
             EXPECT_EQ(p.line.start.type, 4);
             EXPECT_DOUBLE_EQ(p.line.start.size, 2);
             EXPECT_EQ(p.line.finish.type, 10);
         }},
        {"line.symbol alignment=symbol baseline follows line,line.second symbol.type=cross",
         [](auto& p) {
             EXPECT_EQ(p.line.symbolAlignment, 3);
             EXPECT_EQ(p.line.secondSymbol.index, 1000122);
         }},
        {"line.type=dashed,line.white background=1,line.dot colour=blue",
         [](auto& p) {
             EXPECT_EQ(p.line.main.type, 21);
             EXPECT_TRUE(p.line.main.whiteBackground);
             EXPECT_EQ(p.line.main.dotColour, RgbColour(0, 0, 255));
         }},
        {"caption.visible=No", [](auto& p) { EXPECT_TRUE(p.caption.visible) << "only the exact no hides"; }},
        {"caption.visible=no", [](auto& p) { EXPECT_FALSE(p.caption.visible); }},
        {"caption.vertical alignment=abc", [](auto& p) { EXPECT_EQ(p.caption.verticalAlignment, 50); }},
        {"caption.vertical alignment=12.7", [](auto& p) { EXPECT_EQ(p.caption.verticalAlignment, 12); }},
        {"caption=ignored,caption.type=split circle,caption.label choice=area,caption.words=Hello",
         [](auto& p) {
             EXPECT_EQ(p.caption.type, 2);
             EXPECT_EQ(p.caption.labelChoice, 3);
             EXPECT_EQ(p.caption.words, "Hello");
         }},
        {"caption.font.height=5,caption.font.bold=yes,caption.background.type=square panel,"
         "caption.background.border.colour=red",
         [](auto& p) {
             EXPECT_DOUBLE_EQ(p.caption.font.height, 5);
             EXPECT_TRUE(p.caption.font.bold);
             EXPECT_EQ(p.caption.panel.type, 2);
             // The key passes through three levels, caption to background to border, and each
             // level strips its own part of the name before handing on the rest.
             EXPECT_EQ(p.caption.panel.border.colour, RgbColour(255, 0, 0));
         }},
        {"font.bold=yes,font.italic=true,font.justifyh=right,font.justifyv=middle,font.translucency=30.9",
         [](auto& p) {
             // Keys that begin with font go to textFont, a different font from the caption's,
             // which is reached through caption.font.
             EXPECT_TRUE(p.textFont.bold);
             EXPECT_FALSE(p.textFont.italic) << "switches are on for yes or 1 only";
             EXPECT_EQ(p.textFont.horizontalJustification, 2);
             EXPECT_EQ(p.textFont.verticalJustification, 1);
             // Whole-number values given with decimals are cut, not rounded: 30.9 becomes 30, just
             // as the vertical alignment 12.7 becomes 12.
             EXPECT_EQ(p.textFont.translucency, 30);
         }},
        {"fill.opacity=30",
         [](auto& p) {
             // Opacity is stored as its complement, 100 - 30 = 70, and it marks the colour as
             // given although no colour key was present.
             EXPECT_EQ(p.fill.translucency, 70);
             EXPECT_TRUE(p.fill.colourGiven);
         }},
        {"fill.fill.hatch spacing=3,fill.second hatch spacing=4mm",
         [](auto& p) {
             // A repeated fill prefix is accepted, and in 4mm only the leading number is read,
             // without converting the unit.
             EXPECT_DOUBLE_EQ(p.fill.hatchSpacing, 3);
             EXPECT_DOUBLE_EQ(p.fill.secondHatchSpacing, 4);
         }},
        {"fill.hatch line.colour=green",
         [](auto& p) {
             EXPECT_EQ(p.fill.hatchLine.colour, RgbColour(0, 255, 0));
             EXPECT_FALSE(p.fill.alternate);
         }},
        {"fill.second hatch line.colour=blue",
         [](auto& p) {
             EXPECT_EQ(p.fill.secondHatchLine.colour, RgbColour(0, 0, 255));
             // Any of the second hatch line or second symbol keys tested here switches the
             // alternate pattern on by itself, while the first hatch line above leaves it off.
             EXPECT_TRUE(p.fill.alternate);
         }},
        {"fill.second fill symbol.type=rock",
         [](auto& p) {
             EXPECT_EQ(p.fill.secondFillSymbol.index, 1000106);
             EXPECT_TRUE(p.fill.alternate);
         }},
        {"fill.type=,fill.dot colour=red,fill.symbols spill out=yes,fill.randomness=1.5",
         [](auto& p) {
             // An empty type is not the same as a missing one: it gives -1, where leaving the key
             // out keeps the default 1.
             EXPECT_EQ(p.fill.type, -1);
             EXPECT_EQ(p.fill.dotColour, RgbColour(255, 0, 0));
             EXPECT_TRUE(p.fill.symbolsSpillOut);
             EXPECT_DOUBLE_EQ(p.fill.randomness, 1.5);
         }},
        {"legend.hide=1,legend.caption=Roads,legend.description=all,legend.straight line=yes,"
         "legend.symbol group=yes,legend.rectangular=no",
         [](auto& p) {
             EXPECT_TRUE(p.legendHide);
             EXPECT_EQ(p.legendCaption, "Roads");
             EXPECT_EQ(p.legendDescription, "all");
             EXPECT_TRUE(p.straightLine);
             EXPECT_TRUE(p.symbolGroup);
             EXPECT_FALSE(p.rectangular);
         }},
        {"base=roads", [](auto& p) { EXPECT_EQ(p.base, "roads"); }},
        {"fields.area.caption=Area",
         [](auto& p) {
             // ASSERT leaves only this lambda, which is enough to keep ColumnName(0) from being
             // asked of an empty list.
             ASSERT_EQ(p.columns.Count(), 1);
             EXPECT_EQ(p.columns.ColumnName(0), "area");
         }},
        {"fields.99999999.name=far",
         [](auto& p) { EXPECT_EQ(p.columns.Count(), 0) << "no list of empty places"; }},
        {"nonsense=1,fill=2,line.width",
         [](auto& p) {
             // Three kinds of useless key in one row: an unknown name, a part without a field, and
             // a field without an equals sign. Each must leave the defaults as they were.
             EXPECT_EQ(p.kind, 6);
             EXPECT_DOUBLE_EQ(p.line.main.width, 0.2);
             EXPECT_EQ(p.fill.type, 1);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        // Loading does not reset everything, as the pointer type in the next test shows, so
        // reusing one painter would let rows affect each other.
        TstyleDraw2 painter;
        Load(painter, row.keys);
        row.check(painter);
    }
}

TEST_F(KeyValueStyleTest, APanelKeepsThePointerTypeOfTheLastStyleThatSetOne) {
    TstyleDraw2 painter;
    Load(painter, "caption.background.arrow type=blob");
    EXPECT_EQ(painter.caption.panel.arrowType, 4);
    // This style has no arrow type key, yet the result is the 4 of the previous load and not the
    // default 2.
    Load(painter, "caption.background.type=square panel");
    EXPECT_EQ(painter.caption.panel.arrowType, 4);
}

TEST_F(KeyValueStyleTest, SizesBecomePixelsByTheStylesUnits) {
    // With 4 pixels to the millimetre, 0.2 in units 2 is 0.8 and rounds to 1. Units 0 divide by
    // metres per pixel instead: 7 / 2 = 3.5 gives 4, and -3 / 0.5 keeps its sign as -6. The 0.5 /
    // 2 = 0.25 row gives 1, so a small size does not vanish, while 0 stays 0.
    StyleMan().pixelsPerMM = 4;
    TstyleDraw2 painter;
    const struct {
        int units;
        double metresPerPixel, size;
        int pixels;
    } rows[] = {{2, 1, 0.2, 1},   {2, 1, 1.5, 6}, {0, 2, 0.5, 1}, {0, 2, 0, 0},    {0, 2, 7, 4},
                {0, 0.5, -3, -6}, {1, 1, 10, 3},  {3, 1, 1, 102}, {4, 1, 72, 102}, {7, 1, 2, 8}};
    for (const auto& row : rows) {
        painter.units = row.units;
        painter.metresPerPixel = row.metresPerPixel;
        EXPECT_EQ(painter.SizeToPixels(row.size), row.pixels)
            << row.size << " in units " << row.units << " at " << row.metresPerPixel << " m/px";
    }
    painter.units = 0;
    painter.metresPerPixel = 0.1;
    Load(painter, "units=metres,line.width=0.5");
    // The scale is set again after loading, so the pen width does not depend on what Load does to
    // it. In metres 0.5 / 0.1 gives 5 pixels; millimetres would give only 0.5 x 4 = 2.
    painter.metresPerPixel = 0.1;
    platform::PenSpec pen;
    painter.line.main.ApplyPen(pen);
    EXPECT_EQ(pen.width, 5) << "the parts convert through the painter";
}

TEST_F(KeyValueStyleTest, PreparingFadesPatternFillsAndTurnsLineEndsOnForLines) {
    TstyleDraw2 painter;
    Load(painter, "fill.type=left hatch,fill.colour=red,fill.fade=50");
    // Fading by 50 moves each channel halfway to white: red is already 255, and the zeros become
    // 127.5, rounded to 128.
    EXPECT_EQ(painter.fill.colour, RgbColour(255, 128, 128));
    Load(painter, "fill.type=solid,fill.colour=red,fill.fade=50");
    EXPECT_EQ(painter.fill.colour, RgbColour(255, 0, 0)) << "a solid fill is never faded";
    EXPECT_FALSE(painter.line.endsOn);
    Load(painter, "type=line,line.start.type=arrow");
    EXPECT_TRUE(painter.line.endsOn) << "ends set in a line style are drawn on the map too";
    Load(painter, "type=point,symbol.colour=-1");
    EXPECT_EQ(painter.symbol.colour, 0u) << "no colour becomes black";
}

TEST_F(KeyValueStyleTest, RealKeysAreWrittenWithAPointInAnyLocale) {
    // The German locale writes decimals with a comma, which is also the separator in key lists.
    // The object must live to the end of the test, since reading the values back has to work under
    // that locale too.
    testsupport::GermanLocale german;
    TstyleDraw2 painter;
    painter.SetKeyReal("fill.hatch spacing", 2.5);
    EXPECT_DOUBLE_EQ(painter.fill.hatchSpacing, 2.5);
    painter.SetKeyText("line.width=0.35");
    EXPECT_DOUBLE_EQ(painter.line.main.width, 0.35);
    painter.SetKeyText("line.width");
    EXPECT_DOUBLE_EQ(painter.line.main.width, 0.35) << "a line without = is ignored";
}

TEST_F(KeyValueStyleTest, TheTranslucencyPainterBlendsOrMasks) {
    QImage image = testsupport::WhiteImage(40, 20);
    // A known grey under everything lets each expected colour below be worked out by hand.
    image.fill(QColor(200, 200, 200));
    {
        // The inner block ends the canvas before any pixel is read, so that painting on the image
        // is finished by then.
        platform::PainterCanvas canvas(&image);
        Ttranslucent& painter = Translucent();
        painter.FillRect(canvas, platform::CanvasRect{0, 0, 10, 10}, 60, RgbColour(255, 0, 0));
        EXPECT_EQ(painter.opacity, 60);
        painter.mode = 1;
        // The box is 5 by 5 with top 0 and left 20, so it covers x 20 to 24 and y 0 to 4. ANDing
        // 200 with 255, 0 and 128 gives 200, 0 and 128.
        painter.Paint(canvas, RgbColour(255, 0, 128), 5, 5, 0, 20);
        painter.mode = 2;
        painter.Paint(canvas, RgbColour(0, 0, 0), 5, 5, 0, 30);
        // Translucent() hands out a shared painter, so the mode is put back for whoever uses it
        // next.
        painter.mode = 0;
    }
    const QColor blended = image.pixelColor(5, 5);
    EXPECT_NEAR(blended.red(), 233, 1) << "255 x 0.6 + 200 x 0.4";
    EXPECT_NEAR(blended.green(), 80, 1) << "200 x 0.4";
    EXPECT_EQ(image.pixelColor(10, 5), QColor(200, 200, 200)) << "the rectangle's right edge is outside";
    EXPECT_EQ(image.pixelColor(22, 2), QColor(200, 0, 128)) << "the mask pen ANDs the colour in";
    EXPECT_EQ(image.pixelColor(24, 4), QColor(200, 0, 128))
        << "the box given, the null pen's pixel added back";
    EXPECT_EQ(image.pixelColor(25, 5), QColor(200, 200, 200));
    EXPECT_EQ(image.pixelColor(32, 2), QColor(200, 200, 200)) << "other modes paint nothing";
}
