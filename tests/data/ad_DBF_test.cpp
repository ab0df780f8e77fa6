// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_DBF.h"

#include "data/ndDBF.h"
#include "tests/data/DbfTestTables.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using ad_DBF::Tdbf;
using ad_DBF::TdbfMake;

// Tests the dBase table builder TdbfMake and the table class Tdbf on real files in a temporary
// folder. Most tests have MakeTable write a table from "NAME,width,type,decimals" lines, open it
// with OpenTableFile and then read or write fields by column and record index, both counted from
// zero. What a write did is checked twice where it matters: through the table's own getters and in
// the raw bytes on disk. The older ndDBF class serves as a second reader and writer, so both
// classes have to agree on the format.
class adDBFTest : public DbfTest {};

TEST_F(adDBFTest, BuilderStoresNamesAndWritesSameBytesAsOlderBuilder) {
    TdbfMake maker;
    // rfind with start position 0 can match only at the front, so this is a test for a prefix.
    EXPECT_EQ(maker.FieldListName().rfind(TempDataFolder + "def", 0), 0u);
    maker.AddFieldLine("long name of column", 'C', 25, 0);
    maker.AddFieldLine("area", 'N', 12, 3);
    ASSERT_TRUE(maker.WriteTable(folder.file("new.dbf")));
    // One byte for the deletion flag, then the two fields: 1 + 25 + 12 = 38.
    EXPECT_EQ(maker.RecordLength(), 38);
    EXPECT_FALSE(FileIsThere(maker.FieldListName()));
    MakeTable("old.dbf", "LONG_NAME_O,25,C,0\nAREA,12,N,3\n");
    EXPECT_EQ(folder.read("new.dbf"), folder.read("old.dbf"));

    TdbfMake refused;
    refused.AddFieldLine("id", 'C', 5, 0);
    // Names are compared without regard to case, so "id" and "ID" clash. The refusal shows only at
    // WriteTable, which must leave no file behind.
    refused.AddFieldLine("ID", 'C', 5, 0);
    EXPECT_FALSE(refused.WriteTable(folder.file("dup.dbf")));
    EXPECT_FALSE(FileIsThere(folder.file("dup.dbf")));
    TdbfMake empty;
    EXPECT_FALSE(empty.WriteTable(folder.file("empty.dbf")));
}

TEST_F(adDBFTest, ColumnsComeFromDescriptorsWithTheirWidth) {
    const std::string path = MakeTable("t.dbf", "ID,25,C,0\nAREA,8,N,2\nN,5,N,0\nOK,1,L,0\nD,8,D,0\n");
    Tdbf table;
    ASSERT_TRUE(table.OpenTableFile(path));
    ASSERT_EQ(table.FieldTotal(), 5);
    const TcolumnRec& id = *table.Columns().Column(0);
    EXPECT_EQ(id.type, 1);
    EXPECT_EQ(id.width, 25);
    EXPECT_EQ(id.letter, 'C');
    // Offsets count from the start of the record: the deletion flag is byte 0, ID fills bytes 1 to
    // 25, so AREA starts at 26.
    EXPECT_EQ(table.Columns().Column(1)->offset, 26);
    // The type code depends on the decimals as well as the letter: an N field with decimals is 6,
    // one without is 3.
    EXPECT_EQ(table.Columns().Column(1)->type, 6);
    EXPECT_EQ(table.Columns().Column(1)->decimals, 2);
    EXPECT_EQ(table.FieldIndex("area"), 1);
    EXPECT_EQ(table.FieldKind(2), 3);
    EXPECT_EQ(table.FieldKind(3), 5);
    EXPECT_EQ(table.FieldKind(4), 9);
    EXPECT_EQ(table.FieldName(3), "OK");
}

