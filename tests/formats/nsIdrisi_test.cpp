// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsIdrisi.h"

#include "surface/nSurface.h"
#include "tests/formats/TerrainPeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Checks rasters that come as two files, the cells in .rst and their description in .rdc, both
// when read and when created. Documentation writes a description with a fixed extent and value
// range, and it must be on disk under the same base name before the raster is opened. Binary cells
// are read as they stand, while a text raster is first converted into a temporary work grid that
// belongs to its Trst object. The cells start with the northern row, but rows are numbered from
// the south.
std::string Documentation(int columns, int rows, const std::string& fileType, const std::string& dataType) {
    return "file format : IDRISI Raster A.1\ndata type   : " + dataType + "\nfile type   : " + fileType +
           "\ncolumns     : " + std::to_string(columns) + "\nrows        : " + std::to_string(rows) +
           "\nmin. X      : 0\nmax. X      : 20\nmin. Y      : 100\nmax. Y      : 110\n"
           "min. value  : -5\nmax. value  : 300\n";
}

TEST(Trst, ReadsBinaryRastersOfEachCellType) {
    testsupport::TempFolder folder;
    const struct {
        const char* label;
        const char* dataType;
        // The strings are built with an explicit length because a zero byte would otherwise end
        // them. Six cells of one, two and four bytes make 6, 12 and 24.
        std::string cells; // three columns, two rows, the northern row first
        double northWest, southEast;
    } rows[] = {
        {"bytes", "byte", std::string("\x01\x02\x03\x04\x05\xff", 6), 1, 255},
        {"integers", "integer", std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\xfb\xff", 12), 1, -5},
        {"reals", "real",
         std::string("\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40"
                     "\x00\x00\x80\x40\x00\x00\xa0\x40\x00\x00\x20\xc1",
                     24),
         1, -10},
    };
    for (const auto& row : rows) {
        // Each pass overwrites the same pair of files, and the description goes first because Open
        // needs it to know the size and type of the cells.
        folder.write("dem.rdc", Documentation(3, 2, "binary", row.dataType));
        Tsurface surface;
        ASSERT_TRUE(surface.Open(folder.write("dem.rst", row.cells))) << row.label << ": " << surface.Error();
        EXPECT_EQ(surface.Columns(), 3) << row.label;
        EXPECT_EQ(surface.Rows(), 2) << row.label;
        // The extent runs from the first lattice point to the last, so three columns over 0 to 20
        // are 20 / 2 = 10 apart, and XMax is 20 with no extra cell.
        EXPECT_EQ(surface.CellWidth(), 10) << row.label;
        EXPECT_EQ(surface.CellHeight(), 10) << row.label;
        EXPECT_EQ(surface.XMax(), 20) << row.label;
        // The range comes from the description: none of the three sets of cells contains 300.
        EXPECT_EQ(surface.ZMin(), -5) << row.label;
        EXPECT_EQ(surface.ZMax(), 300) << row.label;
        // The first cell of the file is column 0 of the upper row, the last is column 2 of row 0.
        // The expected 255 and -5 show that bytes are read as unsigned and integers as signed.
        EXPECT_EQ(surface.CellValue(0, 1), row.northWest) << row.label;
        EXPECT_EQ(surface.CellValue(2, 0), row.southEast) << row.label;
    }
}

TEST(Trst, RefusesARasterWithoutItsDocumentationOrItsCells) {
    testsupport::TempFolder folder;
    Trst lone;
    EXPECT_FALSE(lone.Open(folder.write("lone.rst", std::string(6, '\0'))));
    // The message has to name the description that was not found, not just the raster.
    EXPECT_NE(lone.error.find("lone.rdc"), std::string::npos) << lone.error;
    folder.write("short.rdc", Documentation(3, 2, "binary", "real"));
    Trst cut;
    // Six real cells need 24 bytes, so 23 is one too few, and a binary raster is refused outright.
    EXPECT_FALSE(cut.Open(folder.write("short.rst", std::string(23, '\0'))));
    folder.write("huge.rdc", Documentation(100000, 100000, "ascii", "real"));
    Trst huge;
    // Ten thousand million cells are announced and two are there. The claim must be refused before
    // a work grid of that size is made.
    EXPECT_FALSE(huge.Open(folder.write("huge.rst", "1\n2\n")));
}

TEST(Trst, ConvertsATextRasterIntoAWorkGridOfItsOwn) {
    testsupport::TempFolder folder;
    folder.write("text.rdc", Documentation(3, 2, "ascii", "real"));
    folder.write("other.rdc", Documentation(3, 2, "ascii", "integer"));
    // Held by pointer so that it can be destroyed in the middle of the test while the second
    // raster stays open.
    auto first = std::make_unique<Trst>();
    Trst second;
    ASSERT_TRUE(first->Open(folder.write("text.rst", "1\n2.5\n3\n4\n5\n6\n"))) << first->error;
    ASSERT_TRUE(second.Open(folder.write("other.rst", "7\n8\n9\n10\n11\n"))) << second.error; // cut short
    // Both rasters are open at once, so each needs a work grid with a name of its own; with a
    // shared one the second conversion would overwrite the cells of the first.
    EXPECT_NE(first->TextGrid(), second.TextGrid());
    double value = 0;
    // The text holds one cell per line, northern row first: the second value, 2.5, is column 1 of
    // row 1, and the fourth is column 0 of row 0.
    ASSERT_TRUE(first->ReadCell(value, 1, 1));
    EXPECT_EQ(value, 2.5);
    ASSERT_TRUE(first->ReadCell(value, 0, 0));
    EXPECT_EQ(value, 4);
    ASSERT_TRUE(second.ReadCell(value, 1, 1));
    EXPECT_EQ(value, 8);
    ASSERT_TRUE(second.ReadCell(value, 0, 0));
    EXPECT_EQ(value, 10);
    // Only five of the six values are in the file, so the last cell, column 2 of row 0, reads as
    // -999. A short text raster is thus filled up where a short binary one is refused.
    ASSERT_TRUE(second.ReadCell(value, 2, 0));
    EXPECT_EQ(value, -999);
    // The name is copied first because the object that holds it is gone after the reset, and its
    // work grid has to go with it.
    const std::string work = first->TextGrid();
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(work));
}

