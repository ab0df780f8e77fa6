// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nCSV.h"

#include "platform/FileSystem.h"

#include "tests/data/DbfTestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nCSV::Tcsv;

// Writes small comma-separated files into a test folder, loads them through Tcsv and checks the
// cells, the column types, the messages and the text that comes back. A load puts the records into
// a dBase work table in TempFolder(), so edits reach the source file only when the table is closed
// or freed, and only if something was changed. That is why the tests about edits open, write,
// close and then compare the file. Rows flattens a whole table so that a lost, shifted or retyped
// cell shows in one comparison.
class nCSVTest : public DbfTest {
protected:
    // Every cell of the loaded table, record by record, joined by "|".
    static std::vector<std::string> Rows(Tcsv& table) {
        std::vector<std::string> rows;
        // Numbers come back as the column stores them, not as the file spelled them: 10.5 in a
        // column with 2 decimals is "10.50" here.
        for (int32_t record = 0; record < table.RecordCount(); ++record) {
            std::string row;
            for (int column = 0; column < table.ColumnCount(); ++column)
                row += (column ? "|" : "") + table.ReadText(column, record);
            rows.push_back(row);
        }
        return rows;
    }
    // The files the loader left in the temporary folder.
    std::vector<std::string> WorkFiles() const { return platform::FolderEntries(TempFolder()); }
};

TEST_F(nCSVTest, QuotedHeaderNamesAndTypesTheColumnsAndIsWrittenBack) {
    const std::string file = folder.write("parcels.csv", "\"ID\",\"AREA\"\r\nA12,3.25\r\nB7,10.5\r\n");
    Tcsv table;
    // A failed load ends the test here, with the loader's own message, because everything after it
    // needs an open table.
    ASSERT_TRUE(table.OpenCsv(file)) << table.LoadError();
    EXPECT_TRUE(table.HasHeader);
    ASSERT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.ColumnName(0), "ID");
    // "A12" is no number, so the column is text although it holds digits.
    EXPECT_EQ(table.Columns()[0].letter, 'C');
    EXPECT_EQ(table.ColumnName(1), "AREA");
    EXPECT_EQ(table.Columns()[1].letter, 'N');
    // The decimals come from the longest fraction in the column: 3.25 has two and 10.5 has one, so
    // both are kept with two.
    EXPECT_EQ(table.Columns()[1].decimals, 2);
    EXPECT_EQ(table.ColumnKind(1), 6);
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"A12|3.25", "B7|10.50"}));
    EXPECT_FALSE(table.Changed());

    // Column first, then record, both counted from 0: this replaces the 10.5 in the line of B7.
    ASSERT_TRUE(table.WriteReal(1, 1, 11.75));
    ASSERT_TRUE(table.CloseCsv());
    // The header names are quoted again, while cells without a comma or quote are written bare.
    EXPECT_EQ(folder.read("parcels.csv"), "\"ID\",\"AREA\"\r\nA12,3.25\r\nB7,11.75\r\n");
}

TEST_F(nCSVTest, FileWithoutHeaderGetsLetterNamesAndTypesFromTheFirstLine) {
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("plain.csv", "12,abc\n40,de\n")));
    // The loader sets the flag itself: a first line without quotes is taken as a record, so
    // "12,abc" must not be lost as names.
    EXPECT_FALSE(table.HasHeader);
    ASSERT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.ColumnName(0), "A");
    EXPECT_EQ(table.ColumnKind(0), 3);
    // The longest cell has two digits, yet a whole-number column gets at least 12 places, which
    // leaves room for larger values written later.
    EXPECT_GE(table.Columns()[0].width, 12);
    EXPECT_EQ(table.ColumnName(1), "B");
    EXPECT_EQ(table.ColumnKind(1), 1);
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"12|abc", "40|de"}));

    ASSERT_TRUE(table.WriteText(1, 0, "xyz"));
    ASSERT_TRUE(table.CloseCsv());
    // The change makes the whole file be written anew, so the LF ends of the source become CR LF
    // on the untouched line too.
    EXPECT_EQ(folder.read("plain.csv"), "12,xyz\r\n40,de\r\n"); // no header line made up
}

