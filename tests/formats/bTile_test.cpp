// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/bTile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks how British National Grid sheet names are turned into rectangles in metres. A table of
// names drives the parameterised test of SheetExtents, with both accepted and refused forms, while
// two plain tests cover the functions that take a file name and strip its folder and extension
// first. One of these returns the corner and size of the square, the other the two corners of the
// sheet.
struct SheetCase {
    const char* name;
    bool valid;
    // Refused names leave these at zero, since their corners are not compared.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// SheetCase. Failures then show the sheet name instead of the raw bytes of the struct.
void PrintTo(const SheetCase& row, std::ostream* out) {
    *out << row.name;
}

class SheetExtentsTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetExtentsTest, GivesTheRectangleOfEveryForm) {
    const SheetCase& row = GetParam();
    Real48 x1, y1, x2, y2;
    // Stops on a mismatch, so corners that were never set are not compared.
    ASSERT_EQ(SheetExtents(row.name, x1, y1, x2, y2), row.valid);
    if (!row.valid) {
        return;
    }
    EXPECT_DOUBLE_EQ(static_cast<double>(x1), row.minX);
    EXPECT_DOUBLE_EQ(static_cast<double>(y1), row.minY);
    EXPECT_DOUBLE_EQ(static_cast<double>(x2), row.maxX);
    EXPECT_DOUBLE_EQ(static_cast<double>(y2), row.maxY);
}

// SU starts at 400000, 100000. In SU12 the digits add 10000 and 20000, and the sheet is 20 km
// wide, but SU12NE is a quarter of the 10 km square. SU1234 adds 12000 and 34000 for a 1 km
// square. One more digit picks a 500 m quarter, 1 for south-east and 3 for north-east; two more
// count steps of 250 m, so 21 adds 500 east and 250 north. All eight digits of 41201340 are
// hundreds of metres, four for each axis.
INSTANTIATE_TEST_SUITE_P(Forms, SheetExtentsTest,
                         ::testing::Values(SheetCase{"SU", true, 400000, 100000, 500000, 200000},
                                           SheetCase{"su", true, 400000, 100000, 500000, 200000},
                                           SheetCase{"SU12", true, 410000, 120000, 430000, 140000},
                                           SheetCase{"SUNE", true, 450000, 150000, 500000, 200000},
                                           SheetCase{"SU1234", true, 412000, 134000, 413000, 135000},
                                           SheetCase{"SU12NE", true, 415000, 125000, 420000, 130000},
                                           SheetCase{"SU12SW", true, 410000, 120000, 415000, 125000},
                                           SheetCase{"SU12343", true, 412500, 134500, 413000, 135000},
                                           SheetCase{"SU12341", true, 412500, 134000, 413000, 134500},
                                           SheetCase{"SU123421", true, 412500, 134250, 412750, 134500},
                                           SheetCase{"SU1234ne", true, 412500, 134500, 413000, 135000},
                                           SheetCase{"SU1234SW", true, 412000, 134000, 412500, 134500},
                                           SheetCase{"41201340", true, 412000, 134000, 413000, 135000},
                                           SheetCase{"NN", true, 200000, 700000, 300000, 800000},
                                           SheetCase{"TQ38", true, 530000, 180000, 550000, 200000},
                                           SheetCase{"HY45", true, 340000, 1050000, 360000, 1070000},
                                           SheetCase{"OV12", false}, SheetCase{"XX12", false},
                                           SheetCase{"SI12", false}, SheetCase{"SU1X", false},
                                           SheetCase{"SU12NX", false}, SheetCase{"SU12344", false},
                                           SheetCase{"SU123444", false}, SheetCase{"SU123", false},
                                           SheetCase{"4120134", false}, SheetCase{"4120134X", false},
                                           SheetCase{"SU123456789", false}, SheetCase{"", false}));

TEST(SquareOfSheetName, DropsFolderAndExtensionAndGivesTheSquareItself) {
    double x = 0, y = 0, size = 0;
    ASSERT_TRUE(SquareOfSheetName("maps/su12.ntf", x, y, size));
    EXPECT_EQ(x, 410000);
    EXPECT_EQ(y, 120000);
    EXPECT_EQ(size, 10000); // the square itself, not the 20 km sheet
    // A wrong quadrant still computes the corner.
    EXPECT_FALSE(SquareOfSheetName("SU12NX", x, y, size));
    EXPECT_EQ(x, 410000);
    // The N has moved y up by half of the 10 km square, while the X adds nothing to x. Callers
    // must go by the return value, not by whether the corner changed.
    EXPECT_EQ(y, 125000);
}

TEST(SheetExtentsOfFile, DropsTheFolderAndEverythingFromTheFirstDot) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(SheetExtentsOfFile("/data/os/SU12NE.ntf", x1, y1, x2, y2));
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(y2, 130000);
    // A backslash ends a folder as well, and cutting at the last dot instead would leave
    // SU1234.v2, which is no sheet name.
    ASSERT_TRUE(SheetExtentsOfFile("C:\\tiles\\SU1234.v2.tif", x1, y1, x2, y2));
    EXPECT_EQ(x1, 412000);
    EXPECT_FALSE(SheetExtentsOfFile("/data/roads.ntf", x1, y1, x2, y2));
}

} // namespace
