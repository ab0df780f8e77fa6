// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileOperations.h"

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::TempFolder;

TEST(FileOperations, RemoveFolderTakesOnlyEmptyRealFolders) {
    TempFolder folder;
    folder.write("full/a.txt", "x");
    ::mkdir(folder.file("empty").c_str(), 0755);
    ASSERT_EQ(::symlink(folder.file("empty").c_str(), folder.file("link").c_str()), 0);
    EXPECT_FALSE(RemoveFolder(folder.file("full")));
    // The link leads to an empty folder, yet it is refused: the link itself is what would be
    // removed, and it is not a folder.
    EXPECT_FALSE(RemoveFolder(folder.file("link")));
    EXPECT_TRUE(StatPath(folder.file("link"), false).isSymlink);
    EXPECT_FALSE(RemoveFolder(folder.file("full/a.txt")));
    EXPECT_TRUE(RemoveFolder(folder.file("empty")));
    EXPECT_FALSE(StatPath(folder.file("empty")).exists);
}

TEST(FileOperations, RenameReplacesALinkInsteadOfFollowingIt) {
    TempFolder folder;
    const std::string victim = folder.write("victim.txt", "keep");
    const std::string part = folder.write("new.part", "new");
    ASSERT_EQ(::symlink(victim.c_str(), folder.file("target.txt").c_str()), 0);
    // A rename acts on the name, so the link gives way to the new file and the file it pointed at
    // keeps its content.
    ASSERT_TRUE(RenamePath(part, folder.file("target.txt")));
    EXPECT_EQ(folder.read("victim.txt"), "keep");
    EXPECT_EQ(folder.read("target.txt"), "new");
    EXPECT_FALSE(StatPath(folder.file("target.txt"), false).isSymlink);
}

TEST(FileOperations, TimesKindsAndResolvedPaths) {
    TempFolder folder;
    const std::string file = folder.write("a.txt", "x");
    ASSERT_TRUE(SetModifiedTime(file, 1700000000));
    // The product is about 1.7e18, which needs the 64-bit factors and still fits below 9.2e18.
    EXPECT_EQ(StatPath(file).modifiedNanoseconds, 1700000000LL * 1000000000LL);
    ASSERT_EQ(::symlink(file.c_str(), folder.file("link").c_str()), 0);
    EXPECT_TRUE(IsRegularFile(file, false));
    EXPECT_TRUE(IsRegularFile(folder.file("link"), true));
    EXPECT_FALSE(IsRegularFile(folder.file("link"), false));
    EXPECT_FALSE(IsRegularFile(folder.path(), true));
    EXPECT_TRUE(IsWritable(file));
    EXPECT_FALSE(IsWritable(folder.file("missing")));
    // Both sides are resolved, since the temporary folder may itself lie behind a link.
    EXPECT_EQ(ResolvedPath(folder.file("link")), ResolvedPath(file));
    // The folder x does not exist, so the path resolves to nothing even though striking out "x/.."
    // as text would lead to a.txt. A single dot is harmless, as the next check shows.
    EXPECT_EQ(ResolvedPath(folder.path() + "x/../a.txt"), "");
    EXPECT_EQ(ResolvedPath(folder.path() + "./a.txt"), ResolvedPath(file));
    EXPECT_EQ(ResolvedPath(folder.file("missing")), "");
}
