// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/SurfaceCellFile.h"
#include "platform/FileSystem.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <string>

// The ESRI ASCII grid (file types 44 ".grd" and 140 ".asc"): six header lines of a key and a
// value ("ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "nodata_value", keys in any order
// and case; a header of five lines, without "nodata_value", is read too), then the values row by
// row from the northern row, separated by blanks or line ends.
//
// Opening reads every value once into a work file of its own; x maximum = x minimum + columns x
// cell size, y maximum likewise, and lattice point c lies at x minimum + c x cell size. Values
// missing at the end of a cut-off file read as the null value; a cell count the file's bytes
// cannot hold refuses to open. The height range is gathered over the values other than the null
// value.
//
// Cell writes overwrite the cell's text in place, right-aligned in its measured width with
// `decimals` decimals; a value whose text would not leave a blank before it is refused, so that
// it never runs into its neighbour. A created grid is written under a temporary name and takes
// its own only at `Finish`.
class TarcGrid : public TsurfaceGrid {
public:
    TarcGrid() = default;
    ~TarcGrid() override;

    bool Open(const std::string& name);
    // A new grid: null value 0 becomes -32766; x maximum = x minimum + (columns - 1) x cell size.
    bool Create(const TsurfaceGridSpec& spec);

    bool ReadCell(double& value, int32_t column, int32_t row) override;
    bool WriteCell(int32_t column, int32_t row, double value) override;
    bool Finish() override;

    // The text layout measured for in-place writes.
    int64_t DataStart() const { return m_dataStart; }
    int64_t RowLength() const { return m_rowLength; }
    int64_t CellLength() const { return m_cellLength; }
    const std::string& WorkFile() const { return m_cells.Path(); }

private:
    int64_t CellIndex(int32_t column, int32_t row) const {
        return column + static_cast<int64_t>(rows - 1 - row) * columns;
    }

    std::string m_name;
    TsurfaceCellFile m_cells;
    int m_textHandle = -1; // the text, opened for writing on the first cell write
    platform::StagedFile m_staged;
    int64_t m_dataStart = 0;
    int64_t m_rowLength = 0;
    int64_t m_cellLength = 0;
    int64_t m_lineEndLength = 2;
};
