// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataPick.h"

#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "platform/InputQuery.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using testsupport::AcceptNextPicker;
using testsupport::WhenModalShows;

// What a step of the dialog showed, read before the step's clicks.
struct StepView {
    std::string caption;
    std::string prompt;
    std::vector<std::string> items;
    bool okEnabled = false;
};

// Copies the texts out of the widgets as plain strings, so a view can still be checked after the
// dialog has closed and its widgets are gone.
StepView ViewOf(TKTdlg* dialog, TDataPick* frame) {
    StepView view{dialog->windowTitle().toStdString(),
                  frame->Label1->text().toStdString(),
                  {},
                  dialog->OKBut->isEnabled()};
    for (int i = 0; i < frame->TableList1->count(); ++i)
        view.items.push_back(frame->TableList1->item(i)->text().toStdString());
    return view;
}

// Sends a real mouse click, so the selection and the reaction to the click both run as they would
// for a user. The row must exist in the list. visualItemRect answers in viewport coordinates,
// which is why the click goes to the viewport and not to the list itself.
void ClickRow(QListWidget* list, int row) {
    const QRect rectangle = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rectangle.center());
}

// Drives the two-step dialog: each action gets the dialog and frame of the step it acts on and
// may click; the last action must close the dialog.
void DriveSteps(std::vector<std::function<void(TKTdlg*, TDataPick*)>> steps, std::vector<StepView>& views) {
    // The handler runs after DriveSteps has returned, so it keeps its own copy of the steps. It
    // holds the views by reference: the caller's vector must live until the modal call is over.
    WhenModalShows([steps, &views](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        // A modal of another class leaves dialog null, and a dialog hosting another frame leaves
        // the cast null, so the one check on frame covers both cases.
        auto* frame = dialog != nullptr ? dynamic_cast<TDataPick*>(dialog->HostedFrame) : nullptr;
        if (frame == nullptr) {
            ADD_FAILURE() << "not the table chooser";
            // Closing the stranger lets the blocked chooser call return, so the test fails with a
            // message and does not hang.
            modal->close();
            return;
        }
        // One dialog and one frame serve both the table step and the column step. A click on OK
        // comes back with the frame already refilled, so the next turn of the loop sees the new
        // step through the same pointers.
        for (const auto& step : steps) {
            // The view is taken before the step acts, so views[i] shows what step i found,
            // including the effect of the clicks of step i - 1.
            views.push_back(ViewOf(dialog, frame));
            step(dialog, frame);
        }
    });
}

// The choosers block until their dialog closes. A test therefore registers its handler first, then
// makes the call, and the handler plays the user while the call runs. Results and recorded values
// are checked after the call returns.
class TableChooser : public testsupport::FilePickTest {
protected:
    // Makes a dBase table from a text with one line for each column, giving name, width, type and
    // decimals. The order of the lines is the order in the lists: row 0 is PARCEL, row 1 OWNER and
    // row 2 AREA, and the tests below click by these numbers.
    std::string Parcels(const std::string& name) {
        const std::string path = Maps() + name;
        const std::string fields = m_root.write("fields.txt", "PARCEL,8,C,0\nOWNER,12,C,0\nAREA,10,N,2\n");
        // EXPECT and not ASSERT, because a gtest ASSERT can stand only in a function that returns
        // void.
        EXPECT_TRUE(CreateDataTable(path, "", fields));
        return path;
    }
};

