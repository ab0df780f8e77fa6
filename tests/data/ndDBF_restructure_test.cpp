// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ColumnTypes.h"
#include "data/ndDBF.h"

#include "tests/data/DbfTestTables.h"

#include <gtest/gtest.h>

namespace {

using ndDBF::Tdbf;

// Changes the columns of a small DBF table and checks the result both through Tdbf and in the
// bytes on disk. Reset writes a fresh three-record table and opens it in the shared dbf. The tests
// then change, insert, delete or move columns. Layout shows the columns as Tdbf holds them in
// memory, while RawField reads the stored file, so the two views check each other. Column and
// record numbers start at 0, and a rebuild may renumber both.
class ndDBFRestructureTest : public DbfTest {
protected:
    // A table of NAME (C 10) and N (N 4) with the records ("abc", 1), ("12.5", 22), ("Yes", 0).
    void SetUp() override {
        DbfTest::SetUp();
        Reset();
    }
    // Conversions build on each other, so a test that needs the original values again calls this
    // to overwrite t.dbf and reopen it.
    void Reset() {
        path = MakeTable("t.dbf", "NAME,10,C,0\nN,4,N,0\n");
        ASSERT_TRUE(dbf.OpenTable(path));
        const char* names[] = {"abc", "12.5", "Yes"};
        const int numbers[] = {1, 22, 0};
        for (int i = 0; i < 3; ++i) {
            dbf.AppendBlankRecord();
            dbf.WriteText(0, i, names[i]);
            dbf.WriteInteger(1, i, numbers[i]);
        }
    }
    // The record number counts records as stored, flagged ones included. Column offsets count the
    // delete flag: in the fresh table, column 1 of record 1 starts at 97 + 1 * 15 + 11 = 123.
    std::string RawField(int column, int record) {
        const columnRec& c = dbf.Columns()[static_cast<size_t>(column)];
        const std::string bytes = folder.read("t.dbf");
        const size_t at = Word(bytes, 8) + static_cast<size_t>(record) * Word(bytes, 10) + c.offset;
        return bytes.substr(at, c.width);
    }
    std::string Layout() {
        std::string text;
        for (const columnRec& c : dbf.Columns())
            text += FieldLineOf(c) + ";";
        return text;
    }
    // A rebuild goes through work files in the temporary folder and must leave none of them
    // behind, even after refused calls.
    void ExpectNoWorkFiles() {
        for (const char* name : {"def.txt", "temp.dbf", "def1.txt", "def1.dbf", "newdef.txt"})
            EXPECT_FALSE(FileIsThere(TempFolder() + name)) << name;
    }

