// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinate labels: the format table, halves to even, cuts towards zero, grid letters checked
// against the grid square parser, and the positions of lines, polygons and points.
#include "vectortools/nCoordLabel.h"

#include "raster/af_NationalGrid.h"
#include "tests/geometry/DrawingObjects.h"
#include "vector/bPoly.h"

#include <gtest/gtest.h>

namespace {

using geometrytest::LineToolTest;
using geometrytest::Named;
using geometrytest::ReadDrawing;
using geometrytest::WriteDrawing;

// Checks label texts against literal results, first from the formatting functions alone and then
// through a whole drawing that is written, labelled and read back. The drawing test uses
// CoordinateText again for its expected name, so it relies on the table here for the format
// itself. Failing rows are told apart by the format and coordinates in their trace.
TEST(CoordinateText, FormatsAsTheTableSays) {
    struct Row {
        // In the rows below, formats 1 to 5 divide by 10, 100, 1000, 10000 and 100000. Formats 10
        // to 12 divide by 1, 10 and 100 and keep the last three digits, so 123456 in format 11
        // gives 12345 and then 345. Formats from 20 on leave out the separator, which is why their
        // rows pass an x that does not turn up.
        int format;
        bool rounded;
        const char* separator;
        double x, y;
        const char* expected;
    };
    // Halves go to the even neighbour when rounding: in format 3, 12500 is 12.5 and gives 12,
    // while 1500 is 1.5 and gives 2. Cutting goes towards zero, so -999 gives 0 with no minus
    // sign. Grid digits count from the corner of the square and are padded, so 1100000 ends as
    // 00000.
    const Row rows[] = {
        {3, true, " ", 12499.5, 500, "12 0"},
        {3, false, " ", 12499.5, 500, "12 0"},
        {3, true, " ", 12500, 1500, "12 2"},
        {1, true, ",", 12345, 67895, "1234,6790"},
        {1, false, ",", 12345, 67895, "1234,6789"},
        {2, false, "", 12345, 67895, "123678"},
        {4, true, "/", 15000, 25000, "2/2"},
        {5, false, "/", 199999, 250000, "1/2"},
        {10, false, "-", 123456, 7890, "456-890"},
        {11, false, "-", 123456, 7890, "345-789"},
        {12, true, "-", 123456, 7890, "235-79"},
        {0, false, " ", 1234.9, -56.7, "1234 -56"},
        {3, false, " ", -12999, -999, "-12 0"},
        {20, false, "x", 612345, 354321, "3432"},
        {21, false, "x", 612345, 354321, "TG1234554321"},
        {22, true, "x", 612345, 354321, "TG12345432"},
        {23, true, "x", 612355, 354361, "TG124544"},
        {23, false, "x", 612355, 354361, "TG123543"},
        {24, false, "x", 612345, 354321, "TG1254"},
        {25, false, "x", 612345, 354321, "TG"},
        {27, false, "x", 612345, 354321, "TG"},
        {21, false, "x", 99000, 1100000, "HQ9900000000"},
        {21, false, "x", 412345, 654321, "NU1234554321"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.format) + " " + std::to_string(row.x) + " " + std::to_string(row.y));
        EXPECT_EQ(CoordinateText(row.separator, row.rounded, row.format, row.x, row.y), row.expected);
    }
}

TEST(CoordinateText, SeparatorWords) {
    EXPECT_EQ(CoordinateSeparator("none"), "");
    EXPECT_EQ(CoordinateSeparator("space"), " ");
    EXPECT_EQ(CoordinateSeparator(","), ",");
}

// The letters and digits name the square the grid parser places the point in.
TEST(GridReferenceText, LettersRoundTripThroughTheGridParser) {
    const TukGridRef grid;
    // The point (100001, 1) needs leading zeros in both halves, and (499999, 499999) lies just
    // inside its square's far edges.
    const double points[][2] = {{612345, 354321}, {100001, 1},       {499999, 499999}, {512345, 412345},
                                {412345, 654321}, {350000, 1050000}, {651234, 105678}};
    for (const auto& point : points) {
        const std::string reference = GridReferenceText(21, point[0], point[1]);
        SCOPED_TRACE(reference);
        double x = 0, y = 0, size = 0;
        // The size comes between x and y in the arguments. The fixed cuts below rely on two
        // letters and two groups of five digits: 612345 is the square's 600000 plus 12345.
        ASSERT_TRUE(grid.SquareOrigin(reference.substr(0, 2), x, size, y));
        EXPECT_DOUBLE_EQ(size, 100000);
        EXPECT_DOUBLE_EQ(x + std::stod(reference.substr(2, 5)), point[0]);
        EXPECT_DOUBLE_EQ(y + std::stod(reference.substr(7, 5)), point[1]);
    }
}

// The fixture has the same name as the tool and hides it inside the tests, so the tool is called
// with a leading ::.
class CoordinateLabels : public LineToolTest {};

TEST_F(CoordinateLabels, EachKindIsLabelledFromItsPosition) {
    std::vector<gobRecPtr> objects;
    objects.push_back(Named(ObjectFromText(ObjectPoint, "1234 5678"), "old", "p", 1));
    objects.push_back(
        Named(ObjectFromText(ObjectPolygon, "0 0, 0 100, 100 100, 100 0, 0 0"), "old", "square", 1));
    gobRecPtr text = ObjectFromText(ObjectText, "5 5");
    objects.push_back(Named(std::move(text), "old text", "t", 1));
    // A C open to the east: its centroid lies in the mouth, outside.
    objects.push_back(
        Named(ObjectFromText(ObjectPolygon, "0 0, 0 300, 300 300, 300 250, 50 250, 50 50, 300 50, "
                                            "300 0, 0 0"),
              "old", "C", 1));
    const std::string source = files.file("source.dra");
    ASSERT_TRUE(WriteDrawing(source, objects));
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(::CoordinateLabels(source, target, "space", false, 0));
    const auto result = ReadDrawing(target);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(GetObjectString(result[0]->name), "1234 5678");
    EXPECT_EQ(GetObjectString(result[1]->name), "50 50");
    EXPECT_EQ(GetObjectString(result[2]->name), "old text");
    const gobRec& c = *result[3];
    // The centroid of the C is (118.75, 150), in the open mouth. The label point must lie in the
    // upright part instead, where x is below 50.
    long double x = 0, y = 0;
    ASSERT_TRUE(ObjectLabelPoint(&c, x, y));
    EXPECT_TRUE(x < 50 && y > 50 && y < 250) << x << " " << y;
    EXPECT_EQ(GetObjectString(c.name),
              CoordinateText(" ", false, 0, static_cast<double>(x), static_cast<double>(y)));
    // Moving the label may change one offset and leave the other at 0, so either one is enough.
    EXPECT_TRUE(c.labelDx.ToDouble() != 0 || c.labelDy.ToDouble() != 0);
}

} // namespace
