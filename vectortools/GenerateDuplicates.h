// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Copies every object of a drawing onto a grid of `columns` by `rows`, the grid's origin at the
// centre of the source's extents: each object is written once per cell, column by column and,
// inside a column, row by row, moved by (column x column spacing, row x row spacing). Grid lines
// (through the cell origins; inner vertices flagged as kept points) and labels along the edges
// (each column's and row's offset in the unit) may be added.
//
// Spacings are given in the unit; offsets and the label height in metres (0 or less picks a
// default: a third of the spacing, a twelfth of the smaller spacing). False when the source
// cannot be read or the target not written.

enum class TduplicateUnit { Metres = 0, Kilometres = 1, Yards = 2, Feet = 3, Miles = 4 };

struct TduplicateGrid {
    int columns = 1;
    int rows = 1;
    double columnSpacing = 100;
    double rowSpacing = 100;
    TduplicateUnit unit = TduplicateUnit::Metres;
    bool horizontalLines = false;
    bool verticalLines = false;
    bool labels = false;
    double labelHeight = 10;
    int labelFrequency = 1;
    bool zeroBasedLabels = false;
    double labelXOffset = 0;
    double labelYOffset = 0;
};

// "kilometres", "yards", "feet" and "miles" (any case); anything else metres.
TduplicateUnit DuplicateUnitOfText(const std::string& text);
// "m", "Km", "yds", "ft", "miles".
const char* DuplicateUnitName(TduplicateUnit unit);

bool GenerateDuplicates(const std::string& source, const std::string& target, const TduplicateGrid& grid);
