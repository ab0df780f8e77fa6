// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// A ".ter" grid of columns x rows points, cell apart, from (min x, min y), every height 0 (a
// height, not the null value unless the null value is 0) and the given null value in its
// trailer. False when nothing was written (no columns or rows, no cell width, a failed write).
bool MakeBlankSurface(const std::string& target, int32_t columns, int32_t rows, double nullValue, double cellWidth,
                      double minY, double minX);
