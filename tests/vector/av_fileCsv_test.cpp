// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_fileCsv.h"

#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using av_file::TvectorFile;

// Reads small delimited point files through TvectorFile and checks which points come back, with
// which ids and captions. Each test writes its file into a temporary folder, opens it and drains
// NextObjectInBox by way of ReadAll, which turns the delivered objects into plain Point values.
// The vector log is shared state, so the fixture's teardown empties it.
struct Point {
    std::string id, caption;
    double x, y;
};

std::vector<Point> ReadAll(TvectorFile& front, double x1, double y1, double x2, double y2) {
    std::vector<Point> points;
    // Each call moves the front on to its next object, so what a test needs is copied out of
    // CurrentObject before the loop goes round.
    while (front.NextObjectInBox(x1, y1, x2, y2)) {
        TvecObject& object = front.CurrentObject();
        EXPECT_EQ(object.GetKind(), VecKind::Point);
        points.push_back({object.idText, object.GetCaption(), object.geometry.chains.at(0).at(0).x,
                          object.geometry.chains.at(0).at(0).y});
    }
    return points;
}

class CsvPoints : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
    testsupport::TempFolder folder;
};

TEST_F(CsvPoints, RowsWithoutACaptionColumnAreCaptionedByTheWholeRow) {
    TvectorFile front;
    // Row B has an empty x. In row C the quotes keep "mill, old" together as one field, and they
    // are gone from the caption.
    ASSERT_TRUE(front.Open(
        folder.write("p.csv", "id,x,y,kind\r\nA,1,2,well\r\nB,,3,no x\r\nC,5,6,\"mill, old\"\r\n")));
    EXPECT_DOUBLE_EQ(front.minX, 1);
    EXPECT_DOUBLE_EQ(front.maxY, 6);
    const std::vector<Point> points = ReadAll(front, 0, 0, 0, 0);
    ASSERT_EQ(points.size(), 2u); // B has no point
    EXPECT_EQ(points[0].id, "A");
    EXPECT_EQ(points[0].caption, "A,1,2,well");
    EXPECT_EQ(points[1].caption, "C,5,6,mill, old");
}

TEST_F(CsvPoints, CaptionColumnAndTheInclusiveBox) {
    TvectorFile front;
    ASSERT_TRUE(front.Open(
        folder.write("p.csv", "id,Easting,Northing,Name\r\n1,0,0,a\r\n2,10,10,b\r\n3,11,5,c\r\n")));
    const std::vector<Point> points = ReadAll(front, 0, 0, 10, 10);
    // The points 0,0 and 10,10 lie on the box's corners and count; 11,5 is out by its x alone.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].caption, "a");
    EXPECT_EQ(points[1].caption, "b");
}

TEST_F(CsvPoints, LocationListLineRecordsGiveNoStrayPoints) {
    TvectorFile front;
    ASSERT_TRUE(front.Open(
        folder.write("l.loc", "id,x,y,caption\r\nw,5,6,Well\r\nroad\r\n0,0\r\n10,0\r\nend,Road\r\n")));
    const std::vector<Point> points = ReadAll(front, 0, 0, 0, 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].caption, "Well");
}

TEST_F(CsvPoints, FilesOfTenBytesOrLessAreEmpty) {
    TvectorFile front;
    // This file has 10 bytes, the next one 11.
    EXPECT_FALSE(front.Open(folder.write("s.csv", "x,y\r\n1,2\r\n")));
    EXPECT_TRUE(front.Open(folder.write("t.csv", "x,y\r\n1,22\r\n")));
    EXPECT_EQ(ReadAll(front, 0, 0, 0, 0).size(), 1u);
}

} // namespace
