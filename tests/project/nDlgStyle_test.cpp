// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgStyle.h"

#include "platform/FileOperations.h"
#include "project/nLayStyle.h"
#include "project/nStlName.h"
#include "project/nStlSymb.h"
#include "styles/nLstStLT.h"
#include "styles/nLstStyle.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/project/LaySetUpFixture.h"
#include "vector/bReadDRA.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <set>

namespace {

using projecttest::LaySetUpTest;

// Source and target are filled with two different values, so each byte of the target shows whether
// it was copied. A group that copies too little and one that copies too much both fail, with the
// offset named in the message.
TEST(StyleGroups, ApplyCopiesExactlyTheBytesOfEachTickedGroup) {
    namespace at = StyleOffset;
    // Adds the offsets from offset up to, but not including, offset + bytes. A field of 4 bytes at
    // offset 10 gives 10, 11, 12 and 13.
    const auto span = [](std::set<size_t>& set, size_t offset, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            set.insert(offset + i);
    };
    struct Row {
        const char* label;
        int groups;
        std::set<size_t> bytes;
    };
    std::vector<Row> rows(5);
    rows[0] = {"fill", kGroupFill, {}};
    span(rows[0].bytes, at::FillColour, 4);
    span(rows[0].bytes, at::FillType, 2);
    span(rows[0].bytes, at::BackgroundTint, 1);
    span(rows[0].bytes, at::BackgroundColour, 4);
    rows[1] = {"line", kGroupLine, {}};
    span(rows[1].bytes, at::LineColour, 4);
    span(rows[1].bytes, at::LineWidth, 6);
    span(rows[1].bytes, at::LinePatternLength, 6);
    span(rows[1].bytes, at::LineType, 2);
    rows[2] = {"label", kGroupLabel, {}};
    span(rows[2].bytes, at::Font, 25);
    span(rows[2].bytes, at::LabelColour, 4);
    span(rows[2].bytes, at::LabelHeight, 6);
    span(rows[2].bytes, at::Bold, 2);
    span(rows[2].bytes, at::LabelBackground, 5);
    rows[3] = {"symbol", kGroupSymbol, {}};
    span(rows[3].bytes, at::SymbolSize, 6);
    span(rows[3].bytes, at::SymbolColour, 4);
    span(rows[3].bytes, at::SymbolCode, 1);
    // The arrow group owns a single byte, so its offset is listed directly.
    rows[4] = {"arrow", kGroupArrow, {at::Arrow}};

    TStyleRec from, to;
    from.bytes.fill(0xAA);
    for (const Row& row : rows) {
        // The target is filled afresh for each group. Otherwise bytes copied by an earlier row
        // would still hold 0xAA and be taken for this row's.
        to.bytes.fill(0x10);
        CopyStyleGroups(from, to, row.groups);
        for (size_t i = 0; i < to.bytes.size(); ++i) {
            // This byte is shared between settings, so the symbol group merges one bit into it
            // instead of copying it whole. Bit 0 is clear in both 0xAA and 0x10, which leaves the
            // target at 0x10.
            if (i == at::SymbolLabelFlags && row.groups == kGroupSymbol)
                EXPECT_EQ(to.bytes[i], 0x10)
                    << "only bit 0, the no-label flag, is the symbol's (0xAA has it clear)";
            else
                EXPECT_EQ(to.bytes[i], row.bytes.count(i) ? 0xAA : 0x10) << row.label << " byte " << i;
        }
    }
    to.bytes.fill(0x10);
    // Now the source has bit 0 set. The target keeps its own upper bits and gains that one: 0x10
    // with 0x01 gives 0x11, where a plain copy would give 0x01.
    from.SetByte(at::SymbolLabelFlags, 0x01);
    CopyStyleGroups(from, to, kGroupSymbol);
    EXPECT_EQ(to.Byte(at::SymbolLabelFlags), 0x11);
}

// Style numbers count from 0, so a set of ten ends at 9. The typed texts are ignored when all
// styles are asked for; a number outside the set is moved to its nearest end, and text that is no
// number counts as 0.
TEST(StyleGroups, RangesAreCutToTheStylesOfTheSet) {
    struct Row {
        const char* label;
        bool all;
        const char* start;
        const char* finish;
        int first, last;
    };
    const Row rows[] = {
        {"all", true, "7", "8", 0, 9},
        {"past the end", false, "2", "100", 2, 9},
        {"below zero", false, "-3", "4", 0, 4},
        {"not numbers", false, "x", "y", 0, 0},
    };
    for (const Row& row : rows) {
        const TstyleRange range = ApplyRange(row.all, row.start, row.finish, 10);
        EXPECT_EQ(range.first, row.first) << row.label;
        EXPECT_EQ(range.last, row.last) << row.label;
    }
    // A start after the finish is not swapped round. The range comes back with first above last,
    // so a loop from first to last runs over no style.
    const TstyleRange empty = ApplyRange(false, "6", "2", 10);
    EXPECT_GT(empty.first, empty.last);
}

// 4.26 mm gives 42.6 pixels, rounded to 43. 1 mm would give 10 and is raised to the minimum of 30,
// as is a negative size, which is not a size on paper.
TEST(StyleGroups, SymbolRowsAreTenPixelsAMillimetreAndAtLeastThirty) {
    EXPECT_EQ(SymbolRowHeight(5), 50);
    EXPECT_EQ(SymbolRowHeight(1), 30);
    EXPECT_EQ(SymbolRowHeight(-2), 30) << "sizes on the ground";
    EXPECT_EQ(SymbolRowHeight(4.26), 43);
}

class DlgStyleTest : public LaySetUpTest {
protected:
    void SetUp() override {
        LaySetUpTest::SetUp();
        m_set = m_folder.file("set.stl");
        // A set of four styles, numbered 0 to 3; the ranges and counts in the tests below rest on
        // this. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(WriteDefaultStyleSet(m_set, 4));
        ResetStyleCache();
    }
    // Reads the set back from disk, so the tests compare what was saved and not what the editor
    // holds. It uses EXPECT because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    static std::vector<TstyleListRow> Rows(const std::string& path) {
        std::vector<TstyleListRow> rows;
        std::string message;
        EXPECT_TRUE(ReadStyleListRows(path, false, rows, message)) << message;
        return rows;
    }
    std::string m_set;
};

