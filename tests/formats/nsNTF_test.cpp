// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsNTF.h"

#include "surface/nSurface.h"
#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Opens small NTF files written to a temporary folder, once through Tsurface for the header
// numbers and cells and directly through Tntf for the work grid and the error text. Opening a grid
// leaves a work file on disk for as long as the reader lives. A file of contours has no grid to
// convert, so Open returns false and leaves its reason in error.
TEST(Tntf, ConvertsTheTerrainModelIntoAWorkGrid) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("dtm.ntf", testsupport::LandrangerGrid());
    std::string work;
    {
        Tsurface surface;
        ASSERT_TRUE(surface.Open(path)) << surface.Error();
        EXPECT_EQ(surface.FileType(), 9);
        EXPECT_EQ(surface.Columns(), 2);
        EXPECT_EQ(surface.Rows(), 3);
        EXPECT_EQ(surface.XMin(), 400000);
        EXPECT_EQ(surface.YMin(), 100000);
        EXPECT_EQ(surface.CellWidth(), 50);
        EXPECT_EQ(surface.NullValue(), -999);
        EXPECT_EQ(surface.CellValue(0, 0), 10);
        // With 2 columns and 3 rows, (0, 2) is in range only if the column comes first.
        EXPECT_EQ(surface.CellValue(0, 2), 30);
        EXPECT_EQ(surface.CellValue(1, 1), 50);
        Tntf second;
        ASSERT_TRUE(second.Open(path));
        // The path is copied to the outer string because second is destroyed before the last
        // check.
        work = second.WorkGrid();
        EXPECT_TRUE(std::filesystem::exists(work));
    }
    // Both readers have gone out of scope, which must have deleted the work file.
    EXPECT_FALSE(std::filesystem::exists(work));
}

TEST(Tntf, RefusesAFileWithoutAHeightGrid) {
    testsupport::TempFolder folder;
    Tntf dem;
    EXPECT_FALSE(dem.Open(folder.write("lines.ntf", testsupport::Contours("OS_PANORAMA_CON"))));
    EXPECT_NE(dem.error.find("no height grid"), std::string::npos) << dem.error;
}

} // namespace
