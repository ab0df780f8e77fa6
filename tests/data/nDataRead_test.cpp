// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDataRead.h"

#include "base/bbase_drawing.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/MdbFixture.h"
#include "tests/support/WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nDataRead::TdataRead;

// Runs TdataRead and the free routines beside it against real files in a test folder: dBase
// tables, CSV files, workbooks and Access databases. The fixture first fixes the process-wide
// separators and clears the recorded messages and log lines, so a test can count exactly what its
// own calls produced. A test then opens a file, reads or edits it through record and column
// numbers, and checks the results together with the reader's public state, above all
// CurrentRecord, which many calls move. The enumerators are the zero-based column positions in the
// table from MakePlaces, so their order must match that table's columns.
enum Column { Name, Count, Area, When, Ok, Code };

// Adds to the table fixture a known starting state for everything the reader shares with the rest
// of the process: the two separators, the recorded messages and the log lines. Without it a result
// would depend on the machine's locale and on which tests ran earlier.
class nDataReadTest : public DbfTest {
protected:
    void SetUp() override {
        DbfTest::SetUp();
        platform::ClearRecordedMessages();
        ClearDataReadLogLines();
        // The reference reaches the one shared settings object, so an assignment here changes
        // number formatting for the whole process. The old values have to be saved before they are
        // overwritten, because TearDown has no other source for them.
        nOS::Tos& os = nOS::OS();
        m_separators = {os.DecimalSeparator, os.ThousandsSeparator};
        os.DecimalSeparator = '.';
        os.ThousandsSeparator = ',';
    }
    // GoogleTest runs this even after a failed ASSERT, so a test may change the separators and
    // return early without affecting the next one.
    void TearDown() override {
        nOS::OS().DecimalSeparator = m_separators.first;
        nOS::OS().ThousandsSeparator = m_separators.second;
        DbfTest::TearDown();
    }

private:
    // The decimal separator comes first, the thousands separator second; SetUp and TearDown must
    // agree on that order.
    std::pair<char, char> m_separators;
};

// Covers what a dBase file reports once open. Such a file holds a single table, listed as
// "default", and nothing is current until a record is read or chosen, hence CurrentRecord -1.
TEST_F(nDataReadTest, OpensTableFilesWithOneDefaultTable) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    EXPECT_EQ(reader.SourceKind, 15);
    EXPECT_EQ(reader.Tables, (std::vector<std::string>{"default"}));
    EXPECT_EQ(reader.TableName, "default");
    EXPECT_EQ(reader.CurrentRecord, -1);
    EXPECT_FALSE(reader.IsReadOnly());
    EXPECT_EQ(reader.ColumnCount(), 6);
    EXPECT_EQ(reader.RecordCount(), 4);
    // The lookup ignores case, since the stored name is "AREA" as the definitions below show, and
    // an unknown name gives -1 rather than a valid position.
    EXPECT_EQ(reader.ColumnIndex("area"), Area);
    EXPECT_EQ(reader.ColumnIndex("depth"), -1);

    struct Row {
        int column;
        int kind;
        const char* letter;
        const char* definition;
    };
    // The letter alone does not settle the kind: both COUNT and AREA are "N", but COUNT with 0
    // decimals is kind 3 and AREA with 2 decimals is kind 6. A definition reads name, width,
    // letter, decimals, so AREA is 9 wide with 2 decimals.
    const Row rows[] = {
        {Name, 1, "C", "NAME,10,C,0"}, {Count, 3, "N", "COUNT,5,N,0"}, {Area, 6, "N", "AREA,9,N,2"},
        {When, 9, "D", "WHEN,8,D,0"},  {Ok, 5, "L", "OK,1,L,0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(reader.ColumnKind(row.column), row.kind) << row.definition;
        EXPECT_EQ(reader.ColumnLetter(row.column), row.letter) << row.definition;
        std::string definition;
        reader.ColumnDefinition(row.column, definition);
        EXPECT_EQ(definition, row.definition);
    }

    // A table file accepts a name it does not have: TableName changes, yet the same 4 records are
    // still read.
    reader.SelectTable("other");
    EXPECT_EQ(reader.TableName, "other");
    EXPECT_EQ(reader.RecordCount(), 4);
    reader.Close();
    // Close resets the kind to 0, which sets a closed reader apart from one whose Open failed; the
    // latter still reports the kind of the file it was given.
    EXPECT_EQ(reader.SourceKind, 0);
    EXPECT_EQ(reader.ColumnCount(), 0);
}

