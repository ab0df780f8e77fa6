// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nLstStLT.h"

#include "platform/ByteOrder.h"
#include "tests/styles/StyleSetFixture.h"
#include "tests/support/DialogFixture.h"

#include <QListWidget>

#include <fstream>

using namespace stylesettest;

// Loads, edits, saves and draws style sets in a TLstStLT, using files that WriteStyleSet puts in a
// temporary folder. Slots come in two sizes, a bare record or a record followed by a name block,
// and the size decides where the list takes its names from. Edits keep name and record together,
// and a save writes named slots whatever size was loaded. Key-value sets have names but no
// records, so the calls that need a record answer with null or false.
class StyleListTest : public testsupport::DialogTest {
protected:
    // Joins without a separator, so the folder's path has to end in one.
    std::string File(const std::string& name) const { return m_folder.path() + name; }
};

TEST_F(StyleListTest, ListsRecordNamesOrSlotNamesBySlotSize) {
    WriteStyleSet(File("short.stl"), 3, kStyleRecordOnly);
    WriteStyleSet(File("named.stl"), 3, kStyleRecordNamed);
    TLstStLT list;
    ASSERT_TRUE(list.LoadStyleSet(File("short.stl")));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(2), "style 2");
    // The written styles carry their index as fill colour, which tells records apart even when
    // names change.
    EXPECT_EQ(list.Record(2)->FillColour(), 2u);
    EXPECT_EQ(list.FileType(), 23);

    // Loading into the same list replaces its content: the count stays 3 and does not become 6.
    ASSERT_TRUE(list.LoadStyleSet(File("named.stl")));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(1), SlotName(1));
    EXPECT_EQ(list.Record(1)->Name(), "style 1");
}

// A 180-byte set saved by the list becomes a set of 240-byte slots carrying the list's names,
// which reads back to the same names and records (bar the size field).
TEST_F(StyleListTest, SavingWritesNamedSlotsThatReadBack) {
    WriteStyleSet(File("short.stl"), 4, kStyleRecordOnly);
    TLstStLT list;
    ASSERT_TRUE(list.LoadStyleSet(File("short.stl")));
    // The name block is 240 - 180 = 60 bytes, which leaves 59 characters and a terminator, so 70
    // must come back cut to 59.
    const std::string longName(70, 'n');
    list.SetName(3, longName);
    ASSERT_TRUE(list.SaveStyleSet(File("saved.stl")));

    const std::string bytes = ReadBytes(File("saved.stl"));
    ASSERT_EQ(bytes.size(), 4u * kStyleRecordNamed);
    // The size field lies 2 bytes into a slot, at byte 242 for slot 1. It has to hold the new
    // size, because loading goes by this field.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            platform::ReadI32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + i * kStyleRecordNamed + 2),
            kStyleRecordNamed);

    TLstStLT back;
    ASSERT_TRUE(back.LoadStyleSet(File("saved.stl")));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Name(0), "style 0");
    EXPECT_EQ(back.Name(3), std::string(59, 'n'));
    for (int i = 0; i < 4; ++i) {
        TStyleRec expected = *list.Record(i);
        // The size field is the one intended difference, so setting it in the expected record
        // allows all other bytes to be compared at once.
        expected.SetRecordSize(kStyleRecordNamed);
        EXPECT_EQ(back.Record(i)->bytes, expected.bytes) << i;
    }
}

