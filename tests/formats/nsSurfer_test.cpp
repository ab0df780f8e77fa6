// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsSurfer.h"

#include "surface/nSurface.h"
#include "tests/formats/TerrainPeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens short lists of x, y, z points and checks the lattice worked out from them: spacing,
// extent, null value, height range and cells. The points carry no header, so the spacing comes
// from the first two of them and the size from the extent. Tsurface shows what callers see, while
// Tsurfer used directly exposes the fields, the error text and the work file. The last tests write
// a grid and read it back, and compare the cells with GDAL's listing of the same file.
TEST(Tsurfer, ALatticeOfTenMetresGivesTenMetreCellsAndMissingPointsReadZero) {
    testsupport::TempFolder folder;
    // Three columns by two rows from (500, 700); the point (520, 700) is left out.
    const std::string path = folder.write("hill.xyz", "500 710 5.5\n510\t710\t6\n520,710,7\n"
                                                      "500 700 1\n  510   700   -2.5\r\n");
    Tsurface surface;
    // The text mixes blanks, tabs, commas, leading spaces and both kinds of line ending, and all
    // of them must parse alike.
    ASSERT_TRUE(surface.Open(path)) << surface.Error();
    EXPECT_EQ(surface.FileType(), 61);
    EXPECT_EQ(surface.CellWidth(), 10);
    EXPECT_EQ(surface.CellHeight(), 10);
    EXPECT_EQ(surface.Columns(), 3);
    EXPECT_EQ(surface.Rows(), 2);
    EXPECT_EQ(surface.XMin(), 500);
    EXPECT_EQ(surface.XMax(), 520);
    EXPECT_EQ(surface.YMin(), 700);
    EXPECT_EQ(surface.YMax(), 710);
    EXPECT_EQ(surface.NullValue(), -999);
    EXPECT_EQ(surface.ZMin(), -2.5);
    EXPECT_EQ(surface.ZMax(), 7);
    // Rows count from the south: y 710 is row (710 - 700) / 10 = 1, although the file lists that
    // row first.
    EXPECT_EQ(surface.CellValue(0, 1), 5.5);
    EXPECT_EQ(surface.CellValue(2, 1), 7);
    EXPECT_EQ(surface.CellValue(1, 0), -2.5);
    // The gap reads 0 and not the null value -999, so by value alone it looks like a real height
    // between -2.5 and 7.
    EXPECT_EQ(surface.CellValue(2, 0), 0); // missing from the file
}

TEST(Tsurfer, TheFirstPointsGiveTheSpacingEvenDownAColumn) {
    testsupport::TempFolder folder;
    Tsurfer grid;
    // The first two points share x = 0, so the spacing of 5 can come only from their difference in
    // y.
    ASSERT_TRUE(grid.Open(folder.write("column.xyz", "0 0 1\n0 5 2\n5 0 3\n5 5 -1200\n"))) << grid.error;
    EXPECT_EQ(grid.cellWidth, 5);
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 2);
    // A height below -999 becomes the null value and stays out of the range.
    EXPECT_EQ(grid.nullValue, -1200);
    // Only the heights 1, 2 and 3 count; taking in -1200 would drag the minimum down to the null
    // value.
    EXPECT_EQ(grid.zMin, 1);
    EXPECT_EQ(grid.zMax, 3);
}

TEST(Tsurfer, RefusesCoincidentFirstPointsAndLatticesFarBeyondItsPoints) {
    testsupport::TempFolder folder;
    Tsurfer same;
    // The first two points are no distance apart, and the usable third point does not rescue the
    // file.
    EXPECT_FALSE(same.Open(folder.write("same.xyz", "1 1 1\n1 1 2\n2 2 3\n")));
    EXPECT_EQ(same.error, "invalid xyz file");
    Tsurfer one;
    EXPECT_FALSE(one.Open(folder.write("one.xyz", "1 1 1\n")));
    EXPECT_EQ(one.error, "invalid xyz file");
    // Two points a millimetre apart and one a kilometre away: a million cells for three points.
    Tsurfer sparse;
    // An extent of 1000 at a spacing of 0.001 means about a million steps along each axis.
    EXPECT_FALSE(sparse.Open(folder.write("sparse.xyz", "0 0 1\n0.001 0 1\n1000 1000 1\n")));
    EXPECT_NE(sparse.error.find("sparse.xyz"), std::string::npos) << sparse.error;
}

