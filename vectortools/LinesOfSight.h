// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Rays cast from an observer across a drawing file of obstacles, each ending where it first
// meets an obstacle's line or outline (or at its full range), written as lines or as one polygon
// through the ray ends.
//
// Ray i of n (i = 1 .. n) leaves the observer at the bearing 2π i / n, clockwise from north, so
// the first points one step east of north and the last due north. A range of 0 or less is the
// larger side of the obstacle file's extents; a ray count of 0 or less is 360. Lengths are
// ground units.
//
// Work files in the temporary folder ("lines.dra", "lines1.dra" and a copy of the obstacle file)
// are deleted at the end; the obstacle file itself is not touched. False, with a line in the
// vector log, when a work file or the target cannot be written or the crossings cannot be found.
bool LinesOfSight(const std::string& obstacles, const std::string& target, int32_t samples, double x,
                  double y, double range, bool asPolygon);
