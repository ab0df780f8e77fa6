// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDBF.h"

#include "base/nDefault.h"
#include "data/ad_DBF.h"
#include "platform/Profile.h"

#include "base/nUtils.h"

#include "tests/data/DbfTestTables.h"

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ndDBF::Tdbf;

// The bytes of a table of the columns ID (C 25) and AREA (N 12.3), made today, built here
// field by field.
std::string ExpectedIdAreaHeader() {
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(Today(), year, month, day);
    // The size is 32 bytes of table header, two 32-byte descriptors and one end byte. Bytes not
    // set below must be zero in the written file too.
    std::string bytes(97, '\0');
    bytes[0] = 3;
    // The year is stored as its distance from 1900, so 2024 gives 124.
    bytes[1] = static_cast<char>(year - 1900);
    bytes[2] = static_cast<char>(month);
    bytes[3] = static_cast<char>(day);
    // Header length and record length are two-byte values, low byte first; both fit in the low
    // byte here. The record length 38 is the delete flag plus 25 plus 12.
    bytes[8] = 97;
    bytes[10] = 38;
    bytes.replace(32, 2, "ID");
    // Within a descriptor the name takes bytes 0 to 10, the type is at 11, the width at 16 and the
    // decimals at 17.
    bytes[32 + 11] = 'C';
    bytes[32 + 16] = 25;
    bytes.replace(64, 4, "AREA");
    bytes[64 + 11] = 'N';
    bytes[64 + 16] = 12;
    bytes[64 + 17] = 3;
    bytes[96] = 0x0D;
    return bytes;
}

// Adds nothing to DbfTest but a suite name and a base for ndDBFFieldTest.
class ndDBFTest : public DbfTest {};

// Two ways to make a table, a field list file and the TdbfMake builder, must give identical bytes.
// WriteDbfHeader returns the record length, here 38.
TEST_F(ndDBFTest, FieldListGivesExactHeader) {
    const std::string list = folder.write("list.txt", "ID,25,C,0\r\nAREA,12,N,3\r\n");
    EXPECT_EQ(WriteDbfHeader(folder.file("t.dbf"), list), 38);
    EXPECT_EQ(folder.read("t.dbf"), ExpectedIdAreaHeader());

    ndDBF::TdbfMake maker;
    maker.AddField("ID", 'C', 25, 0);
    maker.AddField("AREA", 'N', 12, 3);
    // The name is fetched before MakeTable, because that call removes the list file and the test
    // checks for its absence afterwards.
    const std::string fieldList = maker.FieldListName();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fieldList.rfind(TempFolder() + "def", 0), 0u);
    ASSERT_TRUE(maker.MakeTable(folder.file("made.dbf")));
    EXPECT_EQ(folder.read("made.dbf"), ExpectedIdAreaHeader());
    EXPECT_FALSE(FileIsThere(fieldList));
}

TEST_F(ndDBFTest, NamesAreStoredUpperCaseCutAndUnpadded) {
    const std::string table = MakeTable("t.dbf", "averylongcolumnname,5,C,0\nab  ,3,C,0\n");
    const std::string bytes = folder.read("t.dbf");
    // A name of 11 characters fills its field completely, with no NUL after it, so a reader must
    // stop at the field's length.
    EXPECT_EQ(bytes.substr(32, 11), "AVERYLONGCO");
    // The explicit length keeps the NULs in the expected string. They also show that the trailing
    // blanks of "ab  " were dropped instead of stored.
    EXPECT_EQ(bytes.substr(64, 11), std::string("AB\0\0\0\0\0\0\0\0\0", 11));
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(table));
    EXPECT_EQ(dbf.ColumnName(0), "AVERYLONGCO");
    EXPECT_EQ(dbf.ColumnIndex("ab"), 1);
}