TEST_F(nCSVTest, LineEndsAndEmptyLines) {
    struct Row {
        const char* label;
        const char* content;
    };
    // Each content must give the same three records, whatever ends or separates its lines.
    const Row rows[] = {
        {"CR LF, last line without break", "1,x\r\n2,y\r\n3,z"},
        {"LF, last line without break", "1,x\n2,y\n3,z"},
        {"CR alone", "1,x\r2,y\r3,z\r"},
        {"empty lines between and at the end", "1,x\r\n\r\n2,y\n\n\n3,z\r\n\r\n"},
        {"empty lines before the first", "\r\n\n1,x\n2,y\n3,z\n"},
    };
    // The same file name is used in each round; the table of the round before is already freed
    // and, being unchanged, has written nothing.
    for (const Row& row : rows) {
        Tcsv table;
        ASSERT_TRUE(table.OpenCsv(folder.write("lines.csv", row.content))) << row.label;
        EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|x", "2|y", "3|z"})) << row.label;
    }
}

TEST_F(nCSVTest, UnchangedTableLeavesTheFileAsItWas) {
    // Odd spacing, quotes, LF ends and no final break: a rewrite would change every one.
    const std::string content = "\"NAME\", \"SIZE\"\n\"Smith, J\" , 1.5\nJones,2\n\n\"x\",  3";
    const std::string file = folder.write("keep.csv", content);
    {
        Tcsv table;
        ASSERT_TRUE(table.OpenCsv(file));
        // Reading a cell must not count as a change.
        table.ReadText(0, 1);
        ASSERT_TRUE(table.CloseCsv());
    }
    EXPECT_EQ(folder.read("keep.csv"), content);
    {
        // Freed without CloseCsv: the destructor has to make the same decision and leave an
        // unchanged file alone.
        Tcsv freedOpen;
        ASSERT_TRUE(freedOpen.OpenCsv(file));
    }
    EXPECT_EQ(folder.read("keep.csv"), content);
}

TEST_F(nCSVTest, ColumnsAreWiderThanTheirLongestCell) {
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("wide.csv", "ab,1\n\"twenty characters!!!\",22\n\"a, b\",3\n")));
    // The longest cell has 20 characters and the column gets at least two more, so 22 is the least
    // width accepted.
    EXPECT_GE(table.Columns()[0].width, 22);
    EXPECT_EQ(table.ReadText(0, 1), "twenty characters!!!");
    EXPECT_EQ(table.ReadText(0, 2), "a, b"); // a separator inside quotes does not split
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(nCSVTest, LaterCellsThatAreNoWholeNumbersKeepTheirValues) {
    // Typed from the first line alone, these columns would store 2 for 2.75 and 0 for "n/a".
    const std::string file = folder.write("mixed.csv", "3,12,5\n2.75,n/a,6\n,7,-0.125\n");
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(file));
    // One fraction among the cells is enough: 3, 2.75 and an empty cell make a decimal column, and
    // its longest fraction gives 2 decimals.
    EXPECT_EQ(table.ColumnKind(0), 6);
    EXPECT_EQ(table.Columns()[0].decimals, 2);
    // A single cell that is no number makes the whole column text, so 12 and 7 are kept as they
    // were spelled.
    EXPECT_EQ(table.ColumnKind(1), 1);
    EXPECT_EQ(table.ColumnKind(2), 6);
    EXPECT_EQ(table.Columns()[2].decimals, 3);
    // An empty cell in a number column is stored as zero, so record 2 starts with 0.00.
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"3.00|12|5.000", "2.75|n/a|6.000", "0.00|7|-0.125"}));
    ASSERT_TRUE(table.WriteText(1, 2, "8"));
    ASSERT_TRUE(table.CloseCsv());
    // Writing one cell rewrites all of them from the work table, so 3 becomes 3.00 and the empty
    // cell 0.00 in the file as well.
    EXPECT_EQ(folder.read("mixed.csv"), "3.00,12,5.000\r\n2.75,n/a,6.000\r\n0.00,8,-0.125\r\n");
}

TEST_F(nCSVTest, EachLineIsOneRecordAndRaggedLinesAreReportedOnce) {
    // Line 3 has a cell too many, line 5 one too few; a line ending with a separator gives an
    // empty last cell and is no ragged line. No cell moves to another record.
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("ragged.csv", "1,a\n2,b,3\n\n4,\n5\n6,f\n")));
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|a", "2|b", "4|", "5|", "6|f"}));
    EXPECT_EQ(table.LoadWarning(),
              "ragged.csv: lines 2, 5 do not hold 2 cells as the first line does: cells past "
              "the last column are left out, missing cells are empty");

    Tcsv even;
    ASSERT_TRUE(even.OpenCsv(folder.write("even.csv", "1,a\n2,\n")));
    EXPECT_EQ(even.LoadWarning(), "");
}

