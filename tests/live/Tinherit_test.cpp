// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/Tinherit.h"

#include "base/bPolyIni.h"
#include "base/dates.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "live/nKTmessage.h"
#include "live/nLiveFields.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/ModalDialog.h"
#include "vector/nVector.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace {

using livetest::MakeObject;
using nDataRead::TdataRead;

// Tests the rules by which data records follow the polygons of a live drawing when they are made,
// cut, amended, joined or deleted. A typical test fills the table and the drawing through Plots,
// writes the rules it needs into the ini file, and then calls Rules, which builds a Tinherit on
// both; after that it runs an operation and reads the table back through Record and Text. Tinherit
// keeps a sorted list of ids next to the table, and the two have to stay in step. The square has
// an area of 100 and ends on its first point.
constexpr const char* kSquare = "0 0, 10 0, 10 10, 0 10, 0 0";

// Holds a rules file with one set of rules, plots, linked to the table by its PLOT column, and an
// open live table with five columns. Rules for an action stand in sections named after the set,
// such as plots-new or plots-cut.
class DataRules : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_rules = m_folder.file("data rules.ini");
        IniWriteText(m_rules, "settings", "current", "plots");
        IniWriteText(m_rules, "plots", "use", "yes");
        IniWriteText(m_rules, "plots", "link", "PLOT");
        // The order counts: the fields are in the configuration file before the columns are reset
        // and the table is opened, so that it opens with these five.
        IniWriteInteger(Config(), "live fields", "fields", 5);
        IniWriteText(Config(), "live fields", "field 1", "PLOT,15,C,0");
        IniWriteText(Config(), "live fields", "field 2", "AREA,12,N,2");
        IniWriteText(Config(), "live fields", "field 3", "OWNER,30,C,0");
        IniWriteText(Config(), "live fields", "field 4", "LEVEL,10,C,0");
        IniWriteText(Config(), "live fields", "field 5", "COUNT,6,N,0");
        ResetLiveColumns(nullptr);
        m_table.reset(OpenLiveTable());
        // A failed assertion here skips the test body, but TearDown still runs and therefore
        // checks the pointer.
        ASSERT_NE(m_table, nullptr);
        m_drawing = TempFolder() + "live.dra";
    }
    void TearDown() override {
        if (m_table)
            m_table->Close();
        m_table.reset();
        ResetLiveColumns(nullptr);
        LiveTest::TearDown();
    }

    int Column(const std::string& name) const { return m_table->ColumnIndex(name); }
    std::string Text(const std::string& column, int32_t record) {
        std::string text;
        m_table->GetText(Column(column), record, text);
        return text;
    }
    // Looks from the start, so of duplicate ids the first record is found; -1 means there is none,
    // which the join test uses to prove a deletion.
    int32_t Record(const std::string& id) {
        for (int32_t record = 0; record < m_table->RecordCount(); ++record)
            if (Text("PLOT", record) == id)
                return record;
        return -1;
    }
    // A record per id with the owner given, and a square polygon per id in the live drawing.
    void Plots(const std::vector<std::pair<std::string, std::string>>& plots) {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(m_drawing));
        for (const auto& [id, owner] : plots) {
            const int32_t record = m_table->AppendRecordWithText(Column("PLOT"), id);
            m_table->SetText(Column("OWNER"), record, owner);
            // A fixed count of 2 gives the join test its sum of 2 + 2 = 4.
            m_table->SetReal(Column("COUNT"), record, 2);
            // Kind 2 is a polygon; the plots share one square, as their ids matter here and not
            // their places.
            out.WriteObject(MakeObject(2, id, kSquare).get());
        }
        out.Close();
    }
    // Drawing, table and rule keys should be ready before this call: handing over the table
    // already compares it with the drawing and shows a dialog for a kind of fault it finds.
    std::unique_ptr<Tinherit> Rules() {
        auto rules = std::make_unique<Tinherit>(m_rules);
        rules->SetTable(m_drawing, m_table.get());
        return rules;
    }
    std::set<std::string> TableIds() {
        std::set<std::string> ids;
        for (int32_t record = 0; record < m_table->RecordCount(); ++record)
            ids.insert(Text("PLOT", record));
        return ids;
    }

    std::string m_rules;
    std::string m_drawing;
    std::unique_ptr<TdataRead> m_table;
};

