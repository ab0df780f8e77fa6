// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nDataTableCommand.h"

#include "app/nMenuCommand.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndDataEdit.h"
#include "data/ndDataTab.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ModalDialog.h"
#include "vector/bReadDRA.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::WhenModalShows;

class DataTableCommands : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        m_root.write("config/ktd.ini", "[defaults]\nlanguage=1\n");
    }
    // The caption and right-button text of the editor that shows next, which is then closed
    // with OK after the first cell of the grid is set to the text, or with Cancel.
    void InNextEditor(std::string& caption, std::string& right, const char* edit, bool ok) {
        WhenModalShows([&caption, &right, edit, ok](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            caption = dialog->windowTitle().toStdString();
            right = dialog->rightBut->isVisible() ? dialog->rightBut->text().toStdString() : "";
            if (auto* frame = dynamic_cast<TDataEdit*>(dialog->HostedFrame); frame && edit)
                frame->GridPage()->gridSetEditText(1, 1, edit);
            (ok ? dialog->OKBut : dialog->CancelBut)->click();
        });
    }
};

TEST_F(DataTableCommands, CodesWithoutWorkAnswerAsTheirTableSays) {
    EXPECT_TRUE(RunDataTableCommand(0, 0, "anything"));
    EXPECT_FALSE(RunDataTableCommand(90, 1, ""));
    EXPECT_FALSE(RunDataTableCommand(91, 0, ""));
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(DataTableCommands, FilesOpenInTheEditorByTheirKind) {
    const std::string csv = MapFile("sites.csv", "\"SITE\"\n\"North\"\n\"South\"\n");
    std::string caption, right;
    InNextEditor(caption, right, nullptr, false);
    EXPECT_FALSE(RunDataTableCommand(101, 0, csv));
    EXPECT_EQ(caption, csv) << "captioned with its own name";
    EXPECT_EQ(right, "Save as...");

    // A working table of the CSV file, edited and written back to it.
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(csv));
    const std::string work = Maps() + "sites_work.dbf";
    ASSERT_TRUE(reader.SaveAs(work, ""));
    reader.Close();
    InNextEditor(caption, right, "West", true);
    EXPECT_FALSE(RunDataTableCommand(101, 0, work + "|" + csv));
    EXPECT_EQ(m_root.read("maps/sites.csv").find("North"), std::string::npos);
    EXPECT_NE(m_root.read("maps/sites.csv").find("West"), std::string::npos);

    // An extract: the editor's answer is the command's.
    InNextEditor(caption, right, "East", true);
    EXPECT_TRUE(RunDataTableCommand(102, 0, work));
    EXPECT_EQ(caption, "Data extract");
    EXPECT_EQ(right, "");
    InNextEditor(caption, right, nullptr, false);
    EXPECT_FALSE(RunDataTableCommand(102, -1, work));
    EXPECT_EQ(right, "Save as...") << "an extract that can be saved under another name";
}

TEST_F(DataTableCommands, EditDatabaseCommandAsksForATableFirst) {
    RememberLocation(0, Maps());
    bool picked = false;
    WhenModalShows([&picked](QWidget* modal) {
        picked = testsupport::PickerFrameOf(modal) != nullptr;
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    DoMenuCommand(nullptr, nullptr, "", 8501, 8491, 0, "");
    EXPECT_TRUE(picked) << "the table chooser's file picker";
    // Sub-commands that the table does not hold do nothing.
    DoMenuCommand(nullptr, nullptr, "", 8501, 1, 0, "");
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// The extract for a drawing asks for the drawing first, then for its linked table; a choice
// cancelled on the way writes nothing and says nothing.
TEST_F(DataTableCommands, TheExtractForADrawingAsksForTheDrawingThenItsTable) {
    RememberLocation(5, Maps());
    RememberLocation(0, Maps());
    draFileRecPtr drawing;
    ASSERT_TRUE(CreateDrawingFile(drawing, Maps() + "parcels.dra"));
    ASSERT_TRUE(CloseDrawingFile(drawing));
    std::vector<std::string> pickers;
    const std::function<void(QWidget*)> record = [&pickers](QWidget* modal) {
        pickers.push_back(modal->windowTitle().toStdString());
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    };
    WhenModalShows(record);
    EXPECT_FALSE(RunDataTableCommand(104, 0, ""));
    EXPECT_EQ(pickers.size(), 1u) << "cancelled at the drawing";

    pickers.clear();
    WhenModalShows([&record](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        frame->Timer1Timer();
        for (int i = 0; i < frame->FileView->topLevelItemCount(); ++i)
            if (frame->FileView->topLevelItem(i)->text(0) == "parcels.dra")
                frame->FileViewClick(frame->FileView->topLevelItem(i));
        // The next dialogue is recorded and cancelled.
        WhenModalShows(record);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_FALSE(RunDataTableCommand(104, 0, ""));
    EXPECT_EQ(pickers.size(), 1u) << "the table chooser came next and was cancelled";
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

} // namespace
