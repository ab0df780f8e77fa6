// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadCSV.h"

#include "project/nAddLayer.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that a comma-separated point file reads through Tvector, the front for vector files, and
// not only through a reader of its own. Each text is written to a temporary folder, read by
// ReadThroughFront, and its points and extents are compared with the expected ones, after which
// LayerFileIsUsable must accept the same path. The vector log outlives each reading, so the test
// empties it first and expects it to stay empty until the table without coordinates is opened.
struct Point {
    std::string id, name;
    double x, y;
    bool operator==(const Point&) const = default;
};

// A file that does not open gives an empty list and leaves extents as the caller set them.
std::vector<Point> ReadThroughFront(const std::string& path, double extents[4]) {
    Tvector front;
    if (!front.Open(path))
        return {};
    front.GetExtents(extents[0], extents[1], extents[2], extents[3]);
    std::vector<Point> points;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        EXPECT_EQ(obj->kind, ObjectPoint);
        points.push_back({GetObjectLongString(obj->id), GetObjectLongString(obj->name),
                          static_cast<double>(obj->first->x), static_cast<double>(obj->first->y)});
    }
    return points;
}

// A comma-separated point file is a vector file of the front: one point per row with numbers in
// the columns its header names, so that Add layer and the command line take it.
TEST(TreadCSV, PointFilesReadThroughTheFront) {
    testsupport::TempFolder folder;
    ClearVectorLogLines();
    const struct Case {
        const char* label;
        std::string text;
        std::vector<Point> points;
        // In the order min x, min y, max x, max y: the points (100, 200.5) and (-3, 7) give -3, 7,
        // 100, 200.5.
        std::vector<double> extents;
    } cases[] = {
        {"x, y and a name; a row without numbers is passed over",
         "x,y,name\n100,200.5,\"North, well\"\n\nabc,5,Bad\n-3,7,South\n",
         {{"100", "North, well", 100, 200.5}, {"-3", "South", -3, 7}},
         {-3, 7, 100, 200.5}},
        {"easting and northing after the id, no caption column: the row is the name",
         "id,Easting,Northing\nW1,10,20\n",
         {{"W1", "W1,10,20", 10, 20}},
         {10, 20, 10, 20}},
    };
    for (const Case& c : cases) {
        const std::string path = folder.write("points.csv", c.text);
        double extents[4] = {0, 0, 0, 0};
        EXPECT_EQ(ReadThroughFront(path, extents), c.points) << c.label;
        EXPECT_EQ(std::vector<double>(extents, extents + 4), c.extents) << c.label;
        EXPECT_TRUE(LayerFileIsUsable(path)) << c.label;
    }
    EXPECT_TRUE(VectorLogLines().empty());

    const std::string table = folder.write("table.csv", "name,height\nhill,300\n");
    double extents[4] = {0, 0, 0, 0};
    EXPECT_TRUE(ReadThroughFront(table, extents).empty());
    EXPECT_FALSE(LayerFileIsUsable(table)) << "a table without coordinates is no layer";
    // ASSERT stops the test here, because back() on an empty log would be undefined.
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("table.csv: no x and y columns"), std::string::npos)
        << VectorLogLines().back();
    ClearVectorLogLines();
}

} // namespace
