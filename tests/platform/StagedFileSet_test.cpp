// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StagedFileSet.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

using namespace platform;
using testsupport::TempFolder;

namespace {

// Tests a save that replaces several files as one set, including saves killed part way. Members
// are added by final path, filled through a handle or by temporary name, and put in place by
// Commit; a set destroyed without it leaves the old files. The list of renames left by a killed
// commit lets a later open or save of a member finish the work. Folder listings are compared as
// well as contents, because a leftover temporary file would show up there.
std::vector<std::string> SortedEntries(const TempFolder& folder) {
    auto entries = FolderEntries(folder.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool Put(const StagedFileSet& set, int member, const std::string& bytes) {
    return WriteHandle(set.Handle(member), bytes.data(), static_cast<int64_t>(bytes.size()));
}

TEST(StagedFileSet, PutsEveryMemberInPlaceOnlyWhenCommitted) {
    TempFolder folder;
    folder.write("roads.shp", "old main");
    folder.write("roads.shx", "old index");
    {
        // This set goes out of scope without Commit, which must remove its temporary files and
        // leave both old contents alone.
        StagedFileSet set;
        // Add returns the member's index, counted from 0, which Handle and TemporaryPath take
        // later.
        ASSERT_EQ(set.Add(folder.file("roads.shp")), 0);
        ASSERT_EQ(set.Add(folder.file("roads.shx")), 1);
        ASSERT_TRUE(Put(set, 0, "lost main"));
    }
    EXPECT_EQ(SortedEntries(folder), (std::vector<std::string>{"roads.shp", "roads.shx"}));
    EXPECT_EQ(folder.read("roads.shp"), "old main");

    StagedFileSet set;
    ASSERT_EQ(set.Add(folder.file("roads.shp")), 0);
    ASSERT_EQ(set.Add(folder.file("roads.shx")), 1);
    ASSERT_EQ(set.Add(folder.file("roads.dbf")), 2);
    ASSERT_TRUE(Put(set, 0, "new main"));
    ASSERT_TRUE(Put(set, 1, "new index"));
    // A writer by name replaces its temporary file with one of its own.
    ASSERT_TRUE(ReplaceFileContent(set.TemporaryPath(2), "new table"));
    EXPECT_TRUE(set.Commit());
    EXPECT_EQ(folder.read("roads.shp"), "new main");
    EXPECT_EQ(folder.read("roads.shx"), "new index");
    EXPECT_EQ(folder.read("roads.dbf"), "new table");
    EXPECT_EQ(SortedEntries(folder), (std::vector<std::string>{"roads.dbf", "roads.shp", "roads.shx"}));
    EXPECT_FALSE(set.Commit()) << "nothing is left to commit";
}

// The state a kill between the renames leaves: the list of renames, one member renamed, the
// other still under its temporary name.
struct HalfReplaced {
    // Each rename in the list is a temporary name, a tab and a final name, between a fixed first
    // line and an end line. The temporary file listed for roads.mif is absent, which marks that
    // rename as done; the one for roads.mid still holds the new bytes.
    explicit HalfReplaced(const TempFolder& folder) {
        folder.write("roads.mif", "new mif");
        folder.write("roads.mid", "old mid");
        folder.write(".roads.mid.Qw12Er.part", "new mid");
        folder.write(".roads.set.part", "file set\n.roads.mif.As34Df.part\troads.mif\n"
                                        ".roads.mid.Qw12Er.part\troads.mid\nend\n");
    }
};

TEST(StagedFileSet, TheNextOpenOfAnyMemberCompletesAReplaceAKillCutShort) {
    for (const char* opened : {"roads.mif", "roads.mid"}) {
        TempFolder folder;
        HalfReplaced state(folder);
        // Adding 6 skips "roads.", so opening roads.mid expects "new mid".
        EXPECT_EQ(ReadWholeFile(folder.file(opened)).value_or(""), std::string("new ") + (opened + 6));
        EXPECT_EQ(folder.read("roads.mid"), "new mid") << opened;
        EXPECT_EQ(SortedEntries(folder), (std::vector<std::string>{"roads.mid", "roads.mif"})) << opened;
    }
    // A save of one member completes the set before its own file is written.
    TempFolder folder;
    HalfReplaced state(folder);
    ASSERT_TRUE(ReplaceFileContent(folder.file("roads.mif"), "newer mif"));
    EXPECT_EQ(folder.read("roads.mid"), "new mid");
    EXPECT_EQ(folder.read("roads.mif"), "newer mif");
}

TEST(StagedFileSet, AListThatIsNotWholeOrNotOursRenamesNothing) {
    struct Row {
        const char* label;
        const char* list;
    };
    // Each list breaks one rule, so its rename must not run even though the file it would move
    // exists.
    const Row rows[] = {
        {"cut short", "file set\n.roads.mid.Qw12Er.part\troads.mid\n"},
        {"no first line", ".roads.mid.Qw12Er.part\troads.mid\nend\n"},
        {"a path out of the folder", "file set\n.roads.mid.Qw12Er.part\t../roads.mid\nend\n"},
        {"not a temporary file", "file set\nroads.mif\troads.mid\nend\n"},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        folder.write("roads.mif", "mif");
        folder.write("roads.mid", "old mid");
        folder.write(".roads.mid.Qw12Er.part", "new mid");
        folder.write(".roads.set.part", row.list);
        EXPECT_EQ(ReadWholeFile(folder.file("roads.mid")).value_or(""), "old mid") << row.label;
        EXPECT_EQ(folder.read("roads.mif"), "mif") << row.label;
    }
}

TEST(StagedFileSet, AKilledCommitLeavesTheOldSetOrTheNew) {
    TempFolder folder;
    const std::string main = folder.file("roads.shp");
    const std::string index = folder.file("roads.shx");
    // Runs the save in a child, killed after the delay (never when negative); its time.
    const auto save = [&](int64_t delayMicroseconds) {
        EXPECT_TRUE(ReplaceFileContent(main, "old main"));
        EXPECT_TRUE(ReplaceFileContent(index, "old index"));
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        // The child reports through the files alone: _exit ends it without running the exit
        // handlers and the remaining tests that fork copied.
        if (child == 0) {
            StagedFileSet set;
            if (set.Add(main) == 0 && set.Add(index) == 1 && Put(set, 0, "new main") && Put(set, 1, "new index"))
                set.Commit();
            ::_exit(0);
        }
        // A finished child keeps its process number until waitpid, so a late kill cannot hit
        // another process.
        if (delayMicroseconds >= 0) {
            ::usleep(static_cast<useconds_t>(delayMicroseconds));
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const int64_t duration = save(-1);
    ASSERT_EQ(ReadWholeFile(main).value_or(""), "new main");
    int old = 0;
    int fresh = 0;
    constexpr int rounds = 60;
    // Round 0 kills at once, round 50 after the measured duration and round 59 after 1.18 times
    // that, so both outcomes should turn up.
    for (int round = 0; round < rounds; ++round) {
        // Kills spread from before the commit to a little after it.
        save(duration * round / (rounds - 10));
        // ReadWholeFile completes a replace that was cut short, so the pair is compared as a later
        // reader would find it.
        const std::string mainNow = ReadWholeFile(main).value_or("");
        const std::string indexNow = ReadWholeFile(index).value_or("");
        // The first four bytes are "old " or "new "; the rest differs between the two members.
        ASSERT_EQ(mainNow.substr(0, 4), indexNow.substr(0, 4)) << "round " << round;
        (mainNow == "old main" ? old : fresh) += 1;
    }
    EXPECT_GT(old, 0);
    EXPECT_GT(fresh, 0);
}

} // namespace
