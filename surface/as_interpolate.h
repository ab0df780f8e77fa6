// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_curve.h"
#include "surface/as_Ter.h"

#include <cstdint>

// The cubic interpolator of the contour tracer: heights between the lattice points of a ".ter"
// grid from its 4 x 4 neighbourhood, one Bezier segment (`Tbezier`) per row and then one across
// the rows. Positions are in grid units (column, row; fractions allowed), heights the grid's.
// The grid accessor is the caller's and must outlive the interpolator.
class Tinterpolate {
public:
    explicit Tinterpolate(as_Ter::Tter& grid) : m_grid(grid) {}

    // On a lattice point the cell itself, 0 when it is the null value or outside the grid;
    // elsewhere the cubic through the neighbourhood, cells beyond the edges extrapolated
    // linearly.
    double HeightAt(double u, double v);
    // As `HeightAt`, but false when the cell or a cell of the neighbourhood (or a cell an
    // extrapolated one is made from) is the null value: no height is made up across a null area.
    bool HeightIfKnown(double u, double v, double& height);

private:
    double Interpolate(double u, double v);
    bool NeighbourhoodHasNull(int32_t column, int32_t row);
    bool IsNull(int32_t column, int32_t row);

    as_Ter::Tter& m_grid;
    Tbezier m_bezier;
    double m_cells[4][4] = {};
};
