// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line work of the geometry benchmarks: a grid of 201 x 201 gently wiggling lines (200 x 200
// cells of 10 units, 1,001 vertices each, no shared vertices, overshooting the border by half a
// cell), written to a drawing file.
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <cmath>
#include <string>

namespace benchgrid {

constexpr int Cells = 200;
constexpr double Cell = 10;
constexpr int Vertices = 1001;
constexpr double Wiggle = 0.3;

inline double Rounded(double value) {
    return std::nearbyint(value * 100000) / 100000;
}

// Each line runs from half a cell before the border to half a cell beyond it, its position
// along the line stepped evenly and its offset across following a slow wave; vertical lines
// start their steps a third of a step later, so that no two lines share a vertex.
inline bool WriteGrid(const std::string& path) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, path))
        return false;
    const double from = -Cell / 2, length = Cells * Cell + Cell;
    const double step = length / (Vertices - 1);
    auto obj = NewObjectRecord();
    for (int direction = 0; direction < 2; ++direction) {
        for (int i = 0; i <= Cells; ++i) {
            ResetObjectRecord(obj.get());
            obj->kind = ObjectLine;
            for (int k = 0; k < Vertices; ++k) {
                const double along =
                    from + k * step + (direction == 1 && k > 0 && k < Vertices - 1 ? step / 3 : 0);
                const double across = i * Cell + Wiggle * std::sin(along * 0.05 + i);
                if (direction == 0)
                    AddObjectNode(obj.get(), Rounded(along), Rounded(across));
                else
                    AddObjectNode(obj.get(), Rounded(across), Rounded(along));
            }
            if (!WriteDrawingObject(rec.get(), obj.get()))
                return false;
        }
    }
    CloseDrawingFile(rec);
    return true;
}

} // namespace benchgrid