// A valid id is a number, one small letter and a number, as 12b3. The parts are filled even when
// the id is refused: 1ab2 gives 1, ab and 2, and 7c2x leaves everything behind the letter, 2x, in
// the third.
TEST_F(DataRules, IdsSplitIntoThreeLevels) {
    struct Row {
        const char* id;
        bool valid;
        const char* level1;
        const char* level2;
        const char* level3;
    };
    const Row rows[] = {{"12b3", true, "12", "b", "3"},  {"abc", false, "", "abc", ""},
                        {"12", false, "12", "", ""},     {"12b", false, "12", "b", ""},
                        {"12B3", false, "12", "B", "3"}, {"1ab2", false, "1", "ab", "2"},
                        {"7c2x", false, "7", "c", "2x"}};
    for (const Row& row : rows) {
        std::string level1, level2, level3;
        EXPECT_EQ(Tinherit::SplitId(row.id, level1, level2, level3), row.valid) << row.id;
        EXPECT_EQ(level1, row.level1) << row.id;
        EXPECT_EQ(level2, row.level2) << row.id;
        EXPECT_EQ(level3, row.level3) << row.id;
    }
}

// Without a parent the new id takes the largest top number plus one and the ending a1, so 1a1 and
// 7b2 lead to 8a1. With a parent its number and letter stay and the third part counts up to a free
// place: 12b3 and 12b4 lead to 12b5.
TEST_F(DataRules, NewIdsFollowTheSortedList) {
    struct Row {
        std::vector<std::string> listed;
        const char* parent;
        const char* expected;
        const char* level3;
    };
    const Row rows[] = {
        {{}, "", "1a1", "1"},
        {{"1a1", "7b2"}, "", "8a1", "1"},
        {{"12b3", "12b4"}, "12b3", "12b5", "5"},
        // "10a1" sorts before "9a1": the top level still takes the largest number.
        {{"9a1", "10a1"}, "", "11a1", "1"},
        // The child search starts at the parent's own place, behind "10a1".
        {{"10a1", "9a1", "9a2"}, "9a1", "9a3", "3"},
        // "1a10" lies between "1a1" and "1a2"; the walk ends at "1a2" and "1a3" is free.
        {{"1a1", "1a10", "1a2"}, "1a1", "1a3", "3"},
        {{"3c1", "3c2", "3d1"}, "3c1", "3c3", "3"},
    };
    for (const Row& row : rows) {
        // The table outlives a row of the list, unlike the rules and the drawing, which are made
        // anew, so it has to be emptied.
        m_table->EmptyTable();
        std::vector<std::pair<std::string, std::string>> plots;
        for (const std::string& id : row.listed)
            plots.push_back({id, ""});
        Plots(plots);
        const auto rules = Rules();
        std::string level1, level2, level3, id;
        rules->NewId(row.parent, level1, level2, level3, id);
        EXPECT_EQ(id, row.expected) << row.parent;
        EXPECT_EQ(level3, row.level3) << row.expected;
        // Asking is not taking.
        EXPECT_EQ(rules->IdList().size(), row.listed.size());
    }
}

TEST_F(DataRules, NewRecordsTakeTheNewRules) {
    Plots({{"1a1", "Ann"}, {"7b2", "Bob"}});
    IniWriteText(m_rules, "plots", "default new", "none yet");
    IniWriteText(m_rules, "plots-new", "AREA", "hectares");
    IniWriteText(m_rules, "plots-new", "LEVEL", "level 1&2 ID");
    const auto rules = Rules();
    std::string id;
    EXPECT_EQ(rules->NewRecord(id, 25000), "8a1");
    EXPECT_EQ(id, "8a1");
    const int32_t record = Record("8a1");
    ASSERT_GE(record, 0);
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), record), 2.5);
    EXPECT_EQ(Text("LEVEL", record), "8a");
    EXPECT_EQ(Text("OWNER", record), "none yet");
    EXPECT_TRUE(std::binary_search(rules->IdList().begin(), rules->IdList().end(), "8a1"));
}