    std::string path;
    Tdbf dbf;
};

TEST_F(ndDBFRestructureTest, SameWidthChangeRewritesOnlyTheDescriptor) {
    // 97 is the header length for two columns: 32 bytes, two descriptors of 32 and the end byte.
    // What follows is purely record data.
    const std::string records = folder.read("t.dbf").substr(97);
    // Kind 3 is integer. The requested width equals the current 10, so the records are not
    // converted and "abc" stays in a numeric column.
    ASSERT_TRUE(dbf.ChangeColumn(0, 3, 10, 0, "label"));
    EXPECT_EQ(Layout(), "LABEL,10,N,0;N,4,N,0;");
    EXPECT_EQ(folder.read("t.dbf").substr(97), records);
    EXPECT_EQ(dbf.ReadText(0, 0), "abc");
    // A second reader gets its columns from the file, which proves that the new descriptor was
    // stored and not just kept in dbf.
    Tdbf again;
    ASSERT_TRUE(again.OpenTable(path));
    EXPECT_EQ(again.ColumnName(0), "LABEL");
    EXPECT_EQ(again.ColumnKind(0), 3);
    EXPECT_TRUE(dbf.Changed());
}

TEST_F(ndDBFRestructureTest, LetterConversionsWhenTheWidthChanges) {
    struct Row {
        const char* label;
        int column;
        int kind;
        int width;
        int decimals;
        const char* layout;
        std::vector<std::string> fields;
    };
    // The requested width counts for text only. An integer column becomes 12 wide, a decimal one
    // 12 plus its decimals (11 with 2 decimals gives 14) and a logical one 1. Text that is no
    // number becomes 0. Number to text keeps the leading blanks and pads on the right, so "   1"
    // becomes "   1  ".
    const Row rows[] = {
        {"text to integer",
         0,
         3,
         11,
         0,
         "NAME,12,N,0;N,4,N,0;",
         {"           0", "          12", "           0"}},
        {"text to logical", 0, 5, 3, 0, "NAME,1,L,0;N,4,N,0;", {"N", "N", "Y"}},
        {"text to decimal",
         0,
         6,
         11,
         2,
         "NAME,14,N,2;N,4,N,0;",
         {"          0.00", "         12.50", "          0.00"}},
        {"text to wider text",
         0,
         1,
         12,
         0,
         "NAME,12,C,0;N,4,N,0;",
         {"abc         ", "12.5        ", "Yes         "}},
        {"number to logical", 1, 5, 2, 0, "NAME,10,C,0;N,1,L,0;", {"Y", "Y", "N"}},
        {"number to decimal",
         1,
         6,
         0,
         1,
         "NAME,10,C,0;N,13,N,1;",
         {"          1.0", "         22.0", "          0.0"}},
        {"number to text", 1, 1, 6, 0, "NAME,10,C,0;N,6,C,0;", {"   1  ", "  22  ", "   0  "}},
    };
    for (const Row& row : rows) {
        // Each row must start from the original values, not from the previous row's conversion.
        Reset();
        ASSERT_TRUE(
            dbf.ChangeColumn(row.column, row.kind, row.width, row.decimals, dbf.ColumnName(row.column)))
            << row.label;
        EXPECT_EQ(Layout(), row.layout) << row.label;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(RawField(row.column, r), row.fields[static_cast<size_t>(r)]) << row.label;
        EXPECT_EQ(dbf.RecordCount(), 3);
        ExpectNoWorkFiles();
    }
}

TEST_F(ndDBFRestructureTest, LogicalToTextAndNumber) {
    // Of the three texts only "Yes" becomes true, so record 0 holds N and record 1 needs the
    // explicit write below.
    ASSERT_TRUE(dbf.ChangeColumn(0, 5, 1, 0, "FLAG"));
    dbf.WriteLogical(0, 1, true);
    ASSERT_TRUE(dbf.InsertColumn(1, 5, 0, 0, "F2"));
    dbf.WriteLogical(1, 0, true);
    ASSERT_TRUE(dbf.ChangeColumn(0, 1, 4, 0, "FLAG"));
    ASSERT_TRUE(dbf.ChangeColumn(1, 3, 5, 0, "F2"));
    EXPECT_EQ(RawField(0, 0), "No  ");
    EXPECT_EQ(RawField(0, 1), "Yes ");
    // The requested width 5 gives way to the fixed 12 of an integer column.
    EXPECT_EQ(RawField(1, 0), "           1");
    EXPECT_EQ(RawField(1, 1), "           0");
}

TEST_F(ndDBFRestructureTest, InsertedColumnsGetTheirStartingValues) {
    ASSERT_TRUE(dbf.InsertColumn(1, 6, 0, 2, "AREA"));
    EXPECT_EQ(Layout(), "NAME,10,C,0;AREA,14,N,2;N,4,N,0;");
    // The starting zero is left-aligned, unlike a written number, yet it must still read as a
    // valid 0.
    EXPECT_EQ(RawField(1, 2), "0.00          ");
    EXPECT_EQ(dbf.ReadText(2, 1), "22");
    EXPECT_EQ(dbf.ReadReal(1, 1), 0);
    EXPECT_TRUE(dbf.ReadValid());

    // A position equal to the column count appends; a greater one, such as 9 below, is refused.
    ASSERT_TRUE(dbf.InsertColumn(dbf.ColumnCount(), 9, 0, 0, "WHEN"));
    EXPECT_EQ(Layout(), "NAME,10,C,0;AREA,14,N,2;N,4,N,0;WHEN,8,D,0;");
    EXPECT_EQ(RawField(3, 0), DbfDateText(Today()));
    ASSERT_TRUE(dbf.InsertColumn(0, 3, 0, 0, "ID"));
    EXPECT_EQ(RawField(0, 0), "0           ");
    EXPECT_EQ(dbf.ReadText(1, 0), "abc");
    EXPECT_FALSE(dbf.InsertColumn(9, 1, 5, 0, "X"));
    EXPECT_FALSE(dbf.InsertColumn(0, 1, 300, 0, "WIDE"));
    // Names are compared without regard to case, so "name" collides with NAME.
    EXPECT_FALSE(dbf.InsertColumn(0, 1, 5, 0, "name"));
    EXPECT_EQ(dbf.ColumnCount(), 5);
    ExpectNoWorkFiles();
}

TEST_F(ndDBFRestructureTest, DeletingAndMovingColumns) {
    ASSERT_TRUE(dbf.DeleteColumn(1));
    EXPECT_EQ(Layout(), "NAME,10,C,0;");
    // The record length shrinks to the delete flag plus the 10 bytes of NAME.
    EXPECT_EQ(Word(folder.read("t.dbf"), 10), 11u);
    EXPECT_EQ(dbf.ReadText(0, 1), "12.5");
    EXPECT_FALSE(dbf.DeleteColumn(1));

    Reset();
    const std::string before = folder.read("t.dbf");
    // The first column has no left neighbour, so the call is refused and the file stays byte for
    // byte the same.
    EXPECT_FALSE(dbf.MoveColumnLeft(0));
    EXPECT_EQ(folder.read("t.dbf"), before);
    ASSERT_TRUE(dbf.MoveColumnRight(0));
    EXPECT_EQ(Layout(), "N,4,N,0;NAME,10,C,0;");
    EXPECT_EQ(dbf.ReadText(0, 1), "22");
    EXPECT_EQ(dbf.ReadText(1, 1), "12.5");
    Tdbf again;
    ASSERT_TRUE(again.OpenTable(path));
    EXPECT_EQ(again.ColumnName(0), "N");
    EXPECT_EQ(again.ReadText(1, 2), "Yes");
}

TEST_F(ndDBFRestructureTest, ARebuiltTableKeepsItsLanguageDriver) {
    // The driver byte is set through the path, so the table is closed first and reopened to take
    // it up.
    dbf.CloseFile();
    ASSERT_TRUE(SetDbfLanguageDriver(path, 0x02));
    ASSERT_TRUE(dbf.OpenTable(path));
    ASSERT_TRUE(dbf.InsertColumn(1, ColumnTypeInteger, 6, 0, "ADDED"));
    EXPECT_EQ(static_cast<uint8_t>(folder.read("t.dbf")[29]), 0x02);
    EXPECT_EQ(dbf.ReadText(0, 0), "abc");
}

TEST_F(ndDBFRestructureTest, RebuildDropsDeletedRecords) {
    dbf.CloseFile();
    std::string bytes = folder.read("t.dbf");
    // Each record is 15 bytes long and begins with its delete flag, so this byte flags the second
    // one.
    bytes[97 + 15] = '*'; // record 1
    folder.write("t.dbf", bytes);
    ASSERT_TRUE(dbf.OpenTable(path));
    ASSERT_EQ(dbf.RecordCount(), 2);
    ASSERT_TRUE(dbf.DeleteColumn(1));
    const std::string after = folder.read("t.dbf");
    // One column gives a header of 65 bytes, followed by two records of 11. The flagged record is
    // physically gone.
    EXPECT_EQ(after.size(), 65u + 2 * 11);
    EXPECT_EQ(Long(after, 4), 2u);
    EXPECT_EQ(dbf.ReadText(0, 1), "Yes");
}

TEST_F(ndDBFRestructureTest, AddColumnsFromListsAndLines) {
    dbf.CloseFile();
    const std::string before = folder.read("t.dbf");
    // The second argument may be a single field line or the name of a list file. A name the table
    // already has is skipped with success, even if its width differs.
    EXPECT_TRUE(AddColumnsToDbf(path, "NAME,25,C,0"));
    EXPECT_TRUE(AddColumnsToDbf(path, "name,25,C,0"));
    EXPECT_EQ(folder.read("t.dbf"), before);

    const std::string list = folder.write("more.txt", "OK,1,L,0\nWHEN,8,D,0\nN,3,N,0\nCOST,10,N,2\n");
    ASSERT_TRUE(AddColumnsToDbf(path, list));
    ASSERT_TRUE(dbf.OpenTable(path));
    EXPECT_EQ(Layout(), "NAME,10,C,0;N,4,N,0;OK,1,L,0;WHEN,8,D,0;COST,10,N,2;");
    EXPECT_EQ(dbf.ReadText(0, 1), "12.5");
    EXPECT_EQ(RawField(2, 0), "N");
    EXPECT_EQ(RawField(3, 2), DbfDateText(Today()));
    // Here the listed width 10 is kept and the zero is right-aligned, unlike the column
    // InsertColumn makes.
    EXPECT_EQ(RawField(4, 1), "      0.00");
    ExpectNoWorkFiles();
}

TEST_F(ndDBFRestructureTest, WriteFieldListInsertsReplacesAndLeavesOut) {
    const std::string list = folder.file("l.txt");
    EXPECT_EQ(dbf.WriteFieldList(list, 1, 6, 0, 3, "X"), 15);
    EXPECT_EQ(folder.read("l.txt"), "NAME,10,C,0\r\nX,15,N,3\r\nN,4,N,0\r\n");
    // The position 10000 replaces column 0 instead of inserting before it. The result is the width
    // of the new column, here 1.
    EXPECT_EQ(dbf.WriteFieldList(list, 10000, 5, 0, 0, "F"), 1);
    EXPECT_EQ(folder.read("l.txt"), "F,1,L,0\r\nN,4,N,0\r\n");
    // Kind -1 adds nothing and leaves out the column at the given position.
    dbf.WriteFieldList(list, 0, -1, 0, 0, "");
    EXPECT_EQ(folder.read("l.txt"), "N,4,N,0\r\n");
    EXPECT_EQ(dbf.WriteFieldList(list, 2, 1, 7, 0, "T"), 7);
    EXPECT_EQ(folder.read("l.txt"), "NAME,10,C,0\r\nN,4,N,0\r\nT,7,C,0\r\n");
}

} // namespace
