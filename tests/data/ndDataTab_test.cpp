// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataTab.h"

#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndData.h"
#include "data/ndDataFind.h"
#include "data/ndDataSort.h"
#include "tests/data/TableEditorFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Binds a grid page to the places table and checks its layout, its row and column commands,
// editing, finding and sorting. Two ways of counting meet here. The calls named after the grid
// count from 1, with 0 for the header row and the leading column, while SelectCell, SelectedRow
// and the reader count from 0; grid cell (2, 1) is thus column 1 of record 0. SetUp opens the
// reader and hands over the find before Bind, which fills the grid from both.
class GridPage : public testsupport::TableEditorTest {
protected:
    void SetUp() override {
        TableEditorTest::SetUp();
        file = MakePlaces();
        ASSERT_TRUE(reader.Open(file));
        page.SetFind(&find);
        page.OnCellMoved = [this](TDataTab&) { ++moves; };
        page.OnColumnsChanged = [this](TDataTab&) { ++columnChanges; };
        page.Bind(&reader);
    }
    std::string file;
    nDataRead::TdataRead reader;
    TDataFind find;
    TDataTab page;
    int moves = 0;
    int columnChanges = 0;
};

TEST_F(GridPage, BindingLaysOutHeaderRowsTotalsAndWidths) {
    // Six columns of the table and the leading column 0.
    EXPECT_EQ(page.GridColumnCount(), 7);
    EXPECT_EQ(page.GridRowCount(), 7) << "header, five rows, totals";
    EXPECT_EQ(page.GridColumnWidth(0), 40);
    EXPECT_EQ(page.GridColumnWidth(1), 80) << "8 pixels a character";
    // One character would need 8 pixels, which is raised to the least width of 40.
    EXPECT_EQ(page.GridColumnWidth(5), 40) << "a width of 1 gets the least width";
    EXPECT_EQ(page.TrayText().toStdString(), "5 records ");
    EXPECT_EQ(page.SelectedColumn(), 0);
    EXPECT_EQ(page.SelectedRow(), 0);

    const std::string wide = MakeTable("wide.dbf", "MEMO,100,C,0\nN,2,N,0\n");
    nDataRead::TdataRead other;
    ASSERT_TRUE(other.Open(wide));
    TDataFind otherFind;
    TDataTab empty;
    empty.SetFind(&otherFind);
    empty.Bind(&other);
    // The 100 characters of MEMO count as 50, which gives 50 * 8 = 400 pixels.
    EXPECT_EQ(empty.GridColumnWidth(1), 400) << "widths count up to 50 characters";
    EXPECT_EQ(empty.GridColumnWidth(2), 40);
    EXPECT_EQ(empty.GridRowCount(), 2) << "an empty table has the header and totals rows only";
    EXPECT_DOUBLE_EQ(otherFind.SumColumn(1), 0);
}

TEST_F(GridPage, RowOperationsWithoutAFoundSet) {
    page.SelectCell(0, 0);
    // The menu items get their state from the selected cell only when this is called, so it has to
    // follow SelectCell.
    page.UpdateRowMenu();
    EXPECT_FALSE(page.RowItems[3]->isEnabled()) << "no row above the first";
    EXPECT_TRUE(page.RowItems[4]->isEnabled());
    // Moving a row swaps two records in the table itself: Alpha and beta change places as records
    // 0 and 1.
    page.Moverowdown1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"beta", "Alpha", "Gamma", "alpha", "Delta"}));
    page.SelectCell(0, 4);
    page.UpdateRowMenu();
    EXPECT_FALSE(page.RowItems[4]->isEnabled()) << "no row below the last";
    page.Moverowup1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"beta", "Alpha", "Gamma", "Delta", "alpha"}));
    page.SelectCell(0, 2);
    page.Deleterow1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"beta", "Alpha", "Delta", "alpha"}));
    EXPECT_EQ(page.GridRowCount(), 6);
    page.SelectCell(0, 1);
    // The blank record goes in before the selected row and takes over its number, while
    // Addrow1Click below appends at the end.
    page.Insertrow1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"beta", "", "Alpha", "Delta", "alpha"}));
    EXPECT_EQ(page.SelectedRow(), 1) << "the new blank record";
    page.Addrow1Click();
    EXPECT_EQ(reader.RecordCount(), 6);
    EXPECT_EQ(page.SelectedRow(), 5);
    EXPECT_EQ(page.TrayText().toStdString(), "6 records ");
}

