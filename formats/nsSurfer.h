// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/SurfaceCellFile.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <string>

// The Surfer XYZ grid text (file type 61): one lattice point a line, "x y z" separated by blanks,
// tabs or commas. The first two points give the spacing (their x difference, or their y
// difference when the x is the same), used for square cells; the extent is that of every point.
// Lattice points missing from the file read 0. The null value is -999, or the lowest height
// below it; the height range leaves the null value out. A file whose first two points coincide
// is refused with "invalid xyz file" (shown to the user); a lattice far larger than the points
// of the file (more than four cells a point) is refused before any work.
//
// Cells written, and a created grid, reach the text when the grid is finished: the whole file
// is written anew (under a temporary name, then renamed over the old one), a line a lattice
// point from the northern row, each row from the west, every number right-aligned in at least 7
// characters with the decimals it needs, separated by single blanks and ended by CR LF.
class Tsurfer : public TsurfaceGrid {
public:
    bool Open(const std::string& name);
    bool Create(const TsurfaceGridSpec& spec);

    bool ReadCell(double& value, int32_t column, int32_t row) override;
    bool WriteCell(int32_t column, int32_t row, double value) override;
    bool Finish() override;

    bool Changed() const { return m_changed; }
    const std::string& WorkFile() const { return m_cells.Path(); }

private:
    int64_t CellIndex(int32_t column, int32_t row) const {
        return column + static_cast<int64_t>(rows - 1 - row) * columns;
    }
    bool WriteText();

    std::string m_name;
    TsurfaceCellFile m_cells;
    bool m_changed = false;
};
