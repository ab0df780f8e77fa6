// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bIniEdit.h"

#include "base/nIniList.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// While a drawing holds the project, reads trust the parse they found; a rewrite behind the
// profile functions' back (as the numbered-section routines leave it for other readers) shows
// only once the list's file is flushed.
TEST(FlushListFileCache, NextReadSeesTheFileAsOnDisk) {
    testsupport::TempFolder folder;
    const std::string project = folder.write("plan.geo", "[Map]\nlayers=2\n");
    platform::HeldProfileFile hold(project);
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", project);
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", project), "2");
    std::ofstream(project, std::ios::binary | std::ios::trunc) << "[Map]\nlayers=1\n";
    ASSERT_EQ(platform::GetPrivateProfileString("Map", "layers", "", project), "2")
        << "the hold trusts its parse";
    FlushListFileCache();
    EXPECT_EQ(platform::GetPrivateProfileString("Map", "layers", "", project), "1");
    EXPECT_EQ(IniListCount(), 1);
}

} // namespace