// Pairs the text shown for a cell with the number read from it, since the two go separate ways: a
// date shows as day/month/year but counts as an encoded day, and a logical field shows Yes or No
// but counts as 1 or 0.
TEST_F(nDataReadTest, DisplayTextsAndNumbersFollowTheColumnLetter) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    struct Row {
        int column;
        int record;
        const char* display;
        double number;
    };
    // Code is a text column, so its number comes from parsing the text: "12.5" gives 12.5, "-2"
    // gives -2, and "x, y", which is no number, gives 0. Dates are shown without leading zeros, so
    // 5 January 2024 becomes "5/1/2024".
    const Row rows[] = {
        {Name, 0, "Alpha", 0},
        {Code, 0, "12.5", 12.5},
        {Code, 1, "x, y", 0},
        {Code, 3, "-2", -2},
        {Count, 1, "12", 12},
        {Area, 0, "3.25", 3.25},
        {Area, 3, "1.00", 1},
        {Area, 2, "1234.75", 1234.75},
        {When, 0, "5/1/2024", EncodeDate(2024, 1, 5)},
        {When, 1, "30/11/2023", EncodeDate(2023, 11, 30)},
        {Ok, 0, "Yes", 1},
        {Ok, 1, "No", 0},
    };
    for (const Row& row : rows) {
        std::string text;
        reader.GetDisplayText(row.column, row.record, text);
        EXPECT_EQ(text, row.display) << row.column << "/" << row.record;
        EXPECT_DOUBLE_EQ(reader.GetNumber(row.column, row.record), row.number)
            << row.column << "/" << row.record;
        // Reading a cell by an explicit record number also makes that record current, so later
        // calls that rely on the current record depend on the last read.
        EXPECT_EQ(reader.CurrentRecord, row.record);
    }
}

TEST_F(nDataReadTest, NumberDisplayUsesTheLocaleSeparatorAndReadsTheStoredPoint) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    // The separators are swapped after the file is open, so the display has to consult the
    // settings at the time of the call. The stored text keeps its point whatever the locale says.
    nOS::OS().DecimalSeparator = ',';
    nOS::OS().ThousandsSeparator = '.';
    std::string text;
    // With the locale's separators alone "3.25" would read as 325.
    reader.GetDisplayText(Area, 0, text);
    EXPECT_EQ(text, "3,25");
    reader.GetDisplayText(Area, 2, text);
    // Only the decimal separator appears; the thousands separator is not inserted, or this would
    // read "1.234,75".
    EXPECT_EQ(text, "1234,75");
}

// Follows the record pointer through reads, explicit moves and NextRecord. A record number of -3
// stands for the current record, and while nothing is current it reads as empty text instead of
// failing.
TEST_F(nDataReadTest, CurrentRecordFollowsReadsAndNextRecord) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    std::string text;
    reader.GetText(Name, -3, text); // nothing current yet
    EXPECT_EQ(text, "");
    // From -1 the step leads to 0, so a loop on NextRecord starts at the first record without a
    // separate call to go there.
    EXPECT_EQ(reader.NextRecord(), 0);
    EXPECT_EQ(reader.NextRecord(), 1);
    reader.GetText(Name, -3, text);
    EXPECT_EQ(text, "beta");

    reader.SetCurrentRecord(2);
    reader.GetText(Name, -3, text);
    EXPECT_EQ(text, "Gamma");
    EXPECT_EQ(reader.CurrentRecord, 2);
    reader.SetCurrentRecord(-5); // refused
    EXPECT_EQ(reader.CurrentRecord, 2);
    // The read of record 1 moves the pointer back from 2, which is why the next two steps give 2
    // and 3.
    EXPECT_EQ(reader.GetInteger(Count, 1), 12);
    EXPECT_EQ(reader.CurrentRecord, 1);
    EXPECT_EQ(reader.NextRecord(), 2);
    EXPECT_EQ(reader.NextRecord(), 3);
    EXPECT_EQ(reader.NextRecord(), 3); // the last stays
    // The pointer stayed on 3 after the last step, so -3 writes to record 3, and the read by
    // explicit number confirms where the text went.
    EXPECT_TRUE(reader.SetText(Name, -3, "Delta"));
    reader.GetText(Name, 3, text);
    EXPECT_EQ(text, "Delta");
}

