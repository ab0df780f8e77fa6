// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/dPaint.h"

#include "data/nIniFile.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks how LookUpStyle turns an object id into a style record, using "[look up]" files written
// to a temporary folder. SetUp writes a default style set and resets the style cache, and SetStyle
// reads records back from that same set to build the expected results. Both tests compare the
// complete byte array of a record, so a field changed by accident fails as surely as a wrong
// colour.
class LookUpStyleTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(WriteDefaultStyleSet(m_styles, 6));
        ResetStyleCache();
    }
    TStyleRec SetStyle(int number) {
        TStyleRec style;
        ReadStyle(style, m_styles, number);
        return style;
    }
    // Must stay above m_styles, whose initialiser calls file() on it, as members are built in the
    // order of their declaration.
    testsupport::TempFolder m_folder;
    std::string m_styles = m_folder.file("set.stl");
};

} // namespace

TEST_F(LookUpStyleTest, ValuesGiveStylesOrHideTheObject) {
    const TmyIniFile lookUp(m_folder.write(
        "1.txt", "[extent]\nmin x=0.000000000\n[look up]\nA=3\nB=-1\nC=fill colour=255,line type=dashed\n"
                 "D=style=2,line width=0.5,symbol size=4,symbol colour=65280,symbol type=5\nE=style=-1\n"
                 "F=\nG=line type=none,line colour=16711680\nH=line type=dotted\nI=line type=wavy\n"
                 "J=line type=3\nK=fill colour=255,style=4\nundefined=fill colour=65280\n"));
    struct Row {
        const char* id;
        bool shown;
        std::function<TStyleRec(LookUpStyleTest&)> expected;
    };
    // Returns a function, so the set is read when a row is checked. Row D, for instance, reads
    // style 2 and then changes its line width and its symbol's size, colour and code.
    const auto styleWith = [](int number, std::function<void(TStyleRec&)> change) {
        return [number, change](LookUpStyleTest& test) {
            TStyleRec style = test.SetStyle(number);
            change(style);
            return style;
        };
    };
    const Row rows[] = {
        {"A", true, styleWith(3, [](TStyleRec&) {})},
        {"B", false, nullptr},
        {"C", true, styleWith(0, [](TStyleRec& s) { s.SetFillColour(255), s.SetLineType(LineDashed); })},
        {"D", true,
         styleWith(2,
                   [](TStyleRec& s) {
                       s.SetLineWidth(0.5), s.SetSymbolSize(4), s.SetSymbolColour(65280);
                       s.SetByte(StyleOffset::SymbolCode, 5);
                   })},
        {"E", false, nullptr},
        // An empty value and a missing key both take "undefined".
        {"F", true, styleWith(0, [](TStyleRec& s) { s.SetFillColour(65280); })},
        {"missing", true, styleWith(0, [](TStyleRec& s) { s.SetFillColour(65280); })},
        {"G", true, styleWith(0, [](TStyleRec& s) { s.SetLineType(LineNone), s.SetLineColour(16711680); })},
        {"H", true, styleWith(0, [](TStyleRec& s) { s.SetLineType(LineDotted); })},
        {"I", true, styleWith(0, [](TStyleRec& s) { s.SetLineType(LineSolid); })},
        {"J", true, styleWith(0, [](TStyleRec& s) { s.SetLineType(3); })},
        // Items apply in order: a later "style" replaces an earlier colour.
        {"K", true, styleWith(4, [](TStyleRec&) {})},
    };
    for (const Row& row : rows) {
        TStyleRec style;
        // The record starts as default style 5, a number that no row expects, so a result that
        // leans on the caller's old contents shows up.
        DefaultStyle(5, style);
        EXPECT_EQ(LookUpStyle(lookUp, row.id, m_styles, style), row.shown) << row.id;
        if (row.shown) {
            EXPECT_EQ(style.bytes, row.expected(*this).bytes) << row.id;
        }
    }
}

TEST_F(LookUpStyleTest, BareNumberUnderUndefinedChangesNothing) {
    // "other" has no key and falls to "undefined". The bare 4 there does not select style 4,
    // although A=3 selects style 3 in the test above; the result is style 0.
    const TmyIniFile lookUp(m_folder.write("2.txt", "[look up]\nA=2\nundefined=4\n"));
    TStyleRec style;
    EXPECT_TRUE(LookUpStyle(lookUp, "other", m_styles, style));
    EXPECT_EQ(style.bytes, SetStyle(0).bytes);
    const TmyIniFile none(m_folder.write("3.txt", "[look up]\nA=2\n"));
    EXPECT_TRUE(LookUpStyle(none, "other", m_styles, style));
    EXPECT_EQ(style.bytes, SetStyle(0).bytes);
}