TEST_F(DataRules, CutRecordsTakeTheCutRules) {
    Plots({{"12b3", "Ann"}, {"12b4", "Bob"}});
    IniWriteText(m_rules, "plots-new", "COUNT", "metres");
    IniWriteText(m_rules, "plots-cut", "AREA", "metres");
    IniWriteText(m_rules, "plots-cut", "LEVEL", "level 3 ID");
    IniWriteText(m_rules, "plots-cut", "COUNT", "new");
    const auto rules = Rules();
    std::string id;
    // The record of the parent 12b3 is the source: 12b4 is taken, so the piece becomes 12b5 and
    // its level 3 is 5.
    rules->CutRecord(Record("12b3"), id, 40);
    EXPECT_EQ(id, "12b5");
    const int32_t record = Record("12b5");
    ASSERT_GE(record, 0);
    EXPECT_EQ(Text("OWNER", record), "Ann"); // parent value by default
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), record), 40);
    EXPECT_EQ(Text("LEVEL", record), "5");
    // "new" writes the column's new rule as it stands, not what it would compute: a text that
    // is no number leaves the number column empty.
    EXPECT_EQ(m_table->GetNumber(Column("COUNT"), record), 0);
}

TEST_F(DataRules, AmendWritesOnlyTheColumnsWithRules) {
    Plots({{"1a1", "Ann"}});
    IniWriteText(m_rules, "plots-amend", "AREA", "metres");
    IniWriteText(m_rules, "plots-amend", "LEVEL", "changed");
    const auto rules = Rules();
    // OWNER has no amend rule and keeps its text; no default steps in for it as it does for a new
    // or a cut record.
    rules->AmendRecord(Record("1a1"), 75.5);
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), 0), 75.5);
    EXPECT_EQ(Text("LEVEL", 0), "changed");
    EXPECT_EQ(Text("OWNER", 0), "Ann");

    // From a drawing: the area of each object whose id has a record.
    const std::string changed = TempFolder() + "changed.dra";
    Tvector out;
    ASSERT_TRUE(out.CreateFile(changed));
    // 4 by 5 gives the expected 20; 9z9 has no record, and amending must not add one.
    out.WriteObject(MakeObject(2, "1a1", "0 0, 4 0, 4 5, 0 5, 0 0").get());
    out.WriteObject(MakeObject(2, "9z9", kSquare).get());
    out.Close();
    rules->AmendFromDrawing(changed);
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), 0), 20);
    EXPECT_EQ(m_table->RecordCount(), 1);
}

// An area written into a text column keeps its point under a comma locale.
TEST_F(DataRules, AreasInTextColumnsAreWrittenWithAPointInAnyLocale) {
    Plots({{"1a1", "Ann"}});
    IniWriteText(m_rules, "plots-amend", "OWNER", "metres");
    const auto rules = Rules();
    // Set after the rules are built, it covers the writing; a number formatted by this locale
    // would read 75,5.
    testsupport::GermanLocale german;
    rules->AmendRecord(Record("1a1"), 75.5);
    EXPECT_EQ(Text("OWNER", 0), "75.5");
}