TEST_F(DlgStyleTest, OpensOnTheFirstStylesNamePageAndTheRootStaysOffLimits) {
    QWidget panel;
    panel.resize(546, 330);
    // The panel is the editor's parent and would free it as well. The explicit delete at the end
    // frees it first, and Qt then takes it off the parent's list, so it is not freed twice.
    auto* editor = new TDlgStyle(&panel);
    editor->Load(&panel, m_set);
    editor->SetMode(1);
    EXPECT_EQ(editor->CurrentPage(), kStylePageName);
    auto* name = dynamic_cast<TStlName*>(editor->PageFrame());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Edit1->text().toStdString(), Rows(m_set)[0].record.Name());
    // The first style is selected, so it can move down but not up. Finish is preset to 3, the last
    // of the four styles.
    EXPECT_FALSE(name->UpBut->isEnabled());
    EXPECT_TRUE(name->DownBut->isEnabled());
    EXPECT_EQ(name->Finish->text(), "3");
    EXPECT_FALSE(name->ApplyBut->isEnabled()) << "nothing ticked";

    QTreeWidget* tree = editor->Tree()->Tree;
    // The root of the tree is no style. Choosing it and then applying the click rules must lead
    // back to style 0, with the name page still in place.
    tree->setCurrentItem(tree->topLevelItem(0));
    editor->Tree()->ClickRules();
    EXPECT_EQ(editor->Tree()->CurrentIndex(), 0);
    EXPECT_EQ(editor->CurrentPage(), kStylePageName);
    delete editor;
}

TEST_F(DlgStyleTest, ApplyCopiesLabelSettingsToTheRangeAndOkSavesTheSet) {
    const std::vector<TstyleListRow> before = Rows(m_set);
    // The handler is set up before the call that opens the dialog, because that call does not
    // return until the dialog is closed. The checks on the saved file can only follow afterwards.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* editor = dynamic_cast<TDlgStyle*>(dialog->HostedFrame);
        ASSERT_NE(editor, nullptr);
        auto* name = dynamic_cast<TStlName*>(editor->PageFrame());
        ASSERT_NE(name, nullptr);
        TStyleRec& first = editor->Tree()->CurrentStyle();
        // Font and label colour belong to the label group, the line colour does not. All three are
        // changed in the current style, so the later checks can tell a copy of the ticked group
        // from a copy of the whole record.
        first.SetFontName("Courier");
        first.SetLabelColour(0x0000FF);
        first.SetLineColour(0x00FF00);
        // Ticking a group is what enables Apply. The range fields stay locked until CheckBox7 is
        // clicked as well.
        name->CheckBox3->click();
        EXPECT_TRUE(name->ApplyBut->isEnabled());
        EXPECT_FALSE(name->Start->isEnabled());
        name->CheckBox7->click();
        EXPECT_TRUE(name->Start->isEnabled());
        // 2 to 100 is cut to styles 2 and 3 of the four. Style 1 lies just outside and shows that
        // the lower end holds.
        name->Start->setText("2");
        name->Finish->setText("100");
        name->ApplyButClick();
        dialog->OKBut->click();
    });
    ASSERT_TRUE(EditEmbeddedStyleSet(m_set));
    const std::vector<TstyleListRow> after = Rows(m_set);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1].record.FontName(), before[1].record.FontName()) << "outside the range";
    for (int i : {2, 3}) {
        EXPECT_EQ(after[i].record.FontName(), "Courier") << i;
        EXPECT_EQ(after[i].record.LabelColour(), 0x0000FFu) << i;
        EXPECT_EQ(after[i].record.LineColour(), before[i].record.LineColour()) << "lines were not ticked";
    }

    // Taken after the first save, so the cancelled edit below is measured against the set as it
    // now stands.
    const std::string bytes = Bytes(m_set);
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* editor = dynamic_cast<TDlgStyle*>(dialog->HostedFrame);
        editor->Tree()->CurrentStyle().SetFontName("Times");
        dialog->CancelBut->click();
    });
    EXPECT_FALSE(EditEmbeddedStyleSet(m_set));
    EXPECT_EQ(Bytes(m_set), bytes) << "Cancel saves nothing";
}