TEST_F(ndDBFTest, RefusesWideFieldsAndDuplicateNamesLeavingTargetWhole) {
    // The target already has content, so the test can tell a refusal that leaves it alone from one
    // that empties it first.
    folder.write("t.dbf", "old");
    struct Row {
        const char* label;
        const char* lines;
    };
    // Names are compared as they would be stored, in upper case and cut to 11 characters. Both
    // long names become LONGCOLUMNN and therefore collide.
    const Row rows[] = {{"width above 255", "NAME,300,C,0\n"},
                        {"same name in other case", "ID,5,C,0\nid,5,N,0\n"},
                        {"equal first 11 characters", "LONGCOLUMNNAME1,5,C,0\nLONGCOLUMNNAME2,5,C,0\n"}};
    for (const Row& row : rows) {
        const std::string list = folder.write("list.txt", row.lines);
        std::string error;
        // A result of 0 means failure. It can't be mistaken for a record length, since even a
        // table without columns has length 1.
        EXPECT_EQ(WriteDbfHeader(folder.file("t.dbf"), list, &error), 0) << row.label;
        EXPECT_NE(error.find("t.dbf"), std::string::npos) << error;
        EXPECT_EQ(folder.read("t.dbf"), "old") << row.label;
    }
}

TEST_F(ndDBFTest, EmptyFieldListMakesColumnlessTableButBuilderRefuses) {
    const std::string list = folder.write("empty.txt", "");
    // With no columns, a record is just its delete flag, and the header is 32 bytes plus the end
    // byte.
    EXPECT_EQ(WriteDbfHeader(folder.file("t.dbf"), list), 1);
    const std::string bytes = folder.read("t.dbf");
    ASSERT_EQ(bytes.size(), 33u);
    EXPECT_EQ(Word(bytes, 8), 33u);
    EXPECT_EQ(Word(bytes, 10), 1u);
    EXPECT_EQ(Byte(bytes, 32), 0x0Du);

    ndDBF::TdbfMake maker;
    const std::string fieldList = maker.FieldListName();
    // The builder refuses a table without fields, yet still cleans up its list file.
    EXPECT_FALSE(maker.MakeTable(folder.file("none.dbf")));
    EXPECT_FALSE(FileIsThere(folder.file("none.dbf")));
    EXPECT_FALSE(FileIsThere(fieldList));
}

// The columns of the conversion tables: T text 5, I integer 4, R real 8.2, L logical, D date.
class ndDBFFieldTest : public ndDBFTest {
protected:
    // The tests write into record 0, so one blank record is added here. AppendBlankRecord returns
    // the index of the new record.
    void SetUp() override {
        ndDBFTest::SetUp();
        path = MakeTable("f.dbf", "T,5,C,0\nI,4,N,0\nR,8,N,2\nL,1,L,0\nD,8,D,0\n");
        ASSERT_TRUE(dbf.OpenTable(path));
        ASSERT_EQ(dbf.AppendBlankRecord(), 0);
    }
    // Reads record 0 from disk, padding included, so a test sees what was stored and not what a
    // read method makes of it. Column R starts at 193 + 10 = 203, where 193 is the header length
    // for five columns.
    std::string Field(int column) {
        const columnRec& c = dbf.Columns()[static_cast<size_t>(column)];
        const std::string bytes = folder.read("f.dbf");
        return bytes.substr(Word(bytes, 8) + c.offset, c.width);
    }
    std::string path;
    Tdbf dbf;
};