TEST_F(DataRules, DeletedRecordsAreAnnotatedOrDeleted) {
    Plots({{"1a1", "Oak"}, {"2a1", "Elm"}});
    // The original text is put in with a semicolon and a blank behind it, and the blank of the
    // rule follows, which is why two blanks are expected.
    IniWriteText(m_rules, "plots-delete", "OWNER", "<original> deleted <date>");
    IniWriteText(m_rules, "plots-delete", "LEVEL", "gone");
    {
        // Goes out of scope before the ini file changes, so that the second object below starts
        // with delete data switched on.
        const auto rules = Rules();
        rules->DeleteRecord(Record("1a1"));
        int year = 0, month = 0, day = 0;
        TodayParts(year, month, day);
        char dayText[8];
        std::snprintf(dayText, sizeof dayText, "%02d", day);
        EXPECT_EQ(Text("OWNER", 0), "Oak;  deleted " + std::string(dayText) + " " + MonthName(month) + " " +
                                        std::to_string(year));
        EXPECT_EQ(Text("LEVEL", 0), "gone");
        EXPECT_EQ(Text("PLOT", 0), "1a1"); // "as original"
        EXPECT_EQ(m_table->RecordCount(), 2);
    }
    IniWriteText(m_rules, "plots", "delete data", "yes");
    const auto rules = Rules();
    rules->editedId = "2a1";
    rules->DeleteEditedRecord();
    EXPECT_EQ(TableIds(), (std::set<std::string>{"1a1"}));
    EXPECT_EQ(rules->IdList(), (std::vector<std::string>{"1a1"}));
    EXPECT_TRUE(rules->editedId.empty());
}

TEST_F(DataRules, UndoNewRecordTakesBackTheIdJustMade) {
    std::vector<std::pair<std::string, std::string>> plots;
    // Nine top numbers make the next one 10a1, which sorts before 1a1 because the character 0 is
    // less than a.
    for (int n = 1; n <= 9; ++n)
        plots.push_back({std::to_string(n) + "a1", ""});
    Plots(plots);
    const auto rules = Rules();
    std::string id;
    rules->NewRecord(id, 1);
    ASSERT_EQ(id, "10a1");
    // "10a1" is not the last of the sorted list: "9a1" is, and must stay.
    ASSERT_EQ(rules->IdList().back(), "9a1");
    rules->UndoNewRecord();
    EXPECT_EQ(m_table->RecordCount(), 9);
    const std::set<std::string> listed(rules->IdList().begin(), rules->IdList().end());
    // List and table are compared as sets, since removing a wrong entry from one of them would
    // still leave the counts right.
    EXPECT_EQ(listed, TableIds());
    EXPECT_EQ(listed.count("9a1"), 1u);

    // A child record made by a cut goes the same way; a second undo has nothing to take.
    rules->CutRecord(Record("2a1"), id, 1);
    ASSERT_EQ(id, "2a2");
    rules->UndoNewRecord();
    rules->UndoNewRecord();
    EXPECT_EQ(m_table->RecordCount(), 9);
    EXPECT_EQ(std::set<std::string>(rules->IdList().begin(), rules->IdList().end()), TableIds());
}

TEST_F(DataRules, JoinCheckAsksAboutMatchColumns) {
    Plots({{"1a1", "Ann"}, {"2a1", "Bob"}, {"3a1", "Ann"}});
    // A match column leads to a question when the two values differ, as Ann and Bob do; 1a1 and
    // 3a1 are both Ann and pass silently.
    IniWriteText(m_rules, "plots-join", "OWNER", "match");
    const auto rules = Rules();

    platform::ClearRecordedMessages();
    EXPECT_TRUE(rules->JoinCheck("1a1", "3a1"));
    EXPECT_TRUE(platform::RecordedMessages().empty());

    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(rules->JoinCheck("1a1", "2a1"));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Mismatch found: Continue?");
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "OWNER: \"Ann\"   \"Bob\"");
    EXPECT_EQ(platform::RecordedMessages()[0].request.buttons, platform::MessageButtons::YesNo);

    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_TRUE(rules->JoinCheck("1a1", "2a1"));
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(rules->JoinCheck("1a1", "8a8"));
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "Data records not found");
}

