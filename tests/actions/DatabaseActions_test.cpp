// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "data/nDataRead.h"
#include "data/nDatabase.h"
#include "data/ndDBF.h"
#include "tests/actions/ActionFixture.h"

namespace {

using actiontest::ActionTest;

// Runs multi-step scripts that open a table under a numeric id and then list, select, update and
// close it through that id, as well as the filter and conversion actions. Parcels builds the
// three-record table most of the tests start from, and the results are read back as text files or
// through a table reader. An open database outlives the script that opened it, so a later Run can
// still use its id, and TearDown closes whatever is left.
class DatabaseActions : public ActionTest {
protected:
    void TearDown() override {
        // The failure test leaves id 5 open, so the databases are closed here before the base
        // fixture is torn down.
        CloseAllDatabases();
        ActionTest::TearDown();
    }
    // Parcels P1 to P3 with their owners and areas.
    std::string Parcels() {
        // Each line gives a field's name, width, type and decimals, and the order of the lines
        // sets the field numbers 0 to 2 used below.
        const std::string list = Write("fields.txt", "PID,6,C,0\r\nOWNER,12,C,0\r\nAREA,8,N,2\r\n");
        const std::string table = Path("parcels.dbf");
        std::string error;
        EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
        ndDBF::Tdbf dbf;
        EXPECT_TRUE(dbf.OpenTable(table));
        const struct {
            const char* pid;
            const char* owner;
            double area;
        } rows[] = {{"P1", "Smith", 2.5}, {"P2", "Jones", 10}, {"P3", "Brown", 7}};
        for (const auto& row : rows) {
            const int32_t record = dbf.AppendBlankRecord();
            dbf.WriteText(0, record, row.pid);
            dbf.WriteText(1, record, row.owner);
            dbf.WriteReal(2, record, row.area);
        }
        return table;
    }
    std::string Text(const std::string& name) { return m_folder.read(name); }
};

TEST_F(DatabaseActions, ScriptsOpenListSelectUpdateAndCloseByTheirIds) {
    const std::string table = Parcels();
    // The keys differ in case from the table, are out of order, and P9 matches nothing. The output
    // follows this list, so P3's owner comes before P1's and P9 leaves no line.
    Write("keys.txt", "p3\r\nP9\r\np1\r\n");
    Write("updates.txt", "P2,Green,11\r\n");
    // The order of the steps matters: the selection sees the areas 10 and 7 of P2 and P3 before
    // the update changes P2 to 11, and the last listing sees the change. Columns may be given by
    // name or by number from 0, so "owner,2" means OWNER and AREA. An empty columns key lists all
    // fields.
    const int result = Run({
        "code=8201\nid=4\ndatabase=" + table + "\n",
        "code=8204\nid=4\nlist=" + Path("keys.txt") +
            "\nlink column=pid\ncolumns=owner,2\ntarget=" + Path("owners.txt") + "\n",
        "code=8205\nid=4\nwhere=AREA >= 7 AND OWNER <> 'Smith'\nlink column=PID\ntarget=" + Path("big.txt") +
            "\n",
        "code=8207\nid=4\nlist=" + Path("updates.txt") + "\ncolumns=OWNER,AREA\nlink column=PID\n",
        "code=8204\nid=4\ncolumns=\ntarget=" + Path("all.txt") + "\n",
        "code=8203\nid=4\n",
    });
    EXPECT_EQ(result, kActionDone) << MessageText;
    EXPECT_EQ(Text("owners.txt"), "Brown,7\r\nSmith,2.5\r\n");
    EXPECT_EQ(Text("big.txt"), "P2\r\nP3\r\n");
    EXPECT_EQ(Text("all.txt"), "P1,Smith,2.5\r\nP2,Green,11\r\nP3,Brown,7\r\n");
    EXPECT_EQ(DatabaseOfHandle(4), nullptr);
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(table));
    std::string owner;
    // Record 1, field 1 is the owner of P2. The text is trimmed before comparing, so blanks that
    // fill up the field do not matter.
    reader.GetText(1, 1, owner);
    EXPECT_EQ(BasicTrimBlanks(owner), "Green") << "the dBase table itself was changed";
}

TEST_F(DatabaseActions, FailuresStopTheScriptWithTheirReason) {
    const std::string table = Parcels();
    EXPECT_EQ(Run({"code=8204\nid=5\ntarget=" + Path("x.txt") + "\n"}), kActionFailed);
    EXPECT_EQ(MessageText, "no database is open under the id 5");
    // The first step succeeds and leaves the database open under id 5 even though the second one
    // fails. The checks below depend on that, and the record count shows that the table still has
    // its three records.
    EXPECT_EQ(Run({"code=8201\nid=5\ndatabase=" + table + "\n",
                   "code=8205\nid=5\nwhere=1=1; DROP TABLE parcels\nlink column=PID\ntarget=" +
                       Path("x.txt") + "\n"}),
              kActionFailed);
    EXPECT_NE(MessageText.find("cannot be used"), std::string::npos) << MessageText;
    EXPECT_EQ(Run({"code=8209\nid=5\nstatement=DELETE FROM staged\n"}), kActionFailed);
    EXPECT_NE(MessageText.find("switched off"), std::string::npos) << MessageText;
    EXPECT_EQ(DatabaseOfHandle(5)->RecordCount(), 3);
}

TEST_F(DatabaseActions, FiltersAreMadeFromTheStepAndAppliedToANumberFile) {
    const std::string filter = Path("bands.act");
    EXPECT_EQ(
        Run({"code=8301\ntitle=Depths\nfilters=2\nfilter 1=0,yes,1,10,no,5\nfilter 2=10,yes,(255,0,0),20,yes,"
             "(0,0,255)\ntarget=" +
             filter + "\n"}),
        kActionDone)
        << MessageText;
    Write("depths.txt", "0\r\n5\r\n10\r\n20\r\n");
    EXPECT_EQ(Run({"code=8302\nsource=" + Path("depths.txt") + "\ntarget=" + Path("classes.txt") +
                   "\nfilter=" + filter + "\n"}),
              kActionDone)
        << MessageText;
    // The first filter runs from 0 giving 1 to 10 giving 5, so 5 lies halfway and gives 1 + 0.5 *
    // 4 = 3. The value 10 falls to the second filter, whose start is red, 255. The value 20 is its
    // end, blue, which is 255 * 65536 = 16711680.
    EXPECT_EQ(Text("classes.txt"), "1\r\n3\r\n255\r\n16711680\r\n")
        << "whole results; red and blue at the ends of the colour band";
    EXPECT_EQ(Run({"code=8302\nsource=" + Path("depths.txt") + "\ntarget=" + Path("real.txt") +
                   "\nfilter=" + filter + "\nreal values=yes\n"}),
              kActionDone);
    EXPECT_EQ(Text("real.txt").substr(0, 10), "1.000000\r\n");
    // A filter with a start but no end is refused.
    EXPECT_EQ(Run({"code=8301\nfilters=1\nfilter 1=0,yes,1\ntarget=" + filter + "\n"}), kActionFailed);
    EXPECT_FALSE(FileIsThere(filter)) << "the old filter went, as the step deletes its target first";
}

TEST_F(DatabaseActions, TablesConvertToDbase) {
    const std::string table = Parcels();
    ASSERT_EQ(Run({"code=8101\nsource=" + table + "\ntable=default\ntarget=" + Path("copy.dbf") + "\n"}),
              kActionDone)
        << MessageText;
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(Path("copy.dbf")));
    EXPECT_EQ(reader.RecordCount(), 3);
}

} // namespace