TEST_F(ndDBFFieldTest, WritesStoreFieldTexts) {
    struct Row {
        const char* label;
        int column;
        // Each row calls a different write method, so the call itself is part of the table.
        std::function<bool(Tdbf&)> write;
        bool written;
        const char* stored;
    };
    // The rows share one record and must stay in this order: a refused write is proved by the
    // previous row's value still being there. 123456 needs six places in a field of four, so
    // "-123" remains. 123456.789 would need nine places in a field of eight. Text is cut to fit
    // instead of being refused.
    const Row rows[] = {
        {"text padded", 0, [](Tdbf& t) { return t.WriteText(0, 0, "ab"); }, true, "ab   "},
        {"text cut", 0, [](Tdbf& t) { return t.WriteText(0, 0, "abcdefg"); }, true, "abcde"},
        {"integer right-aligned", 1, [](Tdbf& t) { return t.WriteInteger(1, 0, 12); }, true, "  12"},
        {"negative integer", 1, [](Tdbf& t) { return t.WriteInteger(1, 0, -123); }, true, "-123"},
        {"over-wide integer refused", 1, [](Tdbf& t) { return t.WriteInteger(1, 0, 123456); }, false, "-123"},
        {"real with decimals", 2, [](Tdbf& t) { return t.WriteReal(2, 0, 1.5); }, true, "    1.50"},
        {"real rounded", 2, [](Tdbf& t) { return t.WriteReal(2, 0, -2.345678); }, true, "   -2.35"},
        {"over-wide real refused", 2, [](Tdbf& t) { return t.WriteReal(2, 0, 123456.789); }, false,
         "   -2.35"},
        {"logical true", 3, [](Tdbf& t) { return t.WriteLogical(3, 0, true); }, true, "Y"},
        {"logical from number", 3, [](Tdbf& t) { return t.WriteVariant(3, 0, TVariant::Integer(0)); }, true,
         "N"},
        {"logical from text refused", 3, [](Tdbf& t) { return t.WriteVariant(3, 0, TVariant::Text("Y")); },
         false, "N"},
        {"date", 4, [](Tdbf& t) { return t.WriteDate(4, 0, EncodeDate(2024, 2, 29)); }, true, "20240229"},
        {"variant text to integer", 1, [](Tdbf& t) { return t.WriteVariant(1, 0, TVariant::Text("77")); },
         true, "  77"},
        {"variant non-number to integer", 1,
         [](Tdbf& t) { return t.WriteVariant(1, 0, TVariant::Text("abc")); }, false, "  77"},
        {"variant null date writes nothing", 4, [](Tdbf& t) { return t.WriteVariant(4, 0, TVariant()); },
         false, "20240229"},
        {"default of integer", 1, [](Tdbf& t) { return t.WriteDefault(1, 0); }, true, "   0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.write(dbf), row.written) << row.label;
        EXPECT_EQ(Field(row.column), row.stored) << row.label;
    }
}

TEST_F(ndDBFFieldTest, ReadsConvertFieldTexts) {
    struct Row {
        const char* label;
        int column;
        const char* raw;
        const char* text;
        double number; // integer, real, logical (1/0) or days since 1899 by the column
        bool valid;
    };
    const double today = Today();
    // An empty field is valid and reads as the zero of its type, except for a date, where empty is
    // invalid. Invalid content gives 0 or false, and an invalid date gives today. ReadText still
    // returns the stored text in these cases.
    const Row rows[] = {
        {"empty integer", 1, "", "0", 0, true},
        {"integer", 1, "  42", "42", 42, true},
        {"integer of letters", 1, "abc", "abc", 0, false},
        {"empty real", 2, "", "0.00", 0, true},
        {"real", 2, "  -1.25", "-1.25", -1.25, true},
        {"real of letters", 2, "x", "x", 0, false},
        {"empty logical", 3, "", "N", 0, true},
        {"lower-case t", 3, "t", "t", 1, true},
        {"y", 3, "Y", "Y", 1, true},
        {"question mark", 3, "?", "?", 0, false},
        {"date", 4, "20240229", "20240229", EncodeDate(2024, 2, 29), true},
        {"30 February", 4, "20240230", "20240230", today, false},
        {"empty date", 4, "", "", today, false},
        {"year 3000", 4, "30000101", "30000101", today, false},
    };
    for (const Row& row : rows) {
        // WriteText stores the text in a column of any of these types without checking it, which
        // is how the invalid contents get into the file.
        ASSERT_TRUE(dbf.WriteText(row.column, 0, row.raw)) << row.label;
        EXPECT_EQ(dbf.ReadText(row.column, 0), row.text) << row.label;
        // Reading as text counts as valid even where the typed read below does not.
        EXPECT_TRUE(dbf.ReadValid()) << row.label;
        double number = 0;
        // Picks the typed read that belongs to the column; logical values become 1 or 0 so that
        // one comparison serves for all rows.
        switch (row.column) {
        case 1:
            number = dbf.ReadInteger(1, 0);
            break;
        case 2:
            number = dbf.ReadReal(2, 0);
            break;
        case 3:
            number = dbf.ReadLogical(3, 0) ? 1 : 0;
            break;
        default:
            number = dbf.ReadDate(4, 0);
        }
        EXPECT_DOUBLE_EQ(number, row.number) << row.label;
        // ReadValid reports on the latest read, so it has to be asked before another read replaces
        // the answer.
        EXPECT_EQ(dbf.ReadValid(), row.valid) << row.label;
    }
    ASSERT_TRUE(dbf.WriteText(0, 0, "ab"));
    // The column's type does not prevent a read as integer; the letters just make the result 0 and
    // invalid.
    EXPECT_EQ(dbf.ReadInteger(0, 0), 0);
    EXPECT_FALSE(dbf.ReadValid());
    // A blank record's NUL bytes read as empty.
    ASSERT_EQ(dbf.AppendBlankRecord(), 1);
    EXPECT_EQ(dbf.ReadText(0, 1), "");
    EXPECT_EQ(dbf.ReadText(2, 1), "0.00");
}

TEST_F(ndDBFFieldTest, InvalidDateReadsAsNullValueButTodayAsDate) {
    ASSERT_TRUE(dbf.WriteText(4, 0, ""));
    // The variant starts with a value, to show that an invalid date clears it instead of leaving
    // it as it was.
    TVariant value = TVariant::Text("kept");
    dbf.ReadVariant(4, 0, value);
    EXPECT_TRUE(value.IsNull());
    EXPECT_DOUBLE_EQ(dbf.ReadDate(4, 0), Today());
    ASSERT_TRUE(dbf.WriteText(4, 0, "19991231"));
    dbf.ReadVariant(4, 0, value);
    EXPECT_EQ(value, TVariant::Date(EncodeDate(1999, 12, 31)));
    // The record was never filled in this column, and a blank real gives the number 0, not null.
    dbf.ReadVariant(2, 0, value);
    EXPECT_EQ(value, TVariant::Real(0));
}

TEST_F(ndDBFTest, RecordsAndPositions) {
    const std::string path = MakeTable("r.dbf", "A,3,C,0\nB,2,N,0\n");
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(dbf.AppendBlankRecord(), i);
        ASSERT_TRUE(dbf.WriteText(0, i, "r" + std::to_string(i)));
    }
    EXPECT_EQ(Long(folder.read("r.dbf"), 4), 5u);
    // Reading record 3 moves the current record on to 4, which the next reads rely on.
    dbf.ReadText(1, 3);
    EXPECT_EQ(dbf.CurrentRecord(), 4);
    // For reading, -3 stands for the current record. The writes below refuse the same number.
    EXPECT_EQ(dbf.ReadText(0, -3), "r4");
    EXPECT_EQ(dbf.NextRecord(), 4); // at the end, unchanged
    EXPECT_TRUE(dbf.GoToRecord(1));
    EXPECT_EQ(dbf.NextRecord(), 2);

    // The refused calls that follow must not touch the file, so its bytes are kept for comparison.
    const std::string before = folder.read("r.dbf");
    EXPECT_FALSE(dbf.WriteText(0, -3, "x"));
    EXPECT_FALSE(dbf.WriteText(0, 5, "x"));
    EXPECT_FALSE(dbf.WriteInteger(1, -1, 1));
    EXPECT_FALSE(dbf.DeleteRecord(5));
    EXPECT_FALSE(dbf.InsertBlankRecord(-1));
    EXPECT_FALSE(dbf.SwapRecords(0, 5));
    EXPECT_EQ(dbf.ReadText(0, 5), "");
    EXPECT_EQ(folder.read("r.dbf"), before);

    // The order is now r4, r1, r2, r3, r0. Deleting record 1 makes it r4, r2, r3, r0, and the
    // insertion puts a blank record before r2.
    ASSERT_TRUE(dbf.SwapRecords(0, 4));
    EXPECT_EQ(dbf.ReadText(0, 0), "r4");
    EXPECT_EQ(dbf.ReadText(0, 4), "r0");
    ASSERT_TRUE(dbf.DeleteRecord(1));
    EXPECT_EQ(dbf.RecordCount(), 4);
    EXPECT_EQ(dbf.CurrentRecord(), 1);
    EXPECT_EQ(dbf.ReadText(0, 1), "r2");
    ASSERT_TRUE(dbf.InsertBlankRecord(1));
    EXPECT_EQ(dbf.RecordCount(), 5);
    EXPECT_EQ(dbf.ReadText(0, 1), "");
    EXPECT_TRUE(dbf.RecordIsLive(1));
    EXPECT_EQ(dbf.ReadText(0, 2), "r2");
    const std::string after = folder.read("r.dbf");
    // The header of two columns is 97 bytes and each record is 6: the flag, 3 for A and 2 for B.
    EXPECT_EQ(after.size(), 97u + 5 * 6);
    EXPECT_EQ(Long(after, 4), 5u);
    // The search ignores case, and after the changes above r3 is again at index 3.
    EXPECT_EQ(dbf.FindRecord(0, "R3"), 3);
    EXPECT_EQ(dbf.FindRecord(0, "r9"), -1);
}