TEST_F(TableChooser, CsvFileGoesThroughTheTableStepThenTheColumnStep) {
    const std::string csv = MapFile("sites.csv", "\"SITE\",\"KIND\"\nA,1\n");
    std::vector<StepView> views;
    // Starts at -1 so that a handler that never ran can be told from a dialog found closed (0) or
    // open (1).
    int openAfterEmptyOk = -1;
    DriveSteps({[&](TKTdlg* dialog, TDataPick*) {
                    // OK is still disabled here, and click() on a disabled button does nothing.
                    // Enabling it by hand lets the click reach the dialog's own check for a
                    // missing choice.
                    dialog->OKBut->setEnabled(true);
                    dialog->OKBut->click(); // no table chosen: beeps and stays
                    openAfterEmptyOk = dialog->isVisible();
                },
                [](TKTdlg* dialog, TDataPick* frame) {
                    ClickRow(frame->TableList1, 0);
                    dialog->OKBut->click();
                },
                [](TKTdlg* dialog, TDataPick* frame) {
                    // Row 1 now means the second column, KIND, since the list was refilled with
                    // the columns of the chosen table.
                    ClickRow(frame->TableList1, 1);
                    dialog->OKBut->click();
                }},
               views);
    // The old text proves that the call itself writes the table name, as "default" cannot be left
    // over from before.
    std::string table = "old", column;
    EXPECT_TRUE(ChooseLinkColumnOfFile(csv, table, column));
    EXPECT_EQ(table, "default");
    EXPECT_EQ(column, "KIND");
    // The indexing below needs three views, so the test stops here if the handler did not get
    // through its steps.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].caption, "Choose table");
    EXPECT_EQ(views[0].prompt, "Choose table");
    EXPECT_EQ(views[0].items, std::vector<std::string>{"default"});
    EXPECT_FALSE(views[0].okEnabled) << "OK waits for a click";
    EXPECT_EQ(openAfterEmptyOk, 1);
    EXPECT_EQ(views[1].caption, "Choose table") << "the empty OK did not move on";
    EXPECT_EQ(views[2].caption, "Choose link column");
    // The prompt names the table picked one step earlier. Where the table step is skipped, as for
    // the dBase file in the next test, it is just "Columns".
    EXPECT_EQ(views[2].prompt, "Columns in default");
    EXPECT_EQ(views[2].items, (std::vector<std::string>{"SITE", "KIND"}));
}

TEST_F(TableChooser, DbaseFileStartsAtTheColumnStep) {
    const std::string dbf = Parcels("parcels.dbf");
    std::vector<StepView> views;
    int tagOfArea = 0;
    DriveSteps({[&](TKTdlg* dialog, TDataPick* frame) {
                   // Read inside the handler, while the list still exists. The tag is looked up by
                   // row, and row 2 is AREA.
                   tagOfArea = TagAt(frame->TableList1, 2);
                   ClickRow(frame->TableList1, 0);
                   EXPECT_TRUE(dialog->OKBut->isEnabled());
                   dialog->OKBut->click();
               }},
               views);
    std::string table, column;
    EXPECT_TRUE(ChooseLinkColumnOfFile(dbf, table, column));
    // The table name is filled in although no table was asked for, so callers get the same name as
    // for a CSV file.
    EXPECT_EQ(table, "default");
    EXPECT_EQ(column, "PARCEL");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].caption, "Choose link column");
    EXPECT_EQ(views[0].prompt, "Columns");
    EXPECT_EQ(views[0].items, (std::vector<std::string>{"PARCEL", "OWNER", "AREA"}));
    EXPECT_EQ(tagOfArea, 6) << "columns carry their kind";
}

TEST_F(TableChooser, CancelInTheLinkStepGivesFalseAndAnEmptyTable) {
    const std::string csv = MapFile("sites.csv", "\"SITE\",\"KIND\"\nA,1\n");
    std::vector<StepView> views;
    DriveSteps({[](TKTdlg* dialog, TDataPick* frame) {
                    ClickRow(frame->TableList1, 0);
                    dialog->OKBut->click();
                },
                [](TKTdlg* dialog, TDataPick* frame) {
                    // A column is selected before Cancel, so the false result comes from the
                    // cancel and not from a missing choice.
                    ClickRow(frame->TableList1, 0);
                    dialog->CancelBut->click();
                }},
               views);
    std::string table = "old", column;
    EXPECT_FALSE(ChooseLinkColumnOfFile(csv, table, column));
    // Cancelling clears the name passed in: "old" does not survive. PickFromList behaves otherwise
    // and leaves its output alone on cancel.
    EXPECT_EQ(table, "");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].caption, "Choose link column");
}

TEST_F(TableChooser, ImportOptionBoxesWriteTheirStateAtOnce) {
    // The frame is set up by hand and no modal call is made, so the boxes can be examined between
    // the clicks without a handler.
    TKTdlg dialog;
    auto* frame = new TDataPick;
    frame->Dialog = &dialog;
    frame->TwoStep = true;
    frame->SetImportOptions(true);
    frame->SetFile(Parcels("parcels.dbf"));
    dialog.PlaceFrame(frame);
    EXPECT_FALSE(dialog.OKBut->isEnabled());
    // The box starts disabled like OK. One click on a column enables both, together with Label3.
    EXPECT_FALSE(frame->important->isEnabled());
    ClickRow(frame->TableList1, 1);
    EXPECT_TRUE(frame->important->isEnabled());
    EXPECT_TRUE(frame->Label3->isEnabled());
    EXPECT_TRUE(dialog.OKBut->isEnabled());
    // One click leaves important ticked and two leave redundant unticked. The stored values are
    // "yes" and "no", so unticking writes an explicit "no". They are read back without any click
    // on OK.
    frame->important->click();
    frame->redundant->click();
    frame->redundant->click();
    EXPECT_EQ(Stored("ktd.ini", "live fields", "prefer imported"), "yes");
    EXPECT_EQ(Stored("ktd.ini", "live fields", "allow redundant"), "no");
}

