// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsArcGrid.h"

#include "surface/nSurface.h"
#include "tests/formats/TerrainPeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks reading, editing and creating of text grids, partly on TarcGrid itself and partly through
// Tsurface, which picks the format and passes cell access on. Rows are counted from the south
// while the file lists them from the north, so nearly every expected cell value depends on that
// flip. A created grid gets its name on disk only at Close, so the tests close a surface before
// they look at its file. Where GDAL's tools are called, they act as an independent reader or
// writer of the same format.
const char kSmallGrid[] = "ncols 3\r\n"
                          "nrows 2\r\n"
                          "xllcorner 100\r\n"
                          "yllcorner 200\r\n"
                          "cellsize 10\r\n"
                          "NODATA_value -9999\r\n"
                          "1 2 -9999\r\n"
                          "4 5 6\r\n";

TEST(TarcGrid, ReadsASmallGridWithItsNullValueAndRange) {
    testsupport::TempFolder folder;
    Tsurface surface;
    // The type has to be set before Open, which uses it. The extension alone does not settle the
    // format, as the EDX tests also open a file ending in .asc.
    surface.forcedType = Tsurface::kTypeArcAsc;
    ASSERT_TRUE(surface.Open(folder.write("small.asc", kSmallGrid))) << surface.Error();
    EXPECT_EQ(surface.Kind(), Tsurface::kGrid);
    EXPECT_EQ(surface.Columns(), 3);
    EXPECT_EQ(surface.Rows(), 2);
    EXPECT_EQ(surface.NullValue(), -9999);
    // The range leaves the nodata cell out.
    EXPECT_EQ(surface.ZMin(), 1);
    EXPECT_EQ(surface.ZMax(), 6);
    // x maximum is one whole cell beyond the last lattice point.
    EXPECT_EQ(surface.XMin(), 100);
    EXPECT_EQ(surface.XMax(), 130);
    EXPECT_EQ(surface.YMin(), 200);
    EXPECT_EQ(surface.YMax(), 220);
    EXPECT_EQ(surface.CellWidth(), 10);
    // The first value of the file is the north-western cell.
    EXPECT_EQ(surface.CellValue(0, 1), 1);
    EXPECT_EQ(surface.CellValue(2, 1), -9999);
    // Row 0 is the southern row, so the last line of the file supplies it: 4 at column 0 and 6 at
    // column 2.
    EXPECT_EQ(surface.CellValue(0, 0), 4);
    EXPECT_EQ(surface.CellValue(2, 0), 6);
}

TEST(TarcGrid, ReadsHeaderKeysInAnyOrderAndAFiveLineHeader) {
    testsupport::TempFolder folder;
    TarcGrid grid;
    ASSERT_TRUE(
        grid.Open(folder.write("five.grd", "CELLSIZE 2.5\nYLLCORNER -4\nNROWS 1\nXLLCORNER 7\nNCOLS 2\n"
                                           "8 9\n")))
        << grid.error;
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.xMin, 7);
    EXPECT_EQ(grid.yMin, -4);
    EXPECT_EQ(grid.cellWidth, 2.5);
    double value = 0;
    ASSERT_TRUE(grid.ReadCell(value, 1, 0));
    EXPECT_EQ(value, 9);
    // With two columns and one row, column 2 and row -1 lie just outside the lattice; ReadCell
    // reports that by returning false.
    EXPECT_FALSE(grid.ReadCell(value, 2, 0));
    EXPECT_FALSE(grid.ReadCell(value, 0, -1));
}

TEST(TarcGrid, ACutOffGridReadsItsMissingValuesAsNull) {
    testsupport::TempFolder folder;
    std::string text = kSmallGrid;
    text.resize(text.size() - 5); // "5 6\r\n" lost down to "4 "
    TarcGrid grid;
    ASSERT_TRUE(grid.Open(folder.write("cut.asc", text))) << grid.error;
    double value = 0;
    ASSERT_TRUE(grid.ReadCell(value, 0, 0));
    EXPECT_EQ(value, 4);
    // A cell inside the lattice whose text is gone still reads successfully and gives the null
    // value, unlike a cell outside the lattice, where ReadCell fails.
    ASSERT_TRUE(grid.ReadCell(value, 1, 0));
    EXPECT_EQ(value, -9999);
    ASSERT_TRUE(grid.ReadCell(value, 2, 0));
    EXPECT_EQ(value, -9999);
    // Only 1, 2 and 4 are left as real values, so the maximum falls from 6 to 4 and the missing
    // cells do not count.
    EXPECT_EQ(grid.zMax, 4);
}

