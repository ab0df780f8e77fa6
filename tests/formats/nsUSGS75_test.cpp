// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsUSGS75.h"

#include "surface/nSurface.h"
#include "tests/formats/TerrainPeers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A USGS DEM made by gdal_translate from the synthetic grid, and GDAL's listing of its cells.
struct GdalDem {
    // Empty when the translation failed, so the tests assert on it before they use the record.
    std::string path;
    // Runs west to east within a row and from the north row to the south one; ExpectCells turns
    // positions in this list into cells.
    std::vector<terrainpeers::XyzPoint> reference;
};

// Writes the synthetic grid as text, has GDAL turn it into a DEM, then has GDAL list that DEM
// again. The reference therefore holds the heights as stored in the DEM, after any rounding on the
// way in, and not those of the source. The geographic grid starts at 7° E, 46° N with cells of
// 1/1200 degree, which is 3 arc seconds.
GdalDem MakeDem(const testsupport::TempFolder& folder, bool geographic) {
    GdalDem dem;
    const std::string source =
        geographic ? terrainpeers::WriteSyntheticGrid(folder, "geo.asc", 7, 5, 7.0, 46.0, 1.0 / 1200)
                   : terrainpeers::WriteSyntheticGrid(folder, "utm.asc");
    dem.path = folder.file(geographic ? "geo.dem" : "utm.dem");
    if (!terrainpeers::Translate(
            {"-of", "USGSDEM", "-a_srs", geographic ? "EPSG:4326" : "EPSG:32633", source, dem.path}))
        return {};
    // GDAL's reader adds a row of its null value -32767 along one edge: it is no cell of the file.
    for (const terrainpeers::XyzPoint& point : terrainpeers::GdalXyz(folder, dem.path))
        if (point.z != -32767)
            dem.reference.push_back(point);
    return dem;
}

// Every cell against GDAL's listing, row by row from the north, the heights times the factor.
void ExpectCells(Tsurface& surface, const std::vector<terrainpeers::XyzPoint>& reference, double factor = 1) {
    // A failed ASSERT leaves only this function, not the test that called it; here that is enough
    // to keep the loop from indexing a grid or list of the wrong size.
    ASSERT_EQ(surface.Columns(), 7);
    ASSERT_EQ(surface.Rows(), 5);
    ASSERT_EQ(reference.size(), 35u);
    for (size_t i = 0; i < reference.size(); ++i) {
        const int column = static_cast<int>(i % 7);
        // The list starts in the north while row 0 is the southernmost. Index 29 gives column 29 %
        // 7 = 1 and row 4 - 29 / 7 = 0.
        const int row = 4 - static_cast<int>(i / 7);
        EXPECT_NEAR(surface.CellValue(column, row), reference[i].z * factor, 1e-9) << column << "," << row;
    }
}

TEST(Tusgs, ReadsAMetricDemAsGdalDoes) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const GdalDem dem = MakeDem(folder, false);
    ASSERT_FALSE(dem.path.empty());
    Tusgs reader;
    ASSERT_TRUE(reader.Open(dem.path)) << reader.error;
    EXPECT_EQ(reader.RecordLength(), 1024);
    EXPECT_FALSE(reader.ArcSeconds());
    EXPECT_FALSE(reader.Feet());
    // The corners GDAL writes are the cell centres; "D" exponents read as "E".
    EXPECT_EQ(reader.xMin, 1005);
    // Seven columns have six spacings between their centres: 1005 + 6 * 10 = 1065.
    EXPECT_EQ(reader.xMax, 1065);
    EXPECT_EQ(reader.yMin, 2005);
    EXPECT_EQ(reader.yMax, 2045);
    EXPECT_EQ(reader.cellWidth, 10);
    Tsurface surface;
    ASSERT_TRUE(surface.Open(dem.path)) << surface.Error();
    EXPECT_EQ(surface.FileType(), 62);
    ExpectCells(surface, dem.reference);
}