TEST_F(nCSVTest, RecordsOfALargeTableKeepTheirPlaceAndValues) {
    // More than the loader writes to the work table at once (records of about 250 bytes), and a
    // short line at the end.
    std::string text;
    const std::string filler(230, 'x');
    // The first two cells hold the record's own number and the last one its remainder by 7, so a
    // record that slipped or was written twice shows by its value.
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i) + "," + std::to_string(i) + ".5," + filler + std::to_string(i % 7) + "\n";
    text += "20000\n";
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("large.csv", text))) << table.LoadError();
    ASSERT_EQ(table.RecordCount(), 20001);
    // The indexes cover both ends, the middle and the two sides of record 16384, where a loader
    // writing in portions could slip.
    for (int32_t record : {0, 1, 9999, 16383, 16384, 19999}) {
        EXPECT_EQ(table.ReadText(0, record), std::to_string(record));
        EXPECT_EQ(table.ReadText(1, record), std::to_string(record) + ".5");
        EXPECT_EQ(table.ReadText(2, record), filler + std::to_string(record % 7));
    }
    EXPECT_EQ(table.ReadText(0, 20000), "20000");
    // The short last line "20000" still makes a record, with its missing text cell empty.
    EXPECT_EQ(table.ReadText(2, 20000), "");
}

TEST_F(nCSVTest, WholeNumbersTakeTheWholePart) {
    Tcsv numbers;
    ASSERT_TRUE(numbers.OpenCsv(folder.write("whole.csv", "10,1e3\n1e3,12abc\n-7,5\n")));
    // 1e3 has an exponent but no fraction, so the column stays whole and the cell is stored as
    // 1000, not cut to 1 at the letter.
    EXPECT_EQ(numbers.ColumnKind(0), 3);
    EXPECT_EQ(numbers.ReadText(0, 1), "1000");
    EXPECT_EQ(numbers.ReadText(0, 2), "-7");
    EXPECT_EQ(numbers.ColumnKind(1), 1); // "12abc" is no number
    EXPECT_EQ(numbers.ReadText(1, 1), "12abc");
}

TEST_F(nCSVTest, ManyColumnsWithoutHeaderHaveDistinctNames) {
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += (i ? "," : "") + std::to_string(i);
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("many.csv", line + "\n"))) << table.LoadError();
    ASSERT_EQ(table.ColumnCount(), 40);
    // The names run on from "A" by character code: 65 + 26 is 91, "[", and 65 + 31 is 96, "`".
    EXPECT_EQ(table.ColumnName(26), "[");
    EXPECT_EQ(table.ColumnName(31), "`");
    // Code 97 would be "a", equal to "A" once case is ignored, so from index 32 on the name is "F"
    // and the position counted from 1.
    EXPECT_EQ(table.ColumnName(32), "F33");
    EXPECT_EQ(table.ReadInteger(39, 0), 39);
}

TEST_F(nCSVTest, FilesThatCannotLoadSayWhy) {
    struct Row {
        const char* name;
        const char* content; // nullptr: no file
        const char* fault;
    };
    const std::string longCell(254, 'x');
    // The rows below keep a pointer into this text, so it has to outlive them.
    const std::string tooLong = "a,b\nc," + longCell + "\n";
    const Row rows[] = {
        {"missing.csv", nullptr, "missing.csv: the file cannot be read"},
        {"empty.csv", "\r\n\r\n", "empty.csv: the file holds no line"},
        {"long.csv", tooLong.c_str(), "long.csv: a cell of line 2 has 254 characters"},
    };
    for (const Row& row : rows) {
        // folder.write makes the file, folder.file only gives its path, which leaves the first row
        // without a file.
        const std::string file = row.content ? folder.write(row.name, row.content) : folder.file(row.name);
        Tcsv table;
        EXPECT_FALSE(table.OpenCsv(file)) << row.name;
        EXPECT_FALSE(table.IsOpen());
        // A search from the end that may only match at position 0 is a test for the beginning: the
        // message may say more after this part.
        EXPECT_EQ(table.LoadError().rfind(row.fault, 0), 0u) << table.LoadError();
        // A load that fails halfway must remove its work table too.
        EXPECT_TRUE(WorkFiles().empty()) << row.name;
        if (row.content) {
            EXPECT_EQ(folder.read(row.name), row.content);
        }
    }
}

