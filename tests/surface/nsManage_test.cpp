// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsManage.h"

#include "base/npWait.h"
#include "tests/support/OgrTool.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/surface/GridFixture.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

// Checks the merge and trim functions on small grids whose heights tell which source node, or
// which source, a result came from. SetUp writes two overlapping grids; several tests overwrite
// the west one with a pattern of their own before calling MergeSurfaces or TrimSurfaceToVector.
// The target is then opened as a grid and its nodes are compared with values worked out from their
// positions. The last test compares a merged grid with a mosaic made by the GDAL tools and is
// skipped where they are not installed.
class MergeSurfacesTest : public ::testing::Test {
protected:
    // Two grids at cell 10 that overlap on 50..100 east: "west" 0..100 x 0..100 at height 1,
    // "east" 50..150 x 0..100 at height 2.
    void SetUp() override {
        WriteGrid(m_west, 0, 0, 10, 11, 11, [](int, int) { return 1; });
        WriteGrid(m_east, 50, 0, 10, 11, 11, [](int, int) { return 2; });
    }
    // Writes a drawing with a single line object, whose extent is what the trim works from. The
    // expectations don't stop the helper, so a failure here is reported and the path is still
    // returned.
    std::string Drawing(const std::string& name, const std::string& coordinates) {
        const std::string path = m_folder.file(name);
        draFileRecPtr file;
        EXPECT_TRUE(CreateDrawingFile(file, path));
        auto line = ObjectFromText(1, coordinates);
        EXPECT_TRUE(WriteDrawingObject(file.get(), line.get()));
        CloseDrawingFile(file);
        return path;
    }
    testsupport::TempFolder m_folder;
    // Members are initialised in the order they are declared, so m_folder has to stay above the
    // paths made from it.
    std::string m_west = m_folder.file("west.ter");
    std::string m_east = m_folder.file("east.ter");
    std::string m_target = m_folder.file("merged.ter");
};

TEST_F(MergeSurfacesTest, TheFirstListedSurfaceWinsWhereSurfacesOverlap) {
    // Both orders are run, so a rule based on position or height instead of list order would fail
    // one of them.
    for (const bool westFirst : {true, false}) {
        SCOPED_TRACE(westFirst ? "west first" : "east first");
        const std::vector<std::string> files =
            westFirst ? std::vector<std::string>{m_west, m_east} : std::vector<std::string>{m_east, m_west};
        // 16 nodes at cell 10 from x = 0 reach x = 150, the right side of east; columns 5 to 10
        // are x = 50..100, the overlap.
        ASSERT_TRUE(MergeSurfaces(files, m_target, 16, 11, -999, 10, 0, 0));
        nsTer::Tter grid;
        ASSERT_TRUE(grid.Open(m_target));
        EXPECT_EQ(grid.Columns(), 16);
        EXPECT_EQ(grid.Rows(), 11);
        EXPECT_EQ(Cell(grid, 0, 5), 1);   // only west
        EXPECT_EQ(Cell(grid, 15, 5), 2);  // only east
        for (int c = 5; c <= 10; ++c)     // shared
            EXPECT_EQ(Cell(grid, c, 3), westFirst ? 1 : 2) << c;
    }
}

TEST_F(MergeSurfacesTest, AWindowBeyondEverySurfaceGivesTheNullValueOutsideThem) {
    // From (-20, -20): columns 0, 1 and rows 0, 1 lie outside both grids.
    ASSERT_TRUE(MergeSurfaces({m_west}, m_target, 5, 5, -5000, 10, -20, -20));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(grid.NullValue(), -5000);
    // Node (0, 4) is the point (-20, 20), left of the grid; (4, 1) is (20, -10), below it; (2, 2)
    // is (0, 0), the first corner node that the grid covers.
    EXPECT_EQ(Cell(grid, 0, 4), -5000);
    EXPECT_EQ(Cell(grid, 4, 1), -5000);
    EXPECT_EQ(Cell(grid, 2, 2), 1);
    EXPECT_EQ(Cell(grid, 4, 4), 1);
    // The height range of the header leaves the null value out.
    EXPECT_EQ(grid.Header().minimum, 1);
    EXPECT_EQ(grid.Header().maximum, 1);
}

