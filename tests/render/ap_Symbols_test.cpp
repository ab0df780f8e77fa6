// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ap_Symbols.h"

#include "styles/au_styleMan.h"

#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#ifndef KTX_RENDER_TEST_DATA
#error "KTX_RENDER_TEST_DATA must name the folder of the render test data"
#endif

namespace {

using platform::CanvasRect;

// The box round the pixels that are not near white (none: an empty rectangle).
CanvasRect InkBox(const QImage& image) {
    // Starts inside out, with left and top past the image and right and bottom at -1, so the first
    // ink pixel sets all four sides.
    CanvasRect box{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // One dark channel is enough, so pure red or blue counts as ink, while faint smoothed
            // edges with every channel at 195 or more do not widen the box.
            if (pixel.red() < 195 || pixel.green() < 195 || pixel.blue() < 195) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom lie one past the last ink pixel, which makes Width a pixel
                // count: ink from x 80 to 119 gives 120 - 80 = 40.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    // With no ink right is still -1, and the inverted box would give a negative width; the empty
    // rectangle gives the 0 that the no-outline test compares with.
    return box.right < 0 ? CanvasRect{} : box;
}

constexpr double kPi = 3.14159265358979323846;

// Single symbols are drawn through the fixture's own renderer, while tests of names, nesting and
// built-in codes go through the collection from SharedSymbols. That collection outlives a test, so
// it is cleared both before and after each one.
class SymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        image = testsupport::WhiteImage(200, 200);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
        SharedSymbols().Clear();
    }
    void TearDown() override {
        canvas.reset();
        SharedSymbols().Clear();
    }
    // Gives a white image in the middle of a test. The canvas paints on image, so it is ended
    // before the fill and a new one is opened afterwards.
    void Fresh() {
        canvas.reset();
        image.fill(Qt::white);
        canvas = std::make_unique<platform::PainterCanvas>(&image);
    }
    // Draws a symbol without listing it in the collection. The renderer takes the symbol from
    // current, so that must be set before each draw; it is only a pointer, so the symbol must be
    // alive while drawing. A colour of -1 leaves the symbol its own colours.
    void Draw(Tsymbol& symbol, int x, int y, double size, double rotation = 0, int64_t colour = -1) {
        renderer.current = &symbol;
        renderer.Draw(*canvas, x, y, size, rotation, colour);
    }
    QImage image;
    std::unique_ptr<platform::PainterCanvas> canvas;
    TsymbolRender renderer;
};

