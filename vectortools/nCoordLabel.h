// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>

// Display labels made from a position of an object: plain easting and northing at a step,
// their last three digits, or a British National Grid reference with its two 100 km square
// letters. Coordinates are metres of the grid.
//
// Format codes and their step (the unit both coordinates are reduced to):
//   1-5    steps 10 .. 100000: easting / step, separator, northing / step
//   10-12  steps 1, 10, 100: the last three digits of each
//   20     step 1: digits 3 and 4 of the easting and of the northing within the square
//   21-24  steps 1, 10, 100, 1000: square letters, then 5, 4, 3 or 2 digits of each
//   25, 26 steps 10000, 100000; 27-29 step 1: the square letters only
//   other  step 1: easting, separator, northing in whole units
// Values divided by the step are whole numbers: rounded to the nearest (an exact half to the
// even one) when `rounded`, otherwise cut towards zero. Grid formats never use the separator.

// The separator as given: "none" for nothing, "space" for one blank, any other text as it is.
std::string CoordinateSeparator(const std::string& separator);
// value / step, rounded or cut; the value becomes step × quotient.
double RoundToStep(double& value, double step, bool rounded);
// The step of a format code.
double CoordinateStep(int format);
std::string CoordinateText(const std::string& separator, bool rounded, int format, double easting,
                           double northing);
// The grid reference of an easting and northing already reduced to the format's step.
std::string GridReferenceText(int format, double easting, double northing);
// The area centroid of the polygon's first ring, as a fan of triangles from p; p itself when
// the ring has no area.
void PolygonCentroid(const gobRec& polygon, long double px, long double py, long double& cx, long double& cy);
// Sets the name of a line (from its label point), a polygon (its centroid, or its label point
// moved inside when the centroid lies outside) or a point (its vertex); other kinds stay.
void CoordinateLabel(gobRec& object, const std::string& separator, bool rounded, int format);
// One pass over a drawing file, `CoordinateLabel` on every object.
bool CoordinateLabels(const std::string& source, const std::string& target, const std::string& separator,
                      bool rounded, int format);
