// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlMan.h"

#include "base/nKTdlg.h"
#include "layout/nValue.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleFile.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <set>

using namespace stylesettest;

// Tests the two pages that manage a whole style set: TstlMan adds, deletes, moves, imports and
// saves styles, and TStlMan1 works on a range of them. Both pages act on one list frame, which
// holds the records, the names and the selection, and both report to the same m_changes counter.
// Load must run before a page is used, because it writes a set file, reads it into the list and
// hands the list to the pages. The tests then call the click handlers directly and look at the
// list, the counter and the recorded messages.
class StyleManagementTest : public testsupport::DialogTest {
protected:
    // Puts the count into the file name, so sets of different sizes do not overwrite each other in
    // the test folder. The callbacks are connected last, so loading is never counted as a change.
    void Load(int count) {
        const std::string path = m_folder.path() + "set" + std::to_string(count) + ".stl";
        WriteStyleSet(path, count, kStyleRecordNamed);
        ASSERT_TRUE(m_listFrame->LoadStyleSet(path));
        m_setPage->SetList(m_listFrame.get());
        m_rangePage->SetList(m_listFrame.get());
        m_setPage->OnChange = [this] { ++m_changes; };
        m_rangePage->OnChange = [this] { ++m_changes; };
    }
    void Range(const char* from, const char* to) {
        m_rangePage->FromEdit->setText(QString::fromLatin1(from));
        m_rangePage->ToEdit->setText(QString::fromLatin1(to));
    }
    // Searches every message recorded so far, so once the notice has appeared this stays true. A
    // check that it has not been shown must therefore come before the step that raises it.
    static bool SetFullShown() {
        for (const platform::RecordedMessage& message : platform::RecordedMessages())
            if (message.request.caption == "Style set full" &&
                message.request.text == "You cannot have more than 255 styles in a style set" &&
                message.request.icon == platform::MessageIcon::Information)
                return true;
        return false;
    }

    void SetUp() override {
        DialogTest::SetUp();
        m_listFrame = std::make_unique<TLstStLT>();
        m_setPage = std::make_unique<TstlMan>();
        m_rangePage = std::make_unique<TStlMan1>();
    }
    // Declared before the pages, which receive a plain pointer to it: members are destroyed in
    // reverse order, so the list outlives both pages.
    std::unique_ptr<TLstStLT> m_listFrame;
    std::unique_ptr<TstlMan> m_setPage;
    std::unique_ptr<TStlMan1> m_rangePage;
    int m_changes = 0;
};

TEST_F(StyleManagementTest, NewStylesCopyStyleZeroAfterTheSelectedOneUpToTheLimit) {
    // The answer is the smaller of the number asked for and the room left below 255: 255 - 250
    // leaves 5 of the 10, a full set leaves 0, and a set of 3 takes both.
    EXPECT_EQ(NewStylesThatFit(250, 10), 5);
    EXPECT_EQ(NewStylesThatFit(255, 1), 0);
    EXPECT_EQ(NewStylesThatFit(3, 2), 2);

    Load(250);
    m_listFrame->SetSelected(3);
    m_setPage->AddNewStyles(10);
    ASSERT_EQ(m_listFrame->Count(), 255);
    // With style 3 selected, the five that fit go into places 4 to 8. The style that was at 4
    // moves up by five to 9, and the selection goes to the first new one.
    for (int i = 4; i < 9; ++i) {
        EXPECT_EQ(m_listFrame->Name(i), "New") << i;
        EXPECT_EQ(m_listFrame->Record(i)->bytes, m_listFrame->Record(0)->bytes) << i;
    }
    EXPECT_EQ(m_listFrame->Name(9), SlotName(4));
    EXPECT_EQ(m_listFrame->Selected(), 4);
    EXPECT_EQ(m_changes, 1);
    // A request that is partly met gives no message. The notice comes when no style fits at all,
    // as in the next call.
    EXPECT_FALSE(SetFullShown());
    EXPECT_FALSE(m_setPage->NewButton->isEnabled());

    // The disabled button does not protect a direct call, so AddNewStyles has to refuse by itself
    // and leave the counter alone.
    m_setPage->AddNewStyles(1);
    EXPECT_EQ(m_listFrame->Count(), 255);
    EXPECT_TRUE(SetFullShown());
    EXPECT_EQ(m_changes, 1);
}

