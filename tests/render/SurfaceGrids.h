// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/nsTer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rendertest {

// A ".ter" whose lattice point (c, r), at (x + c cell, y + r cell), holds height(x, y) of that
// ground point.
inline std::string WriteSurfaceGridAt(const std::string& path, int columns, int rows,
                                      const std::function<double(double, double)>& height, double x = 0,
                                      double y = 0, double cell = 10, float nullValue = -9999) {
    nsTer::Tter grid;
    EXPECT_TRUE(grid.Create(path, x, y, cell, columns, rows, nullValue));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.WriteCell(c, r, height(x + c * cell, y + r * cell));
    EXPECT_TRUE(grid.Close());
    return path;
}

inline std::string WriteSurfaceGrid(const testsupport::TempFolder& folder, const std::string& name, int columns,
                                    int rows, const std::function<double(double, double)>& height,
                                    double x = 0, double y = 0, double cell = 10, float nullValue = -9999) {
    return WriteSurfaceGridAt(folder.file(name), columns, rows, height, x, y, cell, nullValue);
}

} // namespace rendertest
