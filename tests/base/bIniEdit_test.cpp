// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bIniEdit.h"

#include "base/nIniList.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace {

// Rewrites the file in place with the same size and the same modification time, as a rewrite
// within one second can look to a cache that goes by size and time.
void RewriteUnnoticed(const std::string& path, const std::string& content) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FlushListFileCache, NextReadSeesTheFileAsOnDisk) {
    testsupport::TempFolder folder;
    const std::string project = folder.write("plan.geo", "[Map]\nlayers=2\n");
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", project);
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", project), "2");
    RewriteUnnoticed(project, "[Map]\nlayers=1\n");
    FlushListFileCache();
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", project), "1");
    EXPECT_EQ(IniListCount(), 1);
}

} // namespace
