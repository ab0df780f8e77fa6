// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_USstate.h"

#include "geodesy/ngLL.h"
#include "platform/FileSystem.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Checks that the zone names loaded from the table in the program folder equal the converter's own
// state plane zones, and that a folder without the table gives an empty list.
TEST(ZoneNameList, ListsTheConvertersZones) {
    TempFolder folder;
    ScopedProgramFolders folders(folder.path());
    ASSERT_TRUE(platform::CopyFileReplacing(US_STATE_TABLE, folder.file("usState.dbf")));
    ac_USstate::TstatePlane list;
    list.LoadZoneNames();
    EXPECT_TRUE(list.TableExists());
    TgLL converter;
    EXPECT_EQ(list.ZoneNames(), converter.StatePlaneZones());
    EXPECT_EQ(list.ZoneCount(), static_cast<int32_t>(list.ZoneNames().size()));
    EXPECT_GT(list.ZoneCount(), 100);
}

// No table is copied into the folder here, so the load must end with the flag false and nothing
// listed.
TEST(ZoneNameList, MissingTableGivesAnEmptyList) {
    TempFolder folder;
    ScopedProgramFolders folders(folder.path());
    ac_USstate::TstatePlane list;
    list.LoadZoneNames();
    EXPECT_FALSE(list.TableExists());
    EXPECT_EQ(list.ZoneCount(), 0);
    EXPECT_TRUE(list.ZoneNames().empty());
}

} // namespace
