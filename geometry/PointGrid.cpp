// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/PointGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Searches spanning more cells than this scan the list instead.
constexpr int64_t CellScanLimit = 64;
// A power of two, as `SlotOf` masks the hash with the size minus one; `GrowTable` only doubles it,
// which keeps it one.
constexpr size_t FirstTableSize = 64;

} // namespace

// Zero and negative sizes are raised as well, so `CellOf` does not divide by zero.
TpointGrid::TpointGrid(double cellSize) : m_cellSize(std::max(cellSize, 1e-3)) {}

// Numbering restarts at 0 and the cell size stays. With the table empty, `FirstInCell` answers -1
// until the next `Add` makes a new one.
void TpointGrid::Clear() {
    m_points.clear();
    m_nextInCell.clear();
    m_cells.clear();
    m_usedCells = 0;
}

// The slot depends on the table size, so every used cell is placed anew. The chains hold point
// numbers, not slots, and `m_nextInCell` stays as it is.
void TpointGrid::GrowTable() {
    std::vector<Cell> old = std::move(m_cells);
    m_cells.assign(old.empty() ? FirstTableSize : 2 * old.size(), Cell{});
    for (const Cell& cell : old)
        if (cell.first >= 0)
            m_cells[SlotOf(cell.column, cell.row)] = cell;
}

void TpointGrid::Add(double x, double y) {
    const int32_t number = Count();
    m_points.push_back({x, y});
    m_nextInCell.push_back(-1);
    // Must come before `SlotOf`: its probing ends only at a match or a free slot, and growing
    // would invalidate the `cell` reference. The point is counted as if it opened a new cell: with
    // 64 slots and 32 used, 2 * 33 > 64 doubles the table.
    if (2 * (m_usedCells + 1) > m_cells.size())
        GrowTable();
    const int64_t column = CellOf(x), row = CellOf(y);
    Cell& cell = m_cells[SlotOf(column, row)];
    if (cell.first < 0) {
        cell.column = column;
        cell.row = row;
        cell.first = number;
        ++m_usedCells;
    } else {
        // Linking behind `last` keeps the chain ascending without walking it; the searches rely on
        // that order.
        m_nextInCell[static_cast<size_t>(cell.last)] = number;
    }
    cell.last = number;
}

bool TpointGrid::Near(int32_t number, double x, double y, double distance) const {
    const TxyRec& p = m_points[static_cast<size_t>(number)];
    return std::fabs(p.x - x) <= distance && std::fabs(p.y - y) <= distance;
}

bool TpointGrid::CellsFor(double x, double y, double distance, int64_t& firstColumn, int64_t& lastColumn,
                          int64_t& firstRow, int64_t& lastRow) const {
    // Written as a negation so that NaN is refused along with negative distances; the callers then
    // scan the list, where `Near` fails for every point.
    if (!(distance >= 0))
        return false;
    // With cells of size 1, x = 0.5 and distance 1 the ends are -0.5 and 1.5, giving columns -1 to
    // 1.
    firstColumn = CellOf(x - distance);
    lastColumn = CellOf(x + distance);
    firstRow = CellOf(y - distance);
    lastRow = CellOf(y + distance);
    return (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) <= CellScanLimit;
}

int32_t TpointGrid::FindFirst(double x, double y, double distance) const {
    int64_t firstColumn = 0;
    int64_t lastColumn = 0;
    int64_t firstRow = 0;
    int64_t lastRow = 0;
    if (!CellsFor(x, y, distance, firstColumn, lastColumn, firstRow, lastRow)) {
        for (int32_t number = 0; number < Count(); ++number)
            if (Near(number, x, y, distance))
                return number;
        return -1;
    }
    int32_t best = -1;
    for (int64_t column = firstColumn; column <= lastColumn; ++column)
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            // Each cell chains its points in ascending order: the first match is the cell's lowest.
            for (int32_t number = FirstInCell(column, row); number >= 0;
                 number = m_nextInCell[static_cast<size_t>(number)]) {
                // Numbers only rise along a chain, so nothing further on can beat `best`: with
                // best 5 and a chain 2, 7, 9 the walk stops at 7.
                if (best >= 0 && number >= best)
                    break;
                if (Near(number, x, y, distance)) {
                    // Only this cell is finished; a later cell may still hold a lower number.
                    best = number;
                    break;
                }
            }
        }
    return best;
}

template <typename Test>
void TpointGrid::CollectFromCells(int64_t firstColumn, int64_t lastColumn, int64_t firstRow, int64_t lastRow,
                                  const Test& passes, std::vector<int32_t>& numbers) const {
    // What the caller already had in the list stays in front, outside the sort.
    const size_t start = numbers.size();
    size_t cellsWithPoints = 0;
    for (int64_t column = firstColumn; column <= lastColumn; ++column)
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            const size_t before = numbers.size();
            for (int32_t number = FirstInCell(column, row); number >= 0;
                 number = m_nextInCell[static_cast<size_t>(number)])
                if (passes(number))
                    numbers.push_back(number);
            // Counts only cells that gave a match. Two cells giving 1, 6 and then 3 leave 1, 6, 3,
            // which needs the sort.
            if (numbers.size() > before)
                ++cellsWithPoints;
        }
    // Each cell gives its points in ascending order and no point lies in two cells: only the
    // points of several cells need sorting.
    if (cellsWithPoints > 1)
        std::sort(numbers.begin() + static_cast<std::ptrdiff_t>(start), numbers.end());
}

void TpointGrid::FindAll(double x, double y, double distance, std::vector<int32_t>& numbers) const {
    int64_t firstColumn = 0;
    int64_t lastColumn = 0;
    int64_t firstRow = 0;
    int64_t lastRow = 0;
    const auto near = [&](int32_t number) { return Near(number, x, y, distance); };
    if (!CellsFor(x, y, distance, firstColumn, lastColumn, firstRow, lastRow)) {
        for (int32_t number = 0; number < Count(); ++number)
            if (near(number))
                numbers.push_back(number);
        return;
    }
    CollectFromCells(firstColumn, lastColumn, firstRow, lastRow, near, numbers);
}

void TpointGrid::FindInBox(double minX, double minY, double maxX, double maxY,
                           std::vector<int32_t>& numbers) const {
    const auto inside = [&](int32_t number) {
        const TxyRec& p = m_points[static_cast<size_t>(number)];
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    };
    const int64_t firstColumn = CellOf(minX), lastColumn = CellOf(maxX);
    const int64_t firstRow = CellOf(minY), lastRow = CellOf(maxY);
    // A box over more cells than there are points is answered by a scan of the list.
    const long double cells = (static_cast<long double>(lastColumn) - firstColumn + 1) *
                              (static_cast<long double>(lastRow) - firstRow + 1);
    // A reversed or NaN box also goes to the scan, where `inside` fails for every point and
    // nothing is appended. With 1000 points, up to 1000 cells are visited; with 10 points, up to
    // 64.
    if (!(minX <= maxX && minY <= maxY) || cells > std::max<long double>(CellScanLimit, Count())) {
        for (int32_t number = 0; number < Count(); ++number)
            if (inside(number))
                numbers.push_back(number);
        return;
    }
    CollectFromCells(firstColumn, lastColumn, firstRow, lastRow, inside, numbers);
}
