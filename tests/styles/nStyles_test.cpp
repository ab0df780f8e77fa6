// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyles.h"

#include "base/OwnerDrawItems.h"
#include "styles/nLstStLT.h"
#include "styles/nStlFill.h"
#include "styles/nStlFont.h"
#include "styles/nStlFx.h"
#include "styles/nStlLine.h"
#include "styles/nStlMan.h"
#include "styles/nStlSymbols.h"
#include "styles/nStyleFile.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace stylesettest;

// Drives the style set editor and its dialogs against a set of five named styles, written afresh
// for each test. An edit travels from a page to the working record and the selected row of the
// list, and reaches the file only through SaveStyleSet or the OK button. The tests follow that
// path by looking at the row, then at the file's bytes or at a second list loaded from it. Widgets
// are operated directly, without showing the editor, except where a modal dialog is the thing
// tested.
class StyleEditorTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        // The base class has to be set up first, because the path below is built on its folder.
        DialogTest::SetUp();
        m_set = m_folder.path() + "roads.stl";
        WriteStyleSet(m_set, 5, kStyleRecordNamed);
    }
    // Takes a fill type code, not a row number, and finds the row by its tag. Changing the current
    // row makes the list signal the page, as a click would. It is static so that the lambdas
    // without captures can call it.
    static void ChooseFill(TStyles& editor, int code) {
        editor.FillPage->FillList->setCurrentRow(IndexOfTag(editor.FillPage->FillList, code));
    }
    std::string m_set;
};

TEST_F(StyleEditorTest, OpensOnThePageOfTheObjectKind) {
    struct Row {
        int kind;
        int page;
        const char* frame;
    };
    // Kinds 0, 2 and 13 share the fill page. Page codes do not follow the kinds in order: kind 3
    // opens page 4 and kind 4 opens page 3.
    for (const Row& row : {Row{0, 1, "fill"}, Row{1, 2, "line"}, Row{2, 1, "fill"}, Row{3, 4, "symbol"},
                           Row{4, 3, "label"}, Row{5, 5, "arrow"}, Row{13, 1, "fill"}}) {
        TStyles editor(nullptr, 2, row.kind, m_set);
        EXPECT_EQ(editor.PageCode(), row.page) << row.kind;
        // The casts give the five page types one common pointer type, which the conditional
        // expression needs.
        QWidget* shown = row.page == 1   ? static_cast<QWidget*>(editor.FillPage)
                         : row.page == 2 ? static_cast<QWidget*>(editor.LinePage)
                         : row.page == 3 ? static_cast<QWidget*>(editor.LabelPage)
                         : row.page == 4 ? static_cast<QWidget*>(editor.SymbolPage)
                                         : static_cast<QWidget*>(editor.ArrowPage);
        ASSERT_NE(shown, nullptr) << row.frame;
        // isHidden is asked instead of isVisible, because the editor is never shown here and a
        // child of an unshown window is not visible even when its page is the chosen one.
        EXPECT_FALSE(shown->isHidden()) << row.frame;
        EXPECT_EQ(editor.List->Selected(), 2);
        EXPECT_EQ(editor.NameEdit->text().toStdString(), SlotName(2));
        EXPECT_EQ(editor.Heading->text().toStdString(), "Style set: 5 entries");
    }
}

// A page's edit reaches the list row at once; the file is written only when the set is saved.
TEST_F(StyleEditorTest, PageEditsReachTheListRowAndTheFileOnlyWhenSaved) {
    const std::string before = ReadBytes(m_set);
    TStyles editor(nullptr, 1, 2, m_set);
    ChooseFill(editor, FillOpaque);
    EXPECT_EQ(editor.List->Record(1)->FillType(), FillOpaque);
    // The neighbouring row must not change, which shows that the edit went to the selected row
    // alone.
    EXPECT_EQ(editor.List->Record(0)->FillType(), NumberedStyle(0).FillType());
    EXPECT_EQ(ReadBytes(m_set), before);

    // The custom hatch page follows the fill page's edit of the shared fill type.
    editor.FillTabs->OnChange(editor.FillTabs->IndexOfTabTag(11));
    ASSERT_NE(editor.HatchPage, nullptr);
    editor.HatchPage->HatchList->setCurrentRow(3);
    EXPECT_EQ(editor.List->Record(1)->FillType(), FillCustomHatch);
    // Going back must refresh the fill list from the record, or it would still show the opaque
    // fill chosen before.
    editor.FillTabs->OnChange(editor.FillTabs->IndexOfTabTag(10));
    EXPECT_EQ(editor.FillPage->FillList->currentRow(),
              IndexOfTag(editor.FillPage->FillList, FillCustomHatch));

    ASSERT_TRUE(editor.SaveStyleSet());
    // A second list reads the file afresh, so the check does not depend on the editor's memory.
    TLstStLT back;
    ASSERT_TRUE(back.LoadStyleSet(m_set));
    EXPECT_EQ(back.Record(1)->FillType(), FillCustomHatch);
}

