// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_table.h"

#include "tests/support/MdbFixture.h"
#include "tests/support/WorkbookFixtures.h"

#include "base/DateTime.h"
#include "data/ad_DBF.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Columns: name (text), count (integer), share (decimal), open (yes/no), since (date).
void DefineColumns(Ttable& table) {
    // Only column 0 has a default and only column 2 a number of decimal places. The tests below
    // read them back as "none" for a new record and as "1.50" for the value 1.5.
    table.Columns.SetCount(5);
    table.Columns.ParseDefinition(0, "name=name,type=text string,default=none");
    table.Columns.ParseDefinition(1, "name=count,type=integer");
    table.Columns.ParseDefinition(2, "name=share,type=decimal number,dec places=2");
    table.Columns.ParseDefinition(3, "name=open,type=Yes/No");
    table.Columns.ParseDefinition(4, "name=since,type=date");
}

// GetText fills its last argument. The text starts empty on each call, so nothing read from an
// earlier cell can show through.
std::string TextAt(const Ttable& table, int column, int row) {
    std::string text;
    table.GetText(column, row, text);
    return text;
}

TVariant ValueAt(const Ttable& table, int column, int row) {
    TVariant value;
    table.GetValue(column, row, value);
    return value;
}

TEST(Ttable, LinesGiveTypedRecordsByKey) {
    Ttable table;
    EXPECT_EQ(table.Count(), 0);
    DefineColumns(table);
    // The lines cover the accepted forms: quotes keep a comma inside a field, braces may enclose
    // all the fields, and "data=" before the first field is dropped, so that "{data=Mill,3.6"
    // gives "Mill" and 3.6.
    table.LoadFromLines({
        "a=\"Smith, John\",12,2.5,yes,43902",
        "b={data=Mill,3.6,0.25,no,43903}",
        "plain,7",
        "{x,1}",
        "A=Jones,4,1,yes,43904",
    });
    ASSERT_EQ(table.Count(), 4); // "A" updates "a"
    // The update keeps both the row and the first spelling of the key: the line "A=Jones" comes
    // last, yet its values are in row 0 under "a".
    EXPECT_EQ(table.KeyOf(0), "a");
    EXPECT_EQ(ValueAt(table, 0, 0), TVariant::Text("Jones"));
    EXPECT_EQ(ValueAt(table, 1, 0), TVariant::Integer(4));

    EXPECT_EQ(table.KeyOf(1), "b");
    EXPECT_EQ(ValueAt(table, 0, 1), TVariant::Text("Mill"));
    EXPECT_EQ(ValueAt(table, 1, 1), TVariant::Integer(4)); // 3.6 rounded
    EXPECT_DOUBLE_EQ(table.GetReal(2, 1), 0.25);
    EXPECT_EQ(ValueAt(table, 3, 1), TVariant::Boolean(false));
    // A date field is given as a day number: 43903 is 13 March 2020.
    EXPECT_EQ(ValueAt(table, 4, 1), TVariant::Date(EncodeDate(2020, 3, 13)));

    // A line without "=" is keyed by its line number and wholly the field text; missing fields
    // are converted from empty text.
    EXPECT_EQ(table.KeyOf(2), "2");
    // Line numbers used as keys count from 0: "plain,7" is the third line and gets "2", and
    // "{x,1}" gets "3".
    EXPECT_EQ(ValueAt(table, 0, 2), TVariant::Text("plain"));
    EXPECT_EQ(ValueAt(table, 1, 2), TVariant::Integer(7));
    // The line "plain,7" has no third field. Its empty text becomes the number 0, not null.
    EXPECT_EQ(ValueAt(table, 2, 2), TVariant::Real(0));
    EXPECT_EQ(table.KeyOf(3), "3");
    EXPECT_EQ(ValueAt(table, 0, 3), TVariant::Text("x"));
    EXPECT_EQ(ValueAt(table, 1, 3), TVariant::Integer(1));
}

