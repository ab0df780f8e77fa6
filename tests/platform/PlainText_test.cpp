// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlainText.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the trimming of text by a set of characters and the splitting of text into lines. Trim
// takes characters off both ends only, so blanks between words stay. SplitLines is tried in its
// default mode, where a line feed ends a line, and then with AnyBreak, where a lone CR does so
// too.
TEST(PlainText, TrimDropsOnlyTheCharactersOfItsSet) {
    struct Row {
        const char* label;
        std::string text;
        std::string_view set;
        std::string trimmed;
    };
    // The controls row states its length of 6 because its text starts with a NUL byte, where a
    // plain C string would end.
    const Row rows[] = {
        {"blanks only", "  a b  ", kBlank, "a b"},
        {"a tab is no blank", "\t a \t", kBlank, "\t a \t"},
        {"blanks and tabs", "\t a b \t", kBlankAndTab, "a b"},
        {"line ends stay with tabs", "\r\n a \n", kBlankAndTab, "\r\n a \n"},
        {"white space", "\r\n\t a \t\r\n", kWhiteSpace, "a"},
        {"controls", std::string("\x00\x1A a\x01 ", 6), kControlsAndBlank, "a"},
        {"high bytes are kept", "\xA0x\xA0", kControlsAndBlank, "\xA0x\xA0"},
        {"nothing but the set", " \t ", kBlankAndTab, ""},
        {"empty", "", kWhiteSpace, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Trim(row.text, row.set), row.trimmed) << row.label;
}

// A line feed ends a line and does not begin another: "a\n" is one line, and "a\n\n" adds one
// empty line.
TEST(PlainText, SplitLinesAtLineFeeds) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("a"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\n"), Lines{"a"});
    EXPECT_EQ(SplitLines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    // The CR at the very end of the text is still dropped, though no LF follows it.
    EXPECT_EQ(SplitLines("a\rb\nc\r"), (Lines{"a\rb", "c"})); // a lone CR is no line end here
    EXPECT_EQ(SplitLines("a\r\r\nb"), (Lines{"a\r", "b"}));   // only one CR goes with the LF
    EXPECT_EQ(SplitLines("\n\nx"), (Lines{"", "", "x"}));
}

TEST(PlainText, SplitLinesAtAnyBreak) {
    using Lines = std::vector<std::string>;
    const auto split = [](std::string_view text) { return SplitLines(text, LineEnds::AnyBreak); };
    EXPECT_EQ(split(""), Lines{});
    EXPECT_EQ(split("a\rb\nc\r\nd"), (Lines{"a", "b", "c", "d"}));
    // The first CR ends "a"; the second goes with the LF as one break and ends an empty line.
    EXPECT_EQ(split("a\r\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(split("a\n\r"), (Lines{"a", ""})); // LF CR is two line ends
    EXPECT_EQ(split("a\r"), Lines{"a"});
}