TEST(Tusgs, ReadsAnArcSecondDemInDegrees) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const GdalDem dem = MakeDem(folder, true);
    ASSERT_FALSE(dem.path.empty());
    Tsurface surface;
    ASSERT_TRUE(surface.Open(dem.path)) << surface.Error();
    // The grid's corner is at 7° and the first cell centre half a cell further in. A reader that
    // left the arc seconds unconverted would be off by a factor of 3600.
    EXPECT_NEAR(surface.XMin(), 7 + 0.5 / 1200, 1e-12);
    EXPECT_NEAR(surface.YMin(), 46 + 0.5 / 1200, 1e-12);
    EXPECT_NEAR(surface.CellWidth(), 1.0 / 1200, 1e-12);
    ExpectCells(surface, dem.reference);
}

TEST(Tusgs, ReadsRecordsOf1032BytesFeetAndBangFields) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const GdalDem dem = MakeDem(folder, false);
    ASSERT_FALSE(dem.path.empty());
    const std::string bytes = folder.read("utm.dem");
    // The slicing below and the fixed offsets further down need whole records of 1024 bytes with
    // nothing between them.
    ASSERT_EQ(bytes.size() % 1024, 0u);
    {
        // Each record followed by six blanks and a line break.
        std::string longer;
        for (size_t at = 0; at < bytes.size(); at += 1024)
            longer += bytes.substr(at, 1024) + "      \r\n";
        Tusgs reader;
        ASSERT_TRUE(reader.Open(folder.write("long.dem", longer))) << reader.error;
        // 1024 bytes of data, six blanks and the two characters of the line break.
        EXPECT_EQ(reader.RecordLength(), 1032);
        Tsurface surface;
        ASSERT_TRUE(surface.Open(folder.file("long.dem")));
        ExpectCells(surface, dem.reference);
    }
    {
        std::string feet = bytes;
        // The six characters at offset 534 hold the code of the height unit, and 1 makes the
        // reader multiply by 0.3048. The new text is also six characters long, so no later field
        // moves.
        feet.replace(534, 6, "     1");
        Tsurface surface;
        ASSERT_TRUE(surface.Open(folder.write("feet.dem", feet)));
        // 162 feet are 49.3776 metres.
        EXPECT_NEAR(surface.ZMax(), 162 * 0.3048, 1e-9); // 161.5 rounded by GDAL
        ExpectCells(surface, dem.reference, 0.3048);
    }
    {
        // The first elevation of the first profile, made "!": it reads 0.
        std::string bang = bytes;
        // The first profile is the second record, so it starts at byte 1024, and its elevations
        // follow 144 bytes of profile header in fields of six characters.
        bang.replace(1024 + 144, 6, "   !12");
        Tsurface surface;
        ASSERT_TRUE(surface.Open(folder.write("bang.dem", bang)));
        EXPECT_EQ(surface.CellValue(0, 0), 0);
        // Index 29 is 4 * 7 + 1, the second cell of the south row: the neighbour of the damaged
        // cell keeps its height.
        EXPECT_EQ(surface.CellValue(1, 0), dem.reference[29].z);
    }
}

TEST(Tusgs, RefusesCutOffAndEmptyFiles) {
    REQUIRE_OGR_TOOL("gdal_translate");
    testsupport::TempFolder folder;
    const GdalDem dem = MakeDem(folder, false);
    ASSERT_FALSE(dem.path.empty());
    const std::string bytes = folder.read("utm.dem");
    // The lengths drop the last record, stop inside the third (2048 to 3071), fall one byte short
    // of the first, and leave nothing at all.
    for (const size_t length : {bytes.size() - 1024, size_t{3000}, size_t{1023}, size_t{0}}) {
        Tusgs reader;
        EXPECT_FALSE(reader.Open(folder.write("cut", bytes.substr(0, length)))) << length;
        EXPECT_FALSE(reader.error.empty()) << length;
    }
}

} // namespace