TEST(Ttable, QuotedTextKeepsItsCommas) {
    Ttable table;
    DefineColumns(table);
    // The second line never closes its quote. It must still give a record of its own and leave the
    // first one as it is.
    table.LoadFromLines({"k=\"Smith, John\",12", "q=\"open quote,5"});
    // Looking up "K" finds the row of "k", because keys are compared without regard to case.
    // Otherwise this call would add a third record and the count below would fail.
    EXPECT_EQ(ValueAt(table, 0, table.FindOrAdd("K")), TVariant::Text("Smith, John"));
    EXPECT_EQ(ValueAt(table, 1, 0), TVariant::Integer(12));
    EXPECT_EQ(table.Count(), 2);
}

TEST(Ttable, NewRecordsHoldDefaultsAndOutsideCellsAreNull) {
    Ttable table;
    DefineColumns(table);
    // FindOrAdd returns the row of the key, whether it was found or just made, so the second call
    // with "NEW" must give the same 0.
    const int row = table.FindOrAdd("new");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(table.FindOrAdd("NEW"), 0);
    EXPECT_EQ(ValueAt(table, 0, row), TVariant::Text("none"));
    // Row 5 and column 9 do not exist. Reading them gives null and does not throw or make a cell.
    EXPECT_TRUE(ValueAt(table, 0, 5).IsNull());
    EXPECT_TRUE(ValueAt(table, 9, 0).IsNull());
    table.SetValue(9, 0, TVariant::Integer(1)); // no such column: nothing happens
    EXPECT_TRUE(ValueAt(table, 9, 0).IsNull());
    // A null cell reads as empty text.
    EXPECT_EQ(TextAt(table, 9, 0), "");

    // A column added after the record was made reads null until set.
    table.Columns.SetCount(6);
    // The record was made with five values. Raising the column count must not make reading its
    // missing sixth value fail.
    EXPECT_TRUE(ValueAt(table, 5, 0).IsNull());
    table.SetValue(5, 0, TVariant::Text("later"));
    EXPECT_EQ(ValueAt(table, 5, 0), TVariant::Text("later"));

    // SetValue accepts text that is no number for the integer column. The error appears only when
    // the cell is read as a number.
    table.SetValue(1, 0, TVariant::Text("many"));
    EXPECT_THROW(table.GetReal(1, 0), TVariantError);
    table.SetValue(2, 0, TVariant::Real(1.5));
    // The text form follows the two decimal places of the column definition, so 1.5 is written as
    // "1.50".
    EXPECT_EQ(TextAt(table, 2, 0), "1.50");

    // Clear drops the records and their keys but not the columns: "new" is added again at row 0,
    // and the count stays at six columns.
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.FindOrAdd("new"), 0);
    EXPECT_EQ(table.Columns.Count(), 6);
}

TEST(Ttable, IniTableFile) {
    testsupport::TempFolder folder;
    // The column lines name their column in two ways: "c1=town" gives the name directly, while
    // "c2=name=people" spells out the item. The keys c1 and c2 do not become names.
    const std::string path = folder.write("towns.uxd", "[columns]\n"
                                                       "c1=town,type=text string\n"
                                                       "c2=name=people,type=integer\n"
                                                       "[records]\n"
                                                       "t1=\"Ayr, South\",46000\n"
                                                       "t2=Troon\n"
                                                       "t3=\"Ayr, South\",46000\n"
                                                       "T1=Irvine,33000\n");
    Ttable table;
    DefineColumns(table);
    table.FindOrAdd("old");
    // Loading replaces what the table held: the five columns defined above give way to two, and
    // the record "old" is gone.
    table.LoadFromIni(path);
    ASSERT_EQ(table.Columns.Count(), 2);
    EXPECT_EQ(table.Columns.ColumnName(0), "town");
    EXPECT_EQ(table.Columns.ColumnName(1), "people");
    // Four record lines give three records. "t3" has the same fields as the first "t1" line but
    // stays separate, since only the key decides whether a record is met again.
    ASSERT_EQ(table.Count(), 3);
    // "T1" met again updates the record of "t1".
    EXPECT_EQ(ValueAt(table, 0, 0), TVariant::Text("Irvine"));
    EXPECT_EQ(ValueAt(table, 1, 0), TVariant::Integer(33000));
    EXPECT_EQ(ValueAt(table, 0, 1), TVariant::Text("Troon"));
    EXPECT_EQ(ValueAt(table, 1, 1), TVariant::Integer(0));
    EXPECT_EQ(ValueAt(table, 0, 2), TVariant::Text("Ayr, South"));
    EXPECT_EQ(ValueAt(table, 1, 2), TVariant::Integer(46000));

    int called = 0;
    // The handler is set after LoadFromIni, so the counter covers the LoadColumns call alone.
    table.OnColumnsLoaded = [&](Ttable& loaded) {
        ++called;
        EXPECT_EQ(loaded.Columns.Count(), 2);
    };
    // LoadColumns reads the same file but takes only its column section. The three records loaded
    // before are dropped and none are read in their place.
    table.LoadColumns(path);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Columns.ColumnName(1), "people");
}