TEST(TarcGrid, RefusesCountsTheFileCannotHold) {
    testsupport::TempFolder folder;
    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"huge lattice", "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n"},
        {"no columns", "ncols 0\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n"},
        {"no cell size", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 0\n1\n"},
        {"no header", "1 2 3\n4 5 6\n"},
        {"empty", ""},
    };
    // The first row claims 100000 x 100000 cells, ten thousand million, in a file of a few dozen
    // bytes, so the counts have to be held against the file size. Each refusal must also name the
    // file, whatever its cause.
    for (const auto& row : rows) {
        TarcGrid grid;
        EXPECT_FALSE(grid.Open(folder.write("bad.asc", row.text))) << row.label;
        EXPECT_NE(grid.error.find("bad.asc"), std::string::npos) << row.label << ": " << grid.error;
    }
}

TEST(TarcGrid, TwoGridsOpenAtOnceKeepTheirOwnCells) {
    testsupport::TempFolder folder;
    Tsurface first, second;
    first.forcedType = second.forcedType = Tsurface::kTypeArcAsc;
    ASSERT_TRUE(first.Open(folder.write("a.asc", kSmallGrid)));
    ASSERT_TRUE(
        second.Open(folder.write("b.asc", "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n77\n")));
    EXPECT_EQ(first.CellValue(0, 1), 1);
    EXPECT_EQ(second.CellValue(0, 0), 77);
    // Closing one surface must leave the other's file and cells usable, so neither may rest on
    // state shared between grids.
    second.Close();
    EXPECT_EQ(first.CellValue(0, 0), 4);
    EXPECT_EQ(first.CellValue(2, 0), 6);
}

TEST(TarcGrid, WritesACellInPlaceAndLeavesEveryOtherByte) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("edit.asc", "ncols 3\r\nnrows 2\r\nxllcorner 0\r\nyllcorner 0\r\n"
                                                      "cellsize 1\r\nnodata_value -9999\r\n"
                                                      "   1.0   2.0   3.0\r\n   4.0   5.0   6.0\r\n");
    {
        Tsurface surface;
        surface.forcedType = Tsurface::kTypeArcAsc;
        surface.decimals = 1;
        ASSERT_TRUE(surface.Open(path));
        // Each cell here is six characters wide. With one decimal 55.25 becomes "55.2", which is
        // padded to "  55.2" and fits exactly over "   5.0", so no later byte moves. 123456.5
        // needs eight characters and cannot fit.
        ASSERT_TRUE(surface.SetCellValue(1, 0, 55.25));
        EXPECT_DOUBLE_EQ(surface.CellValue(1, 0), 55.2); // what the cell's text now reads
        // Too wide for its six characters with a blank before it: refused, nothing written.
        EXPECT_FALSE(surface.SetCellValue(2, 1, 123456.5));
        EXPECT_FALSE(surface.SetCellValue(3, 0, 1));
        EXPECT_TRUE(surface.Close());
    }
    // Row 0 is the second line of cells, so the change shows there. The two refused calls have
    // left no trace.
    EXPECT_EQ(folder.read("edit.asc"), "ncols 3\r\nnrows 2\r\nxllcorner 0\r\nyllcorner 0\r\n"
                                       "cellsize 1\r\nnodata_value -9999\r\n"
                                       "   1.0   2.0   3.0\r\n   4.0  55.2   6.0\r\n");
}