TEST_F(GridPage, RowOperationsFollowAFoundSet) {
    for (const char* name : {"beta", "Gamma", "Delta"})
        find.AddRecordOf(name);
    // Binding again makes the grid take up the found set: three rows plus header and totals give
    // 5.
    page.Bind(&reader);
    EXPECT_EQ(page.GridRowCount(), 5);
    EXPECT_EQ(page.TrayText().toStdString(), "3 records found of 5 ");
    // Totals cover the found rows only.
    EXPECT_DOUBLE_EQ(find.SumColumn(1), 12 + 7 + 20);
    page.SelectCell(0, 1);
    // Found rows 1 and 2 are Gamma in record 2 and Delta in record 4. Their records swap, and
    // alpha in record 3, which is not in the found set, stays where it is.
    page.Moverowdown1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"Alpha", "beta", "Delta", "alpha", "Gamma"}))
        << "the records of the two found rows swap";
    // Deleting the first found row keeps the others on their records, which moved up.
    page.SelectCell(0, 0);
    // Found row 0 is beta in record 1. Removing it moves the later records up by one, so the
    // remaining found rows must change from records 2 and 4 to 1 and 3.
    page.Deleterow1Click();
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"Alpha", "Delta", "alpha", "Gamma"}));
    ASSERT_EQ(find.RowCount(), 2);
    EXPECT_EQ(Text(reader, 0, find.RecordOf(0)), "Delta");
    EXPECT_EQ(Text(reader, 0, find.RecordOf(1)), "Gamma");
    // Adding a row clears the found set.
    page.Addrow1Click();
    EXPECT_FALSE(find.FoundSetActive());
    // Four records were left and one was added, so 5 rows plus header and totals make 7.
    EXPECT_EQ(page.GridRowCount(), 7);
}

TEST_F(GridPage, ColumnOperationsMoveWidthsAndAnnounceTheChange) {
    page.SelectCell(0, 0);
    page.UpdateColumnMenu();
    EXPECT_FALSE(page.ColumnItems[4]->isEnabled());
    EXPECT_TRUE(page.ColumnItems[5]->isEnabled());
    page.Movecolumnright1Click();
    std::string name;
    reader.ColumnName(1, name);
    EXPECT_EQ(name, "NAME");
    EXPECT_EQ(page.GridColumnWidth(2), 80) << "the width moves with its column";
    EXPECT_EQ(page.GridColumnWidth(1), 40);
    EXPECT_EQ(page.SelectedColumn(), 1);
    page.Movecolumnleft1Click();
    reader.ColumnName(0, name);
    EXPECT_EQ(name, "NAME");
    page.SelectCell(5, 0);
    page.UpdateColumnMenu();
    EXPECT_FALSE(page.ColumnItems[5]->isEnabled());
    page.Deletecolumn1Click();
    EXPECT_EQ(reader.ColumnCount(), 5);
    EXPECT_EQ(page.GridColumnCount(), 6);
    // One announcement each for the move right, the move left and the deletion. Binding in SetUp
    // added none.
    EXPECT_EQ(columnChanges, 3);

    std::string caption;
    // The handler has to be in place before the menu command, which does not return until the
    // dialog is closed.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        caption = dialog->windowTitle().toStdString();
        dynamic_cast<TDataCol*>(dialog->HostedFrame)->NameEdit->setText("PLACE");
        dialog->OKBut->click();
    });
    page.SelectCell(0, 2);
    page.Changecolumdefinition1Click();
    EXPECT_EQ(caption, "Column definition");
    reader.ColumnName(0, name);
    EXPECT_EQ(name, "PLACE");
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        caption = dialog->windowTitle().toStdString();
        dynamic_cast<TDataCol*>(dialog->HostedFrame)->NameEdit->setText("EXTRA");
        dialog->OKBut->click();
    });
    page.SelectCell(1, 0);
    page.Insertcolumn1Click();
    EXPECT_EQ(caption, "New column");
    reader.ColumnName(1, name);
    EXPECT_EQ(name, "EXTRA") << "inserted before the selected column";
    EXPECT_EQ(page.GridColumnCount(), 7);
    // Changing the definition and inserting the column add one announcement each to the 3 above.
    EXPECT_EQ(columnChanges, 5);
}