// FindRecord looks at the record after the current one, then scans from 0 if that does not match.
// Repeated searches can therefore step to a neighbouring match, but the scan can also return a
// record before the current one.
TEST_F(nDataReadTest, FindRecordTriesTheNextRecordFirstThenScans) {
    const std::string file = MakePlaces();
    struct Row {
        const char* label;
        int column;
        const char* text;
        int32_t current; // before the search
        int32_t found;
        int32_t currentAfter;
    };
    // Counts are 3, 12 and 3 in records 0, 1 and 3. Searching "3" with record 2 current takes
    // record 3 at once, though record 0 matches too; searching "12" from there fails on record 3
    // and the scan finds record 1. Numbers compare by value, so "3.250" finds 3.25. A completed
    // scan without a match leaves record 3 current, while a text that is no number leaves the
    // pointer where it was.
    const Row rows[] = {
        {"a number sought by a text that is none reads nothing", Count, "abc", 2, -1, 2},
        {"no current record: scan from 0", Count, "3", -1, 0, 0},
        {"last record current: scan from 0", Count, "3", 3, 0, 0},
        {"the next record matches: taken before the scan", Count, "3", 2, 3, 3},
        {"the next record does not match: the scan finds the first", Count, "12", 2, 1, 1},
        {"a number written otherwise", Area, "3.250", -1, 0, 0},
        {"texts ignore case", Name, "ALPHA", -1, 0, 0},
        {"texts: the next record first", Name, "ALPHA", 2, 3, 3},
        {"texts with no current record (-2) scan", Name, "alpha", -2, 0, 0},
        {"a miss leaves the last record current", Name, "delta", 1, -1, 3},
        {"a numeric miss likewise", Count, "99", -1, -1, 3},
    };
    for (const Row& row : rows) {
        // Each row gets its own reader because a search moves the record pointer, and the starting
        // position is part of the case being tested.
        TdataRead reader;
        ASSERT_TRUE(reader.Open(file));
        reader.SetCurrentRecord(row.current);
        EXPECT_EQ(reader.FindRecord(row.column, row.text), row.found) << row.label;
        EXPECT_EQ(reader.CurrentRecord, row.currentAfter) << row.label;
    }
}

// Edits one table step by step, so later expectations build on earlier edits: record numbers shift
// with each insert, delete or swap, and column numbers do the same in the second half.
TEST_F(nDataReadTest, RecordsAndColumnsOfATableFile) {
    TdataRead reader;
    ASSERT_TRUE(reader.Open(MakePlaces()));
    EXPECT_EQ(reader.AppendRecord(), 4);
    EXPECT_EQ(reader.CurrentRecord, 4);
    EXPECT_TRUE(reader.SetReal(Area, -3, 2.126));
    // AREA keeps two decimals, so 2.126 is rounded to 2.13 when it is written and the read returns
    // the stored value.
    EXPECT_DOUBLE_EQ(reader.GetReal(Area, 4), 2.13);
    EXPECT_TRUE(reader.SetInteger(Count, 4, 8));
    EXPECT_TRUE(reader.SetBoolean(Ok, 4, true));
    EXPECT_TRUE(reader.SetDate(When, 4, EncodeDate(2001, 2, 3)));
    EXPECT_TRUE(reader.GetBoolean(Ok, 4));
    EXPECT_DOUBLE_EQ(reader.GetDate(When, 4), EncodeDate(2001, 2, 3));
    TVariant value;
    reader.GetValue(Count, 4, value);
    EXPECT_EQ(value, TVariant::Integer(8));
    // COUNT is 5 wide and the value has 7 digits, so the write is refused rather than cut short.
    EXPECT_FALSE(reader.SetInteger(Count, 4, 1234567)); // wider than the field

    EXPECT_TRUE(reader.ClearField(Count, 4));
    EXPECT_EQ(reader.GetInteger(Count, 4), 0);
    EXPECT_EQ(reader.AppendRecordWithText(Name, "Epsilon"), 5);
    // With the two appended records the names are Alpha, beta, Gamma, alpha, empty, Epsilon. The
    // swap exchanges the first and last, the delete removes beta, and the insert puts an empty
    // record in front, which gives the list checked below.
    EXPECT_TRUE(reader.SwapRecords(0, 5));
    EXPECT_TRUE(reader.DeleteRecord(1));
    EXPECT_TRUE(reader.InsertRecord(0));
    std::vector<std::string> names;
    for (int32_t record = 0; record < reader.RecordCount(); ++record) {
        std::string text;
        reader.GetText(Name, record, text);
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"", "Epsilon", "Gamma", "alpha", "", "Alpha"}));

    EXPECT_TRUE(reader.InsertColumn(1, 6, "DEPTH", 1, 6));
    EXPECT_EQ(reader.ColumnIndex("depth"), 1);
    // The same column changes name, kind and width in one call: kind 1 is text with letter C, and
    // the last argument, 12, becomes the width.
    EXPECT_TRUE(reader.ChangeColumn(1, 1, "NOTE", 0, 12));
    std::string definition;
    reader.ColumnDefinition(1, definition);
    EXPECT_EQ(definition, "NOTE,12,C,0");
    // NOTE goes from position 1 to 0 and back to 1, so the delete that follows removes NOTE itself
    // and leaves the original six columns.
    EXPECT_TRUE(reader.MoveColumnLeft(1));
    EXPECT_EQ(reader.ColumnIndex("NOTE"), 0);
    EXPECT_TRUE(reader.MoveColumnRight(0));
    EXPECT_TRUE(reader.DeleteColumn(1));
    EXPECT_EQ(reader.ColumnCount(), 6);
    EXPECT_EQ(reader.ColumnIndex("NOTE"), -1);
}

