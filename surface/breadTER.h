// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "surface/nsTer.h"

#include <cstdint>
#include <string>

// The older, record-based reader of ".ter" grids: the header, the open file and the cell mode
// kept together in one record, heights at any point by bicubic interpolation. It reads only;
// header counts are checked against the file's length as `nsTer::Tter` checks them.

struct TterRecord {
    nsTer::TterHeader header;
    platform::FileHandle file;
    bool writing = false;
    uint8_t cellMode = 0; // 1 for 4-byte floats
    // Whether the last `TerCell` found its cell inside the grid.
    bool cellFound = false;
};

// A blank record: version 3, the values given, latitude/longitude 1 when the cell width is below
// 0.1, minimum 9999 and maximum -9999.
TterRecord TerNewRecord(uint16_t columns, uint16_t rows, float xOrigin, float yOrigin, float cellWidth,
                        float cellHeight);
// Opens the grid for reading into a fresh record; a cell width below 0.01 marks it as in
// degrees. False when the file does not open or its header does not fit it. The trailer is not
// read.
bool TerOpen(TterRecord& record, const std::string& name);
// Writes the header back when the record was writing, and closes the file.
void TerClose(TterRecord& record);
// The cell's height, `cellFound` telling whether it lay inside the grid (0 outside).
double TerCell(TterRecord& record, int32_t column, int32_t row);
// The cell inside the grid; outside, the linear extrapolation from the edge, in two steps beyond
// a corner (along the rows at the corner column and its inward neighbour, then between them).
double TerCellExtended(TterRecord& record, int32_t column, int32_t row);
// The height at a ground point: the cell at a lattice point, else the bicubic (Catmull-Rom)
// interpolation of the 4 x 4 cells round it; 0 more than a column or row beyond the grid.
float TerHeightAt(TterRecord& record, double x, double y);
// The Catmull-Rom cubic through four equally spaced values at the fraction t between p1 and p2.
float CubicThrough(float p0, float p1, float p2, float p3, float t);
