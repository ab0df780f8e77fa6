// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Workbook.h"

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>

namespace {

using platform::WorkbookCell;

// Checks the reading and writing of workbooks. The fixture has Python libraries make sample files
// and report what they read in them as lines of fields; the loaded workbook is compared with those
// lines cell by cell, and a saved copy goes the same way back. The plain tests need no Python and
// cover refused saves, damaged files, moving rows and columns, number and date texts and the
// shared application object. A sheet name that is not found gives null.
const platform::WorkbookSheet* SheetNamed(const platform::Workbook& book, const std::string& name) {
    const int index = book.SheetIndex(name);
    return index < 0 ? nullptr : &book.sheets[static_cast<size_t>(index)];
}

// Compares every cell the outside readers found with ours, and that we hold no other cells
// with a value.
void ExpectCellsAsOracle(const platform::Workbook& book, const std::string& file,
                         const std::vector<testsupport::OracleLine>& oracle, bool formats) {
    // Each line of the file must find its cell, and the two counts must agree at the end, so
    // neither side can hold a cell the other lacks. Cells with neither value nor formula are left
    // out.
    size_t compared = 0;
    size_t valued = 0;
    for (const platform::WorkbookSheet& sheet : book.sheets)
        for (const auto& [address, cell] : sheet.Cells())
            valued += cell.HasValue() || !cell.formula.empty() ? 1 : 0;
    for (const auto& line : oracle) {
        if (line.what != "cell" || line.fields[0] != file)
            continue;
        // The fields are file, sheet, row, column, type and value, then the format, which is read
        // only when formats are compared.
        const auto& f = line.fields;
        SCOPED_TRACE(file + " " + f[1] + " row " + f[2] + " column " + f[3]);
        const platform::WorkbookSheet* sheet = SheetNamed(book, f[1]);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_NE(sheet, nullptr);
        const WorkbookCell* cell = sheet->Cell(std::stoi(f[2]), std::stoi(f[3]));
        ASSERT_NE(cell, nullptr);
        ++compared;
        const std::string& type = f[4];
        if (type == "s") {
            EXPECT_EQ(cell->type, WorkbookCell::Type::Text);
            EXPECT_EQ(cell->text, f[5]);
        } else if (type == "b") {
            // The older format's library gives flags as whole numbers.
            EXPECT_EQ(cell->type, formats ? WorkbookCell::Type::Boolean : WorkbookCell::Type::Number);
            EXPECT_EQ(cell->number, std::stod(f[5]));
        } else if (type == "f") {
            // For a formula only its text is compared, not a computed value.
            EXPECT_EQ(cell->formula, f[5]);
        } else {
            EXPECT_EQ(cell->type, WorkbookCell::Type::Number);
            double expected = std::stod(f[5]);
            // ... and a date of the older format shown without its time without the time.
            if (!formats && cell->format == "dd-mm-yyyy")
                expected = std::floor(expected);
            // The tolerance grows with the number: one billionth for values up to 1, and about
            // 0.000045 for a date such as 45351.77.
            EXPECT_NEAR(cell->number, expected, 1e-9 * std::max(1.0, std::fabs(cell->number)));
        }
        if (formats) {
            // An empty format here is the one the other reader calls "General".
            EXPECT_EQ(cell->format.empty() ? "General" : cell->format, f[6]);
        }
    }
    // Without this, a report with no lines for the file would pass as 0 equal to 0 for an empty
    // workbook.
    EXPECT_GT(compared, 20u);
    EXPECT_EQ(compared, valued);
}

class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When the tools are missing the test is skipped before its body runs, so the tests may
        // use the report without checking it.
        m_oracle = testsupport::MakeWorkbooks(m_folder.path());
        if (!m_oracle)
            GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    }
    // A failed load is reported here with its message but still returns null, so callers have to
    // stop before they use the result.
    std::unique_ptr<platform::Workbook> Load(const std::string& name) {
        std::string error;
        auto book = platform::LoadWorkbook(m_folder.file(name), error);
        EXPECT_TRUE(book) << error;
        return book;
    }

    testsupport::TempFolder m_folder;
    std::optional<std::vector<testsupport::OracleLine>> m_oracle;
};

