// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

TEST(FileLock, UnopenableLockFileHoldsNothing) {
    TempFolder folder;
    const platform::FileLock lock(folder.file("missing folder/shared.lock"));
    EXPECT_FALSE(lock.held());
}
