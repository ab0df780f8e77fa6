// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFiles.h"

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

using namespace platform;
using testsupport::TempFolder;

namespace {
// Checks private folders, exclusive and unique files and tree removal against real directories.
// The tests plant symbolic links next to a file that must survive, make the calls, then read
// names, permission bits and contents back from the disk. ModeOf serves the permission checks: it
// masks the mode with 0777, so the file type and the set-id and sticky bits do not disturb the
// comparison.
uint32_t ModeOf(const std::string& path) {
    return StatPath(path, false).mode & 0777;
}
} // namespace

TEST(PrivateFolder, IsFreshPrivateAndRemovedWithWhatItHolds) {
    TempFolder parent;
    const std::string victim = parent.write("victim/keep.txt", "keep");
    // Declared outside the block because the names are needed after both folders are destroyed.
    std::set<std::string> paths;
    {
        PrivateFolder first, second;
        ASSERT_TRUE(first.Make(parent.path(), "zip-"));
        ASSERT_TRUE(second.Make(parent.path(), "zip-"));
        EXPECT_NE(first.Path(), second.Path());
        // rfind with start 0 can match only at the beginning, so this tests for a prefix without
        // searching the rest of the path.
        EXPECT_EQ(first.Path().rfind(parent.path() + "zip-", 0), 0u) << first.Path();
        EXPECT_EQ(first.Path().back(), '/');
        EXPECT_EQ(ModeOf(first.Path()), 0700u);
        paths = {first.Path(), second.Path()};
        // What the folder holds goes with it, a link inside without what it points to.
        ASSERT_TRUE(CreateExclusiveFile(first.Path() + "a.txt", "a"));
        // The link sits one level down, so removal has to descend into a subfolder and still stop
        // at the link.
        ASSERT_EQ(::mkdir((first.Path() + "sub").c_str(), 0755), 0);
        ASSERT_EQ(::symlink(parent.file("victim").c_str(), (first.Path() + "sub/link").c_str()), 0);
    }
    for (const auto& path : paths)
        EXPECT_FALSE(StatPath(path, false).exists) << path;
    EXPECT_EQ(parent.read("victim/keep.txt"), "keep");

    PrivateFolder kept;
    ASSERT_TRUE(kept.Make(parent.path(), "back-"));
    // Release gives the folder up: the object forgets the path, so the Remove that follows leaves
    // the directory on disk.
    const std::string path = kept.Release();
    EXPECT_TRUE(kept.Path().empty());
    kept.Remove();
    EXPECT_TRUE(StatPath(path).isFolder);

    PrivateFolder nowhere;
    // Make does not create missing parents. It fails and the object stays unmade.
    EXPECT_FALSE(nowhere.Make(parent.file("missing/deeper"), "x-"));
    EXPECT_FALSE(nowhere.IsMade());
}

TEST(PrivateFiles, ExclusiveFilesRefuseTakenNamesAndLinks) {
    TempFolder folder;
    const std::string victim = folder.write("victim.txt", "keep");
    // A create that followed links would write through planted.txt into victim.txt, hence the
    // check of the victim's text after the refusal.
    ASSERT_EQ(::symlink(victim.c_str(), folder.file("planted.txt").c_str()), 0);
    EXPECT_FALSE(CreateExclusiveFile(folder.file("planted.txt"), "attack"));
    EXPECT_EQ(folder.read("victim.txt"), "keep");
    EXPECT_FALSE(CreateExclusiveFile(victim, "over"));
    EXPECT_EQ(folder.read("victim.txt"), "keep");

    ASSERT_TRUE(CreateExclusiveFile(folder.file("new.txt"), "fresh"));
    EXPECT_EQ(folder.read("new.txt"), "fresh");
    EXPECT_EQ(ModeOf(folder.file("new.txt")), 0600u);
}

TEST(PrivateFiles, UniqueFilesHaveUnpredictableNamesOfTheirOwn) {
    TempFolder folder;
    const std::string first = CreateUniqueFile(folder.path(), "def", ".txt", "ID,25,C,0\r\n");
    const std::string second = CreateUniqueFile(folder.path(), "def", ".txt", "");
    // These must stop the test on failure: on an empty string, size() - 4 below would wrap round
    // and substr would throw.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder.path() + "def", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".txt");
    // Six generated characters stand between the prefix and the four of ".txt", so 3 + 6 + 4 = 13
    // follow the folder's path.
    EXPECT_EQ(first.size(), (folder.path() + "def").size() + 6 + 4);
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(*ReadWholeFile(first), "ID,25,C,0\r\n");
    // Failure is told by an empty path, here because the folder does not exist.
    EXPECT_TRUE(CreateUniqueFile(folder.file("missing/"), "def", ".txt", "").empty());
}

TEST(PrivateFiles, RemoveTreeTakesLinksNotWhatTheyNameAndAnswersWhetherAllIsGone) {
    TempFolder folder;
    folder.write("keep/data.txt", "keep");
    folder.write("tree/a/b.txt", "b");
    ASSERT_EQ(::symlink(folder.file("keep").c_str(), folder.file("tree/a/link").c_str()), 0);
    // This link is itself the argument of a removal, while the one above is met inside the tree.
    ASSERT_EQ(::symlink(folder.file("keep").c_str(), folder.file("top-link").c_str()), 0);
    EXPECT_TRUE(RemoveTree(folder.file("tree/")));
    EXPECT_TRUE(RemoveTree(folder.file("top-link")));
    EXPECT_FALSE(StatPath(folder.file("tree")).exists);
    EXPECT_EQ(folder.read("keep/data.txt"), "keep");
    // A path that was never there counts as success, since the answer is about what is left.
    EXPECT_TRUE(RemoveTree(folder.file("never-there")));
}