// A CSV file can be edited like a table, and its text is checked after Close, which writes the
// changes back. Opening and closing without an edit must leave the bytes as they are.
TEST_F(nDataReadTest, CsvFilesAreEditedAndWrittenBackOnClose) {
    const std::string file = folder.write("towns.csv", "\"TOWN\",\"POP\"\r\nAsh,120\r\n");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.SourceKind, 27);
    EXPECT_EQ(reader.Tables, (std::vector<std::string>{"default"}));
    const int32_t record = reader.AppendRecordWithText(0, "Birch");
    // The heading line is not a record, so Ash is record 0 and the appended Birch is record 1.
    ASSERT_EQ(record, 1);
    std::string text;
    reader.GetText(0, record, text);
    EXPECT_EQ(text, "Birch");
    EXPECT_TRUE(reader.SetInteger(1, record, 45));
    EXPECT_FALSE(reader.ClearField(1, record)); // dBase tables only
    EXPECT_EQ(reader.FindRecord(1, "45"), 1);
    reader.Close();
    EXPECT_EQ(folder.read("towns.csv"), "\"TOWN\",\"POP\"\r\nAsh,120\r\nBirch,45\r\n");

    ASSERT_TRUE(reader.Open(file));
    reader.Close(); // unchanged: left alone
    EXPECT_EQ(folder.read("towns.csv"), "\"TOWN\",\"POP\"\r\nAsh,120\r\nBirch,45\r\n");
}

TEST_F(nDataReadTest, ACsvFileThatCannotLoadOrHasRaggedLinesSaysSo) {
    TdataRead reader;
    EXPECT_TRUE(reader.Open(folder.write("ragged.csv", "1,a\n2,b,c\n")));
    EXPECT_EQ(reader.RecordCount(), 2);
    EXPECT_FALSE(reader.Open(folder.write("empty.csv", "\n")));
    ASSERT_EQ(DataReadLogLines().size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(DataReadLogLines()[0].rfind("ragged.csv: line 2 does not hold 2 cells", 0), 0u)
        << DataReadLogLines()[0];
    EXPECT_EQ(DataReadLogLines()[1], "empty.csv: the file holds no line");
}

// When the changes cannot be put back, Close must not lose them: it logs the failure and leaves
// the edited data as a dBase table in the temporary folder, where exactly one entry is expected.
TEST_F(nDataReadTest, AFailedWriteBackIsLoggedAndTheEditsKept) {
    const std::string file = folder.write("lost.csv", "\"A\"\r\nx\r\n");
    TdataRead reader;
    ASSERT_TRUE(reader.Open(file));
    ASSERT_TRUE(reader.SetText(0, 0, "y"));
    // A folder where the file was: nothing can replace it.
    ASSERT_TRUE(DeleteFileIfThere(file));
    ASSERT_TRUE(CreateFolderPath(file + "/"));
    reader.Close();
    ASSERT_EQ(DataReadLogLines().size(), 1u);
    EXPECT_EQ(DataReadLogLines()[0].rfind("lost.csv: the changes cannot be written back", 0), 0u);
    const std::vector<std::string> kept = platform::FolderEntries(TempFolder());
    ASSERT_EQ(kept.size(), 1u);
    ndDBF::Tdbf table;
    ASSERT_TRUE(table.OpenTable(TempFolder() + kept[0]));
    EXPECT_EQ(table.ReadText(0, 0), "y");
}

// Goes through the calls a caller might still make after a failed Open. They must return neutral
// values such as -1, 0, false or empty text, so callers need not guard each one.
TEST_F(nDataReadTest, FilesThatCannotBeReadGiveNeutralResults) {
    struct Row {
        const char* name;
        int32_t kind;
        bool logged;
    };
    // The kind follows from the extension and is set even when opening fails. The first three
    // files exist with unusable content and are logged; the other three do not exist and fail
    // without a log line.
    const Row rows[] = {
        {"survey.mdb", 16, true}, {"sheet.xls", 24, true}, {"sheet.xlsx", 134, true},
        {"gone.dbf", 15, false},  {"gone.csv", 27, false}, {"notes.txt", 20, false},
    };
    for (const Row& row : rows) {
        ClearDataReadLogLines();
        const std::string file = folder.file(row.name);
        if (row.logged)
            folder.write(row.name, "not read here");
        TdataRead reader;
        EXPECT_FALSE(reader.Open(file)) << row.name;
        EXPECT_EQ(reader.SourceKind, row.kind) << row.name;
        EXPECT_EQ(reader.ColumnCount(), 0);
        EXPECT_EQ(reader.RecordCount(), 0);
        EXPECT_EQ(reader.ColumnIndex("ID"), -1);
        EXPECT_EQ(reader.ColumnKind(0), -1);
        EXPECT_EQ(reader.ColumnWidth(0), 0);
        std::string name = "kept";
        // ColumnName leaves the caller's string alone for a column that does not exist, whereas
        // GetText below clears it. Callers that reuse a string have to allow for this difference.
        reader.ColumnName(0, name);
        EXPECT_EQ(name, "kept");
        std::string text = "old";
        reader.GetText(0, 0, text);
        EXPECT_EQ(text, "");
        reader.GetDisplayText(0, 0, text);
        EXPECT_EQ(text, "");
        EXPECT_EQ(reader.GetReal(0, 0), 0);
        EXPECT_EQ(reader.GetNumber(0, 0), 0);
        EXPECT_FALSE(reader.SetText(0, 0, "x"));
        EXPECT_EQ(reader.AppendRecord(), -1);
        EXPECT_EQ(reader.AppendRecordWithText(0, "x"), -1);
        EXPECT_EQ(reader.NextRecord(), -1);
        EXPECT_EQ(reader.FindRecord(0, "x"), -1);
        EXPECT_FALSE(reader.InsertColumn(0, 1, "X", 0, 4));
        EXPECT_EQ(reader.CurrentRecord, -1);
        if (row.logged) {
            ASSERT_EQ(DataReadLogLines().size(), 1u) << row.name;
            EXPECT_EQ(DataReadLogLines()[0].rfind(std::string(row.name) + ": the file is no", 0), 0u)
                << DataReadLogLines()[0];
            EXPECT_EQ(folder.read(row.name), "not read here");
        } else {
            EXPECT_TRUE(DataReadLogLines().empty()) << row.name;
            EXPECT_FALSE(FileIsThere(file)) << row.name; // opening made nothing
        }
    }
    // The two workbooks that cannot be opened say so, naming the file and why.
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text.rfind("sheet.xls: the file is no workbook", 0), 0u)
        << platform::RecordedMessages()[0].request.text;
    EXPECT_EQ(platform::RecordedMessages()[1].request.text.rfind("sheet.xlsx: the file is no", 0), 0u)
        << platform::RecordedMessages()[1].request.text;
}