// One definition mixes good, misplaced and unknown keys, to pin down which are taken, which are
// ignored and what defaults remain.
TEST_F(SymbolsTest, DefinitionsAreParsed) {
    Tsymbol symbol;
    symbol.Define(
        {"[Marker]", "colour=red", "anchor=100 -50", "hidden=whatever",
         "1=type=circle,radius=50,fill colour=red", "2=line width=3,type=line,xy=-100 0,100 0,100 50",
         "3=rotation=90,repeats=4,type=polygon,fill colour=blue,transparent=no,xy=0 0,10 0,10 10",
         "4=type=rectangle,bitmap=8 2 1 F0 0f",
         "5=type=text,text=\"A\",font height=120,bold=yes,italic=no,colour=green,fixed font colour=no",
         "7=type=pyramid,cx=5", "x=ignored", "0=type=line"});
    EXPECT_EQ(symbol.name, "Marker");
    // Colours are held as 64-bit values so that -1 can mean "none given" without clashing with a
    // real colour; hence the cast.
    EXPECT_EQ(symbol.colour, static_cast<int64_t>(StyleMan().ColourByName("red")));
    EXPECT_DOUBLE_EQ(symbol.anchorX, 100);
    EXPECT_DOUBLE_EQ(symbol.anchorY, -50);
    // The value "whatever" is no yes or no, and the symbol still becomes hidden.
    EXPECT_TRUE(symbol.hidden);
    // The highest element number sets the length. Number 6 is missing and gets a blank entry,
    // while "x" and "0" add none, so numbers 1 to 7 give indices 0 to 6.
    ASSERT_EQ(symbol.elements.size(), 7u) << "element 7 makes the list grow";
    const Telement& circle = *symbol.elements[0];
    EXPECT_EQ(circle.type, Telement::Circle);
    // A radius is stored as a full width: 50 becomes 100.
    EXPECT_DOUBLE_EQ(circle.width, 100);
    EXPECT_EQ(circle.fillColour, static_cast<int64_t>(StyleMan().ColourByName("red")));
    EXPECT_EQ(circle.lineColour, -1) << "not fixed: the fallback colour";
    const Telement& line = *symbol.elements[1];
    EXPECT_EQ(line.type, Telement::Line);
    // The 3 given ahead of the type is lost and the width remains at 10, so the order of keys
    // within an element matters.
    EXPECT_DOUBLE_EQ(line.lineWidth, 10) << "keys before the type are ignored";
    // Points are a list of lists: the three pairs of one xy key form a single inner list.
    ASSERT_EQ(line.points.size(), 1u);
    ASSERT_EQ(line.points[0].size(), 3u);
    EXPECT_DOUBLE_EQ(line.points[0][2].y, 50);
    const Telement& polygon = *symbol.elements[2];
    EXPECT_EQ(polygon.repeats, 4) << "repeats and rotation count before the type";
    EXPECT_NEAR(polygon.rotation, kPi / 2, 1e-12);
    EXPECT_FALSE(polygon.transparent);
    const Telement& rectangle = *symbol.elements[3];
    // Each row of 8 pixels takes one byte, leftmost pixel from the highest bit, and a set bit is
    // white: F0 gives four white pixels and then four black, 0f the reverse.
    ASSERT_TRUE(rectangle.bitmap);
    ASSERT_EQ(rectangle.bitmap->size(), QSize(8, 2));
    // "F0" and "0f": lower-case digits read as the digits they are.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(rectangle.bitmap->pixelColor(x, 0), x < 4 ? QColor(Qt::white) : QColor(Qt::black)) << x;
        EXPECT_EQ(rectangle.bitmap->pixelColor(x, 1), x < 4 ? QColor(Qt::black) : QColor(Qt::white)) << x;
    }
    const Telement& text = *symbol.elements[4];
    EXPECT_EQ(text.text, "A");
    EXPECT_DOUBLE_EQ(text.fontHeight, 120);
    EXPECT_TRUE(text.bold);
    EXPECT_FALSE(text.italic);
    EXPECT_EQ(text.textColour, -1) << "the fixed key set to no unfixes the colour";
    EXPECT_EQ(symbol.elements[5]->type, Telement::None) << "an element never given draws nothing";
    EXPECT_EQ(symbol.elements[6]->type, Telement::None) << "an unknown type leaves it unchanged";
    // Keys that follow an unknown type are dropped with it, so the 5 is not stored.
    EXPECT_DOUBLE_EQ(symbol.elements[6]->cx, 0);

    // A second Define starts over instead of adding: the colour returns to -1 and seven elements
    // shrink to one.
    symbol.Define({"1=type=ellipse"});
    EXPECT_EQ(symbol.colour, -1);
    EXPECT_EQ(symbol.elements.size(), 1u);
}

// An id stands for one call of Define, not for the text: equal definitions differ, and defining a
// symbol again with the same line changes its id too.
TEST_F(SymbolsTest, EveryDefinitionHasAnIdOfItsOwn) {
    Tsymbol first, second;
    first.Define({"1=type=circle"});
    second.Define({"1=type=circle"});
    EXPECT_NE(first.id, second.id);
    const uint64_t before = first.id;
    first.Define({"1=type=circle"});
    EXPECT_NE(first.id, before);
}