using TtableIETest = DbfTest;

TEST_F(TtableIETest, ImportsDbaseRecordsKeyedFromOne) {
    // Each line of the definition gives name, width, type and decimals of one field.
    const std::string path = MakeTable("t.dbf", "TOWN,10,C,0\nPEOPLE,8,N,0\n");
    {
        // The inner scope ends the life of the source table before the importer opens the same
        // path.
        ad_DBF::Tdbf source;
        ASSERT_TRUE(source.OpenTableFile(path));
        for (const auto& [town, people] : {std::pair{"Ayr", "46000"}, std::pair{"Troon", "15000"}}) {
            const int32_t record = source.AddBlankRecord();
            ASSERT_TRUE(source.PutValue(0, record, TVariant::Text(town)));
            ASSERT_TRUE(source.PutValue(1, record, TVariant::Text(people)));
        }
    }
    TtableIE import;
    import.SetFile(path);
    // SetFile alone settles Kind. It is 15 here, and 88, 24, 16 and 27 for the .uxd, .xls, .mdb
    // and .csv files in the tests below.
    EXPECT_EQ(import.Kind, 15);
    import.SetTable("t");
    ASSERT_EQ(import.Table.Columns.Count(), 2);
    EXPECT_EQ(import.Table.Columns.ColumnName(1), "PEOPLE");
    import.ReadRecords();
    // The import goes in three steps: SetFile chooses the file, SetTable loads the columns, and
    // only ReadRecords fills in the records.
    ASSERT_EQ(import.Table.Count(), 2);
    EXPECT_EQ(import.Table.KeyOf(0), "1");
    EXPECT_EQ(import.Table.KeyOf(1), "2");
    EXPECT_EQ(TextAt(import.Table, 0, 1), "Troon");
    EXPECT_DOUBLE_EQ(import.Table.GetReal(1, 0), 46000);
}

TEST_F(TtableIETest, ImportsIniTablesAndIgnoresOtherKinds) {
    const std::string path = folder.write("a.uxd", "[columns]\nc=name=n,type=integer\n[records]\nx=5\n");
    TtableIE import;
    import.SetFile(path);
    EXPECT_EQ(import.Kind, 88);
    import.SetTable("");
    EXPECT_EQ(import.Table.Columns.ColumnName(0), "n");
    // SetTable has loaded the columns, but no record is there before ReadRecords.
    EXPECT_EQ(import.Table.Count(), 0);
    import.ReadRecords();
    ASSERT_EQ(import.Table.Count(), 1);
    // This kind of table brings its own keys, so "x" is kept and not replaced by a record number.
    EXPECT_EQ(import.Table.KeyOf(0), "x");
    EXPECT_EQ(import.Table.GetReal(0, 0), 5);

    TtableIE other;
    // The content has the same form as the file above, so only the other extension can make the
    // difference. All three calls pass without an error and leave the table empty.
    other.SetFile(folder.write("a.sdf", "[columns]\nc=n\n[records]\nx=5\n"));
    other.SetTable("");
    other.ReadRecords();
    EXPECT_EQ(other.Table.Columns.Count(), 0);
    EXPECT_EQ(other.Table.Count(), 0);
}