// Seven records "0" to "6" whose records 2 and 5 carry the delete flag "*".
std::string TableWithDeletedRecords() {
    // One column makes a header of 65 bytes. Each record is 3 bytes: flag, digit and a padding
    // blank.
    std::string bytes(65, '\0');
    bytes[0] = 3;
    bytes[4] = 7;
    bytes[8] = 65;
    bytes[10] = 3;
    bytes.replace(32, 1, "N");
    bytes[32 + 11] = 'C';
    bytes[32 + 16] = 2;
    bytes[64] = 0x0D;
    for (int i = 0; i < 7; ++i)
        bytes += std::string(i == 2 || i == 5 ? "*" : " ") + std::to_string(i) + " ";
    return bytes;
}

TEST_F(ndDBFTest, DeletedRecordsAreSkippedWithoutChangingTheFile) {
    const std::string original = TableWithDeletedRecords();
    const std::string path = folder.write("d.dbf", original);
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    // Record numbers count live records only, so 0 to 4 stand for the stored records 0, 1, 3, 4
    // and 6. HeaderRecordCount also gives 5, although the header says 7.
    EXPECT_EQ(dbf.RecordCount(), 5);
    EXPECT_EQ(dbf.HeaderRecordCount(), 5);
    EXPECT_FALSE(dbf.Changed());
    std::string seen;
    for (int r = 0; r < dbf.RecordCount(); ++r)
        seen += dbf.ReadText(0, r);
    EXPECT_EQ(seen, "01346");
    dbf.ReadText(0, 1); // after record 1 the current record is 2, not the deleted one
    EXPECT_EQ(dbf.CurrentRecord(), 2);
    // The current record 2 is the stored record 3, since the flagged one before it is not counted.
    EXPECT_EQ(dbf.ReadText(0, -3), "3");
    EXPECT_EQ(folder.read("d.dbf"), original);

    // Writes land on the right records of the file; a deletion takes only its record.
    ASSERT_TRUE(dbf.WriteText(0, 3, "x"));
    ASSERT_TRUE(dbf.DeleteRecord(0));
    ASSERT_EQ(dbf.AppendBlankRecord(), 4);
    ASSERT_TRUE(dbf.WriteText(0, 4, "n"));
    // Reopening reads the numbering afresh from the file, so a write that hit the wrong stored
    // record would show up here.
    Tdbf again;
    ASSERT_TRUE(again.OpenTable(path));
    seen.clear();
    for (int r = 0; r < again.RecordCount(); ++r)
        seen += again.ReadText(0, r);
    EXPECT_EQ(seen, "13x6n");
}

