// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleMan.h"

#include "base/nOS.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using platform::RgbColour;

namespace {

// Each test starts with a manager of its own and leaves none behind.
class StyleManagerTest : public ::testing::Test {
protected:
    // Freeing is enough: the next call of StyleMan() makes a new manager, with its defaults and
    // its colour list read again.
    void SetUp() override { FreeStyleMan(); }
    // Settings such as printColours or defaultFont would otherwise reach tests that run later in
    // the same program.
    void TearDown() override { FreeStyleMan(); }
};

} // namespace

TEST_F(StyleManagerTest, MillimetresBecomeWholePixelsAndNeverNone) {
    // The product is rounded with halves to even, then zero is raised to 1 so that a thin line
    // stays visible: 4 x 0.625 = 2.5 gives 2, 4 x 0.875 = 3.5 gives 4, and 4 x 0.1 = 0.4 gives 0
    // and so 1. A negative length keeps its sign. The halves used are exact in binary, so no
    // rounding error decides them.
    const struct {
        double perMillimetre, millimetres;
        int pixels;
    } rows[] = {{4, 0.1, 1},   {4, 0, 1},     {4, 0.2, 1}, {4, 1, 4},
                {4, 0.625, 2}, {4, 0.875, 4}, {4, -1, -4}, {10, 0.25, 2}};
    TstyleMan& manager = StyleMan();
    for (const auto& row : rows) {
        manager.pixelsPerMM = row.perMillimetre;
        EXPECT_EQ(manager.MmToPixels(row.millimetres), row.pixels)
            << row.millimetres << " mm at " << row.perMillimetre << " px/mm (halves go to the even side)";
    }
}

TEST_F(StyleManagerTest, WordsBecomeCodesWithTheirTablesDefaults) {
    TstyleMan& manager = StyleMan();
    using Lookup = std::function<int(const std::string&)>;
    // An unknown word gives a code as well, such as 0 for "stripes" and 1 for "middle", so only
    // the found flag tells it from a known one. The empty word counts as known for line and fill
    // types and gives 19 and -1. Case differs by table: "Solid" is a line type despite its
    // capital, but "MM" is no unit.
    const struct {
        const char* table;
        Lookup lookup;
        const char* word;
        int code;
        bool found;
    } rows[] = {
        {"line type", [&](auto& w) { return manager.LineTypeByName(w); }, "dot dot dash", 24, true},
        {"line type", [&](auto& w) { return manager.LineTypeByName(w); }, "Solid", 19, true},
        {"line type", [&](auto& w) { return manager.LineTypeByName(w); }, "", 19, true},
        {"fill type", [&](auto& w) { return manager.FillTypeByName(w); }, "offset horizontal hatch", 8, true},
        {"fill type", [&](auto& w) { return manager.FillTypeByName(w); }, "", -1, true},
        {"fill type", [&](auto& w) { return manager.FillTypeByName(w); }, "stripes", 0, false},
        {"line end", [&](auto& w) { return manager.LineEndByName(w); }, "squat arrow", 4, true},
        {"line end", [&](auto& w) { return manager.LineEndByName(w); }, "spear", 0, false},
        {"line effect", [&](auto& w) { return manager.LineEffectByName(w); }, "variable embankment", 23,
         true},
        {"line effect", [&](auto& w) { return manager.LineEffectByName(w); }, "none", 0, false},
        {"alignment", [&](auto& w) { return manager.SymbolAlignmentByName(w); },
         "symbol baseline follows line", 3, true},
        {"justification", [&](auto& w) { return manager.JustificationByName(w); }, "stretched", 3, true},
        {"justification", [&](auto& w) { return manager.JustificationByName(w); }, "middle", 1, false},
        {"panel", [&](auto& w) { return manager.PanelTypeByName(w); }, "round cornered panel", 3, true},
        {"pointer", [&](auto& w) { return manager.PointerTypeByName(w); }, "sharp arrow", 3, true},
        {"caption", [&](auto& w) { return manager.CaptionTypeByName(w); }, "road name", 3, true},
        {"caption", [&](auto& w) { return manager.CaptionTypeByName(w); }, "title", 0, false},
        {"label choice", [&](auto& w) { return manager.LabelChoiceByName(w); }, "IACS field reference", 15,
         true},
        {"label choice", [&](auto& w) { return manager.LabelChoiceByName(w); }, "name", 1, false},
        {"units", [&](auto& w) { return manager.UnitsByName(w); }, "point", 4, true},
        {"units", [&](auto& w) { return manager.UnitsByName(w); }, "metres", 0, false},
        {"units", [&](auto& w) { return manager.UnitsByName(w); }, "MM", 0, false},
    };
    for (const auto& row : rows) {
        // Set to the opposite of what is expected, so that a lookup which forgets to set the flag
        // fails.
        manager.found = !row.found;
        // The lookup has to run before the flag is read, since it reports through the manager.
        EXPECT_EQ(row.lookup(row.word), row.code) << row.table << " \"" << row.word << "\"";
        EXPECT_EQ(manager.found, row.found) << row.table << " \"" << row.word << "\"";
    }
}

