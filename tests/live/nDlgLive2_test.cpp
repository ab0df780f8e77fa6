// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgLive2.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "data/ndDataCalc.h"
#include "data/ndDataRec.h"
#include "data/ndDataTab.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDlgLive1.h"
#include "live/nLiveFields.h"
#include "tests/live/LiveFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <string>

namespace {

// Tests the frame that edits the live table's field definitions and the frame that shows the live
// data in pages. Fields writes numbered definitions to the configuration and opens a table from
// them, so it has to run before a frame is built on the state. The tests then work the frame's
// widgets or call its handlers and read the outcome back from the configuration with Key.
class LiveFieldsDialog : public livetest::LiveTest {
protected:
    // The live table made from these field definitions.
    void Fields(const std::vector<std::string>& fields) {
        // The count and the keys belong together: the keys are numbered from 1, so two fields give
        // "field 1" and "field 2".
        IniWriteText(Config(), "live fields", "fields", std::to_string(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i)
            IniWriteText(Config(), "live fields", "field " + std::to_string(i + 1), fields[i]);
        live.SetNumber(1);
        state.live = &live;
        live.SetLiveTable(OpenLiveTable());
        ASSERT_NE(live.LiveTable(), nullptr);
    }
    std::string Key(const std::string& key) {
        std::string value;
        IniText(Config(), "live fields", key, value);
        return value;
    }

    TliveLay live;
    Tlive state;
};

TEST_F(LiveFieldsDialog, ClosingAfterDeletingTwoOfFiveLeavesThreeFieldKeys) {
    Fields({"ID,15,C,0", "AREA,10,N,2", "NAME,20,C,0", "SPARE,10,N,0", "WHEN,8,D,0"});
    TDlgLive2 frame(nullptr, state);
    ASSERT_EQ(frame.grid->rowCount(), 5);
    EXPECT_EQ(frame.grid->item(1, 1)->text(), "decimal number");
    EXPECT_EQ(frame.grid->item(1, 3)->text(), "2");
    // Rows count from 0, so this is SPARE. Deleting it before AREA in row 1 keeps the lower row
    // number valid.
    frame.grid->setCurrentCell(3, 0);
    frame.Button3Click();
    frame.grid->setCurrentCell(1, 0);
    frame.Button3Click();
    frame.SaveFields();
    EXPECT_EQ(Key("fields"), "3");
    EXPECT_EQ(Key("field 1"), "ID,15,C,0");
    EXPECT_EQ(Key("field 2"), "NAME,20,C,0");
    EXPECT_EQ(Key("field 3"), "WHEN,8,D,0");
    // Keys beyond the new count are overwritten with "none", so the old fourth and fifth
    // definitions don't linger.
    EXPECT_EQ(Key("field 4"), "none");
    EXPECT_EQ(Key("field 5"), "none");
    // The definitions became the defaults too.
    std::string saved;
    IniText(Config(), "default live fields", "fields", saved);
    EXPECT_EQ(saved, "3");
}

// Building the frame checks the stored column names and writes a replacement at once. The area box
// begins with "none", whereas the link box begins with the first column, ID.
TEST_F(LiveFieldsDialog, ANamedColumnTheTableLacksGivesWayToTheFirstEntry) {
    Fields({"ID,15,C,0", "AREA,10,N,2"});
    IniWriteText(Config(), "live fields", "automatic area", "GONE");
    IniWriteText(Config(), "live fields", "automatic length", "AREA");
    IniWriteText(Config(), "live fields", "link", "lost");
    TDlgLive2 frame(nullptr, state);
    EXPECT_EQ(frame.ComboBox2->currentText(), "none");
    EXPECT_EQ(Key("automatic area"), "none");
    EXPECT_EQ(frame.ComboBox3->currentText(), "AREA");
    EXPECT_EQ(Key("automatic length"), "AREA");
    EXPECT_EQ(frame.ComboBox1->currentText(), "ID");
    EXPECT_EQ(Key("link"), "ID");
    // A choice is written at once.
    frame.ComboBox4->setCurrentIndex(frame.ComboBox4->findText("AREA"));
    EXPECT_EQ(Key("automatic style"), "AREA");
}

TEST_F(LiveFieldsDialog, ButtonsFollowTheColumnCountAndTheSelectedRow) {
    Fields({"ID,15,C,0"});
    {
        // The inner block ends this frame before its table is taken away below.
        TDlgLive2 frame(nullptr, state);
        EXPECT_FALSE(frame.Button3->isEnabled());
        EXPECT_FALSE(frame.Button4->isEnabled());
        EXPECT_FALSE(frame.Button5->isEnabled());
    }
    // Drops the one-column table so that Fields can open one from the new definitions.
    live.SetLiveTable(nullptr);
    Fields({"ID,15,C,0", "A,4,N,0", "B,4,N,0"});
    TDlgLive2 frame(nullptr, state);
    EXPECT_TRUE(frame.Button3->isEnabled());
    // The first row can't move up and the last can't move down, so each end of the grid disables
    // one button.
    frame.grid->setCurrentCell(0, 0);
    EXPECT_FALSE(frame.Button4->isEnabled());
    EXPECT_TRUE(frame.Button5->isEnabled());
    frame.grid->setCurrentCell(2, 0);
    EXPECT_TRUE(frame.Button4->isEnabled());
    EXPECT_FALSE(frame.Button5->isEnabled());
    frame.Button4Click();
    EXPECT_EQ(frame.grid->item(1, 0)->text(), "B");
    // The selection moves along with the row, so pressing again would carry on with the same
    // field.
    EXPECT_EQ(frame.grid->currentRow(), 1);
}

// Record and Calculation stay null until their tab is first visited. Later changes of tab hide a
// page and don't destroy it.
TEST_F(LiveFieldsDialog, LiveDataPagesAreMadeOnTheirFirstVisit) {
    Fields({"ID,15,C,0", "AREA,10,N,2"});
    IniWriteText(Config(), "live fields", "automatic area", "AREA");
    live.LiveTable()->AppendRecordWithText(0, "a");
    live.LiveTable()->AppendRecordWithText(0, "b");
    TDlgLive1 frame(nullptr, state);
    ASSERT_NE(frame.Grid, nullptr);
    EXPECT_EQ(frame.Record, nullptr);
    EXPECT_EQ(frame.Calculation, nullptr);
    // Column 2, row 1: the record page must open on that row, which is why two records were added.
    frame.Grid->SelectCell(2, 1);
    frame.Tabs->SelectQuietly(1);
    // The handler is called by hand, as the tab was selected quietly.
    frame.TabsChange();
    ASSERT_NE(frame.Record, nullptr);
    EXPECT_EQ(frame.lastRow, 1);
    EXPECT_EQ(frame.Record->CurrentRow(), 1);
    EXPECT_TRUE(frame.Grid->isHidden());
    frame.Tabs->SelectQuietly(2);
    frame.TabsChange();
    ASSERT_NE(frame.Calculation, nullptr);
    EXPECT_EQ(frame.Calculation->Column(), frame.lastColumn);
    EXPECT_FALSE(frame.Calculation->isHidden());
    EXPECT_TRUE(frame.Record->isHidden());
}

} // namespace