TEST_F(ndDBFTest, ReadOnlyTableIsWorkedOnThroughCopy) {
    const std::string path = MakeTable("ro.dbf", "A,3,C,0\n");
    {
        // The block ends this table's life before the file is made read-only.
        Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(path));
        dbf.AppendBlankRecord();
        dbf.WriteText(0, 0, "old");
    }
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string original = folder.read("ro.dbf");
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    // The copy lies in the temporary folder with an "x" before the file name. FileName gives the
    // copy, so a caller can't rely on it being the path passed in.
    EXPECT_EQ(dbf.FileName(), TempFolder() + "xro.dbf");
    ASSERT_TRUE(dbf.WriteText(0, 0, "new"));
    EXPECT_EQ(dbf.ReadText(0, 0), "new");
    EXPECT_EQ(folder.read("ro.dbf"), original);
    // The temporary folder is "work" below the test folder, so this reads the copy directly from
    // disk.
    EXPECT_NE(folder.read("work/xro.dbf").find("new"), std::string::npos);
    ::chmod(path.c_str(), 0644);
}

TEST_F(ndDBFTest, MissingOrEmptyTablesOpenNothing) {
    folder.write("empty.dbf", "");
    for (const std::string& name :
         {std::string(), std::string("none"), folder.file("missing.dbf"), folder.file("empty.dbf")}) {
        Tdbf dbf;
        // Having nothing to open is not an error: the result is true and IsOpen tells the
        // difference. The calls below must then be harmless, returning empty text, false or -1.
        EXPECT_TRUE(dbf.OpenTable(name));
        EXPECT_FALSE(dbf.IsOpen()) << name;
        EXPECT_EQ(dbf.ColumnCount(), 0);
        EXPECT_EQ(dbf.RecordCount(), 0);
        EXPECT_EQ(dbf.ReadText(0, 0), "");
        EXPECT_FALSE(dbf.WriteText(0, 0, "x"));
        EXPECT_EQ(dbf.AppendBlankRecord(), -1);
    }
    // Trying to open a missing table must not create it.
    EXPECT_FALSE(FileIsThere(folder.file("missing.dbf")));
}

