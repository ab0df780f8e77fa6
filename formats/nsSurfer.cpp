// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nsSurfer.h"

#include "base/bbase.h"
#include "formats/TerrainText.h"
#include "formats/niRead.h"

#include <algorithm>
#include <cmath>

namespace {

// x, y and z of a line; false for a line that holds no three numbers.
bool ParsePoint(const std::string& line, double& x, double& y, double& z) {
    double values[3];
    size_t at = 0;
    // Each search starts where the previous number ended, so a run of separators counts as one:
    // "10,, 20 5" gives 10, 20 and 5. Text after the third number is ignored.
    for (double& value : values) {
        at = line.find_first_not_of(" \t,\r", at);
        if (at == std::string::npos)
            return false;
        const size_t end = std::min(line.find_first_of(" \t,\r", at), line.size());
        if (!terraintext::ParseNumber(std::string_view(line).substr(at, end - at), value))
            return false;
        at = end;
    }
    x = values[0];
    y = values[1];
    z = values[2];
    return true;
}

} // namespace

bool Tsurfer::Open(const std::string& name) {
    m_name = name;
    niRead::Tread text;
    if (!text.OpenFile(name)) {
        error = name + ": the grid cannot be opened";
        return false;
    }
    std::string line;
    double x = 0, y = 0, z = 0;
    double firstX = 0, firstY = 0;
    int64_t points = 0;
    // Starting at -999 keeps the null value at or below it: heights from 12 up leave -999, while a
    // lowest height of -1200 makes -1200 the null value.
    double lowest = -999.0;
    xMin = yMin = kUnset;
    xMax = yMax = -kUnset;
    bool more = true;
    while (more) {
        // The line is parsed before the result is tested, so text that arrives together with a
        // false return still counts. Lines without three numbers are skipped.
        more = text.ReadLine(line);
        if (!ParsePoint(line, x, y, z))
            continue;
        if (points == 0) {
            firstX = x;
            firstY = y;
        } else if (points == 1) {
            // Points at (100, 500) and (110, 500) give width 10 and height 0; (100, 500) and (100,
            // 480) give 0 and 20. Two equal points leave the loop with one point counted, which
            // the check below refuses.
            cellWidth = std::fabs(x - firstX);
            cellHeight = std::fabs(firstY - y);
            if (cellWidth == 0 && cellHeight == 0)
                break;
        }
        ++points;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
        lowest = std::min(lowest, z);
    }
    if (points < 2 || (cellWidth == 0 && cellHeight == 0)) {
        error = "invalid xyz file";
        TellUser(error);
        return false;
    }
    // The x spacing wins when both differ from 0.
    const double cell = cellWidth != 0 ? cellWidth : cellHeight;
    cellWidth = cellHeight = cell;
    nullValue = lowest;
    // Both end points belong to the lattice, hence the 1: x from 100 to 130 at a spacing of 10
    // makes 4 columns.
    const double spanColumns = std::round((xMax - xMin) / cell) + 1;
    const double spanRows = std::round((yMax - yMin) / cell) + 1;
    // The sizes are compared as doubles before they are narrowed to 32 bits, so a huge extent
    // cannot overflow. Ten points allow at most 40 cells. The negated form also refuses a product
    // that is not a number.
    if (!(spanColumns * spanRows <= 4.0 * static_cast<double>(points)) || spanColumns > INT32_MAX ||
        spanRows > INT32_MAX) {
        error = name + ": " + std::to_string(points) + " points cannot make a lattice of " +
                terraintext::Shortest(spanColumns) + " x " + terraintext::Shortest(spanRows) + " cells";
        return false;
    }
    columns = static_cast<int32_t>(spanColumns);
    rows = static_cast<int32_t>(spanRows);
    if (!m_cells.Make("tempxyz", error))
        return false;
    // The work file gets its full length of zeros first, because the points may come in any order
    // and each is written straight to its own cell.
    m_cells.AppendRepeated(0, static_cast<int64_t>(columns) * rows);
    m_cells.Flush();
    // A second pass is needed because a point's cell depends on the minimum corner, known only
    // after the whole text has been read.
    text.Rewind();
    more = true;
    while (more) {
        more = text.ReadLine(line);
        if (!ParsePoint(line, x, y, z))
            continue;
        // A point slightly off the lattice goes to the nearest cell; when two points fall on the
        // same cell, the later one replaces the earlier.
        const auto column = static_cast<int32_t>(std::lround((x - xMin) / cell));
        const auto row = static_cast<int32_t>(std::lround((y - yMin) / cell));
        if (Inside(column, row))
            m_cells.Write(CellIndex(column, row), z);
        if (z != nullValue) {
            zMin = std::min(zMin, z);
            zMax = std::max(zMax, z);
        }
    }
    return true;
}

bool Tsurfer::Create(const TsurfaceGridSpec& spec) {
    m_name = spec.name;
    if (!TakeGridShape(*this, spec, "grid"))
        return false;
    if (!m_cells.Make("tempxyz", error))
        return false;
    m_cells.AppendRepeated(0, static_cast<int64_t>(columns) * rows);
    m_cells.Flush();
    // The flag stays set after this first writing, so `Finish` writes the text again with the
    // cells set in between. Writing at once makes an unwritable name fail here.
    m_changed = true;
    return WriteText();
}

bool Tsurfer::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    return Inside(column, row) && m_cells.Read(CellIndex(column, row), value);
}

bool Tsurfer::WriteCell(int32_t column, int32_t row, double value) {
    // The cell is written only after the range and finiteness checks pass, and a refused or failed
    // write does not mark the grid as changed.
    if (!Inside(column, row) || !std::isfinite(value) || !m_cells.Write(CellIndex(column, row), value))
        return false;
    m_changed = true;
    return true;
}

bool Tsurfer::WriteText() {
    niRead::Tread text;
    if (!text.CreateOutput(m_name)) {
        error = m_name + ": the grid cannot be written";
        return false;
    }
    // Whole numbers keep the 7-character fields of the format; coordinates in degrees, cells
    // under 1 m and heights with decimals keep the decimals they need, so that the lattice and
    // the heights read back as written.
    const auto field = [](double value) {
        return terraintext::RightAligned(terraintext::Shortest(value), 7);
    };
    std::string line;
    // Going from the top row down matches `CellIndex`, so the work file is read from front to
    // back: with 4 columns and 3 rows, row 2 starts at index 0 and row 0 ends at index 11.
    for (int32_t row = rows - 1; row >= 0; --row) {
        const std::string y = field(yMin + row * cellHeight);
        for (int32_t column = 0; column < columns; ++column) {
            double z = 0;
            m_cells.Read(CellIndex(column, row), z);
            line = field(xMin + column * cellWidth);
            line += ' ';
            line += y;
            line += ' ';
            line += field(z);
            text.WriteLine(line);
        }
    }
    if (!text.CloseFile()) {
        error = m_name + ": the grid cannot be written";
        return false;
    }
    return true;
}

bool Tsurfer::Finish() {
    if (!m_changed)
        return true;
    if (!WriteText())
        return false;
    // Cleared only after a successful writing, so a failed `Finish` can be called again. An opened
    // grid without changes leaves its file untouched.
    m_changed = false;
    return true;
}
