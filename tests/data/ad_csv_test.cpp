// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_csv.h"

#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ad_csv::Tcsv;

// Tests Tcsv, which loads a CSV file, picks the x, y and caption columns by their header names and
// works out the extent of the points. The table of ColumnCase rows covers the choice of columns,
// one header per case, where -1 means no such column. The other tests cover cells, rows, points
// and extent, including rows without usable coordinates. The last one holds the points against
// those GDAL's ogrinfo reads from the same file.
struct ColumnCase {
    const char* label;
    const char* header;
    int32_t x, y, caption;
};

// Test names and failure messages show the row's label, not its raw bytes.
void PrintTo(const ColumnCase& row, std::ostream* out) { *out << row.label; }

class CsvColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(CsvColumns, FindsXYAndCaptionColumnsByName) {
    testsupport::TempFolder folder;
    Tcsv csv;
    ASSERT_TRUE(csv.LoadFile(folder.write("c.csv", std::string(GetParam().header) + "\r\n1,2,3,4\r\n")));
    EXPECT_EQ(csv.xColumn, GetParam().x);
    EXPECT_EQ(csv.yColumn, GetParam().y);
    EXPECT_EQ(csv.captionColumn, GetParam().caption);
}

// The first matching x and y columns win, whatever their case. For the caption, the last column
// called exactly "caption" beats any name or description; without one, the first of those two
// counts. The labels double as test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, CsvColumns,
    ::testing::Values(ColumnCase{"EastingNorthingName", "Easting,Northing,Name", 0, 1, 2},
                      ColumnCase{"CaptionAfterName", "name,x,y,caption", 1, 2, 3},
                      ColumnCase{"CaptionBeforeName", "CAPTION,Long,Lat,name", 1, 2, 0},
                      ColumnCase{"LastCaptionCounts", "caption,x,y,caption2,Caption", 1, 2, 4},
                      ColumnCase{"FirstOfNameAndDescription", "description,longitude,latitude,name", 1, 2, 0},
                      ColumnCase{"FirstXAndYCount", "x,y,X,Y", 0, 1, -1},
                      ColumnCase{"QuotedNames", "\"id\",\"x\",\"y\"", 1, 2, -1},
                      ColumnCase{"NoCoordinates", "a,b,c", -1, -1, -1}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.label); });

TEST(TcsvTest, HoldsRowsCellsAndTheExtentOfTheirPoints) {
    testsupport::TempFolder folder;
    Tcsv csv;
    ASSERT_TRUE(csv.LoadFile(
        folder.write("c.csv", "id,x,y,name\r\n\r\nA,1.5,2,\"Mill, old\"\n   \nB,-3,7\r\n"
                              "C,,5,no x\r\nD,east,5,no number\r\nE,4,1e1,\"say \"\"hi\"\"\"\r\n")));
    // The empty line and the line of blanks are dropped, which leaves the header and rows A to E:
    // 6 lines, 5 rows.
    EXPECT_EQ(csv.lineCount, 6);
    EXPECT_EQ(csv.RowCount(), 5);
    EXPECT_EQ(csv.columnCount, 4);
    EXPECT_EQ(csv.Columns().Count(), 4);
    // The column comes first and the row second, and row 0 is the first line after the header.
    EXPECT_EQ(csv.Cell(3, 0), "Mill, old");
    EXPECT_EQ(csv.Cell(3, 1), ""); // fewer cells than the header
    EXPECT_EQ(csv.Cell(3, 4), "say \"hi\"");
    // A column or row outside the table gives an empty text, the same as a missing cell.
    EXPECT_EQ(csv.Cell(9, 0), "");
    EXPECT_EQ(csv.Cell(0, 5), "");
    EXPECT_EQ(csv.RowText(1), "B,-3,7");
    EXPECT_EQ(csv.ColumnName(1), "x");
    // Rows C and D have no point and stay out of the extent.
    EXPECT_EQ(csv.minX, -3);
    // The points are (1.5, 2), (-3, 7) and (4, 10), the last y being written as 1e1.
    EXPECT_EQ(csv.maxX, 4);
    EXPECT_EQ(csv.minY, 2);
    EXPECT_EQ(csv.maxY, 10);
    double x = 0, y = 0;
    EXPECT_FALSE(csv.Point(2, x, y));
    EXPECT_FALSE(csv.Point(3, x, y));
    EXPECT_TRUE(csv.Point(4, x, y));
}

TEST(TcsvTest, WithoutXOrYNoExtentIsComputed) {
    testsupport::TempFolder folder;
    Tcsv csv;
    ASSERT_TRUE(csv.LoadFile(folder.write("c.csv", "id,x,z\n1,5,6\n")));
    EXPECT_EQ(csv.xColumn, 1);
    EXPECT_EQ(csv.yColumn, -1);
    // An x column alone is not enough: the extent stays at 0 although the row has x = 5.
    EXPECT_EQ(csv.maxX, 0);
    // Switching this off after loading takes effect without another load: the header line becomes
    // a row, and columns get spreadsheet letters, A for 0 and AB for 27.
    csv.headerRow = false;
    EXPECT_EQ(csv.ColumnName(0), "A");
    EXPECT_EQ(csv.ColumnName(27), "AB");
    EXPECT_EQ(csv.RowCount(), 2);
    EXPECT_FALSE(csv.LoadFile(folder.file("missing.csv")));
}

TEST(TcsvTest, GivesThePointsTheReferenceCsvReaderGives) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    const std::string path =
        folder.write("p.csv", "name,Easting,Northing,note\r\n\"Mill, old\",100.25,200.5,\"a \"\"b\"\"\"\r\n"
                              "Well,-3,7e2,\r\nNo x,,5,x\r\nBad,east,5,\r\n\r\nLast, 12 ,13.5 ,end\r\n");
    Tcsv csv;
    ASSERT_TRUE(csv.LoadFile(path));
    // The options tell GDAL which headers hold coordinates, since it would not use Easting and
    // Northing by itself.
    const auto features = testsupport::OgrFeatures(path, {"-oo", "X_POSSIBLE_NAMES=x,long,longitude,easting",
                                                          "-oo", "Y_POSSIBLE_NAMES=y,lat,latitude,northing",
                                                          "-oo", "KEEP_GEOM_COLUMNS=NO"});
    // Rows without a point still count as features, and the loop indexes features by row, so the
    // counts must match before it starts.
    ASSERT_EQ(static_cast<int32_t>(features.size()), csv.RowCount());
    for (int32_t row = 0; row < csv.RowCount(); ++row) {
        const auto& feature = features[static_cast<size_t>(row)];
        EXPECT_EQ(feature.fields.at("name"), csv.Cell(0, row)) << row;
        double x = 0, y = 0;
        const bool point = csv.Point(row, x, y);
        const TpolyXyValues chains = testsupport::WktChains(feature.wkt);
        // No chains means the feature has no geometry. Stopping here on a mismatch keeps
        // chains[0][0] below from being read when it does not exist.
        ASSERT_EQ(point, !chains.empty()) << row << " " << feature.wkt;
        if (point) {
            EXPECT_DOUBLE_EQ(chains[0][0].x, x) << row;
            EXPECT_DOUBLE_EQ(chains[0][0].y, y) << row;
        }
    }
}

} // namespace