TEST_F(ndDBFTest, BrokenHeadersAreRefusedNamingTheFile) {
    const std::string good = ExpectedIdAreaHeader();
    struct Row {
        const char* label;
        std::string bytes;
    };
    // Each variant spoils one value of an otherwise good header, so a refusal can be traced to
    // that value. 20 is less than the 33 bytes of the shortest header.
    std::string shortHeader = good;
    shortHeader[8] = 20;
    std::string noRecordLength = good;
    noRecordLength[10] = 0;
    std::string pastEnd = good;
    // Together the two bytes give 0x10FF, which is 4351, far past the 97 bytes of the file.
    pastEnd[8] = static_cast<char>(0xFF);
    pastEnd[9] = 0x10;
    std::string wideColumn = good;
    // With the flag and ID before it, this column would end at 1 + 25 + 200 = 226, outside a
    // record of 38 bytes.
    wideColumn[64 + 16] = static_cast<char>(200);
    const Row rows[] = {{"header length below 33", shortHeader},
                        {"record length 0", noRecordLength},
                        {"header past the end", pastEnd},
                        {"column past the record", wideColumn},
                        {"truncated header", good.substr(0, 20)}};
    for (const Row& row : rows) {
        const std::string path = folder.write("bad.dbf", row.bytes);
        Tdbf dbf;
        // Unlike a missing or empty file, a broken header makes the call itself fail, with the
        // file named in the error.
        EXPECT_FALSE(dbf.OpenTable(path)) << row.label;
        EXPECT_NE(dbf.LastError().find("bad.dbf"), std::string::npos) << row.label;
        EXPECT_EQ(dbf.ColumnCount(), 0) << row.label;
        EXPECT_FALSE(dbf.IsOpen()) << row.label;
        // A refused file must be left as it was, not repaired or cut.
        EXPECT_EQ(folder.read("bad.dbf"), row.bytes) << row.label;
    }
}

TEST_F(ndDBFTest, PartialTrailingRecordIsIgnored) {
    std::string bytes = TableWithDeletedRecords();
    bytes[4] = 9; // the header claims more than the file holds
    // Two bytes are less than a record of three. The file's size decides: seven whole records, of
    // which two are flagged, leave five.
    bytes += " 7";
    const std::string path = folder.write("p.dbf", bytes);
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    EXPECT_EQ(dbf.RecordCount(), 5);
    EXPECT_EQ(dbf.HeaderRecordCount(), 5);
}

TEST_F(ndDBFTest, TablesThatNameNoCodePageAreInThePreferredOneForEveryReader) {
    // Header byte 0 and no ".cpg", as many programs write tables: the older and the newer table
    // class read the same text, in the code page of the one preference.
    const std::string path = MakeTable("cp.dbf", "T,6,C,0\n");
    ASSERT_EQ(folder.read("cp.dbf")[29], 0);
    // The override is a global shared with other tests, so its value is put back at the end.
    const std::string savedConfig = ConfigFileOverride;
    ConfigFileOverride = folder.file("ktd.ini");
    struct Row {
        const char* preference; // nullptr: not set
        std::string bytes;
    };
    // The number after "list" picks an entry, counted from 0: 1 is OEM 850, 0 is Windows-1252. The
    // row without a setting must come first, because a written preference stays in the file for
    // later rows. It expects the same bytes as Windows-1252.
    const Row rows[] = {{nullptr, std::string("\xC4\xA3\xE9", 3)},
                        {"list,1,Windows-1252,OEM 850,UTF-8", std::string("\x8E\x9C\x82", 3)},
                        {"list,0,Windows-1252,OEM 850,UTF-8", std::string("\xC4\xA3\xE9", 3)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preference ? row.preference : "not set");
        if (row.preference)
            platform::WritePrivateProfileString("preferences",
                                                "Miscellaneous:Code page of tables that name none",
                                                row.preference, ConfigFileOverride);
        {
            Tdbf dbf;
            ASSERT_TRUE(dbf.OpenTable(path));
            // The rows share one table, so the record is added on the first pass only and
            // overwritten afterwards.
            if (dbf.RecordCount() == 0)
                dbf.AppendBlankRecord();
            ASSERT_TRUE(dbf.WriteText(0, 0, "Ä£é"));
            EXPECT_EQ(dbf.ReadText(0, 0), "Ä£é");
        }
        const std::string bytes = folder.read("cp.dbf");
        // The 1 steps over the delete flag to the first byte of T. Each character must take
        // exactly one byte here.
        EXPECT_EQ(bytes.substr(Word(bytes, 8) + 1, 3), row.bytes);
        ad_DBF::Tdbf newer;
        ASSERT_TRUE(newer.OpenTableFile(path)) << newer.LastError();
        EXPECT_EQ(newer.FieldAsText(0, 0), "Ä£é");
    }
    // A file of the other code page reads as its bytes say in the preferred one.
    Tdbf dbf;
    // The last row left Windows-1252 bytes in the file. The same object is opened before and after
    // the change, so the second open must take up the new preference.
    ASSERT_TRUE(dbf.OpenTable(path));
    platform::WritePrivateProfileString("preferences", "Miscellaneous:Code page of tables that name none",
                                        "list,1,Windows-1252,OEM 850,UTF-8", ConfigFileOverride);
    ASSERT_TRUE(dbf.OpenTable(path));
    // The bytes C4, A3 and E9 stand for these characters in OEM 850; the file itself has not
    // changed.
    EXPECT_EQ(dbf.ReadText(0, 0), "─úÚ");
    ConfigFileOverride = savedConfig;
}

