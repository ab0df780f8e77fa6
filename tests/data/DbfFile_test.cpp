// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DbfFile.h"

#include "data/ad_DBF.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"

#include "tests/data/DbfTestTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class DbfFileTest : public DbfTest {
protected:
    // A table of NAME (C 6) and N (N 5) with the records "n0", 0 to "n<count - 1>", count - 1;
    // the records of the listed numbers carry the delete flag.
    std::string MakeNumbered(const std::string& name, int count, const std::vector<int>& deleted = {}) {
        const std::string path = MakeTable(name, "NAME,6,C,0\nN,5,N,0\n");
        {
            ndDBF::Tdbf table;
            EXPECT_TRUE(table.OpenTable(path));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(table.AppendBlankRecord(), i);
                EXPECT_TRUE(table.WriteText(0, i, "n" + std::to_string(i)));
                EXPECT_TRUE(table.WriteInteger(1, i, i));
            }
        }
        for (const int record : deleted)
            Overwrite(path, RecordStart(record), "*");
        return path;
    }
    static int64_t RecordStart(int physical) { return 32 * 3 + 1 + int64_t{12} * physical; }
    // Writes into the file past every table object, as another program would.
    static void Overwrite(const std::string& path, int64_t at, const std::string& bytes) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(at);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(DbfFileTest, PassesInEitherDirectionReadEveryFieldAndPosition) {
    // Deleted records inside and across the read-ahead blocks, and a partial record at the end.
    const std::string path = MakeNumbered("pass.dbf", 700, {0, 3, 4, 255, 256, 511, 699});
    {
        std::ofstream tail(path, std::ios::app | std::ios::binary);
        tail << " n700 ";
    }
    ndDBF::Tdbf table;
    ASSERT_TRUE(table.OpenTable(path));
    ASSERT_EQ(table.RecordCount(), 693);
    std::vector<std::string> forward;
    for (int32_t record = 0; record < table.RecordCount(); ++record) {
        const std::string name = table.ReadText(0, record);
        const int32_t number = table.ReadInteger(1, record);
        ASSERT_EQ(name, "n" + std::to_string(number)) << record;
        // The position stays just after the field read, the last of the record.
        ASSERT_EQ(table.CurrentRecord(), record + 1);
        forward.push_back(name);
    }
    EXPECT_EQ(forward.front(), "n1");
    EXPECT_EQ(forward[3], "n6");
    EXPECT_EQ(forward.back(), "n698");
    for (int32_t record = table.RecordCount() - 1; record >= 0; --record) {
        ASSERT_EQ(table.ReadText(0, record), forward[static_cast<size_t>(record)]);
        ASSERT_EQ(table.ReadInteger(1, record), std::stoi(forward[static_cast<size_t>(record)].substr(1)));
    }
}

TEST_F(DbfFileTest, TwoTablesOnOneFileSeeEachOthersWritesAtOnce) {
    const std::string path = MakeNumbered("shared.dbf", 300);
    ndDBF::Tdbf older;
    ad_DBF::Tdbf newer;
    ASSERT_TRUE(older.OpenTable(path));
    ASSERT_TRUE(newer.OpenTableFile(path));
    // The older class holds the records after 20 read ahead.
    for (int32_t record = 0; record <= 20; ++record)
        ASSERT_EQ(older.ReadText(0, record), "n" + std::to_string(record));
    ASSERT_TRUE(newer.PutText(0, 21, "new21"));
    EXPECT_EQ(older.ReadText(0, 21), "new21");
    // Within one record: the other object's write lands between two field reads.
    EXPECT_EQ(older.ReadInteger(1, 22), 22);
    ASSERT_TRUE(newer.PutInteger(0, 22, 99));
    EXPECT_EQ(older.ReadText(0, 22), "99");
    // And the other way round.
    EXPECT_EQ(newer.FieldAsInteger(1, 100), 100);
    ASSERT_TRUE(older.WriteInteger(1, 101, 7));
    EXPECT_EQ(newer.FieldAsInteger(1, 101), 7);
    // Two objects of one class.
    ndDBF::Tdbf second;
    ASSERT_TRUE(second.OpenTable(path));
    EXPECT_EQ(second.ReadText(0, 30), "n30");
    ASSERT_TRUE(older.WriteText(0, 31, "w31"));
    EXPECT_EQ(second.ReadText(0, 31), "w31");
}

TEST_F(DbfFileTest, AFieldReadAgainSeesWritesOfOtherPrograms) {
    const std::string path = MakeNumbered("outside.dbf", 50);
    ad_DBF::Tdbf table;
    ASSERT_TRUE(table.OpenTableFile(path));
    for (int32_t record = 0; record < 10; ++record)
        ASSERT_EQ(table.FieldAsText(0, record), "n" + std::to_string(record));
    Overwrite(path, RecordStart(9) + 1, "out9  ");
    EXPECT_EQ(table.FieldAsText(0, 9), "out9");
    EXPECT_EQ(table.FieldAsInteger(1, 9), 9);
    Overwrite(path, RecordStart(9) + 7, "   42");
    EXPECT_EQ(table.FieldAsInteger(1, 9), 42);
}

} // namespace
