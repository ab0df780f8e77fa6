// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CommaFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks splitting a line at its commas against a table of cases, then feeds written fields back
// through the splitter to see that they return unchanged. In a case a maxFields of 0 means no
// limit; otherwise fields beyond it are dropped.
struct SplitCase {
    const char* line;
    size_t maxFields;
    std::vector<std::string> fields;
};

TEST(CommaFields, SplitsAsTable) {
    // A quote counts only at the start of a field: in"side keeps its quote, while "q"tail loses
    // both and reads qtail.
    const SplitCase cases[] = {
        {"a,b,c", 0, {"a", "b", "c"}},
        {"a,b,c", 2, {"a", "b"}},
        {" a , b ", 0, {"a", "b"}},
        {"a,", 0, {"a", ""}},
        {",", 0, {"", ""}},
        {"", 0, {""}},
        {"\"x, y\",z", 0, {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",1", 0, {"say \"hi\"", "1"}},
        {"\" padded \"", 0, {" padded "}},
        {"\"unclosed, still one", 0, {"unclosed, still one"}},
        {"in\"side,x", 0, {"in\"side", "x"}},
        {"\"q\"tail,x", 0, {"qtail", "x"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommaFields(c.line, c.maxFields), c.fields);
    }
}

TEST(CommaFields, WrittenFieldsReadBackUnchanged) {
    for (const std::string text : {"plain", "with, comma", "with \"quote\"", " blank edge ", "", "\"", ","}) {
        SCOPED_TRACE(text);
        // Written twice, so each text is tried both before a comma and at the line's end.
        const std::string line = CommaFieldText(text) + "," + CommaFieldText(text);
        EXPECT_EQ(SplitCommaFields(line), (std::vector<std::string>{text, text}));
    }
    EXPECT_EQ(CommaFieldText("plain"), "plain");
    // CR and LF each become one blank, so such text does not read back unchanged.
    EXPECT_EQ(CommaFieldText("two\r\nlines"), "two  lines");
}

} // namespace