TEST_F(StyleEditorTest, CancellingTheDialogLeavesTheFileAsItWas) {
    const std::string before = ReadBytes(m_set);
    // The handler must be in place before EditStyleSet is called, since that call does not return
    // until the dialog is closed.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* editor = dynamic_cast<TStyles*>(dialog->HostedFrame);
        ASSERT_NE(editor, nullptr);
        ChooseFill(*editor, FillOpaque);
        editor->NameEdit->setText(QStringLiteral("changed"));
        // setText does not emit textEdited, which Qt reserves for typing by the user, so the
        // signal is sent by hand.
        emit editor->NameEdit->textEdited(QStringLiteral("changed"));
        dialog->CancelBut->click();
    });
    EXPECT_FALSE(EditStyleSet(m_set));
    EXPECT_EQ(ReadBytes(m_set), before);

    // The same edit confirmed with OK is the counterpart: without it the first half would also
    // pass if edits never reached the file. The dialog starts on style 0, so that is the record
    // checked.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        ChooseFill(*static_cast<TStyles*>(dialog->HostedFrame), FillOpaque);
        dialog->OKBut->click();
    });
    EXPECT_TRUE(EditStyleSet(m_set));
    TLstStLT back;
    ASSERT_TRUE(back.LoadStyleSet(m_set));
    EXPECT_EQ(back.Record(0)->FillType(), FillOpaque);
}

TEST_F(StyleEditorTest, TheFillGroupReturnsToTheLastFillSubPage) {
    TStyles editor(nullptr, 0, 0, m_set);
    editor.FillTabs->OnChange(editor.FillTabs->IndexOfTabTag(12));
    ASSERT_NE(editor.PatternPage, nullptr);
    // Tag 2 is the line group and tag 1 the fill group. Leaving the fill group hides its row of
    // sub-tabs as well as the open sub-page.
    editor.MainTabs->OnChange(editor.MainTabs->IndexOfTabTag(2));
    EXPECT_TRUE(editor.PatternPage->isHidden());
    EXPECT_TRUE(editor.FillTabs->isHidden());
    editor.MainTabs->OnChange(editor.MainTabs->IndexOfTabTag(1));
    // The page, the tab and the stored sub-page number must agree on 12; the plain fill page must
    // not come back as a default.
    EXPECT_EQ(editor.FillSubPage(), 12);
    EXPECT_FALSE(editor.PatternPage->isHidden());
    EXPECT_TRUE(editor.FillPage->isHidden());
    EXPECT_EQ(editor.FillTabs->SelectedTab(), editor.FillTabs->IndexOfTabTag(12));
}

// The row keeps the whole name (59 characters once saved), the record its first 13.
TEST_F(StyleEditorTest, TheNameBoxNamesRowAndRecord) {
    TStyles editor(nullptr, 3, 0, m_set);
    // With 70 characters the three limits can be told apart: the row holds 70, the record 13 and
    // the saved file 59.
    const QString name = QString(70, QLatin1Char('w'));
    editor.NameEdit->setText(name);
    emit editor.NameEdit->textEdited(name);
    EXPECT_EQ(editor.List->Name(3), name.toStdString());
    EXPECT_EQ(editor.List->Record(3)->Name(), std::string(13, 'w'));
    EXPECT_EQ(editor.WorkingRecord().Name(), std::string(13, 'w'));
    ASSERT_TRUE(editor.SaveStyleSet());
    TLstStLT back;
    back.LoadStyleSet(m_set);
    EXPECT_EQ(back.Name(3), std::string(59, 'w'));
}

// Styles added on the management side can be chosen by number, and typed numbers outside the
// set or not whole are ignored.
TEST_F(StyleEditorTest, TheNumberBoxFollowsTheList) {
    TStyles editor(nullptr, 0, 0, m_set);
    editor.TopTabs->setCurrentIndex(1);
    ASSERT_NE(editor.SetPage, nullptr);
    EXPECT_FALSE(editor.SetPage->isHidden());
    // The two new styles go in after the selected row 0 and take numbers 1 and 2, with 1 selected.
    // The old styles 1 to 4 move up to 3 to 6.
    editor.SetPage->AddNewStyles(2);
    EXPECT_EQ(editor.List->Count(), 7);
    EXPECT_EQ(editor.NumberBox->count(), 7);
    EXPECT_EQ(editor.Heading->text().toStdString(), "Style set: 7 entries");
    // The valid numbers are now 0 to 6. Each refused text leaves the selection on 1.
    for (const char* text : {"9", "-1", "2.5", "x"}) {
        editor.NumberBox->setEditText(QString::fromLatin1(text));
        editor.NumberChosen();
        EXPECT_EQ(editor.List->Selected(), 1) << text;
    }
    editor.NumberBox->setEditText(QStringLiteral("6"));
    editor.NumberChosen();
    EXPECT_EQ(editor.List->Selected(), 6);
    // Number 6 is the former style 4, moved up by the two insertions.
    EXPECT_EQ(editor.NameEdit->text().toStdString(), SlotName(4));
}

