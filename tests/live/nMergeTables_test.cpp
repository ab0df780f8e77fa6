// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nMergeTables.h"

#include "base/bbase.h"
#include "data/nDataRead.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"
#include "platform/FileSystem.h"
#include "tests/live/LiveFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Merges small dBase tables by a key column and reads the result back as text. MakeTable builds
// the inputs in the test's own folder, MergeTables writes to the path given by Output, and Columns
// and Contents turn the result into plain lists that can be compared at once. The switches for
// unmatched records, new columns and preferred values are tried on the same pair of tables, then
// the refusals, and last the merge into the live table, which must stay as it was when the merge
// fails.
class MergeTablesTest : public livetest::LiveTest {
protected:
    // A dBase table of the field-list lines, filled with the rows' texts column by column.
    std::string MakeTable(const std::string& name, const std::string& fieldLines, const Rows& rows) {
        // CreateDataTable reads the columns from a file, so the field lines are first written next
        // to the table. Binary mode keeps their \r\n as given on every platform.
        const std::string list = m_folder.file(name + ".txt");
        std::ofstream(list, std::ios::binary) << fieldLines;
        const std::string file = m_folder.file(name);
        // Creating gives a table without records. It is then opened through the reader, which
        // appends the rows one by one.
        EXPECT_TRUE(CreateDataTable(file, "default", list));
        nDataRead::TdataRead table;
        EXPECT_TRUE(table.Open(file));
        for (const auto& row : rows) {
            const int32_t record = table.AppendRecord();
            for (size_t column = 0; column < row.size(); ++column)
                table.SetText(static_cast<int>(column), record, row[column]);
        }
        // Closed before the path is handed out, because callers let other code open or copy the
        // file by its name.
        table.Close();
        return file;
    }

    // The keys are in mixed case on purpose: A1 and b2 here meet a1 and B2 in the second table, so
    // the merge has to compare them without regard to case. C3 has no partner there.
    std::string First() {
        return MakeTable("first.dbf", "ID,10,C,0\r\nLAND_USE,10,C,0\r\nAREA,8,N,1\r\n",
                         {{"A1", "wood", "1.5"}, {"b2", "field", "2"}, {"C3", "", "3"}});
    }
    // "Land Use" is the first table's LAND_USE; a1 comes twice (the first one counts).
    std::string Second() {
        // D4 has no partner in the first table and shows what adding unmatched records does. OWNER
        // and EXTRA are columns the first table lacks.
        return MakeTable("second.dbf", "ID,10,C,0\r\nLand Use,10,C,0\r\nOWNER,10,C,0\r\nEXTRA,4,C,0\r\n",
                         {{"a1", "park", "Ann", "x"},
                          {"B2", "", "Bob", "y"},
                          {"a1", "zoo", "Zed", "z"},
                          {"D4", "farm", "Dan", "w"}});
    }

