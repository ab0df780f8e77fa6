// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLocks.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::TempFolder;

TEST(FileLocks, AFileIsFreeUntilSomeoneLocksIt) {
    TempFolder folder;
    const std::string path = folder.write("roads.shp", "0123456789");
    EXPECT_TRUE(FileCanBeOpenedForWriting(path));
    {
        AdvisoryFileLock lock(path);
        ASSERT_TRUE(lock.held());
        EXPECT_FALSE(FileCanBeOpenedForWriting(path));
        AdvisoryFileLock second(path);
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
