// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsEDX.h"

#include "surface/nSurface.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a full EDX height file in memory and checks that Tedx, alone or behind Tsurface, finds
// each height by column and row. Height makes every value unique, since rows stay below 1000, so a
// swapped or shifted index cannot go unnoticed.
double Height(int column, int row) {
    return column * 1000 + row + 0.5;
}

// A DEM of 401 x 401 heights after its header, column after column, each from row 0 upwards.
std::string Dem() {
    std::string text = "EDX height data 7. 1 500000 4100000\r\n";
    for (int i = 0; i < 18; ++i)
        text += "f" + std::to_string(i) + " ";
    // The range is read from this line and not worked out from the cells: the largest height is
    // 400400.5, but ZMax is expected to be 401000.5.
    text += "\r\n.5 401000.5\r\n";
    for (int column = 0; column < 401; ++column) {
        for (int row = 0; row < 401; ++row)
            text += std::to_string(Height(column, row)) + (row % 10 == 9 ? "\n" : " ");
        text += "\n";
    }
    return text;
}

TEST(Tedx, ReadsTheFixedLatticeColumnAfterColumn) {
    testsupport::TempFolder folder;
    Tsurface surface;
    surface.forcedType = Tsurface::kTypeEdx;
    ASSERT_TRUE(surface.Open(folder.write("area.asc", Dem()))) << surface.Error();
    EXPECT_EQ(surface.Columns(), 401);
    EXPECT_EQ(surface.Rows(), 401);
    EXPECT_EQ(surface.XMin(), 500000);
    EXPECT_EQ(surface.YMin(), 4100000);
    EXPECT_EQ(surface.XMax(), 500000 + 401 * 50);
    EXPECT_EQ(surface.CellWidth(), 50);
    EXPECT_EQ(surface.NullValue(), -999);
    EXPECT_EQ(surface.ZMin(), 0.5);
    EXPECT_EQ(surface.ZMax(), 401000.5);
    for (const auto& [column, row] : {std::pair{0, 0}, {0, 400}, {400, 0}, {17, 233}, {400, 400}})
        EXPECT_EQ(surface.CellValue(column, row), Height(column, row)) << column << "," << row;
}

TEST(Tedx, ACutOffDemReadsItsMissingHeightsAsNull) {
    testsupport::TempFolder folder;
    const std::string text = Dem();
    Tedx dem;
    // Columns follow one another in the file, so half the text still holds column 10 whole, while
    // column 400 is lost.
    ASSERT_TRUE(dem.Open(folder.write("cut.asc", text.substr(0, text.size() / 2)))) << dem.error;
    double value = 0;
    ASSERT_TRUE(dem.ReadCell(value, 10, 5));
    EXPECT_EQ(value, Height(10, 5));
    ASSERT_TRUE(dem.ReadCell(value, 400, 400));
    EXPECT_EQ(value, -999);
    Tedx header;
    // Sixty characters end among the 18 filler fields, before the range line. Missing heights are
    // tolerated, but an incomplete header is not.
    EXPECT_FALSE(header.Open(folder.write("header.asc", text.substr(0, 60))));
    EXPECT_FALSE(header.error.empty());
}

} // namespace