    static std::vector<std::string> Columns(nDataRead::TdataRead& table) {
        std::vector<std::string> names;
        for (int column = 0; column < table.ColumnCount(); ++column) {
            std::string name;
            table.ColumnName(column, name);
            names.push_back(name);
        }
        return names;
    }
    // Opens the file with a reader of its own. Numbers come back with the column's decimals, so a
    // 2 stored in "AREA,8,N,1" reads "2.0".
    static Rows Contents(const std::string& file) {
        nDataRead::TdataRead table;
        EXPECT_TRUE(table.Open(file));
        Rows rows;
        for (int32_t record = 0; record < table.RecordCount(); ++record) {
            std::vector<std::string> row;
            for (int column = 0; column < table.ColumnCount(); ++column) {
                std::string text;
                table.GetText(column, record, text);
                row.push_back(text);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // This is the path whose absence the live test checks after both its merges.
    std::string Output() { return TempFolder() + "merge.dbf"; }
};

// The normal name is the first 11 characters in lower case with an underscore for each blank.
// "Population total" is cut to "Population " and ends as "population_"; blanks at either end are
// turned into underscores too, not trimmed.
TEST(NormalColumnNames, CutLowerAndJoinBlanks) {
    struct Case {
        const char* name;
        const char* normal;
    } cases[] = {
        {"Land Use", "land_use"},
        {"LAND_USE", "land_use"},
        {"Population total", "population_"},
        {"ABCDEFGHIJKLMNOP", "abcdefghijk"},
        {" a b ", "_a_b_"},
        {"", ""},
    };
    for (const Case& each : cases) {
        std::string normal;
        NormalColumnName(each.name, normal);
        EXPECT_EQ(normal, each.normal) << each.name;
    }
}

TEST_F(MergeTablesTest, FindsTheFirstColumnOfTheSameNormalName) {
    const std::string file =
        MakeTable("names.dbf", "OTHER,4,C,0\r\nLAND_USE,4,C,0\r\nPOPULATION_,4,C,0\r\n", {});
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(file));
    EXPECT_EQ(FindNormalColumn(table, "Land Use"), 1);
    // Both sides are normalised before they are compared: "Population total" is cut to
    // "population_" and so meets POPULATION_.
    EXPECT_EQ(FindNormalColumn(table, "Population total"), 2);
    // Whole normal names are compared, so "Land" does not find LAND_USE by its beginning.
    EXPECT_EQ(FindNormalColumn(table, "Land"), -1);
}

// Each switch of the merge against the same two tables: which records come and whose values
// the shared column takes.
TEST_F(MergeTablesTest, PreferImportedAndAddUnmatchedMatrix) {
    // preferImported decides only about LAND_USE, which both tables have: A1 shows "wood" without
    // it and "park" with it. OWNER and EXTRA are filled from the matching record in all four
    // cases, as the first table has no value of its own for them.
    struct Case {
        const char* label;
        bool addUnmatched;
        bool preferImported;
        Rows expected;
    } cases[] = {
        {"neither",
         false,
         false,
         {{"A1", "wood", "1.5", "Ann", "x"}, {"b2", "field", "2.0", "Bob", "y"}, {"C3", "", "3.0", "", ""}}},
        {"prefer imported",
         false,
         true,
         {{"A1", "park", "1.5", "Ann", "x"}, {"b2", "", "2.0", "Bob", "y"}, {"C3", "", "3.0", "", ""}}},
        {"add unmatched",
         true,
         false,
         {{"A1", "wood", "1.5", "Ann", "x"},
          {"b2", "field", "2.0", "Bob", "y"},
          {"C3", "", "3.0", "", ""},
          {"D4", "farm", "0.0", "Dan", "w"}}},
        {"both",
         true,
         true,
         {{"A1", "park", "1.5", "Ann", "x"},
          {"b2", "", "2.0", "Bob", "y"},
          {"C3", "", "3.0", "", ""},
          {"D4", "farm", "0.0", "Dan", "w"}}},
    };
    // The two inputs are made once and used by all four cases, so a merge must leave them as they
    // were.
    const std::string first = First();
    const std::string second = Second();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // The first table leads the call with its key; the second comes last, with its key before
        // it. The fixed false between the two switches is the skipping of new columns, which the
        // next test turns on.
        ASSERT_TRUE(MergeTables(first, "default", "ID", each.addUnmatched, false, each.preferImported, "",
                                Output(), "ID", "default", second));
        nDataRead::TdataRead output;
        ASSERT_TRUE(output.Open(Output()));
        // "Land Use" is the same column as LAND_USE: it is not added again.
        EXPECT_EQ(Columns(output), (std::vector<std::string>{"ID", "LAND_USE", "AREA", "OWNER", "EXTRA"}));
        // Contents opens the same file itself, so this reader lets go of it first.
        output.Close();
        // An added record gets 0.0 where the second table has no such column, as D4 does in AREA.
        // The owner of A1 is Ann and never Zed, because the second a1 is passed over.
        EXPECT_EQ(Contents(Output()), each.expected);
        // The merge must not leave these lists behind in the temporary folder.
        EXPECT_FALSE(FileIsThere(TempFolder() + "cols1.txt"));
        EXPECT_FALSE(FileIsThere(TempFolder() + "cols2.txt"));
    }
}

TEST_F(MergeTablesTest, ColumnListAndSkipColumnsLimitWhatIsAdded) {
    const std::string first = First();
    const std::string second = Second();
    // The column list names OWNER alone, so EXTRA stays out. LAND_USE is not named but belongs to
    // the first table, whose columns are all kept.
    ASSERT_TRUE(
        MergeTables(first, "default", "ID", false, false, true, "OWNER", Output(), "ID", "default", second));
    {
        // The block ends the reader's life before the next merge writes to the same path.
        nDataRead::TdataRead output;
        ASSERT_TRUE(output.Open(Output()));
        EXPECT_EQ(Columns(output), (std::vector<std::string>{"ID", "LAND_USE", "AREA", "OWNER"}));
    }
    // Only the column both tables have is brought in.
    ASSERT_TRUE(
        MergeTables(first, "default", "ID", false, true, true, "", Output(), "ID", "default", second));
    {
        nDataRead::TdataRead output;
        ASSERT_TRUE(output.Open(Output()));
        EXPECT_EQ(Columns(output), (std::vector<std::string>{"ID", "LAND_USE", "AREA"}));
    }
    // Skipping new columns does not switch off the preference for imported values: A1 still
    // changes from "wood" to "park". D4 is missing because unmatched records are not asked for.
    EXPECT_EQ(Contents(Output()), (Rows{{"A1", "park", "1.5"}, {"b2", "", "2.0"}, {"C3", "", "3.0"}}));
}

TEST_F(MergeTablesTest, RefusesAMissingTableOrKey) {
    const std::string first = First();
    const std::string second = Second();
    // Each case spoils one thing and leaves the rest right, so a refusal can have only that cause.
    // Neither table has a column CODE.
    struct Case {
        const char* label;
        std::string secondFile;
        const char* firstKey;
        const char* secondKey;
    } cases[] = {
        {"no second table", m_folder.file("missing.dbf"), "ID", "ID"},
        {"no first key", second, "CODE", "ID"},
        {"no second key", second, "ID", "CODE"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Removes what an earlier merge may have left, so that a missing output afterwards says
        // something about this call.
        DeleteFileIfThere(Output());
        EXPECT_FALSE(MergeTables(first, "default", each.firstKey, true, false, true, "", Output(),
                                 each.secondKey, "default", each.secondFile));
        EXPECT_FALSE(FileIsThere(Output()));
        // A refusal has to clear away the column list too, not only a merge that runs to its end.
        EXPECT_FALSE(FileIsThere(TempFolder() + "cols1.txt"));
    }
}

TEST_F(MergeTablesTest, LiveDataMergeReplacesTheLiveTableOnlyOnSuccess) {
    TliveLay live;
    const std::string liveRows =
        MakeTable("live.dbf", "ID,10,C,0\r\nAREA,8,N,1\r\n", {{"A1", "1"}, {"C3", "2"}});
    // The prepared table is put at the live table's path, from where both the layer and the merge
    // take it.
    ASSERT_TRUE(platform::CopyFileReplacing(liveRows, LiveTablePath()));
    // Kept to show that a failed merge leaves each cell of the live table as it was.
    const Rows before = Contents(LiveTablePath());

    EXPECT_FALSE(MergeLiveData(live, "ID", "ID", true, true, "", "default", m_folder.file("missing.dbf")));
    EXPECT_EQ(Contents(LiveTablePath()), before);
    // After a refusal the layer must still offer its table, with the two old records.
    ASSERT_NE(live.LiveTable(), nullptr);
    EXPECT_EQ(live.LiveTable()->RecordCount(), 2);
    EXPECT_FALSE(FileIsThere(TempFolder() + "merge.dbf"));

    EXPECT_TRUE(MergeLiveData(live, "ID", "ID", true, true, "", "default", Second()));
    ASSERT_NE(live.LiveTable(), nullptr);
    // A1 and C3, then the unmatched B2 and D4 (a1 matched A1).
    EXPECT_EQ(live.LiveTable()->RecordCount(), 4);
    // The live table has no LAND_USE of its own, so here the column counts as new and goes behind
    // AREA with the others.
    EXPECT_EQ(Columns(*live.LiveTable()), (std::vector<std::string>{"ID", "AREA", "LAND_USE", "OWNER", "EXTRA"}));
    // The merged table is only a stage on the way to the live table and must be gone after success
    // as well.
    EXPECT_FALSE(FileIsThere(TempFolder() + "merge.dbf"));
}

} // namespace