TEST_F(TableChooser, DataColumnIsTheSelectedIndexOrMinusOne) {
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(Parcels("parcels.dbf")));
    struct Row {
        const char* label;
        int clickRow; // -1: no click
        bool ok;
        int expected;
    };
    // Selecting nothing and cancelling both give -1, so a caller cannot tell them apart. The
    // cancelled case clicks row 2 first, to show that the selection is then ignored.
    for (const Row& row : {Row{"second column", 1, true, 1}, Row{"nothing selected", -1, true, -1},
                           Row{"cancelled", 2, false, -1}}) {
        std::string caption;
        WhenModalShows([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TDataPick*>(dialog->HostedFrame);
            caption = dialog->windowTitle().toStdString();
            EXPECT_EQ(frame->TableList1->count(), 3);
            // With -1 the list is left untouched and OK is clicked straight away. This ends the
            // dialog, so unlike the link column dialog this one accepts OK without a choice.
            if (row.clickRow >= 0)
                ClickRow(frame->TableList1, row.clickRow);
            (row.ok ? dialog->OKBut : dialog->CancelBut)->click();
        });
        EXPECT_EQ(ChooseDataColumn(reader), row.expected) << row.label;
        EXPECT_EQ(caption, "Choose data column") << row.label;
    }
}

TEST_F(TableChooser, TypedTextJoinsTheListOnlyWhenNew) {
    // The list is shared by both turns of the loop, so their order matters. "rivers" matches
    // "Rivers" without regard to case and the count stays 2; then "Railways" is new and makes it
    // 3.
    TTaggedList items{{"Roads", 0}, {"Rivers", 0}};
    struct Row {
        const char* typed;
        std::size_t count;
    };
    for (const Row& row : {Row{"rivers", 2}, Row{"Railways", 3}}) {
        WhenModalShows([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TeasyList*>(dialog->HostedFrame);
            ASSERT_NE(frame, nullptr);
            EXPECT_FALSE(frame->ListBox->isVisible());
            frame->ComboBox1->setFocus();
            QTest::keyClicks(frame->ComboBox1->lineEdit(), row.typed);
            EXPECT_TRUE(dialog->OKBut->isEnabled());
            dialog->OKBut->click();
        });
        std::string text;
        EXPECT_TRUE(PickOrTypeInList("Layer", items, text)) << row.typed;
        // The text comes back as typed: "rivers", not the spelling "Rivers" that the list holds.
        EXPECT_EQ(text, row.typed);
        EXPECT_EQ(items.size(), row.count) << row.typed;
    }
    EXPECT_EQ(items.back().text, "Railways");
}

TEST_F(TableChooser, ListPickGivesTheItemTagAndCancelLeavesIt) {
    const TTaggedList items{{"Points", 3}, {"Lines", 1}};
    // No item has the tag 77, so finding it unchanged after the cancel shows that nothing was
    // written.
    int tag = 77;
    WhenModalShows([](QWidget* modal) { dynamic_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(PickFromList("Kind", items, tag));
    EXPECT_EQ(tag, 77);
    WhenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        // Row 1 is "Lines", whose tag 1 replaces the 77. This dialog is used through its list box,
        // which PickOrTypeInList hides in favour of the combo box.
        ClickRow(dynamic_cast<TeasyList*>(dialog->HostedFrame)->ListBox, 1);
        dialog->OKBut->click();
    });
    EXPECT_TRUE(PickFromList("Kind", items, tag));
    EXPECT_EQ(tag, 1);
}

TEST_F(TableChooser, TablesOfDbaseAndCsvFilesAreEmpty) {
    const std::string csv = MapFile("sites.csv", "\"SITE\"\nA\n");
    // The folder is remembered under 5, the number also passed to ChooseTableToRead. The picker is
    // given a bare file name, and the full path in that folder comes back.
    RememberLocation(5, Maps());
    AcceptNextPicker("sites.csv", 27);
    std::string file, table = "stale";
    EXPECT_TRUE(ChooseTableToRead(5, file, table));
    EXPECT_EQ(file, csv);
    EXPECT_EQ(table, "");
}