TEST_F(nCSVTest, WorkTablesAreUniqueInTheTemporaryFolderAndRemoved) {
    // Both objects load this one file at the same time, so their work tables cannot be named after
    // the source.
    const std::string file = folder.write("a.csv", "\"K\"\r\n1\r\n");
    auto first = Tcsv::CreateAsDbf();
    auto second = Tcsv::CreateAsDbf();
    EXPECT_EQ(first->Separator(), ',');
    ASSERT_TRUE(first->OpenCsv(file));
    ASSERT_TRUE(second->OpenCsv(file));
    EXPECT_NE(first->WorkTableName(), second->WorkTableName());
    for (const Tcsv* table : {first.get(), second.get()}) {
        const std::string name = FileNameOf(table->WorkTableName());
        EXPECT_EQ(table->WorkTableName(), TempFolder() + name);
        // The first character that is no digit must be the dot of the 4 characters ".dbf", so all
        // before it is digits.
        EXPECT_EQ(name.find_first_not_of("0123456789"), name.size() - 4) << name;
        EXPECT_EQ(ExtensionOf(name), "dbf");
    }
    EXPECT_EQ(WorkFiles().size(), 2u); // no field list left behind

    // The name is taken before the close, so that the check does not depend on what the closed
    // object answers.
    const std::string firstTable = first->WorkTableName();
    ASSERT_TRUE(first->CloseCsv());
    EXPECT_FALSE(FileIsThere(firstTable));
    // Freeing the object without closing it removes its work table as well.
    second.reset();
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(nCSVTest, FreeingAfterAChangeWritesBack) {
    const std::string file = folder.write("edit.csv", "\"CODE\",\"N\"\r\nab,1\r\n");
    {
        Tcsv table;
        ASSERT_TRUE(table.OpenCsv(file));
        // The result is the index of the new record, negative on failure. Here it is record 1,
        // which the two writes below fill.
        ASSERT_GE(table.AppendBlankRecord(), 0);
        ASSERT_TRUE(table.WriteText(0, 1, "cd"));
        ASSERT_TRUE(table.WriteInteger(1, 1, 2));
    }
    EXPECT_EQ(folder.read("edit.csv"), "\"CODE\",\"N\"\r\nab,1\r\ncd,2\r\n");
}

TEST_F(nCSVTest, ACellHoldingACommaSurvivesTheWriteBack) {
    const std::string file = folder.write("names.csv", "\"NAME\",\"N\"\r\n\"Smith, J\",1\r\n");
    {
        Tcsv table;
        ASSERT_TRUE(table.OpenCsv(file));
        // The change is in the other column, so the name is written back from the work table,
        // where it has no quotes any more. Without new ones the line would split into three cells.
        ASSERT_TRUE(table.WriteInteger(1, 0, 2));
    }
    Tcsv again;
    ASSERT_TRUE(again.OpenCsv(file));
    EXPECT_EQ(Rows(again), (std::vector<std::string>{"Smith, J|2"}));
}

TEST_F(nCSVTest, DoubledQuotesInAQuotedCellAreOneQuoteAndSurviveTheWriteBack) {
    // As other programs write them: the doubled quote must neither end the cell nor shift the
    // records after it.
    const std::string content =
        "\"NAME\",\"KIND\"\r\n\"rectsymbol\"\"x\",1\r\n\"say \"\"hi\"\", twice\",2\r\n"
        "plain,3\r\n";
    const std::string file = folder.write("symbols.csv", content);
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(file)) << table.LoadError();
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"rectsymbol\"x|1", "say \"hi\", twice|2", "plain|3"}));
    EXPECT_EQ(table.LoadWarning(), "");
    // Changing only the last record rewrites the two before it, which shows that their quotes are
    // doubled again.
    ASSERT_TRUE(table.WriteInteger(1, 2, 4));
    ASSERT_TRUE(table.CloseCsv());
    EXPECT_EQ(folder.read("symbols.csv"),
              "\"NAME\",\"KIND\"\r\n\"rectsymbol\"\"x\",1\r\n\"say \"\"hi\"\", twice\",2\r\n"
              "plain,4\r\n");
}

