// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_NationalGrid.h"

#include "base/nUnits.h"

#include <GeographicLib/OSGB.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

struct TileCase {
    const char* name;
    bool valid;
    double xmin = 0, ymin = 0, size = 0; // kilometres
};

// The corners follow the grid's own rule: the digits after the letters are the easting's, then
// the northing's, each from the 10 km digit down.
const TileCase kTiles[] = {
    {"SU", true, 400, 100, 100},
    {"SU12", true, 410, 120, 20}, // a 20 km tile named by its south-west 10 km square
    {"SU12NE", true, 415, 125, 5},
    {"SU1234", true, 412, 134, 1},
    {"SU12341", true, 412.5, 134, 0.5},
    {"SU1234NE", true, 412.5, 134.5, 0.5},
    {"SU123421", true, 412.5, 134.25, 0.25},
    {"41201350", true, 412, 135, 1},
    // The 50 km quadrant of a 100 km square is 50 km across.
    {"SUNE", true, 450, 150, 50},
    {"SUSW", true, 400, 100, 50},
    {"hy45", true, 340, 1050, 20},
    {"XY12", false},
    {"SU1", false},
    {"SU12N", false},
    {"1234567", false},
    {"SUNX", false},
};

TEST(TukGridRef, TileExtentOfEveryForm) {
    const TukGridRef grid;
    for (const TileCase& row : kTiles) {
        SCOPED_TRACE(row.name);
        double xmin = -1, ymax = -1, xmax = -1, ymin = -1;
        ASSERT_EQ(grid.TileExtent(row.name, xmin, ymax, xmax, ymin), row.valid);
        if (!row.valid)
            continue;
        EXPECT_DOUBLE_EQ(xmin, row.xmin * 1000);
        EXPECT_DOUBLE_EQ(ymin, row.ymin * 1000);
        EXPECT_DOUBLE_EQ(xmax, (row.xmin + row.size) * 1000);
        EXPECT_DOUBLE_EQ(ymax, (row.ymin + row.size) * 1000);
    }
}

TEST(TukGridRef, SquareOriginGivesTheSquareOfAPathAndItsSize) {
    const TukGridRef grid;
    double x = 0, size = 0, y = 0;
    ASSERT_TRUE(grid.SquareOrigin("C:\\maps\\tiles\\su12.tif", x, size, y));
    EXPECT_EQ(x, 410000);
    EXPECT_EQ(y, 120000);
    EXPECT_EQ(size, 10000);
    ASSERT_TRUE(grid.SquareOrigin("SU12NE", x, size, y));
    EXPECT_EQ(size, 5000);
    EXPECT_FALSE(grid.SquareOrigin("SU12345", x, size, y));
}

// Every 100 km square the letters of the coordinate texts name is the tile of those letters.
TEST(TukGridRef, SquareLettersOfTheCoordinateTextsGiveTheirOwnSquare) {
    const TukGridRef grid;
    int tiles = 0;
    for (int east = 0; east < 10; ++east) {
        for (int north = 0; north < 15; ++north) {
            const std::string letters = GridSquareLetters(east, north);
            SCOPED_TRACE(letters);
            double xmin = 0, ymax = 0, xmax = 0, ymin = 0;
            const bool valid = grid.TileExtent(letters, xmin, ymax, xmax, ymin);
            // Tiles are named in the squares of the first letters S, T, N and H only.
            if (letters[0] == 'O' || letters[0] == 'J') {
                EXPECT_FALSE(valid);
                continue;
            }
            ASSERT_TRUE(valid);
            EXPECT_EQ(xmin, east * 100000.0);
            EXPECT_EQ(ymin, north * 100000.0);
            EXPECT_EQ(xmax - xmin, 100000.0);
            ++tiles;
        }
    }
    EXPECT_EQ(tiles, 4 * 25); // the squares of S, T, N and H
}

// GeographicLib writes the references; each names the tile that holds the point, sized as the
// program sizes the tiles of that length.
TEST(TukGridRef, ReferencesOfAPointNameATileHoldingIt) {
    const TukGridRef grid;
    std::mt19937 random(63);
    std::uniform_real_distribution<double> east(0, 699999), north(0, 1299999);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        const double x = east(random), y = north(random);
        for (const auto& [precision, unit, size] :
             {std::tuple{0, 100000.0, 100000.0}, std::tuple{1, 10000.0, 20000.0},
              std::tuple{2, 1000.0, 1000.0}}) {
            std::string reference;
            GeographicLib::OSGB::GridReference(x, y, precision, reference);
            if (reference[0] == 'O' || reference[0] == 'J')
                continue;
            SCOPED_TRACE(reference);
            double xmin = 0, ymax = 0, xmax = 0, ymin = 0;
            ASSERT_TRUE(grid.TileExtent(reference, xmin, ymax, xmax, ymin));
            EXPECT_EQ(xmin, std::floor(x / unit) * unit);
            EXPECT_EQ(ymin, std::floor(y / unit) * unit);
            EXPECT_EQ(xmax - xmin, size);
            EXPECT_EQ(ymax - ymin, size);
            ++compared;
        }
    }
    EXPECT_GT(compared, 600);
}

} // namespace
