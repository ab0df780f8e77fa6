// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsData.h"

#include "base/bbase.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "prefs/nLfnBook.h"
#include "surface/nsManage1.h"
#include "tests/prefs/LfnFixture.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"
#include "tests/surface/GridFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

// Runs the dialogue that combines surfaces by a formula, through modal scripts that add files,
// switch tabs, write the formula and press the buttons. Files are added on one tab and get letters
// in the order they are added; the other tab offers these letters and the terms for the formula.
// Create asks for a target file and writes the grid, which the tests open again to compare cells.
// The last tests cover the help book and the look of the settings page.
class CombineDialog : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        RememberLocation(kGeneralPickSlot, m_folder.path());
        // Surface a holds 10, 11 and 12 by column; surface b holds its row number, with no value
        // at column 0, row 0. The differing patterns let a result cell show which surface it came
        // from.
        WriteGrid(m_a, 0, 0, 50, 3, 3, [](int c, int) { return 10 + c; });
        WriteGrid(m_b, 0, 0, 50, 3, 3, [](int c, int r) { return c == 0 && r == 0 ? -999 : r; });
    }
    static void ClickItem(QListWidget* list, const char* text) {
        // The match is exact and must be unique, so that "A" or "-" cannot pick a longer entry
        // containing it.
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list->setCurrentItem(found.front());
        // Changing the current item does not emit itemClicked in Qt, so the signal is sent by hand
        // to reach the dialogue's click handler.
        emit list->itemClicked(found.front());
    }
    // The paths can be set here because the base class, with its folder, is constructed first; the
    // grids themselves are written in SetUp.
    std::string m_a = m_folder.file("a.ter");
    std::string m_b = m_folder.file("b.ter");
};

TEST_F(CombineDialog, LettersAndTermsWriteTheFormulaAndCreateWritesTheGrid) {
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* frame = testsupport::HostedFrameOf<TsDataDlg>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         EXPECT_EQ(modal->windowTitle(), "Combine surfaces");
                                         // The dialogue opens on the Files tab, index 1; the
                                         // formula is on tab 0.
                                         EXPECT_EQ(frame->Tabs->currentIndex(), 1);
                                         frame->FilePage->AddFile(m_a);
                                         frame->FilePage->AddFile(m_b);
                                         EXPECT_EQ(frame->FilePage->FileList->item(1)->text().toStdString(),
                                                   "B  " + m_b);
                                         frame->Tabs->setCurrentIndex(0);
                                         ASSERT_EQ(frame->SurfaceList->count(), 2);
                                         // With two files loaded only A and B are defined, so a
                                         // formula naming C is invalid and keeps Create disabled.
                                         frame->FormulaEdit->setText("C");
                                         EXPECT_FALSE(frame->Valid());
                                         EXPECT_FALSE(frame->CreateButton->isEnabled());
                                         frame->FormulaEdit->clear();
                                         // Each click adds its text to the end of the formula, so
                                         // the order of the three clicks spells A-B.
                                         ClickItem(frame->SurfaceList, "A");
                                         ClickItem(frame->TermList, "-");
                                         ClickItem(frame->SurfaceList, "B");
                                         EXPECT_EQ(frame->FormulaEdit->text(), "A-B");
                                         // The clicked letter does not stay selected.
                                         EXPECT_TRUE(frame->SurfaceList->selectedItems().isEmpty());
                                         EXPECT_TRUE(frame->CreateButton->isEnabled());
                                         // The Files tab disables the button again.
                                         frame->Tabs->setCurrentIndex(1);
                                         EXPECT_FALSE(frame->CreateButton->isEnabled());
                                         // Coming back enables the button again for the formula
                                         // still in the box; a click on a disabled button would do
                                         // nothing and the picker would never open.
                                         frame->Tabs->setCurrentIndex(0);
                                         frame->CreateButton->click();
                                     },
                                     testsupport::TypeIntoPicker("combined.ter")});
    ASSERT_TRUE(OpenCombineDialog());
    EXPECT_EQ(script.Left(), 0u);
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_folder.file("combined.ter")));
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_EQ(grid.Rows(), 3);
    // Column 2 of a is 12 and row 1 of b is 1, giving 11.
    EXPECT_EQ(Cell(grid, 2, 1), 12 - 1);
    // One missing operand is enough to leave the result without a value: b has none here although
    // a holds 10.
    EXPECT_EQ(Cell(grid, 0, 0), -999);
}