TEST(Trst, CreatesARasterAndItsDocumentation) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("made.rst");
    {
        Tsurface surface;
        ASSERT_TRUE(surface.CreateGrid(path, 4, 1000, 2000, 10, 10, 3, -999)) << surface.Error();
        // Before any cell the range is empty: the minimum 9.9e32, the maximum -9.9e32.
        const std::string early = folder.read("made.rdc");
        // The description can already be read before Close, unlike a new text grid, which has no
        // file under its name until then. The labels are 14 characters long, hence the offset at
        // which the numbers start.
        const size_t minimum = early.find("min. value  : ");
        const size_t maximum = early.find("max. value  : ");
        ASSERT_NE(minimum, std::string::npos) << early;
        ASSERT_NE(maximum, std::string::npos) << early;
        EXPECT_DOUBLE_EQ(std::stod(early.substr(minimum + 14)), 9.9e32);
        EXPECT_DOUBLE_EQ(std::stod(early.substr(maximum + 14)), -9.9e32);
        // The two cells replace the empty range: it ends as -2 to 7.5, and the description holds
        // these numbers once the surface is closed.
        ASSERT_TRUE(surface.SetCellValue(0, 2, 7.5));
        ASSERT_TRUE(surface.SetCellValue(3, 0, -2));
        ASSERT_TRUE(surface.Close()) << surface.Error();
    }
    EXPECT_EQ(folder.read("made.rdc"), "file format : IDRISI Raster A.1\r\n"
                                       "file title  : Kartolo image\r\n"
                                       "data type   : real\r\n"
                                       "file type   : binary\r\n"
                                       "columns     : 4\r\n"
                                       "rows        : 3\r\n"
                                       "ref. system : plane\r\n"
                                       "ref. units  : m\r\n"
                                       "unit dist   : 1.0000000\r\n"
                                       "min. X      : 1000.0000000\r\n"
                                       "max. X      : 1030.0000000\r\n"
                                       "min. Y      : 2000.0000000\r\n"
                                       "max. Y      : 2020.0000000\r\n"
                                       "pos'n error : unknown\r\n"
                                       "resolution  : unknown\r\n"
                                       "min. value  : -2.0000000\r\n"
                                       "max. value  : 7.5000000\r\n"
                                       "display min : -2.0000000\r\n"
                                       "display max : 7.5000000\r\n"
                                       "value units : unspecified\r\n"
                                       "value error : unknown\r\n"
                                       "flag value  : 0.0000000\r\n"
                                       "flag def'n  : none\r\n"
                                       "legend cats : 0\r\n"
                                       "lineage     : file created by Kartolo from:\r\n"
                                       "lineage     : made.rst\r\n");
    // 4 x 3 cells of four bytes each, so the file has its full size although only two cells were
    // set.
    EXPECT_EQ(std::filesystem::file_size(path), 48u);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path)) << surface.Error();
    EXPECT_EQ(surface.CellValue(0, 2), 7.5);
    EXPECT_EQ(surface.CellValue(3, 0), -2);
    // A cell that was never set reads as 0, even though -999 was passed to CreateGrid.
    EXPECT_EQ(surface.CellValue(1, 1), 0);

    REQUIRE_OGR_TOOL("gdalinfo");
    std::string info;
    ASSERT_TRUE(testsupport::RunOgrTool("gdalinfo", {"-stats", path}, info));
    EXPECT_NE(info.find("Size is 4, 3"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum=-2.000, Maximum=7.500"), std::string::npos) << info;
}

TEST(Trst, GivesTheCellsGdalListsForItsRaster) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const std::string source = terrainpeers::WriteSyntheticGrid(folder, "source.asc");
    const std::string fixture = folder.file("fixture.rst");
    ASSERT_TRUE(terrainpeers::Translate({"-of", "RST", source, fixture}));
    const std::vector<terrainpeers::XyzPoint> reference = terrainpeers::GdalXyz(folder, fixture);
    ASSERT_EQ(reference.size(), 35u);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(fixture)) << surface.Error();
    ASSERT_EQ(surface.Columns(), 7);
    ASSERT_EQ(surface.Rows(), 5);
    // The documented extent: lattice points from min. X to max. X.
    EXPECT_EQ(surface.XMin(), 1000);
    EXPECT_EQ(surface.XMax(), 1070);
    // The same seven columns are 10 wide for GDAL, but here the extent of 70 is divided by the six
    // steps between lattice points, which gives about 11.67.
    EXPECT_DOUBLE_EQ(surface.CellWidth(), 70.0 / 6);
    // GDAL lists the cells row by row from the north, as the file holds them.
    for (size_t i = 0; i < reference.size(); ++i) {
        // Cells are matched by their place in the list, since the two cell widths differ and
        // positions would not agree. Entry 0 is column 0 of row 4, entry 34 is column 6 of row 0.
        const int column = static_cast<int>(i % 7);
        const int row = 4 - static_cast<int>(i / 7);
        EXPECT_NEAR(surface.CellValue(column, row), reference[i].z, 1e-4) << column << "," << row;
    }
}

} // namespace