TEST_F(DataRules, JoinMergesTheFirstRecordAndDeletesTheSecond) {
    Plots({{"1a1", "A"}, {"2a1", "B"}, {"3a1", ""}});
    IniWriteText(m_rules, "plots", "delete data", "yes");
    IniWriteText(m_rules, "plots-join", "OWNER", "add");
    IniWriteText(m_rules, "plots-join", "COUNT", "add");
    IniWriteText(m_rules, "plots-join", "AREA", "metres");
    IniWriteText(m_rules, "plots-join", "LEVEL", "second");
    m_table->SetText(Column("LEVEL"), Record("2a1"), "two");
    const auto rules = Rules();
    // 30 and 12 are the areas of the two parts, written as 42. LEVEL is copied from the second
    // record, so this has to happen before that record is deleted.
    rules->Join("1a1", "2a1", 30, 12);
    int32_t first = Record("1a1");
    EXPECT_EQ(Text("OWNER", first), "A; B");
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("COUNT"), first), 4);
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), first), 42);
    EXPECT_EQ(Text("LEVEL", first), "two");
    EXPECT_EQ(Record("2a1"), -1);

    // An empty first text takes just the second.
    rules->Join("3a1", "1a1", 1, 1);
    EXPECT_EQ(Text("OWNER", Record("3a1")), "A; B");

    platform::ClearRecordedMessages();
    // With the second record missing an error is shown and the first stays; it sits at 0 as both
    // records before it are gone.
    rules->Join("3a1", "5a5", 1, 1);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "data for \"5a5\" not found");
    EXPECT_EQ(platform::RecordedMessages()[0].request.caption, "Error");
    EXPECT_EQ(Record("3a1"), 0);
}

TEST_F(DataRules, InsidePolygonLeavesHolesOut) {
    // The first ring repeats its starting point and the second, the hole, does not; 5,5 lies in
    // both and so counts as outside.
    const TpolyXyValues chains = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                                  {{4, 4}, {6, 4}, {6, 6}, {4, 6}}};
    struct Row {
        double x, y;
        bool inside;
    };
    const Row rows[] = {{2, 2, true}, {5, 5, false}, {12, 5, false}, {8, 9.5, true}, {5, -1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(Tinherit::InsidePolygon(chains, row.x, row.y), row.inside) << row.x << "," << row.y;
    EXPECT_FALSE(Tinherit::InsidePolygon({}, 1, 1));
}

// Pieces are matched to the whole polygon they lie in. The first piece of 5a1 keeps id and record
// and has its area amended, the next gets a child id and a cut record with the parent's owner.
TEST_F(DataRules, CutGivesPiecesTheirParentsIdsAndRecords) {
    Plots({{"5a1", "Ann"}, {"5a2", "Ann"}});
    IniWriteText(m_rules, "plots-amend", "AREA", "metres");
    IniWriteText(m_rules, "plots-cut", "AREA", "metres");
    const auto rules = Rules();

    const std::string whole = TempFolder() + "custom.dra";
    const std::string pieces = TempFolder() + "path.dra";
    const std::string named = TempFolder() + "named.dra";
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(whole));
        out.WriteObject(MakeObject(2, "5a1", kSquare, 7).get());
        out.WriteObject(MakeObject(2, "4z4", "20 0, 30 0, 30 10, 20 10, 20 0", 8).get());
        out.Close();
        ASSERT_TRUE(out.CreateFile(pieces));
        // This piece and q split the 10 by 10 square at x = 4 into areas of 40 and 60; r lies far
        // outside both wholes.
        out.WriteObject(MakeObject(2, "p", "0 0, 4 0, 4 10, 0 10, 0 0").get());
        out.WriteObject(MakeObject(1, "line", "0 0, 10 10").get());
        out.WriteObject(MakeObject(2, "q", "4 0, 10 0, 10 10, 4 10, 4 0").get());
        out.WriteObject(MakeObject(2, "r", "50 0, 60 0, 60 10, 50 10, 50 0").get());
        out.WriteObject(MakeObject(2, "s", "20 0, 30 0, 30 10, 20 10, 20 0").get());
        out.Close();
    }
    ASSERT_TRUE(rules->Cut(whole, pieces, named));

    struct Seen {
        int kind;
        std::string id, caption;
        int style;
    };
    std::vector<Seen> seen;
    Tvector in;
    ASSERT_TRUE(in.Open(named));
    // One record is refilled by each read, so the values are copied into Seen before the next.
    gobRecPtr object = NewObjectRecord();
    while (in.ReadObject(object.get()))
        seen.push_back(
            {object->kind, GetObjectString(object->id), GetObjectString(object->name), object->styleNumber});
    in.Close();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].id, "5a1");
    EXPECT_EQ(seen[0].caption, "5a1");
    EXPECT_EQ(seen[0].style, 7);
    EXPECT_EQ(seen[1].id, "line"); // other kinds pass as they are
    EXPECT_EQ(seen[2].id, "5a3");  // "5a2" is taken
    EXPECT_EQ(seen[2].caption, "5a3");
    EXPECT_EQ(seen[2].style, 7);
    EXPECT_EQ(seen[3].id, "6a1"); // in no whole polygon: a new top-level id
    EXPECT_EQ(seen[3].caption, "6a1");
    // The whole without a record: its piece keeps what it came with, but takes its style.
    EXPECT_EQ(seen[4].id, "s");
    EXPECT_EQ(seen[4].style, 8);

    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), Record("5a1")), 40);
    EXPECT_DOUBLE_EQ(m_table->GetNumber(Column("AREA"), Record("5a3")), 60);
    EXPECT_EQ(Text("OWNER", Record("5a3")), "Ann");
    EXPECT_GE(Record("6a1"), 0);
}

