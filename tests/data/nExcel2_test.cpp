// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nExcel2.h"

#include "base/nOS.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/WorkbookFixtures.h"

#include <gtest/gtest.h>

namespace {

using nExcel2::Txls;

// Checks the workbook reader, first the rules that turn a number format into a column kind,
// decimals and width, then whole files. Row 1 of a sheet holds the column names and the rows below
// are records, with columns, records and sheets counted from 0. Workbooks come from a Python
// script or from the platform's own writer, are opened through Txls, and after edits are opened
// again by a second Txls to see what reached the disk. The decimal separator is shared by the
// whole program, so the fixture fixes it for each test and puts it back.
TEST(Txls, ColumnShapesFromNumberFormats) {
    // The expected kinds are 3 for whole numbers, 6 for numbers with decimals, 9 for the
    // recognised date and time formats and 1 for everything else. Decimals are counted after the
    // given separator, so "0.00" is a number with '.' but kind 1 with ','. In "0.00;[Red]-0.00"
    // the first section gives the 2 decimals.
    const struct {
        const char* format;
        char separator;
        int kind;
        int decimals;
    } cases[] = {
        {"0.00", '.', 6, 2},      {"0", '.', 3, 0},        {"0%", '.', 3, 0},
        {"0.0%", '.', 6, 1},      {"dd-mm-yy", '.', 9, 0}, {"d/m/yyyy", '.', 1, 0},
        {"h:mm", '.', 9, 0},      {"General", '.', 1, 0},  {"", '.', 1, 0},
        {"#,##0.000", '.', 6, 3}, {"0.#0", '.', 6, 2},     {"0.00;[Red]-0.00", '.', 6, 2},
        {"0,00", ',', 6, 2},      {"0.00", ',', 1, 0},     {"00", '.', 1, 0},
        {"mm-dd-yy", '.', 1, 0},
    };
    for (const auto& c : cases) {
        const nExcel2::ColumnShape shape = nExcel2::ShapeOfFormat(c.format, c.separator);
        EXPECT_EQ(shape.kind, c.kind) << c.format << " with " << c.separator;
        EXPECT_EQ(shape.decimals, c.decimals) << c.format << " with " << c.separator;
    }
    // Number columns have a fixed width whatever the sheet says: the 30 is ignored and gives 4 or
    // 8. Kind 1 takes the sheet's width cut to a whole number, so 21.5 gives 21.
    EXPECT_EQ(nExcel2::WidthOfShape({3, 0}, 30), 4);
    EXPECT_EQ(nExcel2::WidthOfShape({6, 2}, 30), 8);
    EXPECT_EQ(nExcel2::WidthOfShape({1, 0}, 21.5), 21);
}

class TxlsTest : public DbfTest {
protected:
    void SetUp() override {
        DbfTest::SetUp();
        // Saved before the possible skip below, because TearDown runs for a skipped test too and
        // would otherwise restore the wrong character.
        m_separator = nOS::EnsureOS().DecimalSeparator;
        // The formats in the test workbooks use a point. With another separator their decimal
        // columns would not be recognised.
        nOS::EnsureOS().DecimalSeparator = '.';
        if (!testsupport::MakeWorkbooks(folder.path()))
            GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    }
    void TearDown() override {
        nOS::EnsureOS().DecimalSeparator = m_separator;
        DbfTest::TearDown();
    }
    std::string Text(const Txls& xls, int column, int32_t record) {
        // Starts empty, so a read outside the sheet gives "" even if the reader leaves its
        // argument untouched.
        std::string text;
        xls.GetText(column, record, text);
        return text;
    }

private:
    char m_separator = '.';
};

TEST_F(TxlsTest, SheetsColumnsAndCellsOfAWorkbook) {
    Txls xls;
    ASSERT_TRUE(xls.ExcelAvailable);
    ASSERT_TRUE(xls.OpenWorkbook(folder.file("places.xlsx"))) << xls.LastError;
    EXPECT_FALSE(xls.IsReadOnly());
    ASSERT_EQ(xls.SheetCount(), 3);
    std::string name;
    xls.SheetName(1, name);
    EXPECT_EQ(name, "Second Sheet");
    // There are three sheets, so 3 is one past the last. The name still holds "Second Sheet" here,
    // which shows that an invalid index clears it.
    xls.SheetName(3, name);
    EXPECT_EQ(name, "");

    // The styled name cell past "Total" and the styled rows without values are trimmed.
    EXPECT_EQ(xls.ColumnCount(), 8);
    EXPECT_EQ(xls.RecordCount(), 3);
    const struct {
        const char* name;
        int kind;
        int decimals;
        int width;
    } columns[] = {{"Name", 1, 0, 21}, {"Count", 3, 0, 4}, {"Area", 6, 2, 8}, {"When", 9, 0, 8},
                   {"Share", 3, 0, 4}, {"Born", 1, 0, 8},  {"Ok", 1, 0, 8},   {"Total", 1, 0, 8}};
    for (int c = 0; c < 8; ++c) {
        xls.ColumnName(c, name);
        EXPECT_EQ(name, columns[c].name);
        EXPECT_EQ(xls.ColumnKind(c), columns[c].kind) << name;
        EXPECT_EQ(xls.ColumnDecimals(c), columns[c].decimals) << name;
        EXPECT_EQ(xls.ColumnWidth(c), columns[c].width) << name;
    }
    // Names are matched without regard to case, and -1 means that no column has the name.
    EXPECT_EQ(xls.ColumnIndex("AREA"), 2);
    EXPECT_EQ(xls.ColumnIndex("Depth"), -1);
    EXPECT_TRUE(xls.ColumnHasFormula(7));
    EXPECT_FALSE(xls.ColumnHasFormula(2));
    EXPECT_TRUE(xls.ColumnIsPercent(4));
    EXPECT_FALSE(xls.ColumnIsPercent(2));

    // Record 1 is the third row of the sheet, because the name row is not counted. The text also
    // checks that letters outside ASCII arrive as UTF-8.
    EXPECT_EQ(Text(xls, 0, 1), "Bürgerstraße");
    EXPECT_EQ(Text(xls, 2, 2), "1234.125");
    EXPECT_EQ(Text(xls, 6, 0), "True");
    EXPECT_EQ(Text(xls, 0, 3), "") << "past the records";
    EXPECT_EQ(Text(xls, 8, 0), "") << "past the columns";
    EXPECT_DOUBLE_EQ(xls.GetReal(1, 1), -7);
    EXPECT_DOUBLE_EQ(xls.GetReal(0, 0), 0) << "no number";
    // Dates are day numbers with the time as a fraction: 0.770833 of a day is 18:30.
    EXPECT_DOUBLE_EQ(xls.GetDate(3, 0), 45351.770833333336);
    TVariant value;
    xls.GetValue(3, 0, value);
    EXPECT_EQ(value.kind, TVariant::Kind::Date);
    xls.GetValue(2, 0, value);
    EXPECT_EQ(value, TVariant::Real(3.25));
    // There are eight columns, so 9 lies outside and gives an empty text rather than an error.
    xls.GetValue(9, 0, value);
    EXPECT_EQ(value, TVariant::Text(""));

    // The second sheet's used range starts at B3; a sheet without cells has one column and no
    // records.
    xls.SelectSheet(1);
    EXPECT_EQ(xls.ColumnCount(), 2);
    EXPECT_EQ(xls.RecordCount(), 1);
    EXPECT_EQ(Text(xls, 1, 0), "1.5");
    xls.SelectSheet(2);
    EXPECT_EQ(xls.ColumnCount(), 1);
    EXPECT_EQ(xls.RecordCount(), 0);
    // An index without a sheet is ignored and the sheet chosen before stays selected.
    xls.SelectSheet(7);
    EXPECT_EQ(xls.SelectedSheet(), 2);
}

TEST_F(TxlsTest, TrimsTrailingColumnsAndRecordsThatHoldNoValueButNeverTheFirstColumn) {
    // Sheet "Named": names in A and C only, values below B and D, column E and record 4
    // formatted but empty. Sheet "Unnamed": no name cells at all. Sheet "Blank": formats only.
    platform::Workbook book;
    book.sheets.resize(3);
    book.sheets[0].name = "Named";
    book.sheets[1].name = "Unnamed";
    book.sheets[2].name = "Blank";
    // Cells are addressed from 1 here, row before column, unlike the column and record numbers of
    // Txls. Row 1 is the name row, so row 3, column 4 is record 1 of column 3.
    auto put = [](platform::WorkbookSheet& sheet, int row, int column, const std::string& text) {
        nExcel2::PutCellText(sheet.CellAt(row, column), text);
    };
    put(book.sheets[0], 1, 1, "First");
    put(book.sheets[0], 1, 3, "Third");
    put(book.sheets[0], 2, 2, "x");
    put(book.sheets[0], 3, 4, "7");
    // Asking for a cell creates it, so these cells exist with a format and no value. They widen
    // the sheet's used range without counting as content.
    book.sheets[0].CellAt(5, 1).format = "0.00";
    book.sheets[0].CellAt(1, 5).format = "0";
    book.sheets[1].CellAt(1, 1).format = "0";
    put(book.sheets[1], 2, 1, "1");
    put(book.sheets[1], 2, 3, "3");
    book.sheets[2].CellAt(1, 2).format = "0";
    book.sheets[2].CellAt(3, 3).format = "0";
    std::string error;
    ASSERT_TRUE(platform::SaveWorkbookAs(book, folder.file("names.xlsx"), error)) << error;

    Txls xls;
    ASSERT_TRUE(xls.OpenWorkbook(folder.file("names.xlsx")));
    EXPECT_EQ(xls.ColumnCount(), 4) << "a column without a name that holds a value stays";
    // The values stand in rows 2 and 3. Row 5 has only a format, so it and the empty row 4 are cut
    // off.
    EXPECT_EQ(xls.RecordCount(), 2);
    EXPECT_EQ(Text(xls, 3, 1), "7");
    std::string name;
    xls.ColumnName(1, name);
    // A column without a name is called COL and its number from 0, so the second column is COL1.
    EXPECT_EQ(name, "COL1");
    xls.SelectSheet(1);
    // Column B is empty throughout but stays, because trimming works from the end and stops at the
    // value in C.
    EXPECT_EQ(xls.ColumnCount(), 3);
    EXPECT_EQ(xls.RecordCount(), 1);
    xls.SelectSheet(2);
    EXPECT_EQ(xls.ColumnCount(), 1);
    EXPECT_EQ(xls.RecordCount(), 0);
}

TEST_F(TxlsTest, ColumnsPastTheNameRowAndEveryRecordAreRead) {
    // As other programs' sheets often stand: a name row shorter than the records, and a last
    // column filled in one record only.
    const std::string path = folder.file("survey.xlsx");
    // The 1500 records fill rows 2 to 1501, so "last" lands in the final record, number 1499. Its
    // column is the fifth, which leaves the fourth empty but inside the table. Half of 1499 gives
    // the 749.5 checked below.
    ASSERT_TRUE(testsupport::RunWorkbookScript(R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["Site", "Count"])
for i in range(1500):
    sheet.append(["S%d" % i, i, i / 2])
sheet.cell(row=1501, column=5, value="last")
book.save(sys.argv[1])
)",
                                               {path}));
    Txls xls;
    ASSERT_TRUE(xls.OpenWorkbook(path)) << xls.LastError;
    EXPECT_EQ(xls.ColumnCount(), 5);
    EXPECT_EQ(xls.RecordCount(), 1500);
    std::string name;
    xls.ColumnName(1, name);
    EXPECT_EQ(name, "Count");
    xls.ColumnName(2, name);
    EXPECT_EQ(name, "COL2");
    // A made-up name can be looked up like a real one, even for a column that holds nothing.
    EXPECT_EQ(xls.ColumnIndex("COL3"), 3);
    EXPECT_EQ(Text(xls, 2, 1499), "749.5");
    EXPECT_EQ(Text(xls, 4, 1499), "last");
    EXPECT_EQ(Text(xls, 4, 0), "");
}

