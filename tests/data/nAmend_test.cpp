// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAmend.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Reads the whole file from the start. This moves the position, so tests that check Position must
// do so before calling it.
std::string ReadAll(Tamend& file) {
    std::string bytes(static_cast<size_t>(file.FileSize()), '\0');
    file.Seek(0);
    file.ReadBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

TEST(Tamend, OpenCreatesMissingFileAndWritesSetChanged) {
    testsupport::TempFolder folder;
    Tamend file;
    EXPECT_FALSE(file.Changed());
    ASSERT_TRUE(file.OpenFile(folder.file("new.bin")));
    EXPECT_EQ(file.FileSize(), 0);
    // Creating the file does not count as a change; only writing to it does.
    EXPECT_FALSE(file.Changed());
    ASSERT_TRUE(file.WriteBytes("abc", 3));
    EXPECT_TRUE(file.Changed());
    EXPECT_EQ(file.Position(), 3);
    // A failed open has already closed the file that was open before.
    EXPECT_FALSE(file.OpenFile(""));
    EXPECT_FALSE(file.IsOpen());
}

TEST(Tamend, InsertAtEndAppendsZeros) {
    testsupport::TempFolder folder;
    folder.write("a.bin", "abcd");
    Tamend file;
    ASSERT_TRUE(file.OpenFile(folder.file("a.bin")));
    ASSERT_TRUE(file.InsertBytes(4, 3));
    // The position is left at the start of the new bytes, ready for writing into the gap.
    EXPECT_EQ(file.Position(), 4);
    EXPECT_EQ(ReadAll(file), std::string("abcd\0\0\0", 7));
}

TEST(Tamend, InsertInMiddleShiftsTailAndLeavesZeroGap) {
    testsupport::TempFolder folder;
    folder.write("a.bin", "abcdef");
    Tamend file;
    ASSERT_TRUE(file.OpenFile(folder.file("a.bin")));
    // Two bytes go in at offset 2: "cdef" moves from offset 2 to 4, and the gap is filled with
    // zeros, not with what stood there.
    ASSERT_TRUE(file.InsertBytes(2, 2));
    EXPECT_EQ(file.Position(), 2);
    EXPECT_TRUE(file.Changed());
    EXPECT_EQ(ReadAll(file), std::string("ab\0\0cdef", 8));
    // Offset 20 lies past the end of the eight bytes, so nothing is inserted.
    EXPECT_FALSE(file.InsertBytes(20, 1));
}

TEST(Tamend, RemoveShortensFile) {
    testsupport::TempFolder folder;
    folder.write("a.bin", "abcdef");
    Tamend file;
    ASSERT_TRUE(file.OpenFile(folder.file("a.bin")));
    // Three bytes from offset 1, "bcd", are taken out, and "ef" moves up behind "a".
    ASSERT_TRUE(file.RemoveBytes(1, 3));
    EXPECT_EQ(file.Position(), 1);
    EXPECT_EQ(ReadAll(file), "aef");
    // Only one byte is left from offset 2 on. Asking for five fails and does not remove the part
    // that is there.
    EXPECT_FALSE(file.RemoveBytes(2, 5));
    file.CloseFile();
    EXPECT_EQ(folder.read("a.bin"), "aef");
}

// A tail of several blocks moved by less than a block each way: every block overlaps the next.
TEST(Tamend, InsertAndRemoveMoveALongTailWhole) {
    testsupport::TempFolder folder;
    std::string bytes(3 * 1024 * 1024 + 12345, '\0');
    // The added i / 251 keeps the pattern from simply repeating every 256 bytes, so a block moved
    // to the wrong place shows up.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    folder.write("long.bin", bytes);
    Tamend file;
    ASSERT_TRUE(file.OpenFile(folder.file("long.bin")));
    ASSERT_TRUE(file.InsertBytes(1000, 70001));
    std::string expected = bytes;
    expected.insert(1000, std::string(70001, '\0'));
    // The comparison is made inside EXPECT_TRUE so that a failure does not print megabytes of
    // text.
    EXPECT_TRUE(ReadAll(file) == expected);
    // The removed range is one byte wider than the gap on each side: 1 + 70001 + 1 = 70003,
    // starting at 999.
    ASSERT_TRUE(file.RemoveBytes(999, 70003));
    EXPECT_EQ(file.Position(), 999);
    expected.erase(999, 70003);
    EXPECT_TRUE(ReadAll(file) == expected);
}

TEST(Tamend, SaveCopyAsOwnNameInOtherCaseCopiesNothing) {
    testsupport::TempFolder folder;
    folder.write("Table.dbf", "xyz");
    Tamend file;
    ASSERT_TRUE(file.OpenFile(folder.file("Table.dbf")));
    // The target differs from the open file's name only in case and so counts as the same file.
    // The call reports success without writing.
    EXPECT_TRUE(file.SaveCopyAs(folder.file("TABLE.DBF")));
    EXPECT_TRUE(folder.read("TABLE.DBF").empty());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.SaveCopyAs(folder.file("copy.dbf")));
    EXPECT_EQ(folder.read("copy.dbf"), "xyz");
    EXPECT_TRUE(file.IsOpen());
    // Saving a copy does not switch to it: the object stays open on its first file.
    EXPECT_EQ(file.FileName(), folder.file("Table.dbf"));
}

} // namespace
