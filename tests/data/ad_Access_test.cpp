// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_Access.h"

#include "base/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/InputQuery.h"
#include "platform/MessageService.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/MdbFixture.h"

#include <gtest/gtest.h>

namespace {

using ad_Access::TAccess;

// The database of the table reader tests: "Places" (text, long, double, date, yes/no, integer,
// memo) with three rows, a system table and an empty table.
std::string PlacesDatabase(const std::string& password = "") {
    using testsupport::MdbCell;
    // Columns are given as name, type and, for text, size; the cells of a row follow in column
    // order, and {} is a null. Beech has no count, date or note, which the null checks rely on. In
    // the first date, .75 is three quarters of a day, 18:00.
    testsupport::MdbTableSpec places{
        "Places",
        {{"Name", 10, 20}, {"Count", 4}, {"Area", 7}, {"When", 8}, {"Ok", 1}, {"Small", 3}, {"Note", 12}},
        {{std::string("Ash Lane"), int64_t{12}, 3.25, 45351.75, true, int64_t{-7}, std::string("  padded  ")},
         {std::string("Beech"), {}, -0.5, {}, false, int64_t{300}, {}},
         {std::string("Cedar"), int64_t{40}, 1234.125, 36525.0, true, int64_t{0}, std::string("x")}}};
    testsupport::MdbTableSpec system{"MSysAccess", {{"X", 4}}, {{int64_t{1}}}, true};
    testsupport::MdbTableSpec empty{"Empty", {{"A", 10, 10}}, {}};
    testsupport::MdbTableSpec report{"Town report", {{"A", 10, 10}}, {}};
    // With this catalogue type the entry is listed under Reports and not among the tables.
    report.catalogueType = -32764;
    return testsupport::BuildMdb({places, system, empty, report}, password);
}

TEST(TAccessColumns, FieldTypesGiveKindWidthAndDecimals) {
    // A places value of -1 or 255 gives a real column 3 decimals. Its width is 12 plus the
    // decimals: 15 for 3 and 13 for 1. Text takes its width from the size, here 40.
    const struct {
        int type;
        int size;
        int places;
        int kind;
        int width;
        int decimals;
    } cases[] = {
        {1, 1, -1, 5, 1, 2},     {2, 1, -1, 3, 12, 2}, {3, 2, -1, 3, 12, 2},   {4, 4, -1, 3, 12, 2},
        {16, 8, -1, 3, 12, 2},   {6, 4, -1, 6, 15, 3}, {7, 8, 255, 6, 15, 3},  {7, 8, 1, 6, 13, 1},
        {20, 17, 255, 6, 15, 3}, {8, 8, -1, 9, 8, 2},  {10, 40, -1, 1, 40, 2},
    };
    for (const auto& c : cases) {
        TcolumnRec column;
        ad_Access::DescribeColumn(column, c.type, c.size, c.places);
        EXPECT_EQ(column.type, c.kind) << "type " << c.type;
        EXPECT_EQ(column.width, c.width) << "type " << c.type;
        EXPECT_EQ(column.decimals, c.decimals) << "type " << c.type << ": integers keep the model's 2";
    }
    // Currency and memo fields keep the column model's default.
    TcolumnRec plain;
    // Compared with an untouched column rather than with fixed numbers, so the check holds
    // whatever the model's defaults are.
    TcolumnRec memo;
    ad_Access::DescribeColumn(memo, 12, 0, -1);
    EXPECT_EQ(memo.type, plain.type);
    EXPECT_EQ(memo.width, plain.width);
}

class TAccessTest : public DbfTest {
protected:
    // The base class must run as well, since it sets up the temporary folders. Recorded messages
    // outlive a test, so they are cleared for the counts below to mean this test alone.
    void SetUp() override {
        DbfTest::SetUp();
        platform::ClearRecordedMessages();
    }
};

TEST_F(TAccessTest, ListsPlainTablesAndReadsFields) {
    TAccess access;
    ASSERT_TRUE(access.Open(folder.write("places.mdb", PlacesDatabase()))) << access.LastError;
    EXPECT_FALSE(access.OpenFailed);
    EXPECT_EQ(access.Tables, (std::vector<std::string>{"Places", "Empty"}));
    // The tags number the listed tables only: the system table stored between the two takes no
    // number.
    EXPECT_EQ(access.TableTags, (std::vector<int>{0, 1}));
    EXPECT_EQ(access.Reports, (std::vector<std::string>{"Town report"}));
    EXPECT_EQ(access.Password, "");

    // Table names are found whatever their case, as are column names further down.
    access.SelectTable("PLACES");
    EXPECT_EQ(access.TableName, "Places") << "the name as stored";
    ASSERT_EQ(access.Columns.Count(), 7);
    EXPECT_EQ(access.RecordCount, 3);
    EXPECT_EQ(access.ColumnKind(1), 3);
    EXPECT_EQ(access.ColumnKind(2), 6);
    EXPECT_EQ(access.Columns.Column(2)->width, 15);
    EXPECT_EQ(access.Columns.Column(0)->width, 20);
    EXPECT_EQ(access.ColumnIndex("when"), 3);
    EXPECT_EQ(access.ColumnIndex("depth"), -1);

    std::string text;
    access.GetText(0, 2, text);
    EXPECT_EQ(text, "Cedar");
    access.GetText(6, 0, text);
    EXPECT_EQ(text, "padded") << "trimmed";
    EXPECT_EQ(access.GetInteger(1, 0), 12);
    EXPECT_DOUBLE_EQ(access.GetReal(2, 2), 1234.125);
    EXPECT_TRUE(access.GetBoolean(4, 0));
    EXPECT_FALSE(access.GetBoolean(4, 1));
    EXPECT_DOUBLE_EQ(access.GetDate(3, 0), 45351.75);
    // A negative record reads the row moved to last.
    EXPECT_EQ(access.GetInteger(5, -1), -7);
    // Selecting the table left the reader on row 0, so this goes to row 1.
    EXPECT_EQ(access.NextRecord(), 1);
    // Any negative number means the current row, not a count from the end: that would be row 0
    // with -7, whereas row 1 holds 300.
    EXPECT_EQ(access.GetInteger(5, -3), 300);
    EXPECT_EQ(access.NextRecord(), 2);
    EXPECT_EQ(access.NextRecord(), 2) << "stays on the last";

    // Null and invalid cells give the neutral values, a date the current time.
    TVariant value;
    access.GetValue(1, 1, value);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(access.GetInteger(1, 1), 0);
    // The clock is read on both sides of the call, because the answer for a missing date is the
    // moment of the call. The margin of 1e-6 day is about 0.09 seconds.
    const TDateTime before = Now();
    const TDateTime missing = access.GetDate(3, 1);
    EXPECT_GE(missing, before - 1e-6);
    EXPECT_LE(missing, Now() + 1e-6);
    // Seven columns and three rows make 0 to 6 and 0 to 2 the valid ranges.
    EXPECT_FALSE(access.IsValidCell(7, 0));
    EXPECT_FALSE(access.IsValidCell(0, 3));
    // A negative record stands for the current row and is therefore valid.
    EXPECT_TRUE(access.IsValidCell(0, -1));
    access.GetValue(0, 3, value);
    EXPECT_TRUE(value.IsNull());

    // An unknown name also drops the columns of the table selected before.
    access.SelectTable("missing");
    EXPECT_EQ(access.Columns.Count(), 0);
}

TEST_F(TAccessTest, WritesAreRefusedAndChangeNothing) {
    const std::string path = folder.write("places.mdb", PlacesDatabase());
    // The whole content is kept, so the comparison at the end catches a change of even one byte.
    const std::string before = folder.read("places.mdb");
    TAccess access;
    ASSERT_TRUE(access.Open(path));
    access.SelectTable("Places");
    EXPECT_FALSE(access.SetValue(0, 0, TVariant::Text("x")));
    EXPECT_NE(access.LastError.find("not available"), std::string::npos);
    EXPECT_EQ(access.AppendRecord(), -1);
    EXPECT_EQ(access.AppendRecordWithValue(0, TVariant::Text("x")), -1);
    // The source table really exists, so the refusal cannot come from a missing file.
    EXPECT_FALSE(access.ReplaceRowsFromDbf(MakePlaces()));
    EXPECT_FALSE(access.TransferDbf("Other", MakePlaces()));
    EXPECT_EQ(access.RecordCount, 3);
    EXPECT_EQ(folder.read("places.mdb"), before);

    TAccess missing;
    // Opening a path that does not exist has to fail without creating the file.
    EXPECT_FALSE(missing.Open(folder.file("new.mdb")));
    EXPECT_TRUE(missing.OpenFailed);
    EXPECT_FALSE(FileIsThere(folder.file("new.mdb")));
}

TEST_F(TAccessTest, PasswordProtectedDatabase) {
    const std::string path = folder.write("locked.mdb", PlacesDatabase("pass word"));
    // Recorded questions outlive a test; clearing them lets the last check count just the one
    // asked below.
    platform::ClearRecordedInputs();
    TAccess without; // asked, and the question cancelled
    EXPECT_FALSE(without.Open(path));
    EXPECT_EQ(without.Password, "invalid");
    EXPECT_TRUE(without.OpenFailed);
    EXPECT_TRUE(without.Tables.empty());
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "no message without a password";

    TAccess wrong;
    // The beginning of the real password, so comparing only as far as the given text would wrongly
    // accept it. A password set beforehand leads to a message on failure instead of a question.
    wrong.Password = "pass";
    EXPECT_FALSE(wrong.Open(path));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "Database open failure");
    EXPECT_TRUE(wrong.Tables.empty());

