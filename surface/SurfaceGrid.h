// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// A height grid in an outside format as the surface object `Tsurface` reads it: one reader object
// per open file. The formats of formats/ register themselves with the surface front by one row
// each (`RegisteredSurfaceFormats`, formats/FormatRegistry.cpp); the front knows none by name.
//
// Cell (column, row) is the lattice point (x minimum + column x cell width, y minimum + row x
// cell height): row 0 is the southern row, column 0 the western column. Reads and writes outside
// 0..columns-1 and 0..rows-1 are refused (false). A reader that cannot open its file is never
// handed out: the opener answers nothing and a message naming the file and the fault.
class TsurfaceGrid {
public:
    // The corner values before a file gave them (minima above maxima).
    static constexpr double kUnset = 9.9e32;

    virtual ~TsurfaceGrid() = default;

    // One cell; false (value 0) outside the grid or when it cannot be read.
    virtual bool ReadCell(double& value, int32_t column, int32_t row) = 0;
    // Writes one cell; false outside the grid, when it cannot be written, and for formats that
    // only read.
    virtual bool WriteCell(int32_t /*column*/, int32_t /*row*/, double /*value*/) { return false; }
    // Writes out what is pending (a created or changed file takes its content now); false, with
    // `error` set, when that failed, the old file of that name staying as it was.
    virtual bool Finish() { return true; }

    bool Inside(int32_t column, int32_t row) const {
        return column >= 0 && column < columns && row >= 0 && row < rows;
    }

    int32_t columns = 0;
    int32_t rows = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double cellWidth = 0, cellHeight = 0;
    // The height range where the format gives one (unknown while the minimum is above the maximum).
    double zMin = kUnset, zMax = -kUnset;
    double nullValue = -9999;
    // Decimal places of the cells written by text formats.
    int32_t decimals = 0;
    std::string error;
};

// What a new grid is made of. Cells are square.
struct TsurfaceGridSpec {
    std::string name;
    int32_t columns = 0;
    int32_t rows = 0;
    double xMin = 0;
    double yMin = 0;
    double cellSize = 0;
    double nullValue = -9999;
    int32_t decimals = 0;
};

// Gives a grid being made the lattice of the spec (size, corner, square cells, extent) and its
// null value; false, with the grid's `error` naming the file, when the spec lacks columns, rows or
// a cell size above 0. `what` names the kind of file in that message ("grid", "raster").
inline bool TakeGridShape(TsurfaceGrid& grid, const TsurfaceGridSpec& spec, const std::string& what) {
    if (spec.columns < 1 || spec.rows < 1 || !(spec.cellSize > 0)) {
        grid.error = spec.name + ": a " + what + " needs columns, rows and a cell size above 0";
        return false;
    }
    grid.columns = spec.columns;
    grid.rows = spec.rows;
    grid.xMin = spec.xMin;
    grid.yMin = spec.yMin;
    grid.cellWidth = grid.cellHeight = spec.cellSize;
    grid.xMax = grid.xMin + (grid.columns - 1) * spec.cellSize;
    grid.yMax = grid.yMin + (grid.rows - 1) * spec.cellSize;
    grid.nullValue = spec.nullValue;
    return true;
}

using TsurfaceGridOpen = std::unique_ptr<TsurfaceGrid> (*)(const std::string& name, std::string& error);
using TsurfaceGridCreate = std::unique_ptr<TsurfaceGrid> (*)(const TsurfaceGridSpec& spec,
                                                             std::string& error);

// One format of the surface front: its file-type code, a name for messages, its opener and, for
// the formats that make new files, its creator (else null).
struct TsurfaceFormatRow {
    int32_t fileType = 0;
    const char* name = "";
    TsurfaceGridOpen open = nullptr;
    TsurfaceGridCreate create = nullptr;
};

std::span<const TsurfaceFormatRow> RegisteredSurfaceFormats();

// The row of the file type, or null.
inline const TsurfaceFormatRow* FindSurfaceFormat(int32_t fileType) {
    for (const TsurfaceFormatRow& row : RegisteredSurfaceFormats())
        if (row.fileType == fileType)
            return &row;
    return nullptr;
}

// The opener and creator a format's unit names in its row.
template <class T>
std::unique_ptr<TsurfaceGrid> OpenSurfaceGrid(const std::string& name, std::string& error) {
    auto grid = std::make_unique<T>();
    if (!grid->Open(name)) {
        error = grid->error;
        return nullptr;
    }
    return grid;
}

template <class T>
std::unique_ptr<TsurfaceGrid> CreateSurfaceGrid(const TsurfaceGridSpec& spec, std::string& error) {
    auto grid = std::make_unique<T>();
    if (!grid->Create(spec)) {
        error = grid->error;
        return nullptr;
    }
    return grid;
}
