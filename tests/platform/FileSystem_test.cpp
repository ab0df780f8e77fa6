// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

using namespace platform;
using testsupport::TempFolder;

namespace {

std::string NameOfTemporary(const std::string& path) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so a bare name comes back
    // whole.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

TEST(FileSystem, NativePathTurnsStoredWindowsPathsIntoPathsOfThisSystem) {
    TempFolder folder;
    folder.write("Maps/Roads.DRA", "x");
    // The folder's path ends with a slash, so names are appended directly here and in the tests
    // below.
    EXPECT_EQ(NativePath(folder.path() + "maps\\roads.dra"), folder.path() + "Maps/Roads.DRA");
    EXPECT_EQ(NativePath(folder.path() + "Maps/Roads.DRA"), folder.path() + "Maps/Roads.DRA");
    // A missing name keeps its spelling; the folders on the way are still matched.
    EXPECT_EQ(NativePath(folder.path() + "MAPS/new.dra"), folder.path() + "Maps/new.dra");
    // As written: the separators only, the case untouched.
    EXPECT_EQ(NativePathAsWritten(folder.path() + "maps\\roads.dra"), folder.path() + "maps/roads.dra");
    // Even as written, the fixed scratch folder becomes the system's temporary folder, while
    // another drive just loses its letter.
    EXPECT_EQ(NativePathAsWritten("c:\\temp\\debug\\a.dra"), SystemTempFolder() + "debug/a.dra");
    EXPECT_EQ(NativePathAsWritten("D:\\Maps\\x.dra"), "/Maps/x.dra");
}

// Missing names are looked up without case from a listing of their folder that is kept while the
// folder does not change: a file made, removed or renamed there is seen at the next look-up.
TEST(FileSystem, CaseLookUpSeesEveryChangeOfAFolderItListedBefore) {
    testsupport::TempFolder folder;
    folder.write("Roads.DRA", "r");
    // Sets the folder's modified time back an hour and leaves its access time alone. Making,
    // renaming or removing a file moves that time to now again, which is the sign that a kept
    // listing is out of date.
    const auto settle = [&] {
        // A folder that changed in the last seconds is listed afresh at every look-up; one
        // changed long ago is listed once.
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.path().c_str(), times, 0), 0);
    };
    settle();
    EXPECT_TRUE(StatPath(folder.file("roads.dra")).exists);
    // A miss is asked for on purpose: the name must not stay unknown once the file is made on the
    // next line.
    EXPECT_FALSE(StatPath(folder.file("lakes.dra")).exists);
    folder.write("Lakes.DRA", "l");
    EXPECT_TRUE(StatPath(folder.file("lakes.dra")).exists) << "a file made after the listing";
    settle();
    EXPECT_TRUE(StatPath(folder.file("LAKES.dra")).exists);
    ASSERT_EQ(::rename(folder.file("Roads.DRA").c_str(), folder.file("Tracks.DRA").c_str()), 0);
    EXPECT_FALSE(StatPath(folder.file("roads.dra")).exists) << "a file renamed after the listing";
    EXPECT_EQ(NativePath(folder.file("tracks.dra")), folder.file("Tracks.DRA"));
    settle();
    ASSERT_EQ(::unlink(folder.file("Lakes.DRA").c_str()), 0);
    EXPECT_FALSE(StatPath(folder.file("lakes.dra")).exists) << "a file removed after the listing";
}

TEST(FileSystem, MakingAFileNeverReplacesOneOfAnotherCase) {
    TempFolder folder;
    folder.write("Maps/Roads.dra", "the user's roads");
    // For a file about to be made only the folders are matched without case; the last name stays
    // as asked, unlike in NativePath, which would answer the existing Roads.dra.
    EXPECT_EQ(NativePathForCreate(folder.path() + "maps\\roads.dra"), folder.path() + "Maps/roads.dra");
    EXPECT_EQ(NativePathForCreate(folder.path() + "Maps/Roads.dra"), folder.path() + "Maps/Roads.dra");

    // Truncating is the dangerous case: matched without case, this open would empty the user's
    // Roads.dra.
    const int handle = OpenFileHandle(folder.path() + "MAPS/roads.dra", OpenMode::CreateTruncate);
    ASSERT_GE(handle, 0);
    EXPECT_TRUE(WriteHandle(handle, "made", 4));
    CloseHandle(handle);
    EXPECT_TRUE(ReplaceFileContent(folder.path() + "maps/ROADS.DRA", "replaced"));
    EXPECT_EQ(folder.read("Maps/Roads.dra"), "the user's roads");
    EXPECT_EQ(folder.read("Maps/roads.dra"), "made");
    // Three files now differ only in case, so the test needs a file system that tells case apart.
    EXPECT_EQ(folder.read("Maps/ROADS.DRA"), "replaced");
}