TEST_F(WorkbookTest, ReadsXlsxCellsFormatsRangesAndWidthsAsOpenpyxl) {
    const auto book = Load("places.xlsx");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->kind, platform::Workbook::FileKind::Xlsx);
    EXPECT_FALSE(book->readOnly);
    ASSERT_EQ(book->sheets.size(), 3u);
    EXPECT_EQ(book->sheets[1].name, "Second Sheet");
    ExpectCellsAsOracle(*book, "places.xlsx", *m_oracle, true);
    for (const auto& line : *m_oracle) {
        const auto& f = line.fields;
        if (line.what == "range" && f[0] == "places.xlsx") {
            SCOPED_TRACE(f[1]);
            const auto range = SheetNamed(*book, f[1])->UsedRange();
            EXPECT_EQ(range.firstRow, std::stoi(f[2]));
            EXPECT_EQ(range.firstColumn, std::stoi(f[3]));
            // The report gives the last row and column, while the range holds counts: first row 2
            // with 2 rows ends at 2 + 2 - 1 = 3.
            EXPECT_EQ(range.firstRow + range.rows - 1, std::stoi(f[4]));
            EXPECT_EQ(range.firstColumn + range.columns - 1, std::stoi(f[5]));
        } else if (line.what == "width" && f[0] == "places.xlsx") {
            EXPECT_DOUBLE_EQ(SheetNamed(*book, f[1])->ColumnWidth(std::stoi(f[2])), std::stod(f[3]));
        }
    }
}

TEST_F(WorkbookTest, ReadsXlsValuesAsXlrdAndKeepsTheFileReadOnly) {
    const auto book = Load("places.xls");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->kind, platform::Workbook::FileKind::Xls);
    EXPECT_TRUE(book->readOnly);
    ExpectCellsAsOracle(*book, "places.xls", *m_oracle, false);
    // The library gives no formats; date cells still read as dates.
    EXPECT_TRUE(platform::IsDateFormat(SheetNamed(*book, "Places")->Cell(2, 4)->format));
    EXPECT_FALSE(platform::IsDateFormat(SheetNamed(*book, "Places")->Cell(2, 3)->format));
    // Other number cells take the format their column's values need.
    EXPECT_EQ(SheetNamed(*book, "Places")->Cell(3, 2)->format, "0");
    EXPECT_EQ(SheetNamed(*book, "Places")->Cell(2, 3)->format, "0.000");
    EXPECT_EQ(SheetNamed(*book, "Places")->Cell(1, 1)->format, "");
}

TEST_F(WorkbookTest, SavedWorkbookReadsBackInOpenpyxlAndHere) {
    auto book = Load("places.xlsx");
    ASSERT_TRUE(book);
    platform::WorkbookSheet& sheet = book->sheets[0];
    // From here on positions are the new ones: old row 4 is now row 3, and after the insert below
    // old column 3 is column 4.
    sheet.DeleteRow(3);
    sheet.InsertColumn(2);
    WorkbookCell& added = sheet.CellAt(1, 2);
    added.type = WorkbookCell::Type::Text;
    added.text = "Inserted, \"quoted\"";
    // Set after the insert, so the format goes to the column that was the third in the file.
    sheet.SetColumnFormat(4, "0.000");
    const std::string copy = m_folder.file("copy.xlsx");
    std::string error;
    ASSERT_TRUE(platform::SaveWorkbookAs(*book, copy, error)) << error;
    const auto theirs = testsupport::ReadWithOpenpyxl(copy);
    ASSERT_TRUE(theirs);
    // The workbook in memory is the measure here: what the outside reader finds in the copy must
    // match it, moved cells and new format included.
    ExpectCellsAsOracle(*book, "copy.xlsx", *theirs, true);
    const auto again = platform::LoadWorkbook(copy, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->sheets[0].Cell(2, 1)->text, "Ash Lane");
    EXPECT_EQ(again->sheets[0].Cell(3, 1)->text, "Cross 3");
    EXPECT_EQ(again->sheets[0].Cell(1, 2)->text, "Inserted, \"quoted\"");
    EXPECT_EQ(again->sheets[0].Cell(2, 4)->format, "0.000");
    EXPECT_EQ(again->sheets[0].Cell(2, 9)->formula, "B2*C2");
}