TEST_F(DlgStyleTest, TheSymbolPageSetsCodeSizeAndLabelFlag) {
    // The page works directly on this record and changes it once more when freed. The record is
    // therefore declared outside the block that holds the page and outlives it.
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetSymbolSize(5);
    // Set to 1 beforehand so that the reset to 0 can be seen once the page is gone.
    style.SetByte(StyleOffset::OwnSymbolSource, 1);
    {
        TStlSymb page;
        int changes = 0;
        page.OnChange = [&changes] { ++changes; };
        page.LoadStyle(style);
        page.show();
        // Two of the rows are headings, row 0 and row 10, with 9 symbols under the first and 26
        // under the second.
        EXPECT_EQ(page.Symbols->count(), 9 + 26 + 2);
        EXPECT_EQ(page.SymbolsMeasureItem(0), 16) << "heading";
        // The row height follows the style's symbol size: 5 mm at ten pixels a millimetre.
        EXPECT_EQ(page.SymbolsMeasureItem(1), 50);
        EXPECT_EQ(TagAt(page.Symbols, page.Symbols->currentRow()), style.SymbolCode());

        page.Symbols->setCurrentRow(10); // the second heading moves on to symbol 8
        page.SymbolsClick();
        EXPECT_EQ(style.SymbolCode(), 8);
        page.Edit1->setFocus();
        QApplication::processEvents();
        // The refused entries come first. If 0.1 or the word were taken, the count of changes
        // further down would exceed three.
        for (const char* typed : {"0.1", "abc", "1"}) {
            page.Edit1->setText(typed);
            page.Edit1Change();
        }
        EXPECT_DOUBLE_EQ(static_cast<double>(style.SymbolSize()), 1.0)
            << "0.2 mm or less and words are not taken";
        EXPECT_EQ(page.SymbolsMeasureItem(1), 30);
        page.CheckBox1->setFocus();
        page.CheckBox1->click();
        EXPECT_EQ(style.Byte(StyleOffset::SymbolLabelFlags) & 1, 1);
        // The chosen symbol, the size of 1 mm and the label flag make three. The two refused sizes
        // report nothing.
        EXPECT_EQ(changes, 3);
    }
    EXPECT_EQ(style.Byte(StyleOffset::OwnSymbolSource), 0)
        << "the page's block, on standard symbols, goes back";

    // A pattern fill keeps its pattern in the same bytes: they stay as they were.
    TStyleRec pattern;
    DefaultStyle(1, pattern);
    pattern.SetFillType(FillPattern);
    pattern.SetByte(StyleOffset::PatternMultiplier, 20);
    pattern.SetPatternRow(3, 0xF0F0);
    // A full copy taken before the page sees the record, to compare all of its bytes after the
    // page has been loaded and freed.
    const TStyleRec before = pattern;
    {
        TStlSymb page;
        page.LoadStyle(pattern);
    }
    EXPECT_EQ(pattern.bytes, before.bytes);
}

TEST_F(DlgStyleTest, EditingTheEmbeddedSetReembedsItIntoEveryFileOfTheLayer) {
    const std::vector<std::string> files = {OneLineDrawing("a.dra"), OneLineDrawing("b.dra")};
    const std::string project =
        Project("[Map]\r\nlayers=1\r\n[Map-layer 1]\r\nfile type=DRA\r\nstyles=embed\r\n");
    // Just the first file gets the set beforehand. The second can have five styles at the end only
    // if the edited set was embedded into it too.
    EmbedStyleSet(files[0], m_set);
    TLayStyle page;
    page.Files = files;
    page.ProjectPath = project;
    page.SetProjectFile(project);
    page.LoadLayer("Map-layer 1");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* editor = dynamic_cast<TDlgStyle*>(dialog->HostedFrame);
        ASSERT_NE(editor, nullptr);
        auto* name = dynamic_cast<TStlName*>(editor->PageFrame());
        ASSERT_NE(name, nullptr);
        // One inserted style takes the set from four to five, a count that is easy to check in
        // both drawings and in the page's list.
        name->InsertBut->click();
        dialog->OKBut->click();
    });
    page.EditEmbedClick();
    for (const std::string& file : files) {
        const std::string copy = m_folder.file("out.stl");
        ASSERT_TRUE(ExtractEmbeddedStyles(file, copy)) << file;
        EXPECT_EQ(Rows(copy).size(), 5u) << file;
    }
    EXPECT_EQ(page.StyleList->Count(), 5) << "the page lists the set as embedded now";
    // The working copy used for editing must not be left in the project's folder.
    EXPECT_FALSE(platform::IsRegularFile(m_folder.path() + "temp.stl", true));
}

} // namespace