// The sheet's size after unpacking must be noticed before it is processed: Open fails with one
// message that names both the workbook and the part inside it.
TEST_F(nDataReadTest, AWorkbookOfMarkupThatUnpacksFarBeyondItsFileIsRefusedByName) {
    // 24 MB of styled empty cells that pack into some 30 KB.
    const std::string path = folder.file("bomb.xlsx");
    // One cell element is 10 characters, so a row takes 10 * 1000 + 11 = 10011 and 2400 rows about
    // 24 million. Identical rows compress extremely well, which keeps the file itself tiny.
    if (!testsupport::RunWorkbookScript(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')
    row = '<row>' + '<c s="1"/>' * 1000 + '</row>'
    z.writestr("xl/worksheets/sheet1.xml", '<worksheet><sheetData>' + row * 2400 + '</sheetData></worksheet>')
)",
                                        {path}))
        GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    TdataRead reader;
    EXPECT_FALSE(reader.Open(path));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text.rfind(
                  "bomb.xlsx: xl/worksheets/sheet1.xml would unpack to", 0),
              0u)
        << platform::RecordedMessages()[0].request.text;
}

TEST_F(nDataReadTest, FreeRoutinesByKind) {
    const std::string places = MakePlaces();
    EXPECT_EQ(ListDataTables(places, ""), (std::vector<std::string>{"default"}));
    EXPECT_TRUE(ListDataTables(folder.write("book.xls", "x"), "").empty());
    // A workbook gives two messages, the specific reason first and then the general one. The
    // broken table further down gives only the general one.
    ASSERT_EQ(platform::RecordedMessages().size(), 2u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text.rfind("book.xls: the file is no workbook", 0), 0u);
    EXPECT_EQ(platform::RecordedMessages()[1].request.text, "Cannot open database");
    platform::ClearRecordedMessages();
    EXPECT_TRUE(ListDataTables(folder.write("broken.dbf", "no table"), "").empty());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Cannot open database");

    const std::string list = folder.write("fields.txt", "ID,6,C,0\r\nSIZE,8,N,2\r\n");
    // The third argument is the path of a text file with one column definition per line, in the
    // same name, width, letter, decimals form that ColumnDefinition returns.
    EXPECT_TRUE(CreateDataTable(folder.file("new.dbf"), "default", list));
    EXPECT_FALSE(CreateDataTable(folder.file("new.mdb"), "t", list));
    EXPECT_FALSE(FileIsThere(folder.file("new.mdb")));
    // Here the definition is passed directly as text. EXTRA joins ID and SIZE to make three
    // columns, and with no decimals it reads back as kind 3.
    EXPECT_TRUE(AddTableColumns(folder.file("new.dbf"), "default", "EXTRA,5,N,0"));
    TdataRead reader;
    ASSERT_TRUE(reader.Open(folder.file("new.dbf")));
    EXPECT_EQ(reader.ColumnCount(), 3);
    EXPECT_EQ(reader.ColumnKind(reader.ColumnIndex("extra")), 3);
    EXPECT_EQ(reader.RecordCount(), 0);
    reader.Close();

    platform::ClearRecordedMessages();
    EXPECT_FALSE(AddTableColumns(folder.write("book2.xlsx", "x"), "Sheet1", list));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text.rfind("book2.xlsx: ", 0), 0u);
    // The old content shows that the routine overwrites its output even when there is no password
    // to report.
    std::string password = "stale";
    AccessPassword(places, password);
    EXPECT_EQ(password, "");
    password = "stale";
    AccessPassword(folder.write("db.mdb", "x"), password);
    EXPECT_EQ(password, "");
    // For a database with a password the result is the word "invalid", not the password itself;
    // for one without, it is empty again.
    AccessPassword(folder.write("locked.mdb", testsupport::BuildMdb({}, "key")), password);
    EXPECT_EQ(password, "invalid");
    AccessPassword(folder.write("open.mdb", testsupport::BuildMdb({})), password);
    EXPECT_EQ(password, "");
}