TEST_F(TtableIETest, ImportsWorkbookSheetsAsNumberedColumnsWithCaptions) {
    // The workbooks are made by an outside script, so the test is skipped where its tools are not
    // installed.
    if (!testsupport::MakeWorkbooks(folder.path()))
        GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    TtableIE import;
    import.SetFile(folder.file("places.xls"));
    EXPECT_EQ(import.Kind, 24);
    import.SetTable("Places");
    ASSERT_EQ(import.Table.Columns.Count(), 7);
    // The older format's reader knows which cells are dates; number columns are typed from their
    // cells (flags come as whole numbers).
    const struct {
        const char* caption;
        int type;
    } columns[] = {{"Name", 1}, {"Count", 3}, {"Area", 6}, {"When", 9}, {"Share", 6}, {"Born", 9}, {"Ok", 3}};
    for (int c = 0; c < 7; ++c) {
        const TcolumnRec* column = import.Table.Columns.Column(c);
        // A sheet's columns are named by their position, "0" to "6", and the heading from the
        // sheet goes into the caption. Database and text tables use the heading as the name
        // itself.
        EXPECT_EQ(column->name, std::to_string(c));
        EXPECT_EQ(column->caption, columns[c].caption);
        EXPECT_EQ(column->type, columns[c].type) << columns[c].caption;
        EXPECT_FALSE(column->calculated);
    }
    import.ReadRecords();
    ASSERT_EQ(import.Table.Count(), 3);
    EXPECT_EQ(import.Table.KeyOf(2), "3");
    EXPECT_EQ(TextAt(import.Table, 0, 1), "Bürgerstraße");
    EXPECT_DOUBLE_EQ(import.Table.GetReal(2, 2), 1234.125);
    TVariant value;
    import.Table.GetValue(5, 0, value);
    // Day number 25692 is 4 May 1970, read from the column captioned "Born".
    EXPECT_EQ(value, TVariant::Date(25692));

    // The workbook is read only: a sheet that is not there is not added and gives no columns.
    import.SetTable("Missing");
    // The seven columns of "Places" must not stay behind when the next sheet is not found.
    EXPECT_EQ(import.Table.Columns.Count(), 0);
}

TEST_F(TtableIETest, ImportsDatabaseAndTextTablesWithTheirColumnNames) {
    testsupport::MdbTableSpec towns{
        "Towns",
        {{"Town", 10, 30}, {"People", 4}},
        {{std::string("Ayr"), int64_t{46000}}, {std::string("Troon"), int64_t{15000}}}};
    TtableIE database;
    database.SetFile(folder.write("towns.mdb", testsupport::BuildMdb({towns})));
    EXPECT_EQ(database.Kind, 16);
    // The table is called "Towns" in the file, so its name is matched without regard to case.
    database.SetTable("towns");
    ASSERT_EQ(database.Table.Columns.Count(), 2);
    EXPECT_EQ(database.Table.Columns.ColumnName(1), "People");
    database.ReadRecords();
    ASSERT_EQ(database.Table.Count(), 2);
    EXPECT_EQ(database.Table.KeyOf(0), "1");
    EXPECT_EQ(TextAt(database.Table, 0, 1), "Troon");
    EXPECT_DOUBLE_EQ(database.Table.GetReal(1, 1), 15000);

    TtableIE text;
    text.SetFile(folder.write("towns.csv", "Town,People\nAyr,46000\n\"Troon, South\",15000\n"));
    EXPECT_EQ(text.Kind, 27);
    text.SetTable("default");
    ASSERT_EQ(text.Table.Columns.Count(), 2);
    EXPECT_EQ(text.Table.Columns.ColumnName(0), "Town");
    text.ReadRecords();
    // The first line of the text file names the columns and is not counted as a record, so three
    // lines give two records, keyed "1" and "2".
    ASSERT_EQ(text.Table.Count(), 2);
    EXPECT_EQ(text.Table.KeyOf(1), "2");
    EXPECT_EQ(TextAt(text.Table, 0, 1), "Troon, South");
}

} // namespace
