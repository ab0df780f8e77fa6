// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/nsTer.h"

#include <cstdint>
#include <string>

namespace as_Ter {

// The read-only terrain grid accessor of the contour tracer and its interpolator: the reading
// side of `nsTer::Tter`, plus a cell read that goes on past the grid's edge by linear
// extrapolation.
class Tter {
public:
    bool Open(const std::string& name) { return m_grid.Open(name); }
    bool ReadCell(double& value, int32_t column, int32_t row) { return m_grid.ReadCell(value, column, row); }
    static double DecodeHeight(uint16_t code) { return nsTer::DecodeHeightCode(code); }

    // True with the cell inside the grid. Outside it, false and e - (i - e): e the nearest edge
    // cell, i the cell one step further inward on the same line (diagonally beyond a corner).
    // Along a side of a grid only one cell wide there is no inward cell, and e itself is given.
    bool ReadCellExtended(double& value, int32_t column, int32_t row);

    const nsTer::Tter& Grid() const { return m_grid; }
    int32_t Columns() const { return m_grid.Columns(); }
    int32_t Rows() const { return m_grid.Rows(); }
    float NullValue() const { return m_grid.NullValue(); }

private:
    nsTer::Tter m_grid;
};

} // namespace as_Ter
