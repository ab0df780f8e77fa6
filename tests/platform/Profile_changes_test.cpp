// SPDX-License-Identifier: GPL-3.0-or-later
// A cached file is read again after every way it can change behind the cache: the trust that
// spares a warm read its check of the disk must never outlive a change.
#include "platform/FileChangeNotices.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>

using namespace platform;
using testsupport::TempFolder;

namespace {

bool AppendTo(const std::string& path, const std::string& bytes) {
    const int handle = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (handle < 0)
        return false;
    const bool written = ::write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(handle) == 0 && written;
}

// Writes the bytes over the file's own inode, keeping its size and its time: only the notice of
// the write tells the change.
bool OverwriteKeepingSizeAndTime(const std::string& path, const std::string& bytes) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return false;
    const int handle = ::open(path.c_str(), O_WRONLY);
    if (handle < 0)
        return false;
    const bool written =
        ::pwrite(handle, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    const bool timed = ::futimens(handle, times) == 0;
    return ::close(handle) == 0 && written && timed;
}

struct ChangeCase {
    const char* label;
    // Changes the file at "sub/t.ini" or "top/deep/t.ini" (each "[a]\nk=1\n") so that the key
    // reads 2.
    std::function<bool(const TempFolder&)> change;
    // Where the reads name the file, within the folder.
    const char* readAs = "sub/t.ini";
    const char* key = "k";
};

} // namespace

TEST(ProfileChanges, EveryWayOfChangingACachedFileIsSeenByTheNextRead) {
    const ChangeCase cases[] = {
        {"rewritten in place, same size",
         [](const TempFolder& f) { return !f.write("sub/t.ini", "[a]\nk=2\n").empty(); }},
        {"bytes changed with size and time put back",
         [](const TempFolder& f) { return OverwriteKeepingSizeAndTime(f.file("sub/t.ini"), "[a]\nk=2\n"); }},
        {"appended to", [](const TempFolder& f) { return AppendTo(f.file("sub/t.ini"), "j=2\n"); },
         "sub/t.ini", "j"},
        {"replaced by a rename",
         [](const TempFolder& f) {
             f.write("sub/new.tmp", "[a]\nk=2\n");
             return ::rename(f.file("sub/new.tmp").c_str(), f.file("sub/t.ini").c_str()) == 0;
         }},
        {"written through a hard link in another folder",
         [](const TempFolder& f) {
             ::mkdir(f.file("other").c_str(), 0755);
             return ::link(f.file("sub/t.ini").c_str(), f.file("other/t.ini").c_str()) == 0 &&
                    OverwriteKeepingSizeAndTime(f.file("other/t.ini"), "[a]\nk=2\n");
         }},
        {"its folder moved away and another put in its place",
         [](const TempFolder& f) {
             f.write("next/t.ini", "[a]\nk=2\n");
             return ::rename(f.file("sub").c_str(), f.file("old").c_str()) == 0 &&
                    ::rename(f.file("next").c_str(), f.file("sub").c_str()) == 0;
         }},
        {"the folder above moved away and another put in its place",
         [](const TempFolder& f) {
             f.write("next/deep/t.ini", "[a]\nk=2\n");
             return ::rename(f.file("top").c_str(), f.file("old").c_str()) == 0 &&
                    ::rename(f.file("next").c_str(), f.file("top").c_str()) == 0;
         },
         "top/deep/t.ini"},
        {"read through a symbolic link that is pointed elsewhere",
         [](const TempFolder& f) {
             f.write("next/t.ini", "[a]\nk=2\n");
             return ::unlink(f.file("link").c_str()) == 0 &&
                    ::symlink(f.file("next").c_str(), f.file("link").c_str()) == 0;
         },
         "link/t.ini"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.write("sub/t.ini", "[a]\nk=1\n");
        folder.write("top/deep/t.ini", "[a]\nk=1\n");
        ASSERT_EQ(::symlink(folder.file("sub").c_str(), folder.file("link").c_str()), 0);
        const std::string file = folder.file(c.readAs);
        // Warm: the second read finds the parse of the first.
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1") << c.label;
        EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1") << c.label;
        ASSERT_TRUE(c.change(folder)) << c.label;
        EXPECT_EQ(ReadProfileValue(file, "a", c.key), "2") << c.label;
    }
}

TEST(ProfileChanges, ARemovedFileReadsAsMissingAndAnotherThreadSeesChangesAtOnce) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    std::remove(file.c_str());
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), std::nullopt);

    // The notices reach the main thread; another thread checks the disk on every read.
    folder.write("t.ini", "[a]\nk=1\n");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    std::vector<std::optional<std::string>> seen;
    std::thread reader([&] {
        EXPECT_FALSE(FileChangeNoticesReachThisThread());
        for (int round = 2; round <= 4; ++round) {
            ReadProfileValue(file, "a", "k");
            OverwriteKeepingSizeAndTime(file, "[a]\nk=" + std::to_string(round) + "\n");
            seen.push_back(ReadProfileValue(file, "a", "k"));
        }
    });
    reader.join();
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"2", "3", "4"}));
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "4");
}

// The child of a fork shares the parent's watch, whose notices go to the parent only: it must
// not trust what the parent trusted.
TEST(ProfileChanges, AChildOfAForkSeesChangesMadeAfterTheFork) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=1\n");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "1");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[1]);
        char byte = 0;
        const bool told = ::read(ready[0], &byte, 1) == 1;
        const bool after = ReadProfileValue(file, "a", "k") == "2";
        // Trusted now through the child's own watch, which reports the next change.
        const bool again = ReadProfileValue(file, "a", "k") == "2";
        OverwriteKeepingSizeAndTime(file, "[a]\nk=3\n");
        const bool own = ReadProfileValue(file, "a", "k") == "3";
        ::_exit(told && after && again && own ? 0 : 1);
    }
    ::close(ready[0]);
    ASSERT_TRUE(OverwriteKeepingSizeAndTime(file, "[a]\nk=2\n"));
    ASSERT_EQ(::write(ready[1], "x", 1), 1);
    ::close(ready[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadProfileValue(file, "a", "k"), "3");
}

// A folder that changes all the time stops being watched for a while; its files are then checked
// on every read, and the reads stay right through the change of ways.
TEST(ProfileChanges, ReadsInAFolderThatChangesAllTheTimeStayRight) {
    TempFolder folder;
    const std::string file = folder.write("t.ini", "[a]\nk=000\n");
    const std::string quiet = folder.write("quiet/q.ini", "[a]\nk=1\n");
    int right = 0;
    for (int round = 1; round <= 400; ++round) {
        char value[4];
        std::snprintf(value, sizeof value, "%03d", round);
        folder.write("noise" + std::to_string(round % 7), "x");
        ASSERT_TRUE(OverwriteKeepingSizeAndTime(file, std::string("[a]\nk=") + value + "\n"));
        right += ReadProfileValue(file, "a", "k") == value;
        right += ReadProfileValue(quiet, "a", "k") == "1";
    }
    EXPECT_EQ(right, 800);
    OverwriteKeepingSizeAndTime(quiet, "[a]\nk=2\n");
    EXPECT_EQ(ReadProfileValue(quiet, "a", "k"), "2");
}
