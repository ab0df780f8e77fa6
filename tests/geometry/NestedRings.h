// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Seeded sets of clockwise rings for the island subtraction tests and benchmark: one outer ring
// holding blocks of adjacent cells (neighbours digitise their shared edge identically, with a
// bent middle vertex, and carry the keep bit at the cell corners, the ends of every shared
// stretch), each cell holding a nested ring now and then, which in turn may hold another. No
// group of cells encloses a gap. Coordinates are ground units.
namespace nestedrings {

struct Ring {
    Txyvalues points;         // closed: the last point repeats the first
    std::vector<size_t> keep; // vertices with the keep bit, besides the first and the last
    int32_t parent = -1;      // the ring directly holding it, by index
};

namespace detail {

inline Ring Box(double x0, double y0, double x1, double y1, int32_t parent) {
    Ring ring;
    ring.points = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    ring.parent = parent;
    return ring;
}

} // namespace detail

// About `count` rings (exactly, unless count is below 2); the first is the outer ring.
inline std::vector<Ring> MakeRings(uint32_t seed, size_t count) {
    constexpr double Pitch = 100, Margin = 10;
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto blocksAcross = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) / 6.0))) + 1;
    std::vector<Ring> rings;
    rings.push_back(detail::Box(0, 0, blocksAcross * Pitch, blocksAcross * Pitch, -1));
    for (int block = 0; block < blocksAcross * blocksAcross && rings.size() < count; ++block) {
        const double left = (block % blocksAcross) * Pitch + Margin;
        const double bottom = (block / blocksAcross) * Pitch + Margin;
        const int columns = std::uniform_int_distribution<int>(1, 3)(random);
        const int rows = std::uniform_int_distribution<int>(1, 3)(random);
        const double width = (Pitch - 2 * Margin) / columns, height = (Pitch - 2 * Margin) / rows;
        // The bend of every edge, shared by the cells on both sides: across the edge, by up to a
        // fifth of the cell and never past the block's margin.
        std::vector<double> across((rows + 1) * columns), up(rows * (columns + 1));
        for (double& bend : across)
            bend = uniform(-0.2, 0.2) * std::min(height, 4 * Margin);
        for (double& bend : up)
            bend = uniform(-0.2, 0.2) * std::min(width, 4 * Margin);
        for (int r = 0; r < rows && rings.size() < count; ++r) {
            for (int c = 0; c < columns && rings.size() < count; ++c) {
                const double x0 = left + c * width, x1 = x0 + width;
                const double y0 = bottom + r * height, y1 = y0 + height;
                const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
                Ring cell;
                cell.parent = 0;
                cell.points = {{x0, y0}, {x0 + up[r * (columns + 1) + c], ym},
                               {x0, y1}, {xm, y1 + across[(r + 1) * columns + c]},
                               {x1, y1}, {x1 + up[r * (columns + 1) + c + 1], ym},
                               {x1, y0}, {xm, y0 + across[r * columns + c]},
                               {x0, y0}};
                cell.keep = {2, 4, 6};
                const auto cellIndex = static_cast<int32_t>(rings.size());
                rings.push_back(cell);
                if (rings.size() >= count || uniform(0, 1) > 0.6)
                    continue;
                // Clear of the bent edges: inside the middle 40% of the cell at least.
                const double a0 = x0 + uniform(0.25, 0.3) * width, a1 = x1 - uniform(0.25, 0.3) * width;
                const double b0 = y0 + uniform(0.25, 0.3) * height, b1 = y1 - uniform(0.25, 0.3) * height;
                const auto nested = static_cast<int32_t>(rings.size());
                rings.push_back(detail::Box(a0, b0, a1, b1, cellIndex));
                if (rings.size() >= count || uniform(0, 1) > 0.5)
                    continue;
                const double w = a1 - a0, h = b1 - b0;
                rings.push_back(detail::Box(a0 + uniform(0.2, 0.4) * w, b0 + uniform(0.2, 0.4) * h,
                                            a1 - uniform(0.2, 0.4) * w, b1 - uniform(0.2, 0.4) * h, nested));
            }
        }
    }
    return rings;
}

} // namespace nestedrings
