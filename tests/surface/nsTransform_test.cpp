// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTransform.h"

#include "base/npWait.h"
#include "surface/nsBlank.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/surface/GridFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

TEST(MakeBlankSurface, EveryCellIsAHeightOf0AndTheTrailerHoldsTheNullValue) {
    testsupport::TempFolder folder;
    const std::string target = folder.file("blank.ter");
    ASSERT_TRUE(MakeBlankSurface(target, 100, 100, -32000, 50, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(target));
    EXPECT_EQ(grid.Columns(), 100);
    EXPECT_EQ(grid.Rows(), 100);
    EXPECT_EQ(grid.Header().cellWidth, 50);
    EXPECT_EQ(grid.NullValue(), -32000);
    EXPECT_EQ(grid.Header().minimum, 0);
    EXPECT_EQ(grid.Header().maximum, 0);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            ASSERT_EQ(Cell(grid, c, r), 0) << c << "," << r;
    EXPECT_FALSE(MakeBlankSurface(folder.file("none.ter"), 0, 10, -999, 50, 0, 0));
    EXPECT_FALSE(MakeBlankSurface(folder.file("none.ter"), 10, 10, -999, 0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.ter")));
}

class ShiftAndMultiplyTest : public ::testing::Test {
protected:
    // 101 x 3 points at cell 10 from (0, 500): heights c, the node (4, 1) null.
    void SetUp() override {
        WriteGrid(m_source, 0, 500, 10, 101, 3, [](int c, int r) { return c == 4 && r == 1 ? -999 : c; });
    }
    testsupport::TempFolder m_folder;
    std::string m_source = m_folder.file("hills.ter");
    std::string m_target = m_folder.file("moved.ter");
};

TEST_F(ShiftAndMultiplyTest, MovesScalesAndMirrorsKeepingNulls) {
    ASSERT_TRUE(ShiftAndMultiplySurface(m_source, m_target, -1, 2, 5, 30, 100));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(grid.Columns(), 101);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.XMin(), 100);
    EXPECT_EQ(grid.XMax(), 2100);
    EXPECT_EQ(grid.YMin(), 530);
    EXPECT_EQ(grid.Header().cellWidth, 20);
    EXPECT_EQ(grid.NullValue(), -999);
    EXPECT_EQ(Cell(grid, 4, 1), -999);
    EXPECT_EQ(Cell(grid, 4, 0), 5 - 4);
    EXPECT_EQ(Cell(grid, 100, 2), 5 - 100);
}

TEST_F(ShiftAndMultiplyTest, ATargetNamingTheSourceReplacesIt) {
    const std::string sameIgnoringCase = m_folder.file("HILLS.TER");
    ASSERT_TRUE(ShiftAndMultiplySurface(m_source, sameIgnoringCase, 2, 1, 0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(sameIgnoringCase));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_source));
    EXPECT_EQ(Cell(grid, 7, 0), 14);
}

TEST_F(ShiftAndMultiplyTest, WritesNothingForANonPositiveScaleOrAStoppedRun) {
    const std::string before = m_folder.read("hills.ter");
    for (const double horizontal : {0.0, -1.0})
        EXPECT_FALSE(ShiftAndMultiplySurface(m_source, m_target, 1, horizontal, 0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(m_target));
    testsupport::QtTestApp();
    ProgressStart(nullptr, "Moving", 1);
    ASSERT_NE(ProgressWindow(), nullptr);
    ProgressWindow()->AbortButtonClick();
    EXPECT_FALSE(ShiftAndMultiplySurface(m_source, m_source, 3, 1, 0, 0, 0));
    ProgressClose();
    EXPECT_EQ(m_folder.read("hills.ter"), before);
}

} // namespace
