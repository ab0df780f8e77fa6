// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Data.h"

#include "PointTables.h"
#include "VecObjectText.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

namespace {

using pointtables::MakeTable;

// Writes small tables with MakeTable or as CSV text, then reads them as points in two ways.
// TvecData is opened directly where the choice of columns, the progress or the raw row values
// matter, while ReadThroughFront goes through av_file::TvectorFile and turns the objects into
// short strings that can be compared in one step. Column indexes count from 0 with -1 for none,
// and a table is expected to open only if both an x and a y column are found. A box whose x1
// equals x2 switches the filter off.
TEST(TablePoints, CoordinateColumnsAreGuessedFromTheirNames) {
    testsupport::TempFolder folder;
    struct Case {
        const char* label;
        std::initializer_list<pointtables::Column> columns;
        bool opens;
        int x, y, caption;
        bool latLong;
    } cases[] = {
        {"x y id", {{"ID", 'C', 8, 0}, {"X", 'N', 8, 0}, {"Y", 'N', 8, 0}}, true, 1, 2, 0, false},
        {"easting northing name",
         {{"EASTING", 'N', 8, 0}, {"NORTHING", 'N', 8, 0}, {"NAME", 'C', 8, 0}},
         true,
         0,
         1,
         2,
         false},
        {"long lat label",
         {{"LABEL", 'C', 8, 0}, {"LAT", 'N', 8, 0}, {"LONG", 'N', 8, 0}},
         true,
         2,
         1,
         0,
         true},
        {"first of two",
         {{"X", 'N', 8, 0},
          {"EASTING", 'N', 8, 0},
          {"Y", 'N', 8, 0},
          {"CAPTION", 'C', 8, 0},
          {"ID", 'C', 8, 0}},
         true,
         0,
         2,
         3,
         false},
        {"no y", {{"X", 'N', 8, 0}, {"HEIGHT", 'N', 8, 0}}, false, 0, -1, -1, false},
    };
    // A failed open still reports the columns it found: "no y" expects x = 0 beside y = -1. In
    // "first of two" both X and EASTING could serve as x, and the earlier one, index 0, wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.file(std::string(c.label) + ".dbf");
        ASSERT_TRUE(MakeTable(path, c.columns, {}));
        TvecData table;
        EXPECT_EQ(table.Open(path, ""), c.opens);
        EXPECT_EQ(table.IsOpen(), c.opens);
        EXPECT_EQ(table.xColumn, c.x);
        EXPECT_EQ(table.yColumn, c.y);
        EXPECT_EQ(table.captionColumn, c.caption);
        EXPECT_EQ(table.latLong, c.latLong);
    }
}

// Reads every object through the front: "id|caption|x y" per object.
std::vector<std::string> ReadThroughFront(const std::string& path, double x1, double y1, double x2,
                                          double y2) {
    av_file::TvectorFile front;
    std::vector<std::string> objects;
    // A file that does not open gives an empty list, the same result as a box that holds nothing.
    if (!front.Open(path))
        return objects;
    while (front.NextObjectInBox(x1, y1, x2, y2)) {
        TvecObject& object = front.CurrentObject();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a function that returns a vector.
        EXPECT_EQ(object.GetKind(), VecKind::Point);
        objects.push_back(object.idText + "|" + object.GetCaption() + "|" + Outline(object));
    }
    return objects;
}

TEST(TablePoints, FrontGivesOnePointPerRowWithIdsFromOne) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("sites.dbf");
    ASSERT_TRUE(MakeTable(path, {{"id", 'C', 8, 0}, {"x", 'N', 8, 1}, {"y", 'N', 8, 1}},
                          {{"Mill", "1.5", "2"}, {"Ford", "5", "6"}, {"Weir", "", "x"}}));
    // Weir has an empty x and the letter x as its y; both read as 0, so the row is kept as the
    // point 0 0 instead of being dropped.
    EXPECT_EQ(ReadThroughFront(path, 0, 0, 0, 0),
              std::vector<std::string>({"1|Mill|1.5 2", "2|Ford|5 6", "3|Weir|0 0"}));
    // The box includes its edges; with x1 = x2 every row is taken.
    EXPECT_EQ(ReadThroughFront(path, 5, 6, 1.5, 2), std::vector<std::string>({"1|Mill|1.5 2", "2|Ford|5 6"}));
    EXPECT_EQ(ReadThroughFront(path, 4, 5, 6, 7), std::vector<std::string>({"2|Ford|5 6"}));
}

TEST(TablePoints, RowNumberIsTheCaptionWithoutACaptionColumn) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("bare.dbf");
    ASSERT_TRUE(MakeTable(path, {{"X", 'N', 8, 0}, {"Y", 'N', 8, 0}}, {{"1", "1"}, {"2", "2"}}));
    // Ids count rows from 1 while the caption takes the row index from 0, so the first row reads
    // 1|0.
    EXPECT_EQ(ReadThroughFront(path, 0, 0, 0, 0), std::vector<std::string>({"1|0|1 1", "2|1|2 2"}));
    TvecData table;
    ASSERT_TRUE(table.Open(path, ""));
    ASSERT_TRUE(table.NextRow());
    EXPECT_DOUBLE_EQ(table.progress, 0.5);
    ASSERT_TRUE(table.NextRow());
    EXPECT_FALSE(table.NextRow());
}

TEST(TablePoints, TableWithoutCoordinatesOpensAsEmpty) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("names.dbf");
    ASSERT_TRUE(MakeTable(path, {{"NAME", 'C', 8, 0}}, {{"a"}}));
    av_file::TvectorFile front;
    EXPECT_FALSE(front.Open(path));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
}

TEST(TablePoints, CsvTableOpensThroughTheTableReader) {
    testsupport::TempFolder folder;
    const std::string path =
        folder.write("points.csv", "\"Name\",\"Easting\",\"Northing\"\nA,10,20\nB,,30\n");
    TvecData table;
    ASSERT_TRUE(table.Open(path, ""));
    ASSERT_TRUE(table.NextRow());
    // On the table reader idText holds the name column's text; objects from the front carry the
    // row number there instead.
    EXPECT_EQ(table.idText, "A");
    EXPECT_DOUBLE_EQ(table.x, 10);
    ASSERT_TRUE(table.NextRow());
    // B has nothing between its commas, so x becomes 0 rather than keeping the 10 of row A.
    EXPECT_DOUBLE_EQ(table.x, 0);
    EXPECT_DOUBLE_EQ(table.y, 30);
}

TEST(TablePoints, ReadsTablesWrittenByOgr2ogr) {
    if (pointtables::Ogr2ogr().empty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    testsupport::TempFolder folder;
    const std::string csv = folder.write("wells.csv", "id,x,y\nW1,100.5,200\nW2,300,400.75\n");
    const std::string dbf = folder.file("wells.dbf");
    ASSERT_TRUE(pointtables::Ogr2ogrTable(csv, dbf));
    EXPECT_EQ(ReadThroughFront(dbf, 0, 0, 0, 0),
              std::vector<std::string>({"1|W1|100.5 200", "2|W2|300 400.75"}));
}

} // namespace
