// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadSRTM.h"

#include "surface/nSurface.h"
#include "tests/formats/TerrainPeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// The height the test tile holds at file row r (from the north) and column c.
int TileHeight(int column, int fileRow) {
    // The heights run from -500 to 2499, so negative values occur and none equals the null value
    // -32768. Column and row have different factors so that swapping them is noticed: (1, 0) gives
    // -493 and (0, 1) gives -487.
    return (column * 7 + fileRow * 13) % 3000 - 500;
}

std::string Tile(int n) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(2 * n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // The height becomes a signed 16-bit value first and then an unsigned one, so that the
            // shift below works on plain bits: -500 turns into 0xfe0c.
            const auto code = static_cast<uint16_t>(static_cast<int16_t>(TileHeight(c, r)));
            // Tiles are big-endian, high byte first: -500 is stored as fe 0c.
            bytes.push_back(static_cast<char>(code >> 8));
            bytes.push_back(static_cast<char>(code & 0xff));
        }
    }
    return bytes;
}

TEST(Tsrtm, ATileTakesItsPlaceFromItsNameAndItsSizeFromItsLength) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("S34W071.hgt", Tile(1201));
    // 2 bytes x 1201 x 1201. The file has no header, so this length is all the reader has to find
    // the 1201 rows and columns.
    ASSERT_EQ(std::filesystem::file_size(path), 2884802u);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path)) << surface.Error();
    EXPECT_EQ(surface.FileType(), 79);
    EXPECT_EQ(surface.Columns(), 1201);
    EXPECT_EQ(surface.Rows(), 1201);
    // The name gives the south-west corner, 34 south and 71 west, both negative; the tile reaches
    // one degree east and north from there.
    EXPECT_EQ(surface.XMin(), -71);
    EXPECT_EQ(surface.XMax(), -70);
    EXPECT_EQ(surface.YMin(), -34);
    EXPECT_EQ(surface.YMax(), -33);
    // 1201 points span one degree, which leaves 1200 steps between them.
    EXPECT_DOUBLE_EQ(surface.CellWidth(), 1.0 / 1200);
    EXPECT_EQ(surface.NullValue(), -32768);
    // Cell (0, 0) is the first value of the last row of the file.
    EXPECT_EQ(surface.CellValue(0, 0), TileHeight(0, 1200));
    EXPECT_EQ(surface.CellValue(0, 1200), TileHeight(0, 0));
    EXPECT_EQ(surface.CellValue(1200, 1200), TileHeight(1200, 0));
    // Surface rows count from the south and file rows from the north: row 300 is file row 1200 -
    // 300 = 900.
    EXPECT_EQ(surface.CellValue(17, 300), TileHeight(17, 900));
}

TEST(Tsrtm, NamesOfEveryQuarterOfTheWorld) {
    testsupport::TempFolder folder;
    // West and south give negative numbers, zero is allowed with either letter, and small letters
    // are read like capitals.
    const struct {
        const char* name;
        double x, y;
    } rows[] = {
        {"N51E000.hgt", 0, 51}, {"n05e179.hgt", 179, 5}, {"S01E010.hgt", 10, -1}, {"N00W001.hgt", -1, 0}};
    for (const auto& row : rows) {
        Tsrtm tile;
        ASSERT_TRUE(tile.Open(folder.write(row.name, Tile(3)))) << row.name << ": " << tile.error;
        EXPECT_EQ(tile.xMin, row.x) << row.name;
        EXPECT_EQ(tile.yMin, row.y) << row.name;
        // Three points across one degree are two steps of 0.5, so the small tile is enough to
        // check the size as well.
        EXPECT_EQ(tile.cellWidth, 0.5) << row.name;
    }
}

TEST(Tsrtm, RefusesTilesWithoutAPlaceOrCells) {
    testsupport::TempFolder folder;
    // Each row has one fault only: the first has good bytes under a name without a place, the
    // others a good name over bytes that make no grid.
    const struct {
        const char* label;
        const char* name;
        std::string bytes;
    } rows[] = {
        {"no place in the name", "tile.hgt", Tile(3)},
        {"one cell: no cell size", "N10E010.hgt", Tile(1)},
        {"empty", "N10E010.hgt", ""},
        // 2 x 3 x 3 bytes less one: the rounded n asks for more than the file holds.
        {"cut short", "N10E010.hgt", Tile(3).substr(0, 17)},
    };
    for (const auto& row : rows) {
        Tsrtm tile;
        EXPECT_FALSE(tile.Open(folder.write(row.name, row.bytes))) << row.label;
        EXPECT_FALSE(tile.error.empty()) << row.label;
    }
}

TEST(Tsrtm, GivesTheHeightsGdalReadsAtTheCorners) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const std::string path = folder.write("S34W071.hgt", Tile(1201));
    Tsurface surface;
    ASSERT_TRUE(surface.Open(path));
    // The windows are column, row, width and height, with rows counted from the north: the first
    // is the south-west corner, the second the north-east one. 1195 + 6 = 1201 reaches exactly to
    // the edge, where a shift by one row or column would show.
    for (const auto& window : {std::vector<std::string>{"0", "1195", "6", "6"}, {"1195", "0", "6", "6"}}) {
        const std::string part = folder.file("part.tif");
        ASSERT_TRUE(
            terrainpeers::Translate({"-srcwin", window[0], window[1], window[2], window[3], path, part}));
        const std::vector<terrainpeers::XyzPoint> reference = terrainpeers::GdalXyz(folder, part);
        ASSERT_EQ(reference.size(), 36u);
        for (const terrainpeers::XyzPoint& point : reference) {
            // The position is turned back into a lattice index by the surface's own origin and
            // cell size, so a wrong placement fails here before any height is compared.
            const double column = (point.x - surface.XMin()) / surface.CellWidth();
            const double row = (point.y - surface.YMin()) / surface.CellHeight();
            // GDAL's cell centres are our lattice points.
            ASSERT_NEAR(column, std::round(column), 1e-6);
            ASSERT_NEAR(row, std::round(row), 1e-6);
            EXPECT_EQ(
                surface.CellValue(static_cast<int>(std::round(column)), static_cast<int>(std::round(row))),
                point.z);
        }
    }
}

} // namespace