TEST_F(GridPage, InPlaceEditsWriteOnlyValidValuesAndFlagsToggle) {
    page.gridSetEditText(2, 1, "4.5");
    EXPECT_EQ(reader.GetInteger(1, 0), 3) << "not a whole number";
    // Blanks around a number do not make it invalid: " 42 " is stored as 42.
    page.gridSetEditText(2, 1, " 42 ");
    EXPECT_EQ(reader.GetInteger(1, 0), 42);
    page.gridSetEditText(3, 1, "x1");
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 0), 3.25);
    page.gridSetEditText(3, 1, "2.75");
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 0), 2.75);
    page.gridSetEditText(1, 2, "Beta");
    EXPECT_EQ(Text(reader, 0, 1), "Beta");
    // The grid shows a date with the day first and without leading zeros, unlike the stored form
    // checked further down.
    EXPECT_EQ(page.gridGetEditText(4, 1), "5/1/2024");

    // The model takes the row first and the column second, the reverse of gridSetEditText and
    // GridMouseDown.
    const QModelIndex flagCell = page.Grid->model()->index(1, 5);
    EXPECT_FALSE(page.Grid->model()->flags(flagCell) & Qt::ItemIsEditable) << "no editor for Yes/No";
    // The flag of the first record starts as true, so the first press clears it and the second
    // sets it again.
    page.GridMouseDown(5, 1);
    EXPECT_FALSE(reader.GetBoolean(4, 0));
    page.GridMouseDown(5, 1);
    EXPECT_TRUE(reader.GetBoolean(4, 0));
    page.GridMouseDown(4, 2);
    // The page has not been shown yet, so isVisible would be false in any case. isVisibleTo asks
    // whether the box would appear with the page.
    EXPECT_TRUE(page.DateBox->isVisibleTo(&page)) << "dates edit in the date box";
    page.SelectCell(3, 1);
    page.DateBox->setDate(QDate(2001, 2, 3));
    EXPECT_EQ(Text(reader, 3, 1), "20010203");
    // Setting a date both writes it to the table and puts the date box away.
    EXPECT_FALSE(page.DateBox->isVisibleTo(&page));

    // A real click: the grid makes the cell current, and the page toggles the flag.
    page.resize(520, 200);
    page.show();
    QApplication::processEvents();
    // The cell has a usable place only after the page is shown and laid out. Grid row 3 and column
    // 5 are record 2 and column 4, as the checks after the click confirm.
    const QRect cell = page.Grid->visualRect(page.Grid->model()->index(3, 5));
    QTest::mouseClick(page.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(reader.GetBoolean(4, 2)) << "Gamma's flag toggled by the click";
    EXPECT_EQ(page.SelectedColumn(), 4);
    EXPECT_EQ(page.SelectedRow(), 2);

    // A click on a header selects the column's first row.
    page.SelectCell(2, 3);
    page.GridMouseDown(1, 0);
    EXPECT_EQ(page.SelectedColumn(), 0);
    EXPECT_EQ(page.SelectedRow(), 0);
}