// "Create new styles" asks for the count in the number dialog, rounded to a whole number.
TEST_F(StyleManagementTest, CreateNewStylesAsksHowManyInTheNumberDialog) {
    Load(3);
    m_listFrame->SetSelected(0);
    // Prepares the reply to the next number dialog. It has to be called before the click, because
    // the click does not return until the dialog is closed. The text found in the dialog goes to
    // *shown, which must live until then.
    const auto answer = [](const std::string& typed, bool ok, std::string* shown) {
        // Captures by value because the callback runs after this lambda has returned, when the
        // temporary string made for typed is already gone.
        testsupport::WhenModalShows([=](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TValue*>(shell->HostedFrame);
            ASSERT_NE(frame, nullptr);
            *shown = shell->windowTitle().toStdString() + ": " + frame->Label1->text().toStdString() + " " +
                     frame->Edit1->text().toStdString();
            frame->Edit1->setText(QString::fromStdString(typed));
            (ok ? shell->OKBut : shell->CancelBut)->click();
        });
    };
    std::string shown;
    answer("2.6", true, &shown);
    m_setPage->NewButton->click();
    // Also fixes the default: the box offers 1 before anything is typed.
    EXPECT_EQ(shown, "Add new styles: Number of new styles 1");
    // 2.6 rounds to 3, so the set grows from 3 to 6 and the new styles take places 1 to 3.
    ASSERT_EQ(m_listFrame->Count(), 6);
    EXPECT_EQ(m_listFrame->Name(1), "New");
    EXPECT_EQ(m_listFrame->Name(3), "New");
    EXPECT_EQ(m_changes, 1);

    // Cancel must discard the typed 4: no styles are added and no change is reported.
    answer("4", false, &shown);
    m_setPage->NewButton->click();
    EXPECT_EQ(m_listFrame->Count(), 6);
    EXPECT_EQ(m_changes, 1);
}

// Deleting keeps one style and a selection; moving swaps record and name with the neighbour.
TEST_F(StyleManagementTest, DeleteAndMoveKeepASelectedStyle) {
    Load(3);
    m_listFrame->SetSelected(0);
    m_setPage->UpdateButtons();
    EXPECT_FALSE(m_setPage->UpButton->isEnabled());
    EXPECT_TRUE(m_setPage->DownButton->isEnabled());
    // The selection travels with the style, from place 0 to 1. The fill colours 0 and 1 tell the
    // first two records apart, so finding them swapped shows that the records moved along with the
    // names.
    m_setPage->MoveDownClick();
    EXPECT_EQ(m_listFrame->Selected(), 1);
    EXPECT_EQ(m_listFrame->Name(1), SlotName(0));
    EXPECT_EQ(m_listFrame->Record(1)->FillColour(), 0u);
    EXPECT_EQ(m_listFrame->Record(0)->FillColour(), 1u);
    m_setPage->MoveUpClick();
    EXPECT_EQ(m_listFrame->Name(0), SlotName(0));

    m_setPage->DeleteClick();
    EXPECT_EQ(m_listFrame->Count(), 2);
    EXPECT_EQ(m_listFrame->Selected(), 0);
    // Deleting the last row leaves no style at that place, so the selection has to step back to 0.
    m_listFrame->SetSelected(1);
    m_setPage->DeleteClick();
    EXPECT_EQ(m_listFrame->Count(), 1);
    EXPECT_EQ(m_listFrame->Selected(), 0);
    m_setPage->UpdateButtons();
    EXPECT_FALSE(m_setPage->DeleteButton->isEnabled());
    // Called in spite of the disabled button: the handler itself must keep the last style, so the
    // set never becomes empty.
    m_setPage->DeleteClick();
    EXPECT_EQ(m_listFrame->Count(), 1);
}

