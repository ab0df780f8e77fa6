// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nLanguage.h"

#include "base/bbase.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>


namespace {

// Points the global ConfigFolder at an empty temporary folder, so each test starts without a
// ktd.ini and picks a language by writing one. The choice is remembered between lookups, so
// ForgetLanguageChoice() has to follow each change of folder or file before the next lookup can
// see it.
class NLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfigFolder = ConfigFolder;
        ConfigFolder = m_folder.path();
        ForgetLanguageChoice();
    }
    void TearDown() override {
        // The folder goes back before the choice is forgotten, so that no choice made from this
        // test's file outlives it.
        ConfigFolder = m_savedConfigFolder;
        ForgetLanguageChoice();
    }
    void UseLanguage(const std::string& code) {
        m_folder.write("ktd.ini", "[defaults]\nlanguage=" + code + "\n");
        ForgetLanguageChoice();
    }
    testsupport::TempFolder m_folder;
    std::string m_savedConfigFolder;
};

} // namespace

// Ids must rise strictly, which also rules out duplicates. Lookup by halving would miss entries
// that are out of order.
TEST_F(NLanguage, TablesAreCompleteSortedAndEveryEntryIsFound) {
    struct Table {
        const char* label;
        std::span<const TidText> entries;
        size_t size;
    };
    for (const Table& table : {Table{"texts", BuiltInTexts(), 894}, Table{"layout", BuiltInLayoutTexts(), 120},
                               Table{"symbols", BuiltInPointSymbolNames(), 49}}) {
        SCOPED_TRACE(table.label);
        // The sizes are fixed numbers, so adding or removing a table entry means changing them
        // here too.
        EXPECT_EQ(table.entries.size(), table.size);
        for (size_t i = 1; i < table.entries.size(); ++i)
            EXPECT_LT(table.entries[i - 1].id, table.entries[i].id) << "at " << table.entries[i].id;
    }
    // Every entry comes back through the lookups (the tables are searched by halving).
    for (const TidText& entry : BuiltInTexts()) {
        // Ids 8200 to 8399 are looked up in the point-symbol table as id minus 8200, so a
        // main-table entry in that range could never be found.
        if (entry.id >= 8200 && entry.id <= 8399)
            ADD_FAILURE() << "the main table holds an id of the point-symbol range: " << entry.id;
        // The default is passed so that a failed lookup shows as that word rather than as empty
        // text.
        EXPECT_EQ(TextOfId(entry.id, "default"), entry.text) << entry.id;
    }
    for (const TidText& entry : BuiltInLayoutTexts())
        EXPECT_EQ(TextOfLayoutId(entry.id), entry.text) << entry.id;
    for (const TidText& entry : BuiltInPointSymbolNames()) {
        // Only symbols 0 to 199 can be reached through TextOfId: symbol 200 would need id 8400,
        // which belongs to the main table again.
        if (entry.id <= 8399 - 8200) {
            EXPECT_EQ(TextOfId(8200 + entry.id), entry.text) << entry.id;
        }
    }
}

TEST_F(NLanguage, BritishTextsWhenTheLanguageIsMissing) {
    // No ktd.ini exists here, and a missing setting counts as language 1.
    EXPECT_EQ(LanguageCode(), 1);
    EXPECT_EQ(TextOfId(8), "Colour value measurer");
    EXPECT_EQ(TextOfId(8455), "Drop in scale 1:");
    EXPECT_EQ(TextOfId(8424), "\"Print\" to Enhanced MetaFile");
    EXPECT_EQ(TextOfId(9200), "Drawing,*.dra,Location,*.loc");
    EXPECT_EQ(TextOfId(10000), "&OK");
    EXPECT_EQ(TextOfId(13550), "Context");
    EXPECT_EQ(TextOfId(14, "not in the table"), "not in the table");
    EXPECT_EQ(TextOfId(14), "");
    std::string text = "old";
    TextOfId("Save", 9106, text);
    EXPECT_EQ(text, "Save");
    // Point symbols by id: an unnamed symbol gives empty text, not the default.
    EXPECT_EQ(TextOfId(8200), "Square");
    EXPECT_EQ(TextOfId(8253, "x"), "\"Grocery\" label");
    EXPECT_EQ(TextOfId(8250, "default"), "");
    EXPECT_EQ(TextOfId(8399, "default"), "");
    EXPECT_EQ(TextOfLayoutId(1), "Border and panel style");
    EXPECT_EQ(TextOfLayoutId(203), "Simple XY coordinates");
    // Layout lookups take no default from the caller; an id without an entry gives this fixed
    // word.
    EXPECT_EQ(TextOfLayoutId(114), "unknown");
}

// Language 2 has no tables of its own: the British text is looked up and then respelled, and a
// caller's default is respelled in the same way.
TEST_F(NLanguage, AmericanSpellingAppliesToTextsAndDefaults) {
    UseLanguage("2");
    EXPECT_EQ(TextOfId(8), "Color value measurer");
    EXPECT_EQ(TextOfId(9138), "Color");
    EXPECT_EQ(TextOfId(8429), "8 bit (256 colors)");
    EXPECT_EQ(TextOfId(9106), "Save");
    EXPECT_EQ(TextOfId(14, "Pick a colour"), "Pick a color");
    EXPECT_EQ(TextOfLayoutId(4), "Border color");
    EXPECT_EQ(TextOfLayoutId(114), "unknown");

    std::string text = "colour and colour";
    // Only the first match is changed, so the second "colour" stays. Capitals throughout do not
    // match, although "Colour" does.
    AmericanSpelling(text);
    EXPECT_EQ(text, "color and colour");
    text = "COLOUR";
    AmericanSpelling(text);
    EXPECT_EQ(text, "COLOUR");
}