TEST_F(GridPage, FindButtonNarrowsTheGridAndRenamesTheSaveButton) {
    QPushButton save("Save as...");
    page.SaveButton = &save;
    page.SelectCell(1, 0);
    testsupport::WhenModalShows([this](QWidget* modal) {
        find.SelectCondition(12);
        find.Edit1->setText("7");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    page.FindButClick();
    EXPECT_EQ(page.GridRowCount(), 5);
    EXPECT_EQ(page.TrayText().toStdString(), "3 records found of 5 ");
    EXPECT_EQ(save.text().toStdString(), "Save found set as...");
    EXPECT_EQ(save.width(), 125);
    // Button1 of the find frame drops the found set and also ends the dialog, so no click on OK is
    // needed.
    testsupport::WhenModalShows([this](QWidget*) { find.Button1->click(); });
    page.FindButClick();
    EXPECT_EQ(page.GridRowCount(), 7);
    EXPECT_EQ(save.text().toStdString(), "Save as...");
}

TEST(SortOrder, KeysArePaddedTextsEqualKeysInReverseRecordOrder) {
    struct Row {
        const char* label;
        std::vector<std::string> texts;
        bool numeric;
        bool ascending;
        // Holds record numbers in their new order: for "b", "A", "c" the result 1, 0, 2 puts
        // record 1 first.
        std::vector<int32_t> expected;
    };
    // Numbers are filled up in front to 20 characters and then compared as text. So 9 comes before
    // 10, but 2.5 with three characters also comes before 2.25 with four, and -3 before -5 because
    // only the last digit differs. Dates are not padded: "30/11/2023" comes before "5/1/2024"
    // because 3 is less than 5.
    const Row rows[] = {
        {"text without regard to case", {"b", "A", "c"}, false, true, {1, 0, 2}},
        {"equal keys in reverse record order", {"x", "a", "X", "a"}, false, true, {3, 1, 2, 0}},
        {"descending is the reverse", {"x", "a", "X", "a"}, false, false, {0, 2, 1, 3}},
        {"numbers padded to 20 characters", {"10", "9", "100"}, true, true, {1, 0, 2}},
        {"padded text, not value: -3 before -5", {"-5", "-3", "3"}, true, true, {1, 0, 2}},
        {"varying decimals by padded text: 2.5 before 2.25", {"2.5", "10.25", "2.25"}, true, true, {0, 2, 1}},
        {"dates by their day-first text", {"5/1/2024", "30/11/2023"}, false, true, {1, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SortedRecordOrder(row.texts, row.numeric, row.ascending), row.expected) << row.label;
}

TEST_F(GridPage, SortRewritesTheTableInTheNewOrder) {
    ASSERT_TRUE(SortTableOnColumn(reader, 1, true));
    // The reader must still be on the same file after the sort, as the checks and the second sort
    // go on using it.
    EXPECT_EQ(reader.FileName, file);
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"alpha", "Alpha", "Gamma", "beta", "Delta"}))
        << "-3 pads to a text before the digits";
    EXPECT_FALSE(FileIsThere(::TempFolder() + "temp.dbf"));

    bool unticked = false;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDataSort*>(dialog->HostedFrame);
        // Noted before anything is clicked, so it shows the box as the dialog opens. Left alone,
        // it makes the sort descending.
        unticked = !frame->CheckBox1->isChecked();
        frame->List->setCurrentRow(0);
        dialog->OKBut->click();
    });
    ASSERT_TRUE(SortTableDialog(reader));
    EXPECT_TRUE(unticked) << "descending unless ticked";
    // After the first sort alpha is record 0 and Alpha record 1. Their keys are equal, and a
    // descending sort keeps them in that order.
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"Gamma", "Delta", "beta", "alpha", "Alpha"}))
        << "equal names in record order when descending";
}

// The grid page of the places table, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(GridPage, GridLooksAsKept) {
    // The size and the selected cell are part of the kept picture, so changing either needs a new
    // picture.
    page.resize(520, 200);
    page.SelectCell(1, 1);
    page.show();
    QApplication::processEvents();
    const QImage image = page.grab().toImage();
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_DATA_TEST_DATA) + "/table_grid.png"), "");
}

} // namespace