TEST_F(SymbolsTest, NamesFindTheirSymbols) {
    Tsymbols& symbols = SharedSymbols();
    symbols.symbols.push_back(std::make_unique<Tsymbol>());
    symbols.symbols.back()->Define({"[Quarry Pit]", "1=type=circle"});
    // The results share one number range: -2 for the font, -1 for none and for unknown names, list
    // positions from 0, and built-in shapes at 1000000 plus their code, so code 1001 gives
    // 1001001. Letter case does not matter, but a prefix such as "basic." is not stripped.
    const struct {
        const char* name;
        int index;
    } rows[] = {{"font", -2},
                {"None", -1},
                {"quarry pit", 0},
                {"solid circle", 1000001},
                {"Reverse Embankment", 1001001},
                {"basic.solid circle", -1},
                {"pyramid", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(symbols.Find(row.name), row.index) << row.name;
    EXPECT_EQ(&symbols.Get(0), symbols.symbols[0].get());
    // A position past the end of the list yields the scratch symbol, not a failure, so callers
    // always get a valid reference.
    EXPECT_EQ(&symbols.Get(5), &symbols.scratch);
}

TEST_F(SymbolsTest, AnchorPlacesTheSquare) {
    Tsymbol square;
    // A size of 42 pixels spans 210 units, 0.2 pixels a unit, so the square is 40 pixels wide with
    // 1 pixel to spare on each side. Centred on 100 the bitmap starts at 100 - 21 = 79. An anchor
    // of 100 shifts it by half its width, to 79 + 21 = 100, and -100 shifts it to 58.
    const struct {
        const char* anchor;
        int left, top; // of the 42-pixel bitmap, the 200-unit square 40 pixels inside it
    } rows[] = {{"0 0", 79, 79}, {"100 100", 100, 100}, {"-100 100", 58, 100}};
    for (const auto& row : rows) {
        Fresh();
        square.Define({"1=type=rectangle,width=200,height=200,fill colour=black,line width=0",
                       std::string("anchor=") + row.anchor});
        Draw(square, 100, 100, 42);
        const CanvasRect ink = InkBox(image);
        // The extra 1 steps from the bitmap's edge to the square's.
        EXPECT_NEAR(ink.left, row.left + 1, 1) << row.anchor;
        EXPECT_NEAR(ink.top, row.top + 1, 1) << row.anchor;
        EXPECT_NEAR(ink.Width(), 40, 1) << row.anchor;
    }
}

// At half a pixel a unit the arm is 50 pixels long, and its 10-pixel pen adds a round end of 5.
// Alone it runs from the centre up to about y 45; four repeats turn it by a quarter each, so the
// ink must reach about equally far on all four sides.
TEST_F(SymbolsTest, RepeatsTurnTheElement) {
    Tsymbol arm;
    arm.Define({"1=type=line,line width=20,xy=0 0,0 100"});
    Draw(arm, 100, 100, 105);
    const CanvasRect single = InkBox(image);
    // 100 units at 105 / 210 pixels a unit, with the pen's round ends.
    EXPECT_LT(single.bottom, 108) << "one arm, upwards";
    EXPECT_LT(single.top, 55);
    Fresh();
    arm.Define({"1=type=line,line width=20,repeats=4,xy=0 0,0 100"});
    Draw(arm, 100, 100, 105);
    const CanvasRect cross = InkBox(image);
    EXPECT_NEAR(cross.left, 48, 3);
    EXPECT_NEAR(cross.right, 152, 3);
    EXPECT_NEAR(cross.top, 48, 3);
    EXPECT_NEAR(cross.bottom, 152, 3);
}

TEST_F(SymbolsTest, HairlinesAndNoOutline) {
    Tsymbol ring;
    // At 100 / 210 pixels a unit this width would be about 0.14 pixels, too faint for InkBox to
    // see if it were drawn to scale.
    ring.Define({"1=type=circle,radius=80,transparent=yes,line width=0.3"});
    Draw(ring, 100, 100, 100);
    EXPECT_GT(InkBox(image).Width(), 60) << "a line width under a unit is a hairline";
    Fresh();
    // Zero is no thin line but no line; with a transparent fill nothing remains to draw.
    ring.Define({"1=type=circle,radius=80,transparent=yes,line width=0"});
    Draw(ring, 100, 100, 100);
    EXPECT_EQ(InkBox(image).Width(), 0) << "no outline and no fill";
}

// The master is built at twice the drawn size and kept until a draw needs more than twice its
// width. Size 10 gives 20, size 40 still fits within 2 x 20, and 41 forces a new one of 82.
TEST_F(SymbolsTest, MasterIsRebuiltPastTwiceItsWidth) {
    Tsymbol dot;
    dot.Define({"1=type=circle,radius=100,fill colour=black"});
    Draw(dot, 50, 50, 10);
    EXPECT_EQ(dot.master.width(), 20);
    Draw(dot, 50, 50, 40);
    EXPECT_EQ(dot.master.width(), 20) << "40 is not more than twice 20";
    Draw(dot, 50, 50, 41);
    EXPECT_EQ(dot.master.width(), 82);
    EXPECT_DOUBLE_EQ(renderer.lastDrawnSize, 41);
}

TEST_F(SymbolsTest, AColourPaintsTheWholeSymbol) {
    Tsymbol dot;
    dot.Define({"1=type=circle,radius=80,fill colour=red,line colour=blue,line width=20"});
    // The given colour replaces fill and outline alike. The disc alone is about 46 pixels across,
    // some 1600 pixels in area, so more than 1000 green ones show that the fill changed and not
    // just the rim.
    Draw(dot, 100, 100, 60, 0, platform::RgbColour(0, 128, 0));
    EXPECT_GT(testsupport::CountColour(image, QColor(0, 128, 0), 70, 70, 130, 130), 1000);
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 0, 0), 70, 70, 130, 130), 0);
    // The earlier colour must not stick to the symbol or to anything kept from that draw.
    Draw(dot, 100, 100, 60);
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 70, 70, 130, 130), 500) << "its own colours";
}