// Draws list items onto a canvas that records its calls, then checks texts, positions and colours.
// Positions derive from the item rectangle, whose left edge is 10 and top 20, and from the scaled
// item height.
TEST_F(nDataReadTest, ColumnListItemsShowTheKindAndColourTheName) {
    InitBaseColours(24);
    const TRect r{10, 20, 300, 40};
    const int h = ScaledItemHeight();

    testsupport::RecordingCanvas checks;
    DrawColumnListItem(nullptr, checks, "TListBox", TListItemInfo{"AREA", 0, 6, true, true}, kItemSelected,
                       r);
    auto texts = checks.OfKind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "decimal number");
    // The check box takes a square as wide as the item is high, so the kind text starts h further
    // right than the plain 10 + 2 = 12 checked in the loop below.
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{10 + 2 + h, 21}));
    EXPECT_EQ(texts[0].textColour, BaseWhite);
    EXPECT_EQ(texts[1].text, "AREA");
    EXPECT_EQ(texts[1].points[0].x, 10 + ScaledPixels(98));
    // The name keeps the colour of its kind, blue for kind 6, even when the item is selected; only
    // the kind text turns white.
    EXPECT_EQ(texts[1].textColour, ColourOf(0, 0, 255));
    const auto boxes = checks.OfKind("rectangle");
    ASSERT_EQ(boxes.size(), 2u); // the fill, then the check box
    EXPECT_EQ(boxes[0].brush.colour, BaseHighlight);
    EXPECT_EQ(boxes[1].points[0], (platform::CanvasPoint{11, 21}));
    EXPECT_EQ(boxes[1].points[1], (platform::CanvasPoint{10 + h - 1, 20 + h - 1}));
    EXPECT_EQ(checks.OfKind("polyline").size(), 2u); // the tick

    struct Row {
        const char* control;
        bool multiSelect;
        int kind;
        platform::ColourRef nameColour;
    };
    // A check box needs both a list box and multiple selection. The second row lacks the selection
    // and the third is a combo box, so neither draws one, and the name moves left to 82 scaled
    // pixels.
    const Row plain[] = {
        {"TComboBox", false, 9, ColourOf(0, 255, 0)},
        {"TListBox", false, 1, BaseRed},
        {"TComboBox", true, 3, BaseBlack},
    };
    for (const Row& row : plain) {
        testsupport::RecordingCanvas canvas;
        DrawColumnListItem(nullptr, canvas, row.control,
                           TListItemInfo{"COL", 0, row.kind, true, row.multiSelect}, 0, r);
        texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 2u) << row.control;
        EXPECT_EQ(texts[0].text, ColumnKindName(row.kind));
        EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{12, 21}));
        EXPECT_EQ(texts[0].textColour, ColourOf(192, 192, 192));
        EXPECT_EQ(texts[1].points[0].x, 10 + ScaledPixels(82)) << row.control;
        EXPECT_EQ(texts[1].textColour, row.nameColour) << row.kind;
        ASSERT_EQ(canvas.OfKind("rectangle").size(), 1u);
        EXPECT_EQ(canvas.OfKind("rectangle")[0].brush.colour, BaseWhite);
        EXPECT_TRUE(canvas.OfKind("polyline").empty());
    }
}