TEST(Workbook, RefusedSavesLeaveTheTargetAsItWas) {
    testsupport::TempFolder folder;
    platform::Workbook book;
    book.sheets.emplace_back();
    book.sheets[0].name = "One";
    book.sheets[0].CellAt(1, 1).type = WorkbookCell::Type::Number;
    std::string error;
    const std::string old = folder.write("old.xls", "old bytes");
    // The older format can be read but not written, so the save is refused before the file is
    // touched.
    EXPECT_FALSE(platform::SaveWorkbookAs(book, old, error));
    EXPECT_NE(error.find("old.xls"), std::string::npos);
    EXPECT_EQ(folder.read("old.xls"), "old bytes");

    // Two sheets of one name: the writer refuses, and the old file stays whole.
    const std::string target = folder.write("old.xlsx", "old bytes");
    book.sheets.push_back(book.sheets[0]);
    EXPECT_FALSE(platform::SaveWorkbookAs(book, target, error));
    EXPECT_EQ(folder.read("old.xlsx"), "old bytes");
    // The two files the test wrote itself, old.xls and old.xlsx.
    EXPECT_EQ(platform::FolderEntries(folder.path()).size(), 2u) << "no temporary file is left";
}

TEST(Workbook, DamagedFilesGiveAnErrorNamingTheFile) {
    testsupport::TempFolder folder;
    platform::Workbook book;
    book.sheets.emplace_back();
    book.sheets[0].name = "One";
    std::string error;
    // Saved only to get the bytes of a sound file, which one case below cuts in half.
    ASSERT_TRUE(platform::SaveWorkbookAs(book, folder.file("good.xlsx"), error)) << error;
    const std::string good = folder.read("good.xlsx");
    // Half a zip file lacks the directory at its end. The last case has a full 8-byte signature
    // with nothing but zeros behind it, so a check of the first bytes alone would let it through.
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "Name,Count\nAsh,1\n"},
        {"cut zip", good.substr(0, good.size() / 2)},
        {"cut compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.write("bad.xlsx", c.bytes);
        EXPECT_FALSE(platform::LoadWorkbook(path, error));
        EXPECT_NE(error.find("bad.xlsx"), std::string::npos) << error;
        // The same bytes must also fail when they are given from memory, without a file.
        EXPECT_FALSE(platform::LoadXlsxBytes(c.bytes, "bad.xlsx", error));
    }
}