TEST_F(TxlsTest, OlderFormatIsReadOnly) {
    Txls xls;
    ASSERT_TRUE(xls.OpenWorkbook(folder.file("places.xls"))) << xls.LastError;
    EXPECT_TRUE(xls.IsReadOnly());
    EXPECT_EQ(xls.ColumnCount(), 7);
    EXPECT_EQ(xls.RecordCount(), 3);
    EXPECT_EQ(xls.ColumnKind(3), 9);
    EXPECT_EQ(Text(xls, 0, 2), "Cross 3");
    // Every editing method is called after this, and the closing check compares the bytes, so even
    // a save without changes would show.
    const std::string before = folder.read("places.xls");
    xls.SetText(0, 0, "changed");
    xls.SetColumnName(0, "Renamed");
    xls.SetColumnDecimals(2, 4);
    xls.SetRowCount(9);
    EXPECT_FALSE(xls.DeleteRow(0));
    EXPECT_FALSE(xls.DeleteColumn(0));
    EXPECT_FALSE(xls.SwapRows(0, 1));
    EXPECT_FALSE(xls.MoveColumnRight(0));
    xls.InsertRow(0);
    // The result is the requested position, just as after a real insertion. It does not show that
    // a column was added; the column count below does.
    EXPECT_EQ(xls.InsertColumn(1, "New"), 1);
    EXPECT_EQ(Text(xls, 0, 0), "Ash Lane");
    EXPECT_EQ(xls.RecordCount(), 3);
    EXPECT_EQ(xls.ColumnCount(), 7);
    EXPECT_TRUE(xls.CloseWorkbook());
    EXPECT_EQ(folder.read("places.xls"), before);
}

