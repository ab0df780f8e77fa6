// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLocks.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::TempFolder;

namespace {

// True when another open of the file could take the lock at once. Two opens of one file hold
// separate flock locks, so this sees a lock held in the same process too.
bool LockIsFree(const std::string& path) {
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (handle < 0)
        return false;
    const bool free = ::flock(handle, LOCK_EX | LOCK_NB) == 0;
    ::close(handle);
    return free;
}

} // namespace

TEST(FileLocks, AFileIsFreeUntilSomeoneLocksIt) {
    TempFolder folder;
    const std::string path = folder.write("roads.shp", "0123456789");
    EXPECT_TRUE(FileCanBeOpenedForWriting(path));
    {
        FileLock lock(path, FileLock::TryExistingFile);
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(FileCanBeOpenedForWriting(path));
        FileLock second(path, FileLock::TryExistingFile);
        EXPECT_FALSE(second.held());
    }
    EXPECT_TRUE(FileCanBeOpenedForWriting(path));
    EXPECT_EQ(folder.read("roads.shp"), "0123456789");
}

TEST(FileLocks, ARecordLockCountsAsUse) {
    TempFolder folder;
    const std::string path = folder.write("roads.dbf", "abc");
    const int handle = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(handle, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(handle, F_SETLK, &lock), 0);
    EXPECT_FALSE(FileCanBeOpenedForWriting(path));
    ::close(handle);
    EXPECT_TRUE(FileCanBeOpenedForWriting(path));
}

TEST(FileLocks, MissingFilesFoldersAndPipesCannotBeOpenedForWriting) {
    TempFolder folder;
    EXPECT_FALSE(FileCanBeOpenedForWriting(folder.file("missing.shp")));
    EXPECT_FALSE(FileCanBeOpenedForWriting(folder.path()));
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(FileCanBeOpenedForWriting(pipe));
}

TEST(FileLock, HoldsTheLockForItsLifetime) {
    TempFolder folder;
    const std::string path = folder.file("shared.lock");
    {
        const platform::FileLock lock(path);
        EXPECT_TRUE(lock.held());
        EXPECT_FALSE(LockIsFree(path));
    }
    EXPECT_TRUE(LockIsFree(path));
}

// A guarded read-modify-write calls routines that take the same lock again (every ini write
// does); the holding thread must not wait for itself, and the lock stays until the outer ends.
TEST(FileLock, TheHoldingThreadNestsOthersWait) {
    TempFolder folder;
    const std::string path = folder.file("shared.lock");
    std::atomic<bool> taken{false};
    std::thread other;
    {
        const platform::FileLock outer(path);
        ASSERT_TRUE(outer.held());
        {
            const platform::FileLock inner(path);
            EXPECT_TRUE(inner.held());
            EXPECT_EQ(inner.handle(), outer.handle());
        }
        EXPECT_FALSE(LockIsFree(path));
        other = std::thread([&] {
            const platform::FileLock lock(path);
            taken = lock.held();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(taken.load());
    }
    other.join();
    EXPECT_TRUE(taken.load());
    EXPECT_TRUE(LockIsFree(path));
}

TEST(FileLock, UnopenableLockFileHoldsNothing) {
    TempFolder folder;
    const platform::FileLock lock(folder.file("missing folder/shared.lock"));
    EXPECT_FALSE(lock.held());
}