TEST_F(StyleEditorTest, MissingAndKeyValueSets) {
    const std::string fresh = m_folder.path() + "fresh.stl";
    {
        TStyles editor(nullptr, 0, 0, fresh);
        // A set whose file does not exist opens with one style, and the file appears only on
        // saving.
        EXPECT_EQ(editor.List->Count(), 1);
        EXPECT_FALSE(std::filesystem::exists(fresh));
        ASSERT_TRUE(editor.SaveStyleSet());
    }
    EXPECT_EQ(StyleCount(fresh), 1);

    // The stream is a temporary, so it is closed and its text written out before the next line
    // opens the file.
    std::ofstream(m_folder.path() + "set.uxl") << "roads=type=line\n";
    TStyles listing(nullptr, 0, 0, m_folder.path() + "set.uxl");
    ASSERT_GT(listing.List->Count(), 0);
    // A set in key=value form can be listed but not edited: its page is disabled and saving is
    // refused.
    EXPECT_FALSE(listing.FillPage->isEnabled());
    EXPECT_FALSE(listing.SaveStyleSet());
    // No handler waits for a dialog here, so the call has to return by itself.
    EXPECT_FALSE(RunStyleSetEditor(m_folder.path() + "set.uxl", 0, 0));
}

TEST_F(StyleEditorTest, OutsideRequestsNameOnlyExistingStyleSetFiles) {
    std::filesystem::create_directories(m_folder.path() + "dir.stl");
    // The folder must exist for "sub/../roads.stl" to resolve to the set.
    std::filesystem::create_directories(m_folder.path() + "sub");
    std::ofstream(m_folder.path() + "notes.txt") << "x";
    std::filesystem::create_symlink(m_set, m_folder.path() + "link.stl");
    // The expected path is made canonical too, as the temporary folder may itself be reached
    // through a link.
    const std::string canonical = std::filesystem::canonical(m_set).string();
    struct Row {
        std::string requested;
        std::string accepted;
    };
    // The refused requests differ in one point each: no such file, a folder with the right ending,
    // a file with the wrong ending, and no name at all.
    for (const Row& row :
         {Row{m_set, canonical}, Row{m_folder.path() + "sub/../roads.stl", canonical},
          Row{m_folder.path() + "link.stl", canonical}, Row{m_folder.path() + "missing.stl", ""},
          Row{m_folder.path() + "dir.stl", ""}, Row{m_folder.path() + "notes.txt", ""}, Row{"", ""}})
        EXPECT_EQ(AcceptedStyleSetPath(row.requested), row.accepted) << row.requested;
}

TEST_F(StyleEditorTest, ChooseStyleAnswersTheRowChosenOrMinusOne) {
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose style");
        auto* list = dynamic_cast<TLstStLT*>(dialog->HostedFrame);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 5);
        list->SetSelected(3);
        dialog->OKBut->click();
    });
    EXPECT_EQ(ChooseStyle(m_set), 3);
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // Cancelling gives -1, since 0 is a valid row.
    EXPECT_EQ(ChooseStyle(m_set), -1);
}

TEST_F(StyleEditorTest, EditorLooksAsBefore) {
    {
        // One colour for each of the five styles of the set. The loop below indexes this array by
        // row, so a larger set would need more entries.
        const uint32_t colours[] = {ColourOf(0, 150, 0), ColourOf(200, 0, 0), ColourOf(0, 0, 200),
                                    ColourOf(230, 200, 0), ColourOf(120, 120, 120)};
        TLstStLT list;
        ASSERT_TRUE(list.LoadStyleSet(m_set));
        for (int i = 0; i < list.Count(); ++i) {
            list.Record(i)->SetFillColour(colours[i]);
            // The font is named explicitly because the reference picture depends on the shapes of
            // the letters.
            list.Record(i)->SetFontName("Liberation Sans");
            list.SetName(i, "style " + std::to_string(i));
        }
        ASSERT_TRUE(list.SaveStyleSet(m_set));
    }
    TStyles* editor = new TStyles(nullptr, 1, 2, m_set);
    // The comparison returns an empty text when the pictures agree, so on failure the reason
    // appears in the test output.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(editor, "Style set editor"),
                                          std::string(KTX_STYLES_TEST_DATA) + "/style_set_editor.png"),
              "");
}
