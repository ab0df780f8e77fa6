// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nLiveFields.h"

#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "tests/live/LiveFixture.h"

#include <memory>

namespace {

using livetest::MakeObject;
using nDataRead::TdataRead;

// Runs the live data layer on a real table whose columns come from the configuration. A test
// writes field definitions with Fields, sets the automatic columns and units, and only then calls
// Open, which forgets the remembered columns and opens the table. Records are then made, updated,
// joined and renamed through map objects, and the cells are read back directly from the table.
// Units, link column and remembered columns are program-wide state, so the fixture sets them up
// and puts the units back around each test.
class LiveFields : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // The units are globals. They are kept here because a test that switches to hectares and
        // kilometres would otherwise change the numbers of tests that run later.
        m_linear = LinearUnit;
        m_area = AreaUnit;
        // Column 0 ties a record to its object: the tests below look records up by the id stored
        // there.
        SetLiveLinkColumn(0);
    }
    void TearDown() override {
        LinearUnit = m_linear;
        AreaUnit = m_area;
        // The remembered columns outlive a table, so they are forgotten here as well as in Open.
        ResetLiveColumns(nullptr);
        LiveTest::TearDown();
    }
    // Writes the number of fields and then one key for each, counted from 1: two lines give
    // "fields" = 2, "field 1" and "field 2". A line holds name, width, type letter and decimals,
    // as in "HA,12,N,4".
    void Fields(const std::vector<std::string>& lines) {
        IniWriteInteger(Config(), "live fields", "fields", static_cast<int64_t>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            IniWriteText(Config(), "live fields", "field " + std::to_string(i + 1), lines[i]);
    }
    // Definitions and automatic columns must be in the configuration before this call.
    // OpenLiveTable hands over a raw pointer, which the unique_ptr owns from here on.
    std::unique_ptr<TdataRead> Open() {
        ResetLiveColumns(nullptr);
        return std::unique_ptr<TdataRead>(OpenLiveTable());
    }

private:
    int m_linear = 0, m_area = 0;
};

TEST_F(LiveFields, WithoutDefinitionsTheTableHasIdAreaAndSpare) {
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    std::vector<std::string> definitions;
    for (int column = 0; column < table->ColumnCount(); ++column) {
        std::string definition;
        table->ColumnDefinition(column, definition);
        // Keeps only the name in front of the first comma and adds the type letter, so that a
        // definition beginning with "ID," becomes "ID,C" and widths are left to the checks below.
        definitions.push_back(definition.substr(0, definition.find(',')) + "," + table->ColumnLetter(column));
    }
    EXPECT_EQ(definitions, (std::vector<std::string>{"ID,C", "AREA,N", "SPARE,N"}));
    EXPECT_EQ(table->ColumnWidth(0), 15);
    EXPECT_EQ(table->ColumnDecimals(1), 2);
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_FALSE(FileIsThere(TempFolder() + "temp.txt"));
    std::string link;
    LiveLinkColumnName(link);
    EXPECT_EQ(link, "ID");
}

