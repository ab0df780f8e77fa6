// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/SurfaceCellFile.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <string>

// The EDX DEM (file type 84, ".asc"): blank-separated text tokens. Leading tokens are skipped up
// to the first that reads as a number without a final "."; that one is skipped too, and the next
// two are the x and y minimum. Eighteen more are skipped; the next two are the height minimum and
// maximum; then 401 x 401 heights follow, column after column, each column from row 0 upwards.
// The grid is always 401 x 401 cells of 50 x 50; x maximum = x minimum + 401 x 50, y likewise;
// null value -999.
//
// The heights are kept in a work file of the reader's own in the same column order: cell
// (column, row) is the value at index row + column x 401. Heights missing at the end of a cut-off
// file read as the null value; a file that ends before its heights begin refuses to open.
class Tedx : public TsurfaceGrid {
public:
    static constexpr int32_t kSize = 401;
    static constexpr double kCell = 50.0;

    bool Open(const std::string& name);
    bool ReadCell(double& value, int32_t column, int32_t row) override;
    const std::string& WorkFile() const { return m_cells.Path(); }

private:
    TsurfaceCellFile m_cells;
};
