// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

using platform::SplitCommandLine;

// Checks how a command line is split into words and that an empty program name is refused.
TEST(ProgramStart, SplitsCommandLinesWithQuotes) {
    struct Row {
        const char* line;
        std::vector<std::string> words;
    };
    // A doubled quote inside a quoted word yields one quote, an empty quoted pair yields an empty
    // word, and a semicolon stays part of its word.
    const Row rows[] = {
        {"", {}},
        {"  viewer  a.geo ", {"viewer", "a.geo"}},
        {"\"c:\\Program Files\\viewer.exe\" \"my map.geo\"", {"c:\\Program Files\\viewer.exe", "my map.geo"}},
        {"\"prog\" \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog; rm -rf x", {"prog;", "rm", "-rf", "x"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitCommandLine(row.line), row.words) << row.line;
}

TEST(ProgramStart, RefusesAnEmptyProgram) {
    EXPECT_FALSE(platform::StartProgram("", {}));
}
