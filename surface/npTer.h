// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/nSurface.h"

#include <cstdint>
#include <string>
#include <vector>

class Tvector;

// Contour lines of a terrain file at a fixed interval, written as named lines into a drawing
// file (the "Save terrain as contours" action).
//
// The grid is cut into sub-cells (resolution n: n x n per grid cell, corner heights bicubic
// between the lattice points), each split along its diagonal into two triangles; every level an
// edge crosses within [lower end, upper end) gives a crossing, so a level running along an edge
// or through a corner gives its segment once. The segments of each level go to a level file
// ("<level text>.bxx", 16-byte records of x1, y1, x2, y2 x 100 as 32-bit integers) in the
// temporary folder; then each level's segments are chained, matching points to 1/100 of a
// ground unit, and every level's lines go into the target, each named with its level ("10",
// "12.5", "-5": as many decimals as the level needs, at most 10).
//
// A sub-cell with a null corner gives no segments. Heights may be taken in feet (metres x 3 /
// 0.914401828).
namespace npTer {

// A chain point: the coordinate x 100, rounded.
struct chainrec {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const chainrec&) const = default;
};

class Tter {
public:
    bool LoadTerrain(const std::string& file);
    // The height at the ground point (in feet with the flag set); false where the surface has
    // none (null, or nothing open).
    bool HeightAt(double x, double y, double& height);
    // 1 when every level reached the target; 0, the target as it was, when the grid is not
    // open, the interval is not above 0, the grid's coordinates do not fit the chain points, the
    // user aborted the progress window or the target could not be written.
    int TraceContours(const std::string& target, int32_t resolution, double interval);
    // The level file's segments chained into lines, written to a new drawing file; false when
    // the file cannot be written.
    static bool ChainLevel(const std::string& levelFile, const std::string& levelText,
                           const std::string& drawingFile);
    // The same into a drawing being written; false when a write failed.
    static bool ChainLevelInto(const std::string& levelFile, const std::string& levelText, Tvector& output);
    static std::string LevelText(double level);

    std::string fileName;
    double leastHeight = 0;
    double greatestHeight = 0;
    bool inFeet = false;

private:
    bool CornerHeight(int32_t column, int32_t row, int32_t resolution, double& height);

    Tsurface m_surface;
};

// Opens the source, sets the feet flag and the height range of interest and traces the contours
// into the target at the resolution (below 1 counts as 1); 1 when done, else 0.
int SaveTerrainAsContours(const std::string& source, const std::string& target, int32_t resolution,
                          bool inFeet, double greatestHeight, double leastHeight, double interval);

} // namespace npTer
