// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsBlank.h"

#include "surface/nsTer.h"

#include <vector>

bool MakeBlankSurface(const std::string& target, int32_t columns, int32_t rows, double nullValue, double cellWidth,
                      double minY, double minX) {
    if (columns <= 0 || rows <= 0 || !(cellWidth > 0))
        return false;
    nsTer::Tter grid;
    if (!grid.Create(target, minX, minY, cellWidth, columns, rows, static_cast<float>(nullValue)))
        return false;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            grid.WriteCell(c, r, 0.0);
    return grid.Close();
}
