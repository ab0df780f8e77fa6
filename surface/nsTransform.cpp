// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTransform.h"

#include "base/npWait.h"
#include "platform/TextCodec.h"
#include "surface/nSurface.h"
#include "surface/nsTer.h"

#include <cmath>

bool ShiftAndMultiplySurface(const std::string& source, const std::string& target, double verticalMultiplier,
                             double horizontalMultiplier, double shiftUp, double shiftNorth, double shiftEast) {
    if (!(horizontalMultiplier > 0))
        return false;
    Tsurface surface;
    if (!surface.Open(source) || surface.Kind() != Tsurface::kGrid)
        return false;
    // The new grid is written beside the file it replaces and takes its name only when whole,
    // so a target that names the source reads the source to the end first.
    const std::string& output = platform::SameAsciiNoCase(source, target) ? source : target;
    const int32_t columns = surface.Columns();
    const int32_t rows = surface.Rows();
    const double nullValue = surface.NullValue();
    nsTer::Tter grid;
    if (!grid.Create(output, surface.XMin() + shiftEast, surface.YMin() + shiftNorth,
                     surface.CellWidth() * horizontalMultiplier, columns, rows, surface.NullValue()))
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        if (!ProgressFraction(r, rows)) {
            grid.Abandon();
            return false;
        }
        for (int32_t c = 0; c < columns; ++c) {
            const double value = surface.CellValue(c, r);
            grid.WriteCell(c, r, value == nullValue ? value : shiftUp + verticalMultiplier * value);
        }
    }
    surface.Close();
    return grid.Close();
}