TEST_F(StyleManagementTest, ImportsReplaceOrAppendWithinTheLimit) {
    const std::string other = m_folder.path() + "other.stl";
    // The second file uses the kStyleRecordOnly form while the loaded set uses kStyleRecordNamed,
    // so the imports have to cope with a file unlike their own.
    WriteStyleSet(other, 10, kStyleRecordOnly);
    Load(250);
    const std::string own = m_listFrame->Path();
    m_setPage->ImportAppend(other);
    // 250 + 10 is over the limit, so five styles are appended and the rest dropped. Unlike
    // AddNewStyles, a partial import does show the notice.
    EXPECT_EQ(m_listFrame->Count(), 255);
    EXPECT_TRUE(SetFullShown());
    EXPECT_EQ(m_changes, 0);

    m_listFrame->SetSelected(7);
    m_setPage->ImportOverwrite(other);
    EXPECT_EQ(m_listFrame->Count(), 10);
    // Overwriting takes over the styles of the other file but not its path. The selection returns
    // to 0, although place 7 still exists among the ten.
    EXPECT_EQ(m_listFrame->Path(), own);
    EXPECT_EQ(m_listFrame->Selected(), 0);
    EXPECT_EQ(m_changes, 1);

    // A set that cannot be read leaves the list as it was.
    m_setPage->ImportOverwrite(m_folder.path() + "missing.stl");
    EXPECT_EQ(m_listFrame->Count(), 10);
    EXPECT_EQ(m_changes, 1);

    ASSERT_TRUE(m_setPage->SaveAs(m_folder.path() + "copy.stl"));
    // Saving a copy does not move the set to the new file; the list keeps its own path.
    EXPECT_EQ(m_listFrame->Path(), own);
    EXPECT_EQ(StyleCount(m_folder.path() + "copy.stl"), 10);
}

TEST_F(StyleManagementTest, RangesAreReadClampedOrRefused) {
    // Holds the two texts, whether they can be read, and the range expected for a set of 20, whose
    // last style is 19. Numbers outside are pulled to the nearest end, so "-5" becomes 0 and
    // "1000" becomes 19; empty text, letters and fractions refuse the whole range.
    struct Row {
        const char* from;
        const char* to;
        bool read;
        int first;
        int last;
    };
    for (const Row& row :
         {Row{"0", "100", true, 0, 19}, Row{"-5", "3", true, 0, 3}, Row{"2", "1000", true, 2, 19},
          Row{"4", "19", true, 4, 19}, Row{"x", "3", false, 0, 0}, Row{"1", "2.5", false, 0, 0},
          Row{"", "3", false, 0, 0}}) {
        int first = 0;
        int last = 0;
        EXPECT_EQ(StyleRangeOf(row.from, row.to, 20, first, last), row.read) << row.from << " " << row.to;
        // The results are compared for readable ranges alone; nothing is promised here about them
        // after a refusal.
        if (row.read) {
            EXPECT_EQ(first, row.first) << row.from;
            EXPECT_EQ(last, row.last) << row.to;
        }
    }
}

// Each group copies exactly its bytes (and bits of 167); no group copies nothing.
TEST_F(StyleManagementTest, SettingGroupsCopyTheirBytes) {
    // Turns pairs of offset and length into the set of single byte positions, so {158, 2} stands
    // for bytes 158 and 159.
    auto offsets = [](std::initializer_list<std::pair<size_t, size_t>> spans) {
        std::set<size_t> bytes;
        for (const auto& [offset, length] : spans)
            for (size_t i = 0; i < length; ++i)
                bytes.insert(offset + i);
        return bytes;
    };
    // Names the bytes a group must carry over. The symbol flags byte has its own field because two
    // groups share it: fill brings bit 0x01 and symbol brings bit 0x02, so it has to be merged by
    // bits and not copied whole.
    struct Row {
        unsigned groups;
        std::set<size_t> bytes;
        uint8_t bits167;
    };
    const Row rows[] = {
        {0, {}, 0},
        {GroupFill, offsets({{154, 4}, {158, 2}, {174, 1}, {176, 4}, {110, 44}}), 0x01},
        {GroupLine, offsets({{37, 4}, {41, 6}, {47, 6}, {53, 2}, {20, 7}, {27, 2}, {31, 6}}), 0},
        {GroupLabel, offsets({{77, 25}, {67, 4}, {71, 6}, {108, 2}, {161, 5}}), 0},
        {GroupSymbol, offsets({{55, 4}, {59, 1}, {60, 6}, {66, 1}}), 0x02},
        {GroupArrow, offsets({{160, 1}}), 0},
    };
    TStyleRec source;
    // Every source byte is 0xFF and a new target is zero, so a non-zero byte in the target means
    // that it was copied.
    for (size_t i = 0; i < kStyleRecordOnly; ++i)
        source.bytes[i] = 0xFF;
    source.SetFontName("Liberation Serif Condensed");
    for (const Row& row : rows) {
        TStyleRec target;
        CopyStyleGroups(source, target, row.groups);
        for (size_t i = 0; i < kStyleRecordOnly; ++i) {
            if (i == StyleOffset::SymbolFlags)
                EXPECT_EQ(target.bytes[i], row.bits167) << row.groups;
            else if (i >= StyleOffset::Font && i < StyleOffset::Font + kStyleFontBytes &&
                     row.groups == GroupLabel)
                continue;
            else
                EXPECT_EQ(target.bytes[i] != 0, row.bytes.count(i) != 0)
                    << "group " << row.groups << " byte " << i;
        }
    }
    TStyleRec target;
    CopyStyleGroups(source, target, GroupLabel);
    // The name set above has 26 characters, and what comes back is its first 24.
    EXPECT_EQ(target.FontName(), "Liberation Serif Condens");
}