TEST_F(CombineDialog, FirstValidIsAcceptedAndTakesTheFirstSurfaceWithAValue) {
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* frame = testsupport::HostedFrameOf<TsDataDlg>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         // The order is reversed on purpose for this formula:
                                         // b.ter comes first and has precedence wherever it has a
                                         // value.
                                         frame->FilePage->AddFile(m_b);
                                         frame->FilePage->AddFile(m_a);
                                         frame->Tabs->setCurrentIndex(0);
                                         frame->FormulaEdit->setText("first valid");
                                         EXPECT_TRUE(frame->Valid());
                                         EXPECT_TRUE(frame->CreateButton->isEnabled());
                                         frame->CreateButton->click();
                                     },
                                     testsupport::TypeIntoPicker("first.ter")});
    ASSERT_TRUE(OpenCombineDialog());
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_folder.file("first.ter")));
    EXPECT_EQ(Cell(grid, 0, 0), 10); // B has no value there: A's
    // Here b does have a value, its row number 2, so the 12 of a is not used.
    EXPECT_EQ(Cell(grid, 2, 2), 2);
}

TEST_F(CombineDialog, QuitWritesNothing) {
    testsupport::ModalScript script(
        {[&](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); }});
    // The button known as OKBut in the shell serves as Quit here: it closes the dialogue, and the
    // call reports that no grid was made.
    EXPECT_FALSE(OpenCombineDialog());
    EXPECT_EQ(script.Left(), 0u);
}

// "Help" opens the help book "combining.lfn" of the program folder; without it, "file not found".
TEST_F(CombineDialog, HelpOpensTheCombiningBook) {
    // BaseFolder is global to the program, so its old value is kept and put back at the end of the
    // test.
    const std::string savedBase = BaseFolder;
    BaseFolder = m_folder.path();
    // Each call opens a fresh dialogue with a script of its own, so the same click can be tried
    // without and then with the book.
    const auto clickHelp = [] {
        testsupport::ModalScript script({[&](QWidget* modal) {
            auto* frame = testsupport::HostedFrameOf<TsDataDlg>(modal);
            ASSERT_NE(frame, nullptr);
            frame->Tabs->setCurrentIndex(0);
            ASSERT_TRUE(frame->HelpButton->isEnabled());
            frame->HelpButton->click();
            // Help does not end the dialogue, so the script has to close it for OpenCombineDialog
            // to return.
            static_cast<TKTdlg*>(modal)->OKBut->click();
        }});
        OpenCombineDialog();
    };
    clickHelp();
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "file not found");

    const std::string page = lfntest::PageMetafile(m_folder.file("page.emf"), 100, 150, 200, 0, 0);
    // The book is written only after the first round, which needed it to be absent.
    lfntest::WriteFile(m_folder.file("combining.lfn"),
                       lfntest::Book(lfntest::kTwoPageSettings, {}, {lfntest::Page{page, {}}}));
    clickHelp();
    ASSERT_EQ(OpenBookWindows().size(), 1u);
    // Open books are listed under their path in lower case, so the expected path is lowered too.
    EXPECT_EQ(OpenBookWindows().begin()->first, LowerText(m_folder.file("combining.lfn")));
    // The book window outlives the dialogue it was opened from, so the test deletes it itself.
    delete OpenBookWindows().begin()->second;
    BaseFolder = savedBase;
}

TEST_F(CombineDialog, TheSettingsPageLooksAsDesigned) {
    auto* frame = new TsDataDlg;
    // The file is added before the change of tab, as in the scripts above, so that the settings
    // page has a surface to list and "A*2" refers to a loaded one.
    frame->FilePage->AddFile(m_a);
    frame->Tabs->setCurrentIndex(0);
    frame->FormulaEdit->setText("A*2");
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Combine surfaces"),
                                          std::string(KTX_SURFACE_TEST_DATA) + "/combine_form.png"),
              "");
}

} // namespace
