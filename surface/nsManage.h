// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Joining surfaces into one ".ter" grid, cutting a surface to a window, resampling it.
//
// First-covering rule: a point takes the height of the first surface of the list whose extent
// contains it; no later surface is asked. A point that no surface covers, or whose covering
// surface has no value there, gets the output's null value. So where surfaces overlap, the one
// listed first wins.
//
// Every result is written beside its target and takes its name only once it is whole: a target
// that is also one of the sources (a grid trimmed or resampled in place) is read to the end
// first, and a run stopped from the progress window leaves the old target as it was.

// Writes a grid of exactly columns x rows points, cell apart, from (min x, min y). A cell width of
// exactly 0 takes the first surface's, a null value of exactly 9.9e32 the first surface's null
// value. A file of the list that does not open as a surface covers no point. False when nothing
// was written (no columns or rows, no cell width, a failed write, or stopped by the user).
bool MergeSurfaces(const std::vector<std::string>& files, const std::string& target, int32_t columns,
                   int32_t rows, double nullValue, double cellWidth, double minY, double minX);

// Cuts the source to the extent of the vector file, snapped outwards to multiples of the
// source's cell width and clipped to the source; the last column and row lie one cell short of
// the window's maxima. False, writing nothing, when the source or the vector file does not open
// or the window left is empty.
bool TrimSurfaceToVector(const std::string& source, const std::string& vectorFile, const std::string& target);

// The value "no value given" of `MergeSurfaces`'s null value.
inline constexpr double kMergeFirstNull = 9.9e32;
