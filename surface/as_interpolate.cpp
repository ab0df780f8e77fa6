// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_interpolate.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers heights at fractional grid positions. A whole position reads its cell directly; for
// others, Interpolate gathers 16 cells, fits a curve along each of four rows and a last one
// through the four results. HeightAt gives a number in either case, while HeightIfKnown first
// searches the cells involved for nulls and declines if it finds one. The cell buffer and the
// curve are members overwritten by each interpolation, so one object must not be used by two
// threads at once.
bool IsWhole(double value) {
    return value == std::trunc(value);
}

} // namespace

double Tinterpolate::HeightAt(double u, double v) {
    if (IsWhole(u) && IsWhole(v)) {
        double value = 0;
        if (!m_grid.ReadCell(value, static_cast<int32_t>(u), static_cast<int32_t>(v)) ||
            value == m_grid.NullValue())
            return 0;
        return value;
    }
    return Interpolate(u, v);
}

// The height is 0 whenever the answer is false.
bool Tinterpolate::HeightIfKnown(double u, double v, double& height) {
    height = 0;
    const auto column = static_cast<int32_t>(std::trunc(u));
    const auto row = static_cast<int32_t>(std::trunc(v));
    if (IsWhole(u) && IsWhole(v)) {
        double value = 0;
        if (!m_grid.ReadCell(value, column, row) || value == m_grid.NullValue())
            return false;
        height = value;
        return true;
    }
    if (NeighbourhoodHasNull(column, row))
        return false;
    height = Interpolate(u, v);
    return true;
}

double Tinterpolate::Interpolate(double u, double v) {
    const auto column = static_cast<int32_t>(std::trunc(u));
    const auto row = static_cast<int32_t>(std::trunc(v));
    // Index 1 is the lattice point the position truncates to: u = 5.25 loads columns 4 to 7, with
    // column 5 at index 1. This is why a whole u can take index 1 below without a curve.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            m_grid.ReadCellExtended(m_cells[k][i], column - 1 + i, row - 1 + k);
    const double cell = m_grid.Grid().Header().cellWidth;
    m_bezier.SetXs(0, cell, 2 * cell, 3 * cell);
    double across[4];
    double x = 0;
    if (IsWhole(u)) {
        for (int k = 0; k < 4; ++k)
            across[k] = m_cells[k][1];
    } else {
        const double fraction = u - std::trunc(u);
        for (int k = 0; k < 4; ++k) {
            m_bezier.SetYs(m_cells[k][0], m_cells[k][1], m_cells[k][2], m_cells[k][3]);
            m_bezier.PointAt(fraction, x, across[k]);
        }
    }
    double height = 0;
    m_bezier.SetYs(across[0], across[1], across[2], across[3]);
    m_bezier.PointAt(v - std::trunc(v), x, height);
    return height;
}

// A cell that cannot be read does not count as null.
bool Tinterpolate::IsNull(int32_t column, int32_t row) {
    double value = 0;
    return m_grid.ReadCell(value, column, row) && value == m_grid.NullValue();
}

bool Tinterpolate::NeighbourhoodHasNull(int32_t column, int32_t row) {
    const int32_t columns = m_grid.Columns();
    const int32_t rows = m_grid.Rows();
    // Leaving here also keeps the upper limits of the clamps below from going negative.
    if (columns <= 0 || rows <= 0)
        return true;
    // A cell beyond the edge is made from the edge cell and its inward neighbour: both count.
    const auto inward = [](int32_t position, int32_t count) {
        // With 10 columns, position -1 gives 1, position 10 gives 8, and 5 stays 5.
        if (position < 0)
            return std::min(1, count - 1);
        if (position >= count)
            return std::max(count - 2, 0);
        return position;
    };
    for (int32_t r = row - 1; r <= row + 2; ++r)
        for (int32_t c = column - 1; c <= column + 2; ++c) {
            const int32_t edgeColumn = std::clamp(c, 0, columns - 1);
            const int32_t edgeRow = std::clamp(r, 0, rows - 1);
            if (IsNull(edgeColumn, edgeRow) || IsNull(inward(c, columns), inward(r, rows)))
                return true;
        }
    return false;
}