TEST_F(StyleManagementTest, ApplyAndGradeAcrossARange) {
    Load(12);
    m_listFrame->SetSelected(0);
    m_listFrame->Record(0)->SetLineColour(ColourOf(10, 20, 30));
    m_listFrame->Record(0)->SetFillColour(ColourOf(0, 0, 0));
    m_listFrame->Record(10)->SetFillColour(ColourOf(200, 100, 50));
    // Style 11 lies just beyond the range 0 to 10, so it shows whether a step runs one style too
    // far.
    const auto before = m_listFrame->Record(11)->bytes;

    Range("0", "10");
    // With no group ticked nothing is copied, yet the click still counts as one change.
    m_rangePage->ApplyClick();
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_listFrame->Record(5)->LineColour(), NumberedStyle(5).LineColour());
    m_rangePage->LineBox->setChecked(true);
    // The selected style 0 is the source, and both ends of the range are included, so style 10
    // receives the colour as well.
    m_rangePage->ApplyClick();
    EXPECT_EQ(m_listFrame->Record(5)->LineColour(), ColourOf(10, 20, 30));
    EXPECT_EQ(m_listFrame->Record(10)->LineColour(), ColourOf(10, 20, 30));
    EXPECT_EQ(m_listFrame->Record(11)->bytes, before);

    m_rangePage->GradeFillClick();
    // Grading runs evenly between the two end styles, which keep their colours. Style 5 is halfway
    // from (0, 0, 0) to (200, 100, 50), which gives (100, 50, 25).
    EXPECT_EQ(m_listFrame->Record(5)->FillColour(), ColourOf(100, 50, 25));
    EXPECT_EQ(m_listFrame->Record(0)->FillColour(), ColourOf(0, 0, 0));
    EXPECT_EQ(m_listFrame->Record(10)->FillColour(), ColourOf(200, 100, 50));

    // Neighbouring ends have no style between them, so there is nothing to grade and style 3 must
    // stay byte for byte the same.
    Range("3", "4");
    const auto three = m_listFrame->Record(3)->bytes;
    m_rangePage->GradeLineClick();
    EXPECT_EQ(m_listFrame->Record(3)->bytes, three);

    // An unreadable range stops both grading and deleting before anything is altered or reported.
    Range("a", "4");
    const int changes = m_changes;
    m_rangePage->GradeLineClick();
    m_rangePage->DeleteRangeClick();
    EXPECT_EQ(m_changes, changes);
    EXPECT_EQ(m_listFrame->Count(), 12);
}

TEST_F(StyleManagementTest, DeletingARangeLeavesAStyleSelected) {
    Load(20);
    m_listFrame->SetSelected(7);
    Range("5", "9");
    m_rangePage->DeleteRangeClick();
    EXPECT_EQ(m_listFrame->Count(), 15);
    EXPECT_EQ(m_listFrame->Name(5), SlotName(10));
    // The selected style 7 was itself deleted, so the selection goes to place 5, where the first
    // style after the gap now stands.
    EXPECT_EQ(m_listFrame->Selected(), 5);

    m_listFrame->SetSelected(12);
    const std::string chosen = m_listFrame->Name(12);
    Range("0", "2");
    m_rangePage->DeleteRangeClick();
    // The three deleted styles lie before the selection, so its place drops from 12 to 9 and it
    // still marks the same style, as the name confirms.
    EXPECT_EQ(m_listFrame->Selected(), 9);
    EXPECT_EQ(m_listFrame->Name(9), chosen);

    // The range is clamped to the whole set, but one style has to remain. It is the first in the
    // list, which is slot 3 because slots 0 to 2 went in the step before.
    Range("-3", "1000");
    m_rangePage->DeleteRangeClick();
    ASSERT_EQ(m_listFrame->Count(), 1);
    EXPECT_EQ(m_listFrame->Name(0), SlotName(3));
    EXPECT_EQ(m_listFrame->Selected(), 0);
}
