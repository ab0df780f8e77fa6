// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bBasics.h"
#include "base/bbase.h"

#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

// Checks the helpers that split lists, trim text, take paths apart, expand folder tokens and test
// bits and keys, largely with rows of input and expected result. The field splitters work in
// place: they return the first field and leave the rest in the passed string, so repeated calls
// walk through a list. Each row's label or text is printed on failure, which tells the rows of a
// loop apart. BaseFolder, ConfigFolder and the key states outlive a test, so the tests that change
// them put them back.
TEST(Fields, TakeFirstField) {
    struct Row {
        const char* label;
        const char* text;
        const char* field;
        const char* rest;
    } rows[] = {
        {"three plain fields", "a,b,c", "a", "b,c"},
        {"quoted field holding a comma", "\"x, y\",plain", "x, y", "plain"},
        {"one quoted field", "\"x, y\"", "x, y", ""},
        {"blanks before the comma kept, rest trimmed", "a  ,   b", "a  ", "b"},
        {"empty text", "", "", ""},
        {"empty first field", ",b", "", "b"},
        {"no comma", "alone", "alone", ""},
        {"quote after the first comma is plain", "a,\"b,c\"", "a", "\"b,c\""},
    };
    for (const auto& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(TakeFirstField(text), row.field) << row.label;
        EXPECT_EQ(text, row.rest) << row.label;
    }
}

// Unlike TakeFirstField, this splitter trims an unquoted field on both sides, so " a , b ,c" gives
// "a" and not " a ". Quotes protect a separator inside them and are removed from the result.
TEST(Fields, SplitFirstField) {
    struct Row {
        const char* label;
        const char* text;
        char separator;
        const char* field;
        const char* rest;
    } rows[] = {
        {"no separator: whole text trimmed", "  alone  ", ',', "alone", ""},
        {"plain split, both trimmed", " a , b ,c", ',', "a", "b ,c"},
        {"quoted field", "\"x;y\";z", ';', "x;y", "z"},
        {"closing quote last: no cut", "\"a,b\"", ',', "a,b", ""},
        {"other separator", "12|34", '|', "12", "34"},
    };
    for (const auto& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(SplitFirstField(text, row.separator), row.field) << row.label;
        EXPECT_EQ(text, row.rest) << row.label;
    }
    std::string text = "1, 2";
    EXPECT_EQ(SplitFirstComma(text), "1");
    EXPECT_EQ(text, "2");
}

TEST(Fields, Trimming) {
    // Only blanks are cut, so trimming from the end stops at the tab and the blank in front of the
    // tab survives.
    EXPECT_EQ(BasicTrimBlanks("  a b \t "), "a b \t");
    // Here tabs and line ends are cut along with blanks, but only at the ends of the text.
    EXPECT_EQ(TrimControlChars("\t\r a b \n"), "a b");
    EXPECT_EQ(TrimControlChars("\t \n"), "");
    EXPECT_EQ(TrimOrEmpty(""), "");
    EXPECT_EQ(UpperText("MiXed 1"), "MIXED 1");
    EXPECT_EQ(RepeatChar('-', 3), "---");
    EXPECT_EQ(RepeatChar('-', -2), "");
}

// Both "/" and "\" end a folder, and the folder part keeps its last separator, so folder part and
// file name together give the path again.
TEST(Paths, PartsOfAPath) {
    EXPECT_EQ(FolderPart("/maps/roads.dra"), "/maps/");
    EXPECT_EQ(FolderPart("c:\\maps\\roads.dra"), "c:\\maps\\");
    EXPECT_EQ(FolderPart("roads.dra"), "");
    // A drive's colon ends the folder as well, even with no separator after it.
    EXPECT_EQ(FileNameOf("c:roads.dra"), "roads.dra");
    EXPECT_EQ(FileNameOf("/maps/roads.dra"), "roads.dra");
    EXPECT_EQ(FileNamePart("roads.dra"), "roads.dra");
    EXPECT_EQ(BasicFolderPart("a\\b\\c.txt"), "a\\b\\");
    EXPECT_EQ(BasicFolderPart("c.txt"), "");
    EXPECT_EQ(ExtensionOf("/maps/Roads.DRA"), "dra");
    EXPECT_EQ(ExtensionOf("/maps.v2/roads"), "v2/roads"); // a dot in the folder only
    EXPECT_EQ(ExtensionOf("/maps/roads"), "");
    std::string path = "/maps";
    // A separator is added only when the path ends in neither kind. An empty path stays empty,
    // since a lone "/" would mean the root folder.
    AddBackslash(path);
    EXPECT_EQ(path, "/maps/");
    AddBackslash(path);
    EXPECT_EQ(path, "/maps/");
    path = "c:\\maps\\";
    AddBackslash(path);
    EXPECT_EQ(path, "c:\\maps\\");
    path.clear();
    AddBackslash(path);
    EXPECT_EQ(path, "");
}