// Damaged files: a slot size that could never move through the file, a file shorter than a
// style, a last slot cut short (only whole records are listed) and a name block that runs past
// the end.
TEST_F(StyleListTest, DamagedFilesNeitherHangNorListUnreadRecords) {
    TLstStLT list;
    // A size of 0 would stay in place, -240 would step backwards, and 100 and 179 are too short
    // for a 180-byte record.
    for (int32_t size : {0, -240, 100, 179}) {
        WriteStyleSet(File("bad.stl"), 2, kStyleRecordOnly);
        // Opening for reading and writing keeps the rest of the file; opening for writing alone
        // would empty it.
        std::fstream file(File("bad.stl"), std::ios::binary | std::ios::in | std::ios::out);
        uint8_t field[4];
        platform::WriteI32LE(field, size);
        file.seekp(2);
        file.write(reinterpret_cast<const char*>(field), 4);
        // Closing flushes the changed field before the list reads the file.
        file.close();
        EXPECT_FALSE(list.LoadStyleSet(File("bad.stl"))) << size;
        EXPECT_EQ(list.Count(), 0) << size;
        EXPECT_NE(list.LastError().find("bad.stl"), std::string::npos);
    }
    std::ofstream(File("tiny.stl"), std::ios::binary) << "abc";
    EXPECT_FALSE(list.LoadStyleSet(File("tiny.stl")));
    EXPECT_FALSE(list.LoadStyleSet(File("missing.stl")));

    WriteStyleSet(File("cut.stl"), 3, kStyleRecordNamed);
    std::string bytes = ReadBytes(File("cut.stl"));
    bytes.resize(2 * kStyleRecordNamed + 100); // the third slot holds only 100 bytes
    std::ofstream(File("cut.stl"), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(list.LoadStyleSet(File("cut.stl")));
    EXPECT_EQ(list.Count(), 2);
    // Now 240 + 180 + 5 = 425 bytes: the second record is whole and has to be listed.
    bytes.resize(kStyleRecordNamed + kStyleRecordOnly + 5); // name block of 5 bytes
    std::ofstream(File("cut.stl"), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(list.LoadStyleSet(File("cut.stl")));
    ASSERT_EQ(list.Count(), 2);
    // The last byte of the block counts as terminator even when it is cut short, so 5 bytes give 4
    // characters.
    EXPECT_EQ(list.Name(1), SlotName(1).substr(0, 4));
}

TEST_F(StyleListTest, AppendingStopsAtTheLimit) {
    WriteStyleSet(File("big.stl"), 250, kStyleRecordOnly);
    WriteStyleSet(File("ten.stl"), 10, kStyleRecordNamed);
    TLstStLT list;
    ASSERT_TRUE(list.LoadStyleSet(File("big.stl")));
    // 250 styles leave room for 5 of the 10, so the last one taken is slot 4 of the added file.
    EXPECT_EQ(list.AppendStyleSet(File("ten.stl")), 5);
    EXPECT_TRUE(list.Truncated());
    EXPECT_EQ(list.Count(), 255);
    EXPECT_EQ(list.Name(254), SlotName(4));
    // Appending does not change which file the list belongs to.
    EXPECT_EQ(list.Path(), File("big.stl"));
    EXPECT_EQ(list.AppendStyleSet(File("ten.stl")), 0);
}

TEST_F(StyleListTest, InsertDeleteSwapAndPut) {
    WriteStyleSet(File("s.stl"), 3, kStyleRecordOnly);
    TLstStLT list;
    ASSERT_TRUE(list.LoadStyleSet(File("s.stl")));
    // The new entry goes in before the old style 2, which moves to index 3.
    list.InsertNew(2);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Name(2), "New");
    EXPECT_EQ(list.Record(2)->bytes, list.Record(0)->bytes);
    EXPECT_EQ(list.Name(3), "style 2");

    list.SwapStyles(0, 3);
    EXPECT_EQ(list.Name(0), "style 2");
    EXPECT_EQ(list.Record(0)->FillColour(), 2u);
    EXPECT_EQ(list.Name(3), "style 0");

    // PutRecord takes no index and writes to the selected style, so the selection has to come
    // first.
    list.SetSelected(1);
    TStyleRec record = *list.Record(1);
    record.SetLineColour(777);
    list.PutRecord(record);
    EXPECT_EQ(list.Record(1)->LineColour(), 777u);

    list.DeleteStyle(1);
    // An index past the end is ignored, so only one of the four styles goes.
    list.DeleteStyle(9);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(1), "New");
}

TEST_F(StyleListTest, KeyValueSetsListNamesWithoutRecords) {
    std::ofstream(File("set.uxl")) << "roads=type=line,line.colour=200,0,0\nparks=type=polygon\n";
    TLstStLT list;
    ASSERT_TRUE(list.LoadStyleSet(File("set.uxl")));
    EXPECT_EQ(list.FileType(), 99);
    // The set may list more than the two lines written, so the names are searched for instead of
    // being expected at an index.
    ASSERT_GE(list.Count(), 2);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
        names.push_back(list.Name(i));
        EXPECT_EQ(list.Record(i), nullptr);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "roads"), names.end());
    // Without records there is nothing to fill the slots with.
    EXPECT_FALSE(list.SaveStyleSet(File("set.stl")));
    // Drawing the rows goes through the set's painter, not through a record.
    list.resize(200, 200);
    list.show();
    EXPECT_FALSE(list.grab().isNull());
}