TEST_F(nCSVTest, ColumnChangesWorkOnTheTableAndReachTheFile) {
    const std::string file = folder.write("cols.csv", "\"A\",\"B\"\r\n1,x\r\n");
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(file));
    ASSERT_TRUE(table.InsertColumn(1, 1, 6, 0, "NEW"));
    // Index 1 now means the new column; the old "B" has moved to 2 and must keep its "x".
    ASSERT_TRUE(table.WriteText(1, 0, "mid"));
    ASSERT_TRUE(table.CloseCsv());
    EXPECT_EQ(folder.read("cols.csv"), "\"A\",\"NEW\",\"B\"\r\n1,mid,x\r\n");
}

TEST_F(nCSVTest, SavedAsATableFile) {
    // The target exists already and has to be replaced, not refused or appended to.
    const std::string target = folder.write("out.dbf", "old content");
    Tcsv table;
    EXPECT_FALSE(table.SaveAsDbf(target)); // nothing loaded
    ASSERT_TRUE(table.OpenCsv(folder.write("s.csv", "\"NAME\",\"V\"\nab,2.5\n")));
    ASSERT_TRUE(table.SaveAsDbf(target));
    ASSERT_TRUE(table.CloseCsv());

    ndDBF::Tdbf saved;
    ASSERT_TRUE(saved.OpenTable(target));
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.ColumnName(1), "V");
    EXPECT_DOUBLE_EQ(saved.ReadReal(1, 0), 2.5);
    EXPECT_EQ(saved.ReadText(0, 0), "ab");
}

TEST_F(nCSVTest, CellsOfAnOlderCodePageAreReadAsText) {
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(folder.write("old.csv", "caf\xE9,1\nna\xEFve,2\n")));
    // The single byte E9 is not valid UTF-8, so the file is read in the older code page, while
    // ReadText gives UTF-8.
    EXPECT_EQ(table.ReadText(0, 0), "caf\u00e9");
    EXPECT_EQ(table.ReadText(0, 1), "na\u00efve");
    EXPECT_EQ(table.Columns()[0].width, 7); // five characters, not the six bytes of UTF-8
}

TEST_F(nCSVTest, WindowsTextSurvivesTheWriteBackWhateverTheOemSwitch) {
    const std::string file = folder.write("prices.csv", "\"ITEM\",\"PRICE\"\r\n\u20ac note,5\r\n");
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(file));
    // The euro sign is in Windows-1252 but not in the OEM code pages 437 and 850, so it would be
    // lost if the work table kept its text in one of those.
    EXPECT_EQ(table.ReadText(0, 0), "\u20ac note");
    ASSERT_TRUE(table.WriteInteger(1, 0, 6));
    ASSERT_TRUE(table.CloseCsv());
    EXPECT_EQ(folder.read("prices.csv"), "\"ITEM\",\"PRICE\"\r\n\u20ac note,6\r\n");
}

TEST_F(nCSVTest, QuotedHeaderNameWithASeparatorNamesOneColumn) {
    const std::string file = folder.write("names.csv", "\"Name, first\",\"AGE\"\n\"Smith, J\",41\n");
    Tcsv table;
    ASSERT_TRUE(table.OpenCsv(file)) << table.LoadError();
    ASSERT_EQ(table.ColumnCount(), 2);
    // The comma stays within the name, and the name is stored in capitals.
    EXPECT_EQ(table.ColumnName(0), "NAME, FIRST");
    EXPECT_EQ(table.ColumnKind(1), 3);
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"Smith, J|41"}));
}

TEST_F(nCSVTest, HeaderFlagSetByTheCallerTakesAnUnquotedFirstLine) {
    Tcsv table;
    // Must be set before the load: without it an unquoted first line is taken as a record.
    table.HasHeader = true;
    ASSERT_TRUE(table.OpenCsv(folder.write("gps.csv", "LAT,LON\n51.5,-0.25\n")));
    EXPECT_EQ(table.ColumnName(0), "LAT");
    EXPECT_EQ(table.ColumnKind(1), 6);
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"51.5|-0.25"}));
}

} // namespace