TEST(FileSystem, FixedWindowsScratchFolderIsTheSystemTemporaryFolder) {
    EXPECT_EQ(NativePath("c:\\temp\\debug\\a.dra"), SystemTempFolder() + "debug/a.dra");
    EXPECT_EQ(NativePath("C:\\TEMP"), SystemTempFolder());
    // A folder whose name merely begins with "temp", on another drive, is an ordinary path and
    // only loses its drive letter.
    EXPECT_EQ(NativePath("d:\\templates\\x"), "/templates/x");
}

TEST(FileSystem, ReplaceFileContentKeepsModeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder.write("a.ini", "old");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(ReplaceFileContent(path, "new content"));
    EXPECT_EQ(folder.read("a.ini"), "new content");
    // The mask leaves the nine permission bits, so 0600 must come back exactly. Content put in
    // place as a new file would lose them unless they were carried over.
    EXPECT_EQ(StatPath(path).mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
}

TEST(FileSystem, ReplaceFileContentWritesThroughASymbolicLink) {
    TempFolder folder;
    const std::string real = folder.write("real.ini", "old");
    const std::string link = folder.file("link.ini");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    // A rename onto the link would replace the link itself, so the write has to go to the file it
    // points at.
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
        // The target and the temporary file lie side by side in one folder, where a rename can
        // swap them.
        EXPECT_EQ(FolderEntries(folder.path()).size(), 2u);
    }
    // The first staged file went out of scope without a commit: its temporary is gone and the
    // target was never touched.
    EXPECT_EQ(folder.read("out.dra"), "old");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);

    StagedFile staged;
    ASSERT_TRUE(staged.Open(path));
    ASSERT_TRUE(WriteHandle(staged.Handle(), "new", 3));
    EXPECT_TRUE(staged.Commit());
    EXPECT_FALSE(staged.IsOpen());
    // A second commit has nothing left to put in place, so it answers false and leaves the result
    // of the first.
    EXPECT_FALSE(staged.Commit());
    EXPECT_EQ(folder.read("out.dra"), "new");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
}

TEST(FileSystem, StagedFileRemovesTemporariesOfKilledWritersOnly) {
    TempFolder folder;
    const std::string path = folder.write("out.dra", "old");
    // A writer killed before its commit leaves its temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StagedFile staged;
        // SIGKILL ends the child before any destructor can tidy up. The exit below is reached only
        // when staging failed, and the parent then sees a normal exit instead of a signal.
        if (staged.Open(path) && WriteHandle(staged.Handle(), "torn", 4))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Waiting makes sure that the writer is dead before the next one decides whose temporaries may
    // go.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    folder.write(".out.dra.backup", "the user's own");
    // The three are out.dra, the torn temporary and the backup, whose name starts like a temporary
    // but does not end like one.
    ASSERT_EQ(FolderEntries(folder.path()).size(), 3u);

    // A writer still at work keeps its temporary file while the next one starts.
    StagedFile living;
    ASSERT_TRUE(living.Open(path));
    ASSERT_TRUE(WriteHandle(living.Handle(), "busy", 4));
    StagedFile next;
    ASSERT_TRUE(next.Open(path));
    auto entries = FolderEntries(folder.path());
    std::sort(entries.begin(), entries.end());
    // The four are out.dra, the backup and one temporary for each of the two open writers.
    EXPECT_EQ(entries.size(), 4u) << "the killed writer's file goes, the living writer's stays";
    EXPECT_TRUE(std::find(entries.begin(), entries.end(), ".out.dra.backup") != entries.end());
    ASSERT_TRUE(WriteHandle(next.Handle(), "new", 3));
    EXPECT_TRUE(next.Commit());
    EXPECT_TRUE(living.Commit());
    // Each commit replaces the target whole, so the later one wins: "new" was in place for a
    // moment and "busy" took over.
    EXPECT_EQ(folder.read("out.dra"), "busy");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 2u);
}

