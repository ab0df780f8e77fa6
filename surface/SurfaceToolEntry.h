// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Entries of the surface actions that carry logic of their own (the others open a tool's
// dialogue for their file).

// Writes a copy of a grid surface with every height multiplied by the factor, in the format the
// target's name gives; null cells stay null. A triangulated source, a source that does not open
// and a target that cannot be written leave the target as it was: false.
bool MultiplyAltitudes(const std::string& source, const std::string& target, double factor);

// Traces the single contour at height z of a ".ter" source and turns it into polygons named
// "over <z> m" (style 1) where the surface at a polygon's label point is above z and
// "under <z> m" (style 0) otherwise. A z not strictly inside the surface's height range shows
// the tracing's out-of-range message and writes nothing. True when the target was written.
bool MakeSingleContourPolygons(const std::string& source, const std::string& target, double z);

// The name and style of a contour polygon whose label point lies at the height.
std::string ContourPolygonName(double heightAtLabel, double z, int& style);