TEST_F(adDBFTest, FieldsReadAndWrite) {
    const std::string path = MakeTable("t.dbf", "ID,5,C,0\nAREA,8,N,2\nN,3,N,0\nOK,1,L,0\nD,8,D,0\n");
    Tdbf table;
    ASSERT_TRUE(table.OpenTableFile(path));
    ASSERT_EQ(table.AddBlankRecord(), 0);
    // A blank numeric field holds only spaces, yet it reads as 0, and ReadValid still reports true
    // afterwards.
    EXPECT_EQ(table.FieldAsText(2, 0), "0");
    EXPECT_EQ(table.FieldAsText(3, 0), "N");
    EXPECT_DOUBLE_EQ(table.FieldAsReal(1, 0), 0);
    EXPECT_TRUE(table.ReadValid());
    ASSERT_TRUE(table.PutReal(1, 0, 1.5));
    const std::string bytes = folder.read("t.dbf");
    // Bytes 8 and 9 of the file give the header length, where record 0 begins. AREA lies 6 bytes
    // in (flag 1 + ID 5) and is padded on the left to its width of 8.
    EXPECT_EQ(bytes.substr(Word(bytes, 8) + 6, 8), "    1.50");
    ASSERT_TRUE(table.PutText(0, 0, "é"));
    EXPECT_EQ(Byte(folder.read("t.dbf"), Word(bytes, 8) + 1), 0xE9u);
    EXPECT_EQ(table.FieldAsText(0, 0), "é");
    // Four digits do not fit a width of 3, so the write is refused rather than cut short.
    EXPECT_FALSE(table.PutInteger(2, 0, 1234));
    ASSERT_TRUE(table.PutValue(2, 0, TVariant::Text("12")));
    EXPECT_EQ(table.FieldAsInteger(2, 0), 12);
    EXPECT_THROW(table.PutValue(2, 0, TVariant::Text("abc")), TVariantError);
    // The failed conversion must throw before anything is stored, so the 12 written earlier is
    // still there.
    EXPECT_EQ(table.FieldAsInteger(2, 0), 12);
    ASSERT_TRUE(table.PutLogical(3, 0, true));
    EXPECT_TRUE(table.FieldAsLogical(3, 0));
    ASSERT_TRUE(table.PutDate(4, 0, EncodeDate(2023, 11, 5)));
    EXPECT_EQ(table.FieldAsText(4, 0), "20231105");
    TVariant value;
    table.FieldAsValue(4, 0, value);
    EXPECT_EQ(value, TVariant::Date(EncodeDate(2023, 11, 5)));
    // The table has one record, so index 1 is just past the end. A write there is refused and does
    // not append.
    EXPECT_FALSE(table.PutText(0, 1, "x"));
    EXPECT_FALSE(table.PutText(0, -3, "x"));
    EXPECT_EQ(table.FieldAsText(0, 1), "");
    table.FieldAsText(4, 0);
    EXPECT_EQ(table.RecordAtPosition(), 1);
    EXPECT_TRUE(table.IsLiveRecord(0));
    EXPECT_TRUE(table.RemoveRecord(0));
    EXPECT_EQ(table.RecordTotal(), 0);
}

TEST_F(adDBFTest, ReadOnlyTableOpensThroughCopyAndMissingStaysClosed) {
    const std::string path = MakeTable("ro.dbf", "A,3,C,0\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string original = folder.read("ro.dbf");
    {
        // The table lives in its own scope so that it is closed before the files are read and
        // compared.
        Tdbf table;
        ASSERT_TRUE(table.OpenTableFile(path));
        EXPECT_EQ(table.FileName(), path);
        ASSERT_EQ(table.AddBlankRecord(), 0);
        ASSERT_TRUE(table.PutText(0, 0, "new"));
    }
    EXPECT_EQ(folder.read("ro.dbf"), original);
    // The edit went to a working copy whose name has an "x" in front, while FileName kept
    // reporting the path that was asked for.
    EXPECT_NE(folder.read("work/xro.dbf").find("new"), std::string::npos);
    ::chmod(path.c_str(), 0644);

    Tdbf missing;
    // A missing file is not an error for OpenTableFile: it returns true and creates nothing.
    // Callers have to ask IsOpen to learn whether there is a table.
    EXPECT_TRUE(missing.OpenTableFile(folder.file("missing.dbf")));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.FieldTotal(), 0);
    EXPECT_FALSE(missing.PutText(0, 0, "x"));
    EXPECT_FALSE(FileIsThere(folder.file("missing.dbf")));
}