// For codes other than 1 and 2 the tables are not used. The default comes back as given, without
// respelling, and it applies to point symbols as well.
TEST_F(NLanguage, OtherLanguagesGiveOnlyTheCallersDefault) {
    UseLanguage("3");
    EXPECT_EQ(TextOfId(8), "");
    EXPECT_EQ(TextOfId(9106, "Save"), "Save");
    EXPECT_EQ(TextOfId(8200, "Box"), "Box");
    EXPECT_EQ(TextOfId(9138, "Colour"), "Colour");
    EXPECT_EQ(TextOfLayoutId(1), "unknown");
    std::string text;
    // Codes 0 and 200 have fixed words that need no table, while code 1 depends on the table and
    // so comes out empty.
    LineTypeName(0, text);
    EXPECT_EQ(text, "solid");
    LineTypeName(200, text);
    EXPECT_EQ(text, "no line");
    LineTypeName(1, text);
    EXPECT_EQ(text, "");
}

// LanguageCode() reads the file afresh and already reports 1, but the text lookups keep the
// remembered language 2 until it is forgotten.
TEST_F(NLanguage, LanguageIsChosenOncePerRun) {
    UseLanguage("2");
    EXPECT_EQ(TextOfId(8), "Color value measurer");
    m_folder.write("ktd.ini", "[defaults]\nlanguage=1\n");
    EXPECT_EQ(LanguageCode(), 1);
    EXPECT_EQ(TextOfId(8), "Color value measurer");
    ForgetLanguageChoice();
    EXPECT_EQ(TextOfId(8), "Colour value measurer");
}

// The naming functions share one signature and write into the caller's string, so a single table
// of cases can drive them all.
TEST_F(NLanguage, StyleCodeNames) {
    using Namer = void (*)(int, std::string&);
    struct Case {
        const char* label;
        Namer namer;
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {"line 0", LineTypeName, 0, "solid"},
        {"line 1", LineTypeName, 1, "dotted"},
        {"line 8", LineTypeName, 8, "Solid triangles"},
        {"line 9", LineTypeName, 9, "user line 0"},
        {"line 12", LineTypeName, 12, "user line 3"},
        {"line 30", LineTypeName, 30, "user line 21"},
        {"line 31", LineTypeName, 31, "Feather edge"},
        {"line 35", LineTypeName, 35, "road"},
        {"line 36", LineTypeName, 36, ""},
        {"line 41", LineTypeName, 41, ""},
        {"line 45", LineTypeName, 45, "Dot Dot Dash"},
        {"line 61", LineTypeName, 61, "Solid arrow"},
        {"line 70", LineTypeName, 70, "Sinuous arrow"},
        {"line 80", LineTypeName, 80, "Dual carriageway"},
        {"line 99", LineTypeName, 99, ""},
        {"line 200", LineTypeName, 200, "no line"},
        {"line 210", LineTypeName, 210, "Thin line"},
        {"line 212", LineTypeName, 212, "Thick line"},
        {"line 213", LineTypeName, 213, ""},
        {"line -1", LineTypeName, -1, ""},
        {"hatch 305", HatchName, 305, "Right diagonal: alternate solid/long dash"},
        {"hatch 1", HatchName, 1, "Vertical: dotted"},
        {"hatch 909", HatchName, 909, "Semi-translucent: Random wavy lines"},
        {"hatch 315", HatchName, 315, ""},
        {"fill 0", FillTypeName, 0, "Vertical"},
        {"fill 1", FillTypeName, 1, "Horizontal"},
        {"fill 8", FillTypeName, 8, "Empty fill"},
        {"fill 9", FillTypeName, 9, "Semi-translucent"},
        {"fill 201", FillTypeName, 201, "Custom hatching"},
        {"fill 55", FillTypeName, 55, "Pattern fill"},
        {"opacity 0", FillOpacityName, 0, "Opaque"},
        {"opacity 1", FillOpacityName, 1, "Semi-translucent"},
        {"opacity 3", FillOpacityName, 3, "Translucent"},
        {"background 0", BackgroundStyleName, 0, "Transparent"},
        {"background 3", BackgroundStyleName, 3, "Opaque with shadow"},
        {"background 7", BackgroundStyleName, 7, "Translucent fill with border"},
        {"edge 0", EdgeEffectName, 0, "none"},
        {"edge 10", EdgeEffectName, 10, "fuzzy edge"},
        {"edge 1", EdgeEffectName, 1, ""},
        {"arrow 0", ArrowTypeName, 0, "simple line"},
        {"arrow 11", ArrowTypeName, 11, "bubble label + shadow"},
        {"arrow 12", ArrowTypeName, 12, ""},
        {"arrow 65", ArrowTypeName, 65, "simple arrow"},
        {"symbol 255", PointSymbolName, 255, "Just a label"},
        {"symbol 50", PointSymbolName, 50, ""},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty string shows that a code expected to give "" really clears the
        // text instead of leaving it untouched.
        std::string text = "previous";
        c.namer(c.code, text);
        EXPECT_EQ(text, c.expected) << c.label;
    }
    // A background code without a name leaves the text alone.
    std::string text = "previous";
    // This differs from the unnamed codes in the table above, which clear the string, so a caller
    // has to set its text before the call.
    BackgroundStyleName(8, text);
    EXPECT_EQ(text, "previous");
}
