// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/nsTer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Small ".ter" grids for the grid tool tests: written cell by cell from a height function and
// read back the same way.
namespace gridfixture {

// A grid of columns x rows points from (x, y), cell apart, height(column, row) in each.
inline void WriteGrid(const std::string& path, double x, double y, double cell, int columns, int rows,
                      const std::function<double(int, int)>& height, float nullValue = -999) {
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Create(path, x, y, cell, columns, rows, nullValue)) << grid.Error();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.WriteCell(c, r, height(c, r));
    ASSERT_TRUE(grid.Close()) << grid.Error();
}

inline double Cell(nsTer::Tter& grid, int column, int row) {
    double value = 0;
    EXPECT_TRUE(grid.ReadCell(value, column, row)) << column << "," << row;
    return value;
}

} // namespace gridfixture