TEST_F(adDBFTest, TruncatedHeaderIsRefused) {
    const std::string path = MakeTable("t.dbf", "ID,5,C,0\nAREA,8,N,2\n");
    const std::string bytes = folder.read("t.dbf");
    // The main header and each field descriptor take 32 bytes, so 70 bytes hold the first
    // descriptor but only 6 bytes of the second.
    folder.write("cut.dbf", bytes.substr(0, 70));
    Tdbf table;
    EXPECT_FALSE(table.OpenTableFile(folder.file("cut.dbf")));
    EXPECT_NE(table.LastError().find("cut.dbf"), std::string::npos);
    EXPECT_EQ(table.FieldTotal(), 0);
}

TEST_F(adDBFTest, SeesTheTablesOfTheOlderClass) {
    const std::string path = MakeTable("t.dbf", "NAME,6,C,0\nN,4,N,1\n");
    {
        ndDBF::Tdbf older;
        ASSERT_TRUE(older.OpenTable(path));
        older.AppendBlankRecord();
        older.WriteText(0, 0, "abc");
        older.WriteReal(1, 0, 2.26);
    }
    Tdbf table;
    ASSERT_TRUE(table.OpenTableFile(path));
    EXPECT_EQ(table.FieldAsText(0, 0), "abc");
    // The field keeps one decimal, so 2.26 was rounded to 2.3 when the older class wrote it.
    EXPECT_DOUBLE_EQ(table.FieldAsReal(1, 0), 2.3);
}

} // namespace

namespace {

TEST_F(adDBFTest, TextIsReadAndWrittenInTheCodePageTheTableNames) {
    struct Row {
        const char* label;
        const char* cpg;       // nullptr: no ".cpg" beside the table
        uint8_t languageDriver;
        std::string stored;    // the bytes of "Öl größe" as the table holds them
    };
    // The order of precedence is .cpg file, driver byte, then Windows-1252. The final "e" is a
    // separate literal because a hex escape takes in every hex digit after it, and "e" is one.
    const Row rows[] = {
        {"a .cpg naming UTF-8", "UTF-8", 0, "\xC3\x96l gr\xC3\xB6\xC3\x9F" "e"},
        {"a .cpg naming 1252 over the driver byte", "1252", 0x02, "\xD6l gr\xF6\xDF" "e"},
        {"the driver byte of OEM 850", nullptr, 0x02, "\x99l gr\x94\xE1" "e"},
        {"nothing named: Windows-1252", nullptr, 0, "\xD6l gr\xF6\xDF" "e"},
    };
    const std::string text = "Öl größe";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = MakeTable("cp.dbf", "NAME,20,C,0\n");
        // All rows use the same file name, so a .cpg left by the row before would decide the code
        // page of this one.
        DeleteFileIfThere(folder.file("cp.cpg"));
        if (row.cpg != nullptr)
            folder.write("cp.cpg", row.cpg);
        ASSERT_TRUE(SetDbfLanguageDriver(path, row.languageDriver));
        {
            Tdbf table;
            ASSERT_TRUE(table.OpenTableFile(path));
            std::vector<uint8_t> record;
            ASSERT_EQ(table.AddRecord(record), 0);
            ASSERT_TRUE(table.PutText(0, 0, text));
            EXPECT_EQ(table.FieldAsText(0, 0), text);
        }
        const std::string bytes = folder.read("cp.dbf");
        // The header length is stored low byte first. The casts keep bytes above 127 from turning
        // negative where char is signed, and the 1 skips the deletion flag.
        const size_t field = static_cast<uint8_t>(bytes[8]) + 256 * static_cast<uint8_t>(bytes[9]) + 1;
        EXPECT_EQ(bytes.substr(field, row.stored.size()), row.stored);
        // The older class reads what the newer one wrote where the table names its code page
        // (without, it goes by its own switch).
        if (row.cpg != nullptr || row.languageDriver != 0) {
            ndDBF::Tdbf older;
            ASSERT_TRUE(older.OpenTable(path));
            EXPECT_EQ(older.ReadText(0, 0), text);
        }
    }
}

} // namespace
