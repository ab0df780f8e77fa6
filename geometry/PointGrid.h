// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// A look-up of numbered points by square cells, for the node searches of the topology builders:
// `FindFirst` answers the lowest-numbered point within a square distance, exactly as a scan of
// the whole list in order would, without visiting every point. Points are numbered 0, 1, 2 ...
// in the order they are added.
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
    // Every such point, in no particular order, appended to the list.
    void FindAll(double x, double y, double distance, std::vector<int32_t>& numbers) const;
    // Every point inside the box (edges included), in ascending order, appended to the list.
    void FindInBox(double minX, double minY, double maxX, double maxY, std::vector<int32_t>& numbers) const;

private:
    bool Near(int32_t number, double x, double y, double distance) const;
    // Whether the square round the point spans few enough cells to visit them.
    bool CellsFor(double x, double y, double distance, int64_t& firstColumn, int64_t& lastColumn,
                  int64_t& firstRow, int64_t& lastRow) const;
    // Every point of the cells that passes the test, in ascending order, appended to the list.
    template <typename Test>
    void CollectFromCells(int64_t firstColumn, int64_t lastColumn, int64_t firstRow, int64_t lastRow,
                          const Test& passes, std::vector<int32_t>& numbers) const;
    int64_t CellOf(double value) const;
    static uint64_t Key(int64_t column, int64_t row);

    double m_cellSize;
    std::vector<TxyRec> m_points;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_cells;
};