TEST_F(TableChooser, NewDatabaseAsksForATableName) {
    struct Row {
        const char* label;
        std::optional<std::string> answer;
        bool result;
        const char* table;
    };
    // An empty string is an answer without text, while nullopt means the question was cancelled.
    // Both give false and the table name "New".
    for (const Row& row :
         {Row{"named", std::string("Parcels"), true, "Parcels"},
          Row{"left empty", std::string(), false, "New"}, Row{"cancelled", std::nullopt, false, "New"}}) {
        // The records pile up over the turns of the loop. Without clearing them the second turn
        // would count two inputs where one is expected.
        platform::ClearRecordedInputs();
        platform::SetNextInputAnswer(row.answer);
        AcceptNextPicker("");
        std::string file = Maps() + "land.mdb", table = "stale";
        EXPECT_EQ(ChooseTableToWriteFrom(5, file, table), row.result) << row.label;
        // Even a refused or cancelled question overwrites "stale", so callers must go by the
        // result and not by whether the name changed.
        EXPECT_EQ(table, row.table) << row.label;
        ASSERT_EQ(platform::RecordedInputs().size(), 1u) << row.label;
        // The caption carries the file name without its folder.
        EXPECT_EQ(platform::RecordedInputs()[0].caption, "New database: land.mdb");
        EXPECT_EQ(platform::RecordedInputs()[0].prompt, "Enter table name");
    }
}

// The column step of a dBase file with the import options, compared with a picture kept beside
// the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(TableChooser, ColumnStepLooksAsKept) {
    TKTdlg dialog;
    auto* frame = new TDataPick;
    frame->Dialog = &dialog;
    frame->TwoStep = true;
    frame->SetImportOptions(true);
    frame->SetFile(Parcels("parcels.dbf"));
    dialog.PlaceFrame(frame);
    frame->TableList1->setCurrentRow(2);
    // setCurrentRow selects a row but sends no mouse click, so the reaction to the click is called
    // by hand.
    frame->TableList1Click();
    frame->show();
    // Lets the pending layout and paint work finish before the picture is taken.
    QApplication::processEvents();
    const QImage image = frame->grab().toImage();
    EXPECT_EQ(
        testsupport::GoldenMismatch(image, std::string(KTX_DATA_TEST_DATA) + "/table_chooser_columns.png"),
        "");
}

// The first flag adds the database and workbook kinds, and the second then drops xls. Without the
// first flag the second changes nothing, so both last cases give "dbf,csv".
TEST(DataFileTypes, DatabaseKindsOnlyWithTheDrivers) {
    EXPECT_EQ(DataFileTypesFor(true, false), "dbf,mdb,xls,xlsx,csv");
    EXPECT_EQ(DataFileTypesFor(true, true), "dbf,mdb,xlsx,csv");
    EXPECT_EQ(DataFileTypesFor(false, false), "dbf,csv");
    EXPECT_EQ(DataFileTypesFor(false, true), "dbf,csv");
    std::string types;
    DataFileTypes(types);
    EXPECT_EQ(types, "dbf,mdb,xls,xlsx,csv") << "the data components are part of this program";
}

TEST_F(TableChooser, BothWorkbookKindsAreOfferedToReadAndOnlyTheNewerToWrite) {
    // Only registers a handler, so a chooser call must follow before the next use. The handler
    // notes the offered type codes and cancels, which is why both choosers return false.
    auto offeredTypes = [](std::vector<int>& codes) {
        // The capture refers to the caller's vector and not to the parameter, so it is still valid
        // when the picker opens after this lambda has returned.
        WhenModalShows([&codes](QWidget* modal) {
            auto* frame = testsupport::PickerFrameOf(modal);
            ASSERT_NE(frame, nullptr);
            for (int row = 0; row < frame->TypeList->count(); ++row)
                codes.push_back(TagAt(frame->TypeList, row));
            static_cast<TKTdlg*>(modal)->CancelBut->click();
        });
    };
    std::vector<int> toRead, toWrite;
    std::string file, table;
    offeredTypes(toRead);
    EXPECT_FALSE(ChooseTableToRead(5, file, table));
    offeredTypes(toWrite);
    EXPECT_FALSE(ChooseTableToWriteFrom(5, file, table));
    auto offers = [](const std::vector<int>& codes, int code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    EXPECT_TRUE(offers(toRead, FileTypeExcel));
    EXPECT_TRUE(offers(toRead, FileTypeExcel2007));
    EXPECT_FALSE(offers(toWrite, FileTypeExcel));
    EXPECT_TRUE(offers(toWrite, FileTypeExcel2007));
    // A handler that never ran would leave the list empty and let the check for the missing older
    // workbook kind pass. Finding dBase here rules that out.
    EXPECT_TRUE(offers(toWrite, FileTypeDbase));
}

} // namespace