TEST(TarcGrid, CreatesAGridThatReadsBack) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("new.grd");
    {
        Tsurface surface;
        surface.decimals = 2;
        // The arguments give 4 columns, 3 rows, the corner 1000,2000 and cells of 10 by 10. The
        // last one is 0, yet the surface reports -32766 and writes that to the header. XMax is
        // 1000 + 3 * 10 here, the last lattice point, and not one cell beyond it as in a grid
        // opened for reading.
        ASSERT_TRUE(surface.CreateGrid(path, 4, 1000, 2000, 10, 10, 3, 0)) << surface.Error();
        EXPECT_EQ(surface.NullValue(), -32766);
        EXPECT_EQ(surface.XMax(), 1030);
        EXPECT_EQ(surface.YMax(), 2020);
        // Nothing under the name until the grid is finished.
        EXPECT_FALSE(std::filesystem::exists(path));
        // Each cell gets its own value, so a swapped row or column would show: column 0 of row 2
        // holds 20.25, and the whole grid runs from 0.25 to 23.25.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_TRUE(surface.SetCellValue(c, r, 10 * r + c + 0.25));
        ASSERT_TRUE(surface.Close()) << surface.Error();
    }
    const std::string text = folder.read("new.grd");
    // The northern row is written first, so 20.25 in its ten-character field marks where the
    // header ends. If it were not found, the whole text would be compared and the check would
    // fail.
    EXPECT_EQ(text.substr(0, text.find("     20.25")), "ncols 4\r\nnrows 3\r\nxllcorner 1000.000000\r\n"
                                                       "yllcorner 2000.000000\r\ncellsize 10.00\r\n"
                                                       "nodata_value -32766.00\r\n");
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path));
    EXPECT_EQ(surface.CellValue(0, 2), 20.25);
    EXPECT_EQ(surface.CellValue(3, 0), 3.25);
    EXPECT_EQ(surface.NullValue(), -32766);

    REQUIRE_OGR_TOOL("gdalinfo");
    std::string info;
    ASSERT_TRUE(testsupport::RunOgrTool("gdalinfo", {"-stats", path}, info));
    EXPECT_NE(info.find("Size is 4, 3"), std::string::npos) << info;
    // GDAL's origin is the north-western corner of the area, so its y is 2000 + 3 * 10 = 2030, one
    // cell above the YMax of 2020 seen during creation.
    EXPECT_NE(info.find("Origin = (1000.000000000000000,2030.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("NoData Value=-32766"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum=0.250, Maximum=23.250"), std::string::npos) << info;
}

TEST(TarcGrid, AFractionalCellSizeKeepsItsDecimals) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("fine.grd");
    {
        Tsurface surface;
        // No decimals are set for the surface, so 0.25 must reach the header at a precision of its
        // own. Rounded to one decimal, it would shift every column after the first.
        ASSERT_TRUE(surface.CreateGrid(path, 2, 0, 0, 0.25, 0.25, 2, -9999));
        ASSERT_TRUE(surface.Close());
    }
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path));
    EXPECT_EQ(surface.CellWidth(), 0.25);
}

TEST(TarcGrid, GivesTheCellsGdalGivesHalfACellFromItsCentres) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const std::string source = terrainpeers::WriteSyntheticGrid(folder, "source.asc");
    const std::string fixture = folder.file("fixture.asc");
    // GDAL writes the fixture, so the reader is tested on a header and number layout that our own
    // writer did not produce.
    ASSERT_TRUE(terrainpeers::Translate({"-of", "AAIGrid", source, fixture}));
    const std::vector<terrainpeers::XyzPoint> reference = terrainpeers::GdalXyz(folder, fixture);
    // 7 x 5 cells. Without this check an empty list would let the loop below pass without
    // comparing anything.
    ASSERT_EQ(reference.size(), 35u);
    Tsurface surface;
    surface.forcedType = Tsurface::kTypeArcAsc;
    ASSERT_TRUE(surface.Open(fixture)) << surface.Error();
    ASSERT_EQ(surface.Columns(), 7);
    ASSERT_EQ(surface.Rows(), 5);
    EXPECT_EQ(surface.XMax(), surface.XMin() + 7 * surface.CellWidth());
    for (const terrainpeers::XyzPoint& point : reference) {
        // A centre lies half a cell inside its cell, so the division gives column + 0.5 and floor
        // drops the half: the fourth centre gives 3.5 and so column 3.
        const int column = static_cast<int>(std::floor((point.x - surface.XMin()) / surface.CellWidth()));
        const int row = static_cast<int>(std::floor((point.y - surface.YMin()) / surface.CellHeight()));
        // GDAL lists cell centres; our lattice point is the cell's south-western corner.
        EXPECT_EQ(point.x - (surface.XMin() + column * surface.CellWidth()), surface.CellWidth() / 2);
        EXPECT_EQ(point.y - (surface.YMin() + row * surface.CellHeight()), surface.CellHeight() / 2);
        EXPECT_NEAR(surface.CellValue(column, row), point.z, 1e-9) << column << "," << row;
    }
}

} // namespace