    TAccess right;
    right.Password = "pass word";
    ASSERT_TRUE(right.Open(path));
    EXPECT_EQ(right.Tables.size(), 2u);
    EXPECT_EQ(platform::RecordedInputs().size(), 1u)
        << "a caller's password, right or wrong, is not asked for";
}

TEST_F(TAccessTest, TheUserIsAskedForAPasswordThatIsKeptNowhere) {
    const std::string path = folder.write("locked.mdb", PlacesDatabase("pass word"));
    platform::ClearRecordedInputs();
    // Answers one question only; a further one counts as cancelled.
    platform::SetNextInputAnswer(std::string("pass word"));
    TAccess asked;
    ASSERT_TRUE(asked.Open(path)) << asked.LastError;
    EXPECT_EQ(asked.Tables.size(), 2u);
    // The typed password opened the database but was not stored in the object.
    EXPECT_EQ(asked.Password, "");
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    EXPECT_EQ(platform::RecordedInputs()[0].caption, "Password of locked.mdb");
    EXPECT_TRUE(platform::RecordedInputs()[0].secret);
    EXPECT_EQ(platform::RecordedInputs()[0].value, "");
    // Searches the raw bytes of each entry in the folder, the database among them, for the
    // password in plain text.
    for (const std::string& file : platform::FolderEntries(folder.path()))
        EXPECT_EQ(folder.read(file).find("pass word"), std::string::npos) << file;

    // A wrong answer is asked again, saying so; the next question, unanswered, ends it.
    platform::ClearRecordedInputs();
    platform::SetNextInputAnswer(std::string("pass"));
    TAccess wrong;
    EXPECT_FALSE(wrong.Open(path));
    // The first question took the wrong answer, and the second found none waiting and ended the
    // attempt.
    ASSERT_EQ(platform::RecordedInputs().size(), 2u);
    // rfind from position 0 can match only at the very start, so this tests how the prompt begins.
    EXPECT_EQ(platform::RecordedInputs()[1].prompt.rfind("That password is not the database's", 0), 0u);
    EXPECT_EQ(wrong.Password, "invalid");

    // A probe of whether a password is needed asks nothing.
    platform::ClearRecordedInputs();
    TAccess probe;
    // Has to be set before Open, which is where the question would be asked.
    probe.AskForPassword = false;
    EXPECT_FALSE(probe.Open(path));
    EXPECT_TRUE(platform::RecordedInputs().empty());
}

} // namespace