TEST(FileSystem, OpeningAFileRemovesTheTemporariesKilledWritersLeftOfIt) {
    TempFolder folder;
    const std::string roads = folder.write("roads.dra", "roads");
    folder.write("rivers.dra", "rivers");
    folder.write(".roads.dra.Ab12Cd.part", "torn roads");
    folder.write(".rivers.dra.Xy34Zw.part", "torn rivers");
    folder.write(".roads.dra.backup", "the user's own");
    // A temporary is named with a dot, the file's name, six characters and ".part"; eight
    // characters in the middle make this one the user's file.
    folder.write(".roads.dra.toolong1.part", "the user's own too");
    StagedFile living;
    ASSERT_TRUE(living.Open(roads));
    ASSERT_TRUE(WriteHandle(living.Handle(), "busy", 4));

    // Opening for reading is enough to clear away the leftovers; no new save is needed.
    const int handle = OpenFileHandle(roads, OpenMode::Read);
    ASSERT_GE(handle, 0);
    CloseHandle(handle);
    auto entries = FolderEntries(folder.path());
    std::sort(entries.begin(), entries.end());
    // Left are the two data files, the rivers temporary, the two files of the user and the living
    // writer's temporary.
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), ".roads.dra.Ab12Cd.part"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), ".rivers.dra.Xy34Zw.part"), 1)
        << "only the opened file's own are removed";
    EXPECT_EQ(std::count(entries.begin(), entries.end(), NameOfTemporary(living.TemporaryPath())), 1)
        << "a living writer keeps its file";

    // The next open of the other file, in a folder that changed meanwhile, takes its own.
    ASSERT_TRUE(living.Commit());
    EXPECT_EQ(ReadWholeFile(folder.file("rivers.dra")).value_or(""), "rivers");
    EXPECT_FALSE(StatPath(folder.file(".rivers.dra.Xy34Zw.part")).exists);
    EXPECT_EQ(folder.read(".roads.dra.backup"), "the user's own");
}

TEST(FileSystem, TemporariesNestedInAKilledWritersTemporaryGoWithIt) {
    // A set of files staged inside a staged save of "live.shp": the inner writer's temporary is
    // named after the outer one's.
    TempFolder folder;
    const std::string live = folder.write("live.shp", "old");
    // Each level adds a dot in front and six characters with ".part" behind: .live.shp.Ab12Cd.part
    // is the outer temporary and this is the one made for it. The outer file itself is not there,
    // so the name alone must show that these belong to live.shp.
    folder.write("..live.shp.Ab12Cd.part.Ef34Gh.part", "torn inner");
    folder.write("...live.shp.Ab12Cd.part.Ef34Gh.part.Ij56Kl.part", "torn innermost");
    folder.write("..other.shp.Ab12Cd.part.Ef34Gh.part", "another file's");
    StagedFile save;
    ASSERT_TRUE(save.Open(live));
    ASSERT_TRUE(WriteHandle(save.Handle(), "new", 3));
    ASSERT_TRUE(save.Commit());
    auto entries = FolderEntries(folder.path());
    std::sort(entries.begin(), entries.end());
    // Sorting makes the comparison independent of the order in which the folder is listed; a dot
    // sorts before a letter.
    EXPECT_EQ(entries, (std::vector<std::string>{"..other.shp.Ab12Cd.part.Ef34Gh.part", "live.shp"}));
}

TEST(FileSystem, ReplaceByRenamePutsTheFileInPlace) {
    TempFolder folder;
    const std::string target = folder.write("a.dbf", "old");
    const std::string built = folder.write("a.dbf.new", "new");
    EXPECT_TRUE(ReplaceByRename(built, target));
    EXPECT_EQ(folder.read("a.dbf"), "new");
    EXPECT_EQ(FolderEntries(folder.path()).size(), 1u);
    // A missing source must fail before the target is touched.
    EXPECT_FALSE(ReplaceByRename(folder.file("missing"), target));
    EXPECT_EQ(folder.read("a.dbf"), "new");
}

TEST(FileSystem, FreeSpaceIsKnownForAFileNotYetMade) {
    TempFolder folder;
    // Neither of the two folders exists, so the answer has to come from one higher up that does.
    const auto free = FreeSpaceAt(folder.file("not/yet/there.dra"));
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
}
