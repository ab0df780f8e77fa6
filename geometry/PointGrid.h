// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <vector>

// A look-up of numbered points by square cells, for the node searches of the topology builders:
// `FindFirst` answers the lowest-numbered point within a square distance, exactly as a scan of
// the whole list in order would, without visiting every point. Points are numbered 0, 1, 2 ...
// in the order they are added.
//
// The cells that hold points sit in one open-addressed table; the points of a cell form a chain
// through a list parallel to the points, in the order they were added. A search thus reads one
// table slot a cell and then only the points of that cell, with no allocation per cell.
class TpointGrid {
public:
    // A cell size below 1e-3 is raised to it; any size gives the same answers.
    explicit TpointGrid(double cellSize = 1.0);

    void Clear();
    // Adds the next point; its number is the number of points added before it.
    void Add(double x, double y);
    int32_t Count() const { return static_cast<int32_t>(m_points.size()); }
    // The lowest number of a point whose x and y both differ from (x, y) by at most `distance`;
    // -1 when none does.
    int32_t FindFirst(double x, double y, double distance) const;
    // Every such point, in ascending order, appended to the list.
    void FindAll(double x, double y, double distance, std::vector<int32_t>& numbers) const;
    // Every point inside the box (edges included), in ascending order, appended to the list.
    void FindInBox(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& numbers) const;

private:
    // A cell of the table; `first` is -1 in a free slot.
    struct Cell {
        int64_t column = 0, row = 0;
        int32_t first = -1, last = -1;
    };

    bool Near(int32_t number, double x, double y, double distance) const;
    // Whether the square round the point spans few enough cells to visit them.
    bool CellsFor(double x, double y, double distance, int64_t& firstColumn, int64_t& lastColumn,
                  int64_t& firstRow, int64_t& lastRow) const;
    // Every point of the cells that passes the test, in ascending order, appended to the list.
    template <typename Test>
    void CollectFromCells(int64_t firstColumn, int64_t lastColumn, int64_t firstRow, int64_t lastRow,
                          const Test& passes, std::vector<int32_t>& numbers) const;
    // The cell number along either axis: the quotient rounded down, within the limits.
    int64_t CellOf(double value) const {
        const double cell = value / m_cellSize;
        // NaN compares false both ways and lands in cell 0.
        if (!(cell > -CellLimit))
            return cell < 0 ? static_cast<int64_t>(-CellLimit) : 0;
        if (cell > CellLimit)
            return static_cast<int64_t>(CellLimit);
        // Within the limits the conversion is exact; it rounds towards zero.
        const auto whole = static_cast<int64_t>(cell);
        return static_cast<double>(whole) > cell ? whole - 1 : whole;
    }
    // The first point of the cell, -1 when it holds none.
    int32_t FirstInCell(int64_t column, int64_t row) const {
        if (m_cells.empty())
            return -1;
        return m_cells[SlotOf(column, row)].first;
    }
    size_t SlotOf(int64_t column, int64_t row) const {
        uint64_t hash = static_cast<uint64_t>(column) * 0x9E3779B97F4A7C15ULL ^
                        static_cast<uint64_t>(row) * 0xC2B2AE3D27D4EB4FULL;
        hash ^= hash >> 29;
        const size_t mask = m_cells.size() - 1;
        size_t slot = static_cast<size_t>(hash) & mask;
        while (m_cells[slot].first >= 0 && (m_cells[slot].column != column || m_cells[slot].row != row))
            slot = (slot + 1) & mask;
        return slot;
    }
    void GrowTable();

    // Cell numbers are kept within +/- 2^40 (so that the conversion from double is defined);
    // points beyond share the border cells, which only costs comparisons.
    static constexpr double CellLimit = 1099511627776.0;

    double m_cellSize;
    std::vector<TxyRec> m_points;
    // The next point of the same cell, -1 after its last.
    std::vector<int32_t> m_nextInCell;
    // A power of two of slots, at most half of them used.
    std::vector<Cell> m_cells;
    size_t m_usedCells = 0;
};