TEST_F(LiveFields, AutomaticColumnsFollowTheObjectInTheCurrentUnits) {
    Fields({"ID,15,C,0", "HA,12,N,4", "KM,12,N,4", "STY,6,N,0", "SEEN,8,D,0"});
    // Column names in the settings match without regard to case: "ha" finds HA in column 1 and
    // "sty" finds STY in column 3.
    IniWriteText(Config(), "live fields", "automatic area", "ha");
    IniWriteText(Config(), "live fields", "automatic length", "KM");
    IniWriteText(Config(), "live fields", "automatic style", "sty");
    AreaUnit = 1;   // hectares
    LinearUnit = 1; // kilometres
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LiveAreaColumn(table.get()), 1);
    EXPECT_EQ(LiveLengthColumn(table.get()), 2);
    EXPECT_EQ(LiveStyleColumn(table.get()), 3);

    // The sides are 1000 m. The area of 1,000,000 m2 is written as 100 ha, and the outline of 4 x
    // 1000 m as 4 km, because values are converted to the current units when the record is
    // written.
    gobRecPtr square = MakeObject(ObjectPolygon, "SQ", "0 0, 1000 0, 1000 1000, 0 1000, 0 0", 17);
    const int32_t record = NewLiveRecord(table.get(), square.get());
    ASSERT_EQ(record, 0);
    EXPECT_EQ(CurrentLiveRecord(), 0);
    EXPECT_DOUBLE_EQ(table->GetReal(1, record), 100.0); // 1 km2
    EXPECT_DOUBLE_EQ(table->GetReal(2, record), 4.0);   // its outline
    EXPECT_EQ(table->GetInteger(3, record), 17);
    // No setting of this test names SEEN, yet a new record gets a date in it.
    EXPECT_GT(table->GetDate(4, record), 0);

    // A 3-4-5 triangle: the line is 5000 m long, which is 5 km. A line has no area, so HA stays 0.
    gobRecPtr line = MakeObject(ObjectLine, "LN", "0 0, 3000 4000", 2);
    NewLiveRecord(table.get(), line.get());
    EXPECT_DOUBLE_EQ(table->GetReal(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(table->GetReal(2, 1), 5.0);
    // A text object gets no record: the answer is -1 and the table keeps its two rows.
    gobRecPtr text = MakeObject(ObjectText, "TX", "1 1, 2 2");
    EXPECT_EQ(NewLiveRecord(table.get(), text.get()), -1);
    EXPECT_EQ(table->RecordCount(), 2);

    // An update of a moved square rewrites its own record, not a new one.
    gobRecPtr bigger = MakeObject(ObjectPolygon, "SQ", "0 0, 2000 0, 2000 2000, 0 2000, 0 0", 18);
    // The record is found by the id "SQ". The new sides of 2000 m give 4,000,000 m2, which is 400
    // ha, and the style becomes 18.
    UpdateLiveRecord(table.get(), bigger.get());
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(table->GetReal(1, 0), 400.0);
    EXPECT_EQ(table->GetInteger(3, 0), 18);
    // A renamed column takes effect only once the columns are forgotten.
    IniWriteText(Config(), "live fields", "automatic area", "none of these");
    EXPECT_EQ(LiveAreaColumn(table.get()), 1);
    ResetLiveColumns(nullptr);
    // A name that no column bears gives -1.
    EXPECT_EQ(LiveAreaColumn(table.get()), -1);
}

TEST_F(LiveFields, JoiningSumsTheNumbersIntoTheFirstAndDropsTheSecond) {
    Fields({"ID,15,C,0", "COUNT,6,N,0", "COST,10,N,2", "NOTE,10,C,0"});
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    for (const char* id : {"P1", "P2"}) {
        gobRecPtr polygon = MakeObject(ObjectPolygon, id, "0 0, 1 0, 1 1, 0 0");
        NewLiveRecord(table.get(), polygon.get());
    }
    table->SetInteger(1, 0, 3);
    table->SetReal(2, 0, 1.25);
    table->SetText(3, 0, "first");
    table->SetInteger(1, 1, 4);
    table->SetReal(2, 1, 2.5);
    table->SetText(3, 1, "second");
    // Numeric columns are added into P1's record: 3 + 4 = 7 and 1.25 + 2.5 = 3.75. Text cannot be
    // added, so NOTE keeps P1's "first", and P2's record is deleted.
    JoinLiveRecords(table.get(), "P1", "P2");
    ASSERT_EQ(table->RecordCount(), 1);
    EXPECT_EQ(table->GetInteger(1, 0), 7);
    EXPECT_DOUBLE_EQ(table->GetReal(2, 0), 3.75);
    std::string note;
    table->GetText(3, 0, note);
    EXPECT_EQ(note, "first");

    // The copy is appended as record 1 under the new id and takes the joined COUNT of 7 with it.
    CopyLiveRecord(table.get(), "P1", "P9");
    ASSERT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(table->GetInteger(1, 1), 7);
    EXPECT_TRUE(RenameLiveRecord(table.get(), "P9", "Q9"));
    // The answer tells whether the old id was found. P9 has just become Q9, so the same rename
    // cannot succeed twice.
    EXPECT_FALSE(RenameLiveRecord(table.get(), "P9", "R9"));
    gobRecPtr renamed = MakeObject(ObjectPolygon, "Q9", "0 0, 1 0, 1 1, 0 0");
    // DeleteLiveRecord is given no id, so the selection has to come before it.
    SelectLiveRecord(table.get(), renamed.get());
    EXPECT_EQ(LastSelectedLiveRecord(), 1);
    DeleteLiveRecord(table.get());
    EXPECT_EQ(table->RecordCount(), 1);
}

TEST_F(LiveFields, RecordsAreFoundByIdAfterTheTableChangedBehindTheLiveLayer) {
    Fields({"ID,15,C,0", "STY,6,N,0"});
    IniWriteText(Config(), "live fields", "automatic style", "STY");
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    // Record i holds the id "P" + i and the style i. The record numbers expected below depend on
    // this order.
    for (int i = 0; i < 50; ++i) {
        gobRecPtr point = MakeObject(ObjectPoint, "P" + std::to_string(i), "1 1", i);
        NewLiveRecord(table.get(), point.get());
    }
    auto update = [&](const std::string& id, int style) {
        gobRecPtr point = MakeObject(ObjectPoint, id, "1 1", style);
        UpdateLiveRecord(table.get(), point.get());
    };
    update("p7", 700); // ids match without regard to case
    EXPECT_EQ(table->GetInteger(1, 7), 700);
    // Another part of the program renames a record and deletes one in place.
    table->SetText(0, 20, "RENAMED");
    table->DeleteRecord(3);
    update("RENAMED", 2000);
    // Deleting record 3 moved the later ones up by one: the renamed record went from 20 to 19, and
    // P30 from 30 to 29. Record numbers remembered from before the deletion would hit the wrong
    // rows.
    EXPECT_EQ(table->GetInteger(1, 19), 2000);
    update("P30", 3000);
    EXPECT_EQ(table->GetInteger(1, 29), 3000);
    // 50 less the deleted one. Still 49 after the updates, so they found their records and
    // appended none.
    EXPECT_EQ(table->RecordCount(), 49);
    update("P20", 1); // gone under its old id: a record is made for it
    EXPECT_EQ(table->RecordCount(), 50);
}

TEST_F(LiveFields, ATextIdInANumericLinkColumnIsWrittenAsZero) {
    // The link column is column 0, here a number. The id "42" is stored as 42, while "Well" has no
    // numeric value and becomes 0.
    Fields({"NUM,8,N,0", "NAME,10,C,0"});
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    gobRecPtr numbered = MakeObject(ObjectPoint, "42", "1 1");
    gobRecPtr named = MakeObject(ObjectPoint, "Well", "2 2");
    NewLiveRecord(table.get(), numbered.get());
    NewLiveRecord(table.get(), named.get());
    EXPECT_EQ(table->GetInteger(0, 0), 42);
    EXPECT_EQ(table->GetInteger(0, 1), 0);
    // Without a reader every operation does nothing.
    EXPECT_EQ(NewLiveRecord(nullptr, named.get()), -1);
    EXPECT_FALSE(RenameLiveRecord(nullptr, "42", "43"));
}

TEST_F(LiveFields, ATableIsSavedBesideADrawingOnlyWhenTheSettingSaysSo) {
    const std::unique_ptr<TdataRead> table = Open();
    ASSERT_NE(table, nullptr);
    const std::string drawing = TempFolder() + "saved.dra";
    // Mode 0 must come first: once mode 2 has written saved.dbf, its absence could no longer be
    // checked.
    for (const int mode : {0, 2}) {
        IniWriteInteger(Config(), "screen", "save live data", mode);
        // Starts with a wrong name to show that the call sets the result even when it saves
        // nothing.
        std::string tableFile = "stale";
        SaveLiveTableBeside(drawing, table.get(), tableFile);
        if (mode == 2) {
            // The table takes the drawing's path with the extension changed: saved.dra gives
            // saved.dbf.
            EXPECT_EQ(tableFile, TempFolder() + "saved.dbf");
            EXPECT_TRUE(FileIsThere(tableFile));
        } else {
            EXPECT_EQ(tableFile, "");
            EXPECT_FALSE(FileIsThere(TempFolder() + "saved.dbf"));
        }
    }
}

} // namespace