TEST_F(MergeSurfacesTest, ACellWidthOf0AndTheUnsetNullTakeTheFirstSurfaces) {
    // Replaces the fixture's west grid with one at cell 25 over 0..100, with its own null value
    // and the column number as height, so that values taken from the source can be told apart from
    // defaults.
    WriteGrid(m_west, 0, 0, 25, 5, 5, [](int c, int) { return c; }, -32767);
    ASSERT_TRUE(MergeSurfaces({m_west}, m_target, 8, 2, kMergeFirstNull, 0, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(grid.Header().cellWidth, 25);
    EXPECT_EQ(grid.NullValue(), -32767);
    // Column 3 at cell 25 is x = 75, which is source column 3; any other cell width would give
    // another height.
    EXPECT_EQ(Cell(grid, 3, 1), 3);
    EXPECT_EQ(Cell(grid, 5, 1), -32767); // x = 125 is beyond the grid
}

TEST_F(MergeSurfacesTest, AFileThatDoesNotOpenCoversNoPoint) {
    const std::string broken = m_folder.write("broken.ter", "not a grid");
    // The two unusable files come first in the list, where they would win if they counted as
    // covering anything. The merge still succeeds.
    ASSERT_TRUE(MergeSurfaces({broken, m_folder.file("absent.ter"), m_east}, m_target, 16, 1, -999, 10, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    // x = 0 is left of east, which starts at 50, so no source is left for this node; column 10 is
    // x = 100, inside it.
    EXPECT_EQ(Cell(grid, 0, 0), -999);
    EXPECT_EQ(Cell(grid, 10, 0), 2);
}

TEST_F(MergeSurfacesTest, ResamplingInPlaceReadsTheWholeSourceFirst) {
    WriteGrid(m_west, 0, 0, 10, 11, 11, [](int c, int r) { return c * 10 + r; });
    // Source and target are the same file, so nodes written before the reading was over would
    // destroy heights still needed.
    ASSERT_TRUE(MergeSurfaces({m_west}, m_west, 6, 6, kMergeFirstNull, 20, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_west));
    EXPECT_EQ(grid.Columns(), 6);
    // Target node (5, 5) is the point (100, 100), source node (10, 10), with height 10 x 10 + 10 =
    // 110.
    EXPECT_EQ(Cell(grid, 5, 5), 110);
    // Target node (2, 3) is the point (40, 60), source node (4, 6), with height 46.
    EXPECT_EQ(Cell(grid, 2, 3), 46);
}

TEST_F(MergeSurfacesTest, AStoppedRunLeavesTheTargetAsItWas) {
    // The progress window is a Qt widget, and Qt needs an application object before a widget is
    // made.
    testsupport::QtTestApp();
    std::ifstream in(m_west, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();
    ProgressStart(nullptr, "Merging", 1);
    ASSERT_NE(ProgressWindow(), nullptr);
    // The stop is asked for before the merge begins, so the run finds it already set.
    ProgressWindow()->AbortButtonClick();
    EXPECT_FALSE(MergeSurfaces({m_west}, m_west, 3, 3, kMergeFirstNull, 0, 0, 0));
    ProgressClose();
    std::ifstream after(m_west, std::ios::binary);
    // The target is also the source, so the bytes must match exactly: a half-written result would
    // have cost the input as well.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        ++files;
    // The two grids from SetUp; a third entry would be a work file left by the stopped run.
    EXPECT_EQ(files, 2);
}

TEST_F(MergeSurfacesTest, TrimToVectorSnapsTheVectorExtentOutwardsToTheCells) {
    WriteGrid(m_west, 0, 0, 50, 101, 101, [](int c, int r) { return c + 1000 * r; });
    // The extent 1012.3..1987.6 widens to 1000..2000 at cell 50, in both directions.
    const std::string drawing = Drawing("area.dra", "1012.3 1012.3, 1987.6 1987.6");
    ASSERT_TRUE(TrimSurfaceToVector(m_west, drawing, m_target));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(grid.XMin(), 1000);
    EXPECT_EQ(grid.YMin(), 1000);
    // The window spans (2000 - 1000) / 50 = 20 cells, and as many nodes are written, so they run
    // from 1000 to 1950.
    EXPECT_EQ(grid.Columns(), 20);
    EXPECT_EQ(grid.Rows(), 20);
    EXPECT_EQ(grid.XMax(), 1950); // one cell short of the window's maximum
    // 1000 / 50 = 20, so the first target node is source node (20, 20) and the last is (39, 39).
    EXPECT_EQ(Cell(grid, 0, 0), 20 + 1000 * 20);
    EXPECT_EQ(Cell(grid, 19, 19), 39 + 1000 * 39);
}

TEST_F(MergeSurfacesTest, TrimToVectorClipsToTheSourceAndRefusesAnEmptyWindow) {
    WriteGrid(m_west, 0, 0, 50, 101, 101, [](int, int) { return 7; });
    // The source covers 0..5000, so the window is cut to x 0..5000 and y 4800..5000: 5000 / 50 =
    // 100 columns and 200 / 50 = 4 rows.
    ASSERT_TRUE(TrimSurfaceToVector(m_west, Drawing("wide.dra", "-300 4800, 6000 7000"), m_target));
    {
        // The block closes the grid before its file is removed below.
        nsTer::Tter grid;
        ASSERT_TRUE(grid.Open(m_target));
        EXPECT_EQ(grid.XMin(), 0);
        EXPECT_EQ(grid.YMin(), 4800);
        EXPECT_EQ(grid.Columns(), 100);
        EXPECT_EQ(grid.Rows(), 4);
    }
    // Takes away the result of the first trim, so that a file found later could come only from a
    // refused call.
    std::filesystem::remove(m_target);
    EXPECT_FALSE(TrimSurfaceToVector(m_west, Drawing("outside.dra", "6000 6000, 7000 7000"), m_target));
    EXPECT_FALSE(std::filesystem::exists(m_target));
    EXPECT_FALSE(TrimSurfaceToVector(m_west, m_folder.file("absent.dra"), m_target));
    EXPECT_FALSE(std::filesystem::exists(m_target));
}

// Node positions and the first-covering rule against GDAL: a mosaic of the same two tiles (GDAL's
// last source wins, so its list is reversed) resampled cubic onto the same lattice.
TEST_F(MergeSurfacesTest, AgreesWithAGdalMosaicOnASmoothSurface) {
    if (testsupport::OgrToolPath("gdalbuildvrt").empty() || testsupport::OgrToolPath("gdalwarp").empty() ||
        testsupport::OgrToolPath("gdal_translate").empty())
        GTEST_SKIP() << "gdalbuildvrt, gdalwarp or gdal_translate is not installed";
    // Smooth and nearly flat, so that two cubic resamplers can be held to a tolerance of 0.05.
    const auto height = [](double x, double y) { return 200 + 0.02 * x + 0.01 * y + 0.00001 * x * y; };
    // Tiles of 21 x 21 points at cell 10: west from (0, 0), east from (150, 0), overlapping.
    const auto tile = [&](const std::string& ter, const std::string& asc, double x0, double offset) {
        WriteGrid(ter, x0, 0, 10, 21, 21, [&](int c, int r) { return height(x0 + 10 * c, 10 * r) + offset; });
        std::ostringstream text;
        // The corner in this text format is the outer edge of the first cell, half a cell before
        // its centre: a node at x0 needs x0 - 5.
        text << std::setprecision(17) << "ncols 21\nnrows 21\nxllcorner " << x0 - 5
             << "\nyllcorner -5\ncellsize 10\nNODATA_value -999\n";
        // The text format lists the northern row first, the reverse of the grid's row order.
        for (int r = 20; r >= 0; --r) {
            for (int c = 0; c < 21; ++c)
                text << (c ? " " : "") << static_cast<float>(height(x0 + 10 * c, 10 * r) + offset);
            text << "\n";
        }
        m_folder.write(asc, text.str());
    };
    tile(m_west, "west.asc", 0, 0);
    tile(m_east, "east.asc", 150, 1000); // the east tile stands 1000 higher: the winner shows
    // Target nodes at 25, 35, ... fall midway between source nodes at multiples of 10, so heights
    // are really interpolated and not just copied.
    ASSERT_TRUE(MergeSurfaces({m_west, m_east}, m_target, 30, 15, -999, 10, 25, 25));
    std::string output;
    ASSERT_TRUE(testsupport::RunOgrTool(
        "gdalbuildvrt", {"-q", m_folder.file("mosaic.vrt"), m_folder.file("east.asc"), m_folder.file("west.asc")},
        output));
    // The target lattice as cell centres: nodes 25 + 10 k.
    ASSERT_TRUE(testsupport::RunOgrTool("gdalwarp", {"-q", "-r", "cubic", "-te", "20", "20", "320", "170", "-tr",
                                                     "10", "10", "-ot", "Float64", m_folder.file("mosaic.vrt"),
                                                     m_folder.file("warped.tif")},
                                        output));
    ASSERT_TRUE(testsupport::RunOgrTool(
        "gdal_translate", {"-q", "-of", "XYZ", m_folder.file("warped.tif"), m_folder.file("warped.xyz")}, output));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    std::ifstream in(m_folder.file("warped.xyz"));
    int compared = 0;
    for (double x = 0, y = 0, z = 0; in >> x >> y >> z;) {
        // Indices come from the printed coordinates, so the order in which the tool lists its
        // points doesn't matter.
        const double column = (x - 25) / 10, row = (y - 25) / 10;
        // Compared exactly: a lattice shifted by half a cell would give a fraction here.
        ASSERT_EQ(column, std::round(column)) << "node positions differ at " << x << "," << y;
        ASSERT_EQ(row, std::round(row));
        // Near the window's edge and the step where the west tile ends, the two kernels differ in
        // how they continue the grid beyond its last node.
        if (x < 45 || x > 295 || y < 45 || y > 145 || (x > 175 && x < 225))
            continue;
        EXPECT_NEAR(Cell(grid, static_cast<int>(column), static_cast<int>(row)), z, 0.05) << x << "," << y;
        ++compared;
    }
    // Guards against a loop that reads or keeps nothing. The filter leaves 22 columns and 11 rows,
    // 242 nodes.
    EXPECT_GT(compared, 50);
}

} // namespace