TEST_F(DataRules, ConsistencyCheckListsEachKindOfFault) {
    Plots({{"1a1", ""}, {"2a1", ""}});
    // A duplicate record, a record without a polygon; polygons duplicated, invalid, unrecorded.
    m_table->AppendRecordWithText(Column("PLOT"), "1a1");
    // With what Plots wrote, 1a1 now has two records and 4a1 no polygon; the 2a1 appended below is
    // a second polygon, and x9 is both invalid and without a record, so it turns up in two
    // dialogs.
    m_table->AppendRecordWithText(Column("PLOT"), "4a1");
    {
        Tvector out;
        ASSERT_TRUE(out.OpenAppend(m_drawing));
        out.WriteObject(MakeObject(2, "2a1", kSquare).get());
        out.WriteObject(MakeObject(2, "x9", kSquare).get());
        out.Close();
    }
    std::vector<std::string> shown;
    // A std::function, since the lambda has to call itself by name. The next handler is armed
    // before OK is clicked, because the following dialog may open as soon as this one closes.
    std::function<void(int)> arm = [&](int remaining) {
        testsupport::WhenModalShows([&, remaining](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* memo = dialog->findChild<QPlainTextEdit*>("Memo1");
            shown.push_back(dialog->windowTitle().toStdString() + "|" +
                            (memo ? memo->toPlainText().toStdString() : std::string()));
            if (remaining > 1)
                arm(remaining - 1);
            dialog->OKBut->click();
        });
    };
    arm(5);
    const auto rules = Rules();
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Error|Duplicate data records found:\n1a1",
                         "Error|Duplicate polygon IDs found:\n2a1",
                         "Error|Invalid polygon IDs found:\nx9",
                         "Error|Data records missing for polygons:\nx9",
                         "Error|Polygons missing for data records:\n4a1",
                     }));
    // The list comes from the records, not the drawing: 1a1 appears once in spite of its two
    // records, and x9 is left out.
    EXPECT_EQ(rules->IdList(), (std::vector<std::string>{"1a1", "2a1", "4a1"}));
}

TEST_F(DataRules, RulesAreOffWithoutUseOrWithoutTheirFile) {
    IniWriteText(m_rules, "plots", "use", "no");
    Tinherit rules(m_rules);
    EXPECT_FALSE(rules.Use());
    rules.SetUse(true);
    EXPECT_TRUE(rules.Use());
    std::string use;
    IniText(m_rules, "plots", "use", use);
    EXPECT_EQ(use, "yes");

    Tinherit missing(m_folder.file("no rules.ini"));
    // Without a file the switch has no effect, and trying it must not create one.
    missing.SetUse(true);
    EXPECT_FALSE(missing.Use());
    EXPECT_FALSE(FileIsThere(m_folder.file("no rules.ini")));
}

} // namespace
