// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsManage.h"

#include "base/npWait.h"
#include "surface/nSurface.h"
#include "surface/nsTer.h"
#include "vector/nVector.h"

#include <cmath>
#include <memory>

namespace {

// trunc(value / step), plus one when the quotient has a fraction, times the step.
double SnapUp(double value, double step) {
    // With step 10, 25 gives the quotient 2.5, the whole part 2 and the answer 30, while 30 gives
    // exactly 3 and stays 30.
    const double quotient = value / step;
    const double whole = std::trunc(quotient);
    return (whole + (quotient != whole ? 1 : 0)) * step;
}

} // namespace

double FirstCoveringHeight(std::vector<std::unique_ptr<Tsurface>>& surfaces, double x, double y, double nullValue) {
    for (auto& surface : surfaces) {
        if (!surface->Contains(x, y))
            continue;
        const double height = surface->HeightAt(x, y);
        // A surface marks missing heights with its own null value, so the test is against that one
        // and the answer is put in the caller's.
        return height == surface->NullValue() ? nullValue : height;
    }
    return nullValue;
}

bool MergeSurfaces(const std::vector<std::string>& files, const std::string& target, int32_t columns,
                   int32_t rows, double nullValue, double cellWidth, double minY, double minX) {
    std::vector<std::unique_ptr<Tsurface>> surfaces;
    for (const std::string& file : files) {
        auto surface = std::make_unique<Tsurface>();
        // A file that does not open keeps an empty extent and so covers no point.
        surface->Open(file);
        surfaces.push_back(std::move(surface));
    }
    if (!surfaces.empty()) {
        if (cellWidth == 0)
            cellWidth = surfaces.front()->CellWidth();
        if (nullValue == kMergeFirstNull)
            nullValue = surfaces.front()->NullValue();
    }
    // Checked after the first surface has filled in a missing cell width. The negated comparison
    // turns away a NaN as well as zero and negative widths.
    if (columns <= 0 || rows <= 0 || !(cellWidth > 0))
        return false;

    nsTer::Tter output;
    if (!output.Create(target, minX, minY, cellWidth, columns, rows, static_cast<float>(nullValue)))
        return false;
    // The value compared with the surfaces' heights is the one the file holds.
    const double outputNull = output.NullValue();
    for (int32_t r = 0; r < rows; ++r) {
        if (!ProgressFraction(r, rows)) {
            output.Abandon();
            return false;
        }
        // Computed from the row number instead of adding a cell each time, so rounding errors do
        // not build up over a large grid.
        const double y = minY + r * cellWidth;
        for (int32_t c = 0; c < columns; ++c)
            output.WriteCell(c, r, FirstCoveringHeight(surfaces, minX + c * cellWidth, y, outputNull));
    }
    // The sources are let go before the new grid takes the target's name, which may be one of theirs.
    surfaces.clear();
    return output.Close();
}

bool TrimSurfaceToVector(const std::string& source, const std::string& vectorFile, const std::string& target) {
    // Only these numbers leave the block below: `grid` is destroyed at its end, before
    // `MergeSurfaces` opens the same source again and possibly replaces it.
    double cell = 0, sourceMinX = 0, sourceMinY = 0, sourceMaxX = 0, sourceMaxY = 0, nullValue = 0;
    {
        nsTer::Tter grid;
        if (!grid.Open(source))
            return false;
        cell = grid.Header().cellWidth;
        sourceMinX = grid.XMin();
        sourceMinY = grid.YMin();
        sourceMaxX = grid.XMax();
        sourceMaxY = grid.YMax();
        nullValue = grid.NullValue();
    }
    if (!(cell > 0))
        return false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!VectorFileExtents(vectorFile, minX, minY, maxX, maxY))
        return false;
    // Snapping comes before clipping, so the window cannot reach past the source. With cell 10, a
    // vector extent of 12 to 47 becomes 10 to 50; a source ending at 40 then cuts it to 40.
    minX = std::trunc(minX / cell) * cell;
    minY = std::trunc(minY / cell) * cell;
    maxX = SnapUp(maxX, cell);
    maxY = SnapUp(maxY, cell);
    maxX = std::min(maxX, sourceMaxX);
    maxY = std::min(maxY, sourceMaxY);
    minX = std::max(minX, sourceMinX);
    minY = std::max(minY, sourceMinY);
    if (maxX <= minX || maxY <= minY)
        return false;
    // Rounding absorbs the small error of the division: 10 to 50 at cell 10 gives 4 columns, at
    // 10, 20, 30 and 40.
    const auto columns = static_cast<int32_t>(std::lround((maxX - minX) / cell));
    const auto rows = static_cast<int32_t>(std::lround((maxY - minY) / cell));
    return MergeSurfaces({source}, target, columns, rows, nullValue, cell, minY, minX);
}