TEST(Workbook, RowsAndColumnsMoveAsInTheSpreadsheet) {
    platform::WorkbookSheet sheet;
    auto put = [&](int row, int column, double value) {
        WorkbookCell& cell = sheet.CellAt(row, column);
        cell.type = WorkbookCell::Type::Number;
        cell.number = value;
    };
    auto at = [&](int row, int column) {
        const WorkbookCell* cell = sheet.Cell(row, column);
        // -1 stands for no cell, as none of the test's values is negative.
        return cell ? cell->number : -1.0;
    };
    put(1, 1, 11);
    put(2, 2, 22);
    put(3, 3, 33);
    sheet.SetColumnWidth(3, 20);
    // Moves 22 from row 2 to 3 and 33 from row 3 to 4, while 11 stays in row 1.
    sheet.InsertRow(2);
    EXPECT_EQ(at(2, 2), -1);
    EXPECT_EQ(at(3, 2), 22);
    // Removes 11 and moves the others up again, so 22 is in row 2 and 33 in row 3.
    sheet.DeleteRow(1);
    EXPECT_EQ(at(1, 1), -1);
    EXPECT_EQ(at(2, 2), 22);
    EXPECT_EQ(at(3, 3), 33);
    // Widths move with their columns: the 20 set for column 3 now belongs to column 2, until the
    // insert below takes it back.
    sheet.DeleteColumn(1);
    EXPECT_EQ(at(2, 1), 22);
    EXPECT_EQ(sheet.ColumnWidth(2), 20);
    sheet.InsertColumn(1);
    EXPECT_EQ(at(2, 2), 22);
    EXPECT_EQ(sheet.ColumnWidth(3), 20);
    // Only 22 at (2, 2) and 33 at (3, 3) are left, so the range starts at 2 and spans two rows and
    // two columns.
    const auto range = sheet.UsedRange();
    EXPECT_EQ(range.firstRow, 2);
    EXPECT_EQ(range.firstColumn, 2);
    EXPECT_EQ(range.rows, 2);
    EXPECT_EQ(range.columns, 2);
}

TEST(Workbook, DateFormatsAndNumberTexts) {
    // Letters in quotes or in a colour name do not make a date, though "days" and "Red" both
    // contain a d; a bracketed [h] does.
    const struct {
        const char* format;
        bool date;
    } formats[] = {{"dd-mm-yy", true},  {"d/m/yyyy", true}, {"h:mm", true},     {"[h]:mm:ss", true},
                   {"0.00", false},     {"0%", false},      {"General", false}, {"\"days\" 0", false},
                   {"[Red]0.0", false}, {"", false}};
    for (const auto& f : formats)
        EXPECT_EQ(platform::IsDateFormat(f.format), f.date) << f.format;
    EXPECT_EQ(platform::WorkbookNumberText(12), "12");
    EXPECT_EQ(platform::WorkbookNumberText(-0.5), "-0.5");
    // All 17 digits are needed to read back the same number; "0.3" would be a different one.
    EXPECT_EQ(platform::WorkbookNumberText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(platform::WorkbookNumberText(1e20), "1E+20");
    // Whole days count from 30 December 1899, and the time is a fraction of a day: 18:30 is 1110
    // of 1440 minutes, or 0.7708.
    EXPECT_DOUBLE_EQ(platform::WorkbookDateSerial(2024, 2, 29, 18, 30), 45351.770833333336);
    EXPECT_DOUBLE_EQ(platform::WorkbookDateSerial(1899, 12, 30), 0);
}

TEST(SpreadsheetApplication, SharesOpenWorkbooksAndSavesOnClose) {
    testsupport::TempFolder folder;
    auto application = platform::SpreadsheetApplication::Active();
    // Both calls must give the same object, since that is how callers share their open workbooks.
    EXPECT_EQ(application, platform::SpreadsheetApplication::Active());
    const auto made = application->Add();
    made->sheets[0].CellAt(1, 1).type = WorkbookCell::Type::Text;
    made->sheets[0].CellAt(1, 1).text = "kept";
    std::string error;
    const std::string path = folder.file("Made.xlsx");
    ASSERT_TRUE(application->SaveAs(*made, path, error)) << error;
    EXPECT_EQ(application->FindOpen(folder.file("made.XLSX")), made) << "names compare in lower case";
    made->sheets[0].CellAt(1, 1).text = "changed";
    // The cell was changed directly, so the workbook is marked as unsaved by hand before Close is
    // asked to save it.
    made->saved = false;
    ASSERT_TRUE(application->Close(made, true, error)) << error;
    EXPECT_FALSE(application->FindOpen(path));
    const auto opened = application->Open(path, error);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(opened->sheets[0].Cell(1, 1)->text, "changed");
    // Closed without saving, so that the shared object does not keep a workbook whose folder is
    // about to go.
    application->Close(opened, false, error);
}

} // namespace
