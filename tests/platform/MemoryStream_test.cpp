// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryStream.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using platform::MemoryStream;

// Checks a byte stream held in memory: reads are cut at the end, writes past it lengthen the
// stream, and its bytes survive saving and loading.
TEST(MemoryStream, ReadsStopAtTheEndAndWritesLengthen) {
    MemoryStream stream(std::string("abcdef"));
    char buffer[8] = {};
    stream.Seek(4);
    EXPECT_EQ(stream.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(stream.Position(), 6);
    stream.Seek(9);
    EXPECT_EQ(stream.Read(buffer, 1), 0);
    // Writing past the end fills the gap with zeros.
    stream.Write("xy", 2);
    // 6 bytes, 3 zeros up to position 9 and 2 written make 11. The length is given because a
    // literal would end at its first zero.
    EXPECT_EQ(stream.Bytes(), std::string("abcdef\0\0\0xy", 11));
    stream.SetSize(3);
    EXPECT_EQ(stream.Bytes(), "abc");
    EXPECT_EQ(stream.Position(), 11);
    stream.Seek(-4);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, FilesInAndOut) {
    testsupport::TempFolder folder;
    MemoryStream stream(std::string("\0\1binary", 8));
    ASSERT_TRUE(stream.SaveToFile(folder.file("s.bin")));
    MemoryStream back;
    ASSERT_TRUE(back.LoadFromFile(folder.file("s.bin")));
    EXPECT_EQ(back.Bytes(), stream.Bytes());
    EXPECT_FALSE(back.LoadFromFile(folder.file("missing.bin")));
    // A failed load drops the 8 bytes held before.
    EXPECT_EQ(back.Size(), 0);
    EXPECT_FALSE(stream.SaveToFile(folder.file("no/folder/s.bin")));
}