TEST_F(StyleManagerTest, CodesBecomeWordsAndBackAgain) {
    TstyleMan& manager = StyleMan();
    // The codes have gaps, which read as "none" for line types and as an empty text for fill
    // types. Gaps are skipped, because their names do not lead back to the code.
    for (int code = 0; code < 40; ++code) {
        const std::string line = manager.LineTypeName(code);
        if (line != "none") {
            EXPECT_EQ(manager.LineTypeByName(line), code) << line;
        }
        const std::string fill = manager.FillTypeName(code);
        if (!fill.empty()) {
            EXPECT_EQ(manager.FillTypeByName(fill), code) << fill;
        }
    }
    // Two of the gaps the loop passes over, checked by name so that the skipping above cannot hide
    // a change in them.
    EXPECT_EQ(manager.LineTypeName(29), "none");
    EXPECT_EQ(manager.FillTypeName(12), "");
    // Some tables answer an odd code with an ordinary word, so a name alone does not show that its
    // code was valid.
    EXPECT_EQ(manager.JustificationName(9), "left");
    EXPECT_EQ(manager.SymbolAlignmentName(9), "upright");
    EXPECT_EQ(manager.PanelTypeName(2), "square panel");
    EXPECT_EQ(manager.PointerTypeName(5), "ring");
    EXPECT_EQ(manager.CaptionTypeName(12), "data");
    EXPECT_EQ(manager.CaptionTypeName(4), "none");
    EXPECT_EQ(manager.SymbolName(125), "flow direction");
    EXPECT_EQ(manager.SymbolName(1001), "reverse embankment");
    EXPECT_EQ(manager.SymbolName(18), "");
}

TEST_F(StyleManagerTest, SymbolNamesAreLowerCasedAndSetNamesSetAside) {
    TstyleMan& manager = StyleMan();
    // "basic.solid circle" is found, but as 2000 and not as the 1 of "Solid Circle": the part
    // before the dot changes the code. Unknown and empty names share the code 3, and here, unlike
    // with line types, the empty name counts as not found.
    const struct {
        const char* name;
        int code;
        bool found;
    } rows[] = {{"Solid Circle", 1, true},
                {"coniferous tree group", 103, true},
                {"basic.solid circle", 2000, true},
                {"Embankment", 1000, true},
                {"pyramid", 3, false},
                {"", 3, false}};
    for (const auto& row : rows) {
        EXPECT_EQ(manager.SymbolCode(row.name), row.code) << row.name;
        EXPECT_EQ(manager.found, row.found) << row.name;
    }
}