TEST_F(ndDBFTest, ExportCsvWritesTrimmedFieldsAndHeader) {
    const std::string path = MakeTable("e.dbf", "NAME,8,C,0\nN,4,N,0\nOK,1,L,0\n");
    Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(path));
    dbf.AppendBlankRecord();
    dbf.WriteText(0, 0, "a,b");
    dbf.WriteInteger(1, 0, 7);
    // The second record stays blank, to show how empty fields are exported: empty text as nothing,
    // a number as 0 and a logical as N.
    dbf.AppendBlankRecord();
    ASSERT_TRUE(dbf.ExportCsv(folder.file("e.csv"), true));
    // Column names are quoted, while of the values only the text with a comma is. Numbers lose
    // their leading blanks.
    EXPECT_EQ(folder.read("e.csv"), "\"NAME\",\"N\",\"OK\"\r\n\"a,b\",7,N\r\n,0,N\r\n");
    // The second export goes to the same file and must replace it, not append to it.
    ASSERT_TRUE(dbf.ExportCsv(folder.file("e.csv"), false));
    EXPECT_EQ(folder.read("e.csv"), "\"a,b\",7,N\r\n,0,N\r\n");
}

TEST(ndDBFDates, DbfDateTextAndVariantTexts) {
    EXPECT_EQ(DbfDateText(EncodeDate(2024, 3, 7)), "20240307");
    // The year is not padded with zeros, so a year below 1000 gives a text shorter than eight
    // characters.
    EXPECT_EQ(DbfDateText(EncodeDate(999, 12, 1)), "9991201");
    std::string text;
    // The arguments after the value are kind, width and decimals. Numbers are right-aligned to the
    // full width.
    EXPECT_TRUE(VariantToDbfText(TVariant::Real(3.14159), 6, 8, 2, text));
    EXPECT_EQ(text, "    3.14");
    EXPECT_TRUE(VariantToDbfText(TVariant::Text("12"), 3, 5, 0, text));
    EXPECT_EQ(text, "   12");
    // Six digits don't fit in five places, so the conversion fails instead of cutting the number.
    EXPECT_FALSE(VariantToDbfText(TVariant::Integer(123456), 3, 5, 0, text));
    EXPECT_TRUE(VariantToDbfText(TVariant::Boolean(true), 5, 1, 0, text));
    EXPECT_EQ(text, "Y");
    // Text that does not say yes counts as false here and succeeds, whereas WriteVariant refuses
    // the text "Y" for a logical column.
    EXPECT_TRUE(VariantToDbfText(TVariant::Text("abc"), 5, 1, 0, text));
    EXPECT_EQ(text, "N");
    EXPECT_TRUE(VariantToDbfText(TVariant::Date(EncodeDate(2020, 1, 2)), 9, 8, 0, text));
    EXPECT_EQ(text, "20200102");
    EXPECT_FALSE(VariantToDbfText(TVariant::Text("x"), 6, 8, 2, text));
}

} // namespace
