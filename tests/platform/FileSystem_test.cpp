// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using testsupport::TempFolder;

TEST(FileSystem, NativePathTurnsStoredWindowsPathsIntoPathsOfThisSystem) {
    TempFolder folder;
    folder.write("Maps/Roads.DRA", "x");
    EXPECT_EQ(NativePath(folder.path() + "maps\\roads.dra"), folder.path() + "Maps/Roads.DRA");
    EXPECT_EQ(NativePath(folder.path() + "Maps/Roads.DRA"), folder.path() + "Maps/Roads.DRA");
    // A missing name keeps its spelling; the folders on the way are still matched.
    EXPECT_EQ(NativePath(folder.path() + "MAPS/new.dra"), folder.path() + "Maps/new.dra");
    // As written: the separators only, the case untouched.
    EXPECT_EQ(NativePathAsWritten(folder.path() + "maps\\roads.dra"), folder.path() + "maps/roads.dra");
    EXPECT_EQ(NativePathAsWritten("c:\\temp\\debug\\a.dra"), SystemTempFolder() + "debug/a.dra");
    EXPECT_EQ(NativePathAsWritten("D:\\Maps\\x.dra"), "/Maps/x.dra");
}

TEST(FileSystem, FixedWindowsScratchFolderIsTheSystemTemporaryFolder) {
    EXPECT_EQ(NativePath("c:\\temp\\debug\\a.dra"), SystemTempFolder() + "debug/a.dra");
    EXPECT_EQ(NativePath("C:\\TEMP"), SystemTempFolder());
    EXPECT_EQ(NativePath("d:\\templates\\x"), "/templates/x");
}

TEST(FileSystem, ReplaceFileContentKeepsModeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder.write("a.ini", "old");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(ReplaceFileContent(path, "new content"));
    EXPECT_EQ(folder.read("a.ini"), "new content");
    EXPECT_EQ(StatPath(path).mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
}

TEST(FileSystem, ReplaceFileContentWritesThroughASymbolicLink) {
    TempFolder folder;
    const std::string real = folder.write("real.ini", "old");
    const std::string link = folder.file("link.ini");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_TRUE(ReplaceFileContent(link, "new"));
    EXPECT_TRUE(StatPath(link, false).isSymlink);
    EXPECT_EQ(folder.read("real.ini"), "new");
}

TEST(FileSystem, ReplaceFileContentFailsInAMissingFolder) {
    TempFolder folder;
    EXPECT_FALSE(ReplaceFileContent(folder.file("no/such/a.ini"), "x"));
}

TEST(FileSystem, StagedFileReplacesTheTargetOnlyWhenCommitted) {
    TempFolder folder;
    const std::string path = folder.write("out.dra", "old");
    {
        StagedFile staged;
        ASSERT_TRUE(staged.Open(path));
        ASSERT_TRUE(WriteHandle(staged.Handle(), "lost", 4));
        EXPECT_EQ(FolderEntries(folder.path()).size(), 2u);
    }
    EXPECT_EQ(folder.read("out.dra"), "old");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);

    StagedFile staged;
    ASSERT_TRUE(staged.Open(path));
    ASSERT_TRUE(WriteHandle(staged.Handle(), "new", 3));
    EXPECT_TRUE(staged.Commit());
    EXPECT_FALSE(staged.IsOpen());
    EXPECT_FALSE(staged.Commit());
    EXPECT_EQ(folder.read("out.dra"), "new");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
}

TEST(FileSystem, FreeSpaceIsKnownForAFileNotYetMade) {
    TempFolder folder;
    const auto free = FreeSpaceAt(folder.file("not/yet/there.dra"));
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
}