TEST(Tsurfer, TwoGridsOpenAtOnceKeepTheirOwnCells) {
    testsupport::TempFolder folder;
    Tsurfer first, second;
    ASSERT_TRUE(first.Open(folder.write("a.xyz", "0 0 1\n1 0 2\n")));
    // The second grid is opened before the first is read, so a shared work file would make cell
    // (1, 0) of the first read 9 instead of 2.
    ASSERT_TRUE(second.Open(folder.write("b.xyz", "0 0 8\n1 0 9\n")));
    EXPECT_NE(first.WorkFile(), second.WorkFile());
    double value = 0;
    ASSERT_TRUE(first.ReadCell(value, 1, 0));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(second.ReadCell(value, 1, 0));
    EXPECT_EQ(value, 9);
}

TEST(Tsurfer, AWrittenGridReadsBackWithItsDecimals) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("made.xyz");
    {
        Tsurface surface;
        // Cells of a tenth of a degree: whole numbers would put every point on its neighbour.
        ASSERT_TRUE(surface.CreateGrid(path, 3, -71.5, -34, 0.1, 0.1, 2, -999)) << surface.Error();
        ASSERT_TRUE(surface.SetCellValue(0, 1, 12.75));
        ASSERT_TRUE(surface.SetCellValue(2, 0, -3));
        // Columns run from 0 to 2, so column 3 is refused and not wrapped into the next row.
        EXPECT_FALSE(surface.SetCellValue(3, 0, 1));
        ASSERT_TRUE(surface.Close()) << surface.Error();
    }
    const std::string text = folder.read("made.xyz");
    // The north-west point comes first, so cell (0, 1) leads the file. Each number is
    // right-aligned in seven characters, with one blank between numbers and a CR LF at the end.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "  -71.5   -33.9   12.75\r\n");
    EXPECT_NE(text.find("  -71.3     -34      -3\r\n"), std::string::npos) << text;
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path)) << surface.Error();
    EXPECT_EQ(surface.Columns(), 3);
    EXPECT_EQ(surface.Rows(), 2);
    // The spacing is a difference of decimals such as -71.4 and -71.5, which binary numbers don't
    // hold exactly, hence the tolerance.
    EXPECT_NEAR(surface.CellWidth(), 0.1, 1e-9);
    EXPECT_EQ(surface.CellValue(0, 1), 12.75);
    EXPECT_EQ(surface.CellValue(2, 0), -3);
    // This cell was never set; after the round trip it reads 0, not the -999 given to CreateGrid.
    EXPECT_EQ(surface.CellValue(1, 0), 0);
}

TEST(Tsurfer, GivesTheCellsGdalListsForTheSyntheticGrid) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const std::string source = terrainpeers::WriteSyntheticGrid(folder, "source.asc");
    const std::string fixture = folder.file("fixture.xyz");
    ASSERT_TRUE(terrainpeers::Translate({"-of", "XYZ", source, fixture}));
    const std::vector<terrainpeers::XyzPoint> reference = terrainpeers::GdalXyz(folder, fixture);
    // Seven columns by five rows; a short listing would otherwise let the loop below pass with
    // cells unchecked.
    ASSERT_EQ(reference.size(), 35u);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(fixture)) << surface.Error();
    ASSERT_EQ(surface.Columns(), 7);
    ASSERT_EQ(surface.Rows(), 5);
    // The lattice points are the points of the file.
    EXPECT_EQ(surface.XMin(), 1005);
    EXPECT_EQ(surface.YMax(), 2045);
    for (const terrainpeers::XyzPoint& point : reference) {
        // Rounding to the nearest index keeps a quotient just below a whole number from falling
        // into the cell before. At a spacing of 10, x = 1025 gives (1025 - 1005) / 10 = column 2.
        const int column = static_cast<int>(std::lround((point.x - surface.XMin()) / surface.CellWidth()));
        const int row = static_cast<int>(std::lround((point.y - surface.YMin()) / surface.CellHeight()));
        EXPECT_EQ(surface.XMin() + column * surface.CellWidth(), point.x);
        EXPECT_NEAR(surface.CellValue(column, row), point.z, 1e-9) << column << "," << row;
    }
}

} // namespace