// Covers both workbook formats: the xlsx file is edited, closed and opened again to check what was
// stored, while the xls file can only be read.
TEST_F(nDataReadTest, WorkbooksAreReadAndEditedBySheet) {
    if (!testsupport::MakeWorkbooks(folder.path()))
        GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    const std::string path = folder.file("places.xlsx");
    {
        TdataRead reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.SourceKind, 134);
        EXPECT_EQ(reader.Tables, (std::vector<std::string>{"Places", "Second Sheet", "Empty"}));
        EXPECT_FALSE(reader.IsReadOnly());
        reader.SelectTable("Second Sheet");
        EXPECT_EQ(reader.ColumnCount(), 2);
        reader.SelectTable("Places");
        // Choosing a sheet leaves no record current, so a position held in another sheet does not
        // carry over.
        EXPECT_EQ(reader.CurrentRecord, -1);
        ASSERT_EQ(reader.ColumnCount(), 8);
        EXPECT_EQ(reader.RecordCount(), 3);
        EXPECT_EQ(reader.ColumnIndex("share"), 4);
        EXPECT_EQ(reader.ColumnLetter(2), "N");
        std::string definition;
        reader.ColumnDefinition(2, definition);
        EXPECT_EQ(definition, "Area,8,N,2");
        EXPECT_TRUE(reader.ColumnHasFormula(7));
        EXPECT_TRUE(reader.ColumnIsPercent(4));
        std::string text;
        reader.GetDisplayText(2, 0, text);
        EXPECT_EQ(text, "3.25");
        EXPECT_EQ(reader.CurrentRecord, 0);
        EXPECT_EQ(reader.GetInteger(2, 2), 1234);
        EXPECT_TRUE(reader.GetBoolean(6, 0) == false) << "\"True\" reads as no number";
        EXPECT_DOUBLE_EQ(reader.GetDate(3, 1), 36525);
        EXPECT_EQ(reader.FindRecord(1, "300"), 2);
        EXPECT_EQ(reader.FindRecord(0, "bürgerstraße"), 1);
        EXPECT_EQ(reader.NextRecord(), 0) << "the sheet reader has no record pointer";

        ASSERT_TRUE(reader.SetText(0, 0, "Ash Road"));
        ASSERT_TRUE(reader.SetDate(3, 0, 45000.75));
        EXPECT_EQ(reader.AppendRecordWithText(0, "Dale"), 3);
        // The first names are now Ash Road, Bürgerstraße, a third record and Dale. The swap puts
        // Bürgerstraße first and the delete drops the third record, leaving the three names
        // checked after reopening.
        ASSERT_TRUE(reader.SwapRecords(0, 1));
        ASSERT_TRUE(reader.DeleteRecord(2));
        ASSERT_TRUE(reader.InsertColumn(1, 1, "Code", 0, 6));
        ASSERT_TRUE(reader.MoveColumnLeft(1)); // Code before Name
        EXPECT_FALSE(reader.ClearField(0, 0));
        reader.Close();
    }
    TdataRead again;
    ASSERT_TRUE(again.Open(path));
    again.SelectTable("Places");
    std::string text;
    again.ColumnName(0, text);
    EXPECT_EQ(text, "Code");
    EXPECT_EQ(again.RecordCount(), 3);
    again.GetText(1, 0, text);
    EXPECT_EQ(text, "Bürgerstraße");
    again.GetText(1, 1, text);
    EXPECT_EQ(text, "Ash Road");
    again.GetText(1, 2, text);
    EXPECT_EQ(text, "Dale");
    // The date was written to column 3; the Code column, now in front, shifts it to 4. The swap
    // moved its record from 0 to 1.
    EXPECT_DOUBLE_EQ(again.GetDate(4, 1), 45000)
        << "a date column without decimals loses the time, not the day";

    TdataRead older;
    ASSERT_TRUE(older.Open(folder.file("places.xls")));
    older.SelectTable("Places");
    EXPECT_TRUE(older.IsReadOnly());
    // Typed from their cells: whole numbers, numbers with the longest fraction, dates, text.
    EXPECT_EQ(older.ColumnKind(0), 1);
    EXPECT_EQ(older.ColumnKind(1), 3);
    EXPECT_EQ(older.ColumnKind(2), 6);
    EXPECT_EQ(older.ColumnDecimals(2), 3);
    EXPECT_EQ(older.ColumnKind(3), 9);
    EXPECT_EQ(older.ColumnKind(4), 6);
    EXPECT_FALSE(older.SetText(0, 0, "x"));
    // A read-only workbook answers an append with its last record number, not -1 as a database
    // does, so the return value alone does not prove that a record was added; the unchanged count
    // does.
    EXPECT_EQ(older.AppendRecord(), 2) << "the last existing record";
    EXPECT_EQ(older.RecordCount(), 3);
    EXPECT_FALSE(older.InsertColumn(0, 1, "X", 0, 4));
}