TEST_F(StyleManagerTest, ColourTextsWithTints) {
    TstyleMan& manager = StyleMan();
    // "Red" differs from the built-in "red" only by its capital, which shows below that the two
    // are kept apart. "sea" has a second value for print.
    manager.colours.LoadLines({"Red=red=10,green=20,blue=30", "sea=value=16744448,print.value=255"});
    // A tint is the percentage of the colour kept, the rest being white, and is held within 0 to
    // 100. For "10,20,30:50" the red is (10 + 255) / 2 = 132.5, rounded up to 133. A missing third
    // number counts as 0, and a word known nowhere gives light grey.
    const struct {
        const char* text;
        TColour colour;
    } rows[] = {
        {"red", RgbColour(255, 0, 0)},
        {"red:50", RgbColour(255, 128, 128)}, // halfway to white, halves rounded up
        {"red:150", RgbColour(255, 0, 0)},
        {"red:0", RgbColour(255, 255, 255)},
        {"red:-20", RgbColour(255, 255, 255)},
        {"dark red:50", RgbColour(192, 128, 128)},
        {"10,20,30", RgbColour(10, 20, 30)},
        {"10,20,30:50", RgbColour(133, 138, 143)},
        {"10,20", RgbColour(10, 20, 0)},
        {"16744448", 16744448},
        {"-1", kNoColour},
        {"blue gray", RgbColour(172, 200, 234)},
        {"Red", RgbColour(10, 20, 30)}, // the list's own word, exactly as written
        {"RED", kLightGrey},
        {"purple", kLightGrey},
        {"", kLightGrey},
        {"sea", 16744448},
        {"sea:50", RgbColour(128, 192, 255)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(manager.ColourByName(row.text), row.colour) << '"' << row.text << '"';
    // Switched only after the rows, which expect the screen colours.
    manager.printColours = true;
    EXPECT_EQ(manager.ColourByName("sea"), 255u) << "the print variant";
    EXPECT_EQ(manager.ColourByName("red"), RgbColour(255, 0, 0)) << "built-in words have none";
}

TEST_F(StyleManagerTest, ColourFileLines) {
    TcolourMan list;
    // These lines hold the reader's edge cases. Quotes allow an equals sign inside a name, and
    // keys may be in either case. When a key is repeated the last value wins, and 300 is cut to
    // 255. An unknown key, or one without a value, is passed over.
    list.LoadLines({"blue sky=red=120,green=180,blue=240,tint=50", "sea=value=16744448", "bare line", "",
                    "\"a = b\"=RED=9,Green=8", "warm=red=1,red=300,print.red=7,unknown=4,blue",
                    "pale=red=100,print.tint=0"});
    // Must hold before the rows index the entries. Blank lines keep their place, so an entry's
    // index is its line's.
    ASSERT_EQ(list.Count(), 7) << "one entry a line, blank lines too";
    // Print values start from the screen ones and replace only what they name. "pale" keeps red
    // 100 for print, but its print tint of 0 turns the result white. The tint of 50 on "blue sky"
    // takes 120 to 187.5 and so to 188.
    const struct {
        int index;
        const char* name;
        TColour colour, print;
    } rows[] = {
        {0, "blue sky", RgbColour(188, 218, 248), RgbColour(188, 218, 248)},
        {1, "sea", 16744448, 16744448},
        {2, "bare line", 0, 0},
        {3, "", 0, 0},
        {4, "a = b", RgbColour(9, 8, 0), RgbColour(9, 8, 0)},
        {5, "warm", RgbColour(255, 0, 0), RgbColour(7, 0, 0)},
        {6, "pale", RgbColour(100, 0, 0), RgbColour(255, 255, 255)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(list.Entries()[row.index].name, row.name);
        EXPECT_EQ(list.ColourAt(row.index, false), row.colour) << row.name;
        EXPECT_EQ(list.ColourAt(row.index, true), row.print) << row.name << " (print)";
        EXPECT_TRUE(list.found);
    }
    // A value is taken apart with red in the lowest byte: 16744448 = 255 x 65536 + 128 x 256 + 0.
    EXPECT_EQ(list.Entries()[1].red, 0);
    EXPECT_EQ(list.Entries()[1].green, 128);
    EXPECT_EQ(list.Entries()[1].blue, 255);
    // Index 7 is one past the last entry; it gives the fallback colour and clears the flag.
    EXPECT_EQ(list.ColourAt(7, false), kLightGrey);
    EXPECT_FALSE(list.found);
    EXPECT_EQ(list.IndexOf("Sea"), -1) << "names match exactly";
    // One part that is no number spoils the whole text, whereas spaces round the numbers, as in
    // the next case, do no harm.
    EXPECT_EQ(list.ColourOf("1,2,x", false), kLightGrey);
    EXPECT_FALSE(list.found);
    EXPECT_EQ(list.ColourOf("1, 2 ,3", false), RgbColour(1, 2, 3));
    EXPECT_TRUE(list.found);
}

TEST_F(StyleManagerTest, TheColourFileIsReadFromTheProgramFolder) {
    testsupport::TempFolder folder;
    nOS::Tos& os = nOS::OS();
    // A copy, since the program folder is shared by the whole program and has to be put back at
    // the end. The checks below are EXPECT and not ASSERT so that a failure still reaches that
    // last line.
    const std::string programFolder = os.ProgramFolder;
    os.ProgramFolder = folder.path();
    const auto firstName = [] {
        // The list is read when a manager is made, so the old one has to go before a changed
        // folder can be noticed.
        FreeStyleMan();
        const TcolourMan& list = StyleMan().colours;
        return list.Count() > 0 ? list.Entries()[0].name : std::string("(none)");
    };
    EXPECT_EQ(firstName(), "(none)") << "no colour file";
    folder.write("colours.default", "second=red=1\n");
    EXPECT_EQ(firstName(), "second");
    // Both files are now in the folder, and this one takes precedence over "colours.default".
    folder.write("default.colours", "first=red=1\r\nnext=blue=2\r\n");
    EXPECT_EQ(firstName(), "first");
    // Two entries and not more: neither the carriage returns nor the final line end may add a
    // blank one.
    EXPECT_EQ(StyleMan().colours.Count(), 2);
    os.ProgramFolder = programFolder;
}

TEST_F(StyleManagerTest, FontRecordsStartFromTheManagersDefaults) {
    // Set before the record is made, because a record takes over the manager's defaults on
    // construction.
    StyleMan().defaultColour = RgbColour(1, 2, 3);
    StyleMan().defaultFont = "Serif";
    Tfontrec font;
    EXPECT_EQ(font.colour, RgbColour(1, 2, 3));
    EXPECT_EQ(font.outlineColour, RgbColour(1, 2, 3));
    EXPECT_EQ(font.fontName, "Serif");
    EXPECT_EQ(font.text, "Abc");
    EXPECT_DOUBLE_EQ(font.height, 3.5);
    EXPECT_EQ(font.shadowIntensity, 30);
    EXPECT_EQ(font.lineSpace, 100);
    // A text, a flag and a number are moved off their defaults, so that Assign and Reset both have
    // something to show.
    font.text = "changed";
    font.bold = true;
    font.height = 9;
    Tfontrec copy;
    copy.Assign(font);
    EXPECT_EQ(copy.text, "changed");
    EXPECT_TRUE(copy.bold);
    EXPECT_DOUBLE_EQ(copy.height, 9);
    copy.Reset();
    EXPECT_EQ(copy.text, "Abc");
    EXPECT_FALSE(copy.bold);
}