TEST(Paths, ShortenedPathKeepsTheLastTwoPartsForWideFits) {
    const std::string path = "/home/someone/projects/regional/planning/roads/layer-01.dra";
    ASSERT_EQ(path.size(), 59u);
    const std::string wide = ShortenedPath(path + "x", 40);
    EXPECT_EQ(wide.size(), 40u);
    // The 40 characters are the 20 of "/roads/layer-01.drax", three dots and the first 17 of the
    // path.
    EXPECT_EQ(wide, "/home/someone/pro.../roads/layer-01.drax");
    EXPECT_EQ(ShortenedPath(path, 80), path);
    const std::string narrow = ShortenedPath(path, 30);
    EXPECT_EQ(narrow.size(), 30u);
    // At 30 only the file name is kept at the end: 13 characters with its separator, three dots
    // and 14 from the start.
    EXPECT_EQ(narrow, "/home/someone/.../layer-01.dra");
    // The file name is never cut here, so the result has 4 + 3 + 10 = 17 characters. The width is
    // a wish and not a hard limit, and a caller with a fixed buffer must allow for that.
    EXPECT_EQ(ShortenedPath("abcdefghij", 5), "abcd...abcdefghij"); // no separator: at least 4 kept
}

TEST(Paths, FolderTokens) {
    const std::string saved = BaseFolder;
    const std::string savedConfig = ConfigFolder;
    BaseFolder = "/opt/ktx/";
    ConfigFolder = "/home/u/.config/ktx/";
    const std::string temp = platform::SystemTempFolder();
    std::string appdata = platform::ApplicationDataFolder();
    // Drops the closing separator, so the rows below can show which separator follows the token:
    // one in the text is kept, and "/" is put in when there is none.
    appdata.pop_back();
    struct Row {
        std::string text;
        std::string expanded;
    } rows[] = {
        {"<base>symbols", "/opt/ktx/symbols"},
        {"<CONFIGDIR>ktd.ini", "/home/u/.config/ktx/ktd.ini"},
        {"<tempdir>work.dra", temp + "work.dra"},
        {"<tempdir>\\work.dra", temp + "work.dra"},
        {"<appdata>\\Kartolo", appdata + "\\Kartolo"},
        {"<appdata>Kartolo", appdata + "/Kartolo"},
        {"<windisk>\\fonts", "/fonts"},
        {"<windisk>fonts", "/usr/share/fonts"},
        {"<unknown>rest", "rest"},
        {"<nobracket", "nobracket"},
        {"x<base>y", "x<base>y"},
        {"", ""},
    };
    // Tokens count only at the start of the text and are matched without regard to case. An
    // unknown token vanishes, and an opening bracket without a closing one loses just the bracket.
    for (const auto& row : rows)
        EXPECT_EQ(ExpandFolderMacro(row.text), row.expanded) << row.text;
    // The loop uses EXPECT, which carries on after a failure, so both folders are restored even
    // when a row is wrong.
    BaseFolder = saved;
    ConfigFolder = savedConfig;
}

TEST(BitsAndKeys, BitsOfTheLowestByte) {
    EXPECT_TRUE(TestBit(0x80, 7));
    EXPECT_FALSE(TestBit(0x100, 0));
    EXPECT_TRUE(BasicTestBit(0x11, 4));
    uint8_t flags = 0;
    SetBit(flags, 4, true);
    SetBit(flags, 7, true);
    // Bits are numbered from 0 at the low end: bit 4 is 0x10 and bit 7 is 0x80, together 0x90.
    EXPECT_EQ(flags, 0x90);
    SetBit(flags, 4, false);
    EXPECT_EQ(flags, 0x80);
    platform::SetKeyDown('Q', true);
    // The key was set as "Q" and is found as "q", so the case of the letter doesn't matter.
    EXPECT_TRUE(KeyIsDown('q'));
    platform::SetKeyDown('Q', false);
    EXPECT_FALSE(KeyIsDown('Q'));
}