TEST_F(TxlsTest, EditsAreSavedWhenTheWorkbookCloses) {
    const std::string path = folder.file("places.xlsx");
    {
        // This block ends before the file is opened again, so the second reader works from the
        // disk and not beside the first.
        Txls xls;
        ASSERT_TRUE(xls.OpenWorkbook(path));
        xls.SetText(0, 0, "Ash Road");
        xls.SetNumber(2, 1, 2.5);
        xls.SetColumnDecimals(3, 0);
        xls.SetNumber(3, 2, 45000.75); // a date through a column without decimals loses its time
        // Records move whole: the second, with its new 2.5, becomes the first, and "Ash Road"
        // becomes the second.
        ASSERT_TRUE(xls.SwapRows(0, 1));
        EXPECT_FALSE(xls.SwapRows(0, 0));
        ASSERT_TRUE(xls.DeleteRow(2));
        // Every column from 1 on moves up by one, so Area is found at 3 and the date at 4 in the
        // checks below.
        EXPECT_EQ(xls.InsertColumn(1, "Code"), 1);
        xls.SetText(1, 0, "K1");
        ASSERT_TRUE(xls.MoveColumnRight(0)); // Name and Code change places
        // Column 8 is the last of the nine and has no right neighbour, so nothing moves.
        EXPECT_FALSE(xls.MoveColumnRight(8));
        // Two records are left after the deletion, so this adds an empty third one, which the next
        // line fills in column 0, by now Code.
        xls.SetRowCount(3);
        xls.SetText(0, 2, "added");
        ASSERT_TRUE(xls.CloseWorkbook()) << xls.LastError;
    }
    Txls again;
    ASSERT_TRUE(again.OpenWorkbook(path));
    std::string name;
    again.ColumnName(0, name);
    EXPECT_EQ(name, "Code");
    again.ColumnName(1, name);
    EXPECT_EQ(name, "Name");
    EXPECT_EQ(again.ColumnCount(), 9);
    EXPECT_EQ(again.RecordCount(), 3);
    EXPECT_EQ(Text(again, 0, 0), "K1");
    EXPECT_EQ(Text(again, 1, 0), "Bürgerstraße");
    EXPECT_EQ(Text(again, 1, 1), "Ash Road");
    EXPECT_EQ(Text(again, 3, 0), "2.5");
    EXPECT_EQ(again.ColumnKind(4), 3) << "the date column now has the format \"0\"";
    EXPECT_EQ(again.ColumnKind(3), 6);
    EXPECT_EQ(Text(again, 0, 2), "added");
    EXPECT_EQ(Text(again, 1, 2), "");
}

TEST_F(TxlsTest, MissingFileIsMadeAsAnEmptyWorkbookOfOneSheet) {
    const std::string path = folder.file("new.xlsx");
    {
        Txls xls;
        ASSERT_TRUE(xls.OpenWorkbook(path)) << xls.LastError;
        // The file exists as soon as it is opened, before any edit.
        EXPECT_TRUE(FileIsThere(path));
        EXPECT_EQ(xls.SheetCount(), 1);
        EXPECT_EQ(xls.RecordCount(), 0);
        // No explicit close follows. The name reaches the file when the reader goes out of scope
        // at the end of this block.
        xls.SetColumnName(0, "Id");
    }
    Txls again;
    ASSERT_TRUE(again.OpenWorkbook(path));
    std::string name;
    again.ColumnName(0, name);
    EXPECT_EQ(name, "Id");

    Txls older;
    EXPECT_FALSE(older.OpenWorkbook(folder.file("new.xls"))) << "the older format cannot be made";
    EXPECT_FALSE(older.HasWorkbook());
    EXPECT_FALSE(older.LastError.empty());
}

} // namespace