TEST_F(SymbolsTest, SymbolsInsideSymbols) {
    Tsymbols& symbols = SharedSymbols();
    symbols.symbols.push_back(std::make_unique<Tsymbol>());
    // The list holds owning pointers, so this reference stays valid when the next push_back moves
    // the list's storage.
    Tsymbol& inner = *symbols.symbols.back();
    inner.Define({"[dot]", "1=type=circle,radius=100,fill colour=black"});
    symbols.symbols.push_back(std::make_unique<Tsymbol>());
    Tsymbol& outer = *symbols.symbols.back();
    outer.Define({"[pair]", "1=type=symbol,name=dot,cx=-50,multiply=0.5",
                  "2=type=symbol,name=pair,cx=50,multiply=0.5"});
    // The name is turned into a pointer while Define runs, so the inner symbol has to be listed
    // and defined before the outer one.
    ASSERT_EQ(outer.elements[0]->referenced, &inner);
    // The second element names the symbol being defined, which is not yet listed by that name
    // when it is read; naming itself later cannot nest without end either.
    outer.elements[1]->referenced = &outer;
    // The outer symbol now contains itself, so the call returns only because nesting is cut off at
    // some depth. At half a pixel a unit the dot is centred at 100 - 25 = 75 with a radius of 25,
    // covering x 50 to 100; ink beyond 125 must come from the nested copies on the right.
    symbols.Draw(*canvas, 1, 100, 100, 105, 0, -1);
    const CanvasRect ink = InkBox(image);
    // The dot fills the left half: 100 of its units across, centred 50 units left.
    EXPECT_NEAR(ink.left, 51, 2);
    EXPECT_GT(ink.right, 125);
}

TEST_F(SymbolsTest, BuiltInAndFontSymbolsThroughTheCollection) {
    Tsymbols& symbols = SharedSymbols();
    // Built-in shapes need no entry in the list: 1000003 is code 3 and the list is still empty
    // here.
    symbols.Draw(*canvas, 1000003, 50, 50, 20, 0, platform::RgbColour(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(symbols.renderer.lastDrawnSize, 20);
    // The scratch symbol is defined from one line and drawn through position -1.
    symbols.DefineScratch("1=type=text,font=Arial,font height=200,x=0,y=0,text=W");
    symbols.Draw(*canvas, -1, 150, 150, 40, 0, platform::RgbColour(255, 0, 0));
    EXPECT_GT(testsupport::CountColour(image, QColor(255, 0, 0), 125, 125, 175, 175), 30);
    symbols.Draw(*canvas, 7, 100, 100, 40, 0, -1); // no such symbol: nothing
    // The bounds are inclusive, 80 to 120 being 41 pixels each way. Unlike Get, Draw does not fall
    // back to the scratch symbol, which at this point holds the letter W.
    EXPECT_EQ(testsupport::CountColour(image, QColor(255, 255, 255), 80, 80, 120, 120), 41 * 41);
}

TEST_F(SymbolsTest, AtlasWithRotationAndFlip) {
    QImage atlas = testsupport::WhiteImage(480, 300);
    {
        // The inner block ends the painting before the atlas is compared.
        platform::PainterCanvas target(&atlas);
        Tsymbols& symbols = SharedSymbols();
        const int codes[] = {1, 4, 5, 8, 9, 13, 16, 17, 100, 101, 102, 108, 111, 118, 122, 1000};
        // The three rows are unflipped, flipped, and flipped with an eighth of a turn. The 16
        // codes stand 30 pixels apart from x 15 to 465, so symbols of size 24 fit the 480-pixel
        // image side by side.
        for (int row = 0; row < 3; ++row)
            for (size_t k = 0; k < std::size(codes); ++k) {
                // Flip belongs to the shared renderer and stays set for later draws, so it is
                // given anew for each symbol.
                symbols.renderer.flip = row != 0;
                const double rotation = row == 2 ? kPi / 4 : 0;
                symbols.Draw(target, 1000000 + codes[k], 15 + 30 * static_cast<int>(k % 16), 20 + 40 * row,
                             24, rotation, platform::RgbColour(0, 0, 128));
            }
        symbols.renderer.flip = true;
        symbols.symbols.push_back(std::make_unique<Tsymbol>());
        symbols.symbols.back()->Define(
            {"[church]", "colour=dark red",
             "1=type=rectangle,width=120,height=80,cy=-40,fill colour=white,line width=8",
             "2=type=line,line width=8,xy=0 0,0 90", "3=type=line,line width=8,xy=-25 65,25 65",
             "4=type=text,text=+,font height=60,cx=0,cy=-40,fixed font colour=yes,colour=red"});
        // Sizes grow from 30 to 60 while the angle runs from 0 to 150 degrees, in the symbol's own
        // colours.
        for (int k = 0; k < 6; ++k)
            symbols.Draw(target, 0, 40 + 80 * k, 200, 30 + 6 * k, k * kPi / 6, -1);
        // The same angles the other way round, at one size and painted over in a single green.
        for (int k = 0; k < 6; ++k)
            symbols.Draw(target, 0, 40 + 80 * k, 260, 36, -k * kPi / 6, platform::RgbColour(0, 128, 0));
    }
    // The reference picture fixes every position, size and colour above, so changing any of them
    // calls for a new picture. An empty string means a match.
    EXPECT_EQ(testsupport::GoldenMismatch(atlas, KTX_RENDER_TEST_DATA "/symbols_atlas.png"), "");
}

} // namespace