// Reads an Access database with a password, reached by an answered prompt or by a password set
// beforehand, and checks that edits are refused without changing the data.
TEST_F(nDataReadTest, DatabasesAreReadByTable) {
    testsupport::MdbTableSpec towns{"Towns",
                                    {{"Town", 10, 30}, {"People", 4}, {"Area", 7}, {"Coastal", 1}},
                                    {{std::string("Ayr"), int64_t{46000}, 12.5, true},
                                     {std::string("Troon"), int64_t{15000}, 7.25, true},
                                     {std::string("Perth"), int64_t{47000}, 17.0, false}}};
    const std::string path = folder.write("towns.mdb", testsupport::BuildMdb({towns}, "secret"));
    TdataRead locked;
    // With no password set and no answer prepared, opening fails and no table names are revealed.
    EXPECT_FALSE(locked.Open(path));
    EXPECT_TRUE(locked.Tables.empty());
    // Opened as a user opens it, the reader asks for the password.
    platform::SetNextInputAnswer(std::string("secret"));
    TdataRead asked;
    ASSERT_TRUE(asked.Open(path));
    EXPECT_EQ(asked.Tables, (std::vector<std::string>{"Towns"}));
    // The typed answer opens this file but is not kept in Password, so callers cannot read it back
    // from the reader.
    EXPECT_EQ(asked.Password, "");
    EXPECT_EQ(ListDataTables(path, "secret"), (std::vector<std::string>{"Towns"}));

    TdataRead reader;
    reader.Password = "secret";
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.SourceKind, 16);
    EXPECT_EQ(reader.Tables, (std::vector<std::string>{"Towns"}));
    reader.SelectTable("towns");
    // The table is found without regard to case, and TableName takes the spelling stored in the
    // database rather than the one passed in.
    EXPECT_EQ(reader.TableName, "Towns");
    ASSERT_EQ(reader.ColumnCount(), 4);
    EXPECT_EQ(reader.RecordCount(), 3);
    EXPECT_EQ(reader.ColumnIndex("AREA"), 2);
    EXPECT_EQ(reader.ColumnKind(1), 3);
    EXPECT_EQ(reader.ColumnWidth(0), 30);
    std::string text;
    // An integer column keeps the column model's two decimals.
    reader.GetDisplayText(1, 0, text);
    EXPECT_EQ(text, "46000.00");
    reader.GetDisplayText(3, 2, text);
    EXPECT_EQ(text, "No");
    EXPECT_EQ(reader.FindRecord(1, "47000"), 2);
    // Record 2 is current and last, so the search starts over from 0 and finds Troon at 1.
    // NextRecord then reaches 2 and stays there, which makes -3 below read Perth's area, 17.0.
    EXPECT_EQ(reader.FindRecord(0, "TROON"), 1);
    EXPECT_EQ(reader.NextRecord(), 2);
    EXPECT_EQ(reader.NextRecord(), 2);
    EXPECT_DOUBLE_EQ(reader.GetReal(2, -3), 17.0);

    ClearDataReadLogLines();
    EXPECT_FALSE(reader.SetText(0, 0, "Irvine"));
    EXPECT_EQ(reader.AppendRecord(), -1);
    EXPECT_EQ(reader.AppendRecordWithText(0, "Irvine"), -1);
    EXPECT_FALSE(reader.ReplaceFromDbf(MakePlaces()));
    EXPECT_FALSE(reader.InsertColumn(0, 1, "X", 0, 4));
    EXPECT_FALSE(reader.DeleteRecord(0));
    // Six calls were refused but only four lines are logged, so a caller must check the return
    // value and not rely on the log.
    ASSERT_EQ(DataReadLogLines().size(), 4u);
    for (const std::string& line : DataReadLogLines())
        EXPECT_NE(line.find("not available"), std::string::npos) << line;
    EXPECT_EQ(reader.RecordCount(), 3);
}

} // namespace
