// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_base.h"

#include <cstdint>
#include <string>
#include <vector>

// A whole comma-separated text file in memory as rows of cells, with the columns that hold x, y
// and a caption found from the names of row 1, and the extent of the points. The newer vector
// file front reads comma-separated point files and location lists through it. (The older class
// of the same name, which works on CSV files as dBase tables, is nCSV's.)
//
// Cells are cut at commas outside double quotes, trimmed of blanks, and lose their quotes; ""
// inside quotes stands for one quote. Empty lines are no rows. Lines are read as UTF-8 when
// valid, else as Windows-1252. Numbers are read with a point as decimal separator; a row whose
// x or y cell is missing or no number has no point and stays out of the extent.
namespace ad_csv {

class Tcsv {
public:
    Tcsv() = default;

    // Frees the rows, clears the column model and forgets the found columns.
    void Clear();
    // Reads the file; false (and nothing held) when it cannot be read.
    bool LoadFile(const std::string& path);

    // Rows less the header row.
    int32_t RowCount() const;
    // The cell text; empty outside the table and for a row with fewer cells.
    std::string Cell(int32_t column, int32_t dataRow) const;
    // The cells of the row joined with commas.
    std::string RowText(int32_t dataRow) const;
    // With a header row the cell of row 1, else "A", "B", ... ("AA" after "Z").
    std::string ColumnName(int32_t column) const;
    // The point of a data row from the x and y columns; false when either is missing or no
    // number.
    bool Point(int32_t dataRow, double& x, double& y) const;
    const Tcolumns& Columns() const { return m_columns; }

    std::string path;
    bool headerRow = true;
    int32_t columnCount = 0;
    int32_t lineCount = 0;
    int32_t xColumn = -1;
    int32_t yColumn = -1;
    int32_t captionColumn = -1;
    // Of the data rows that have a point; all 0 while none has.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

private:
    void FindColumns();
    void FindExtent();

    Tcolumns m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace ad_csv
