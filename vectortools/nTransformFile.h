// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Moving, turning, scaling and squeezing every coordinate of a drawing file, source to target.
// Lengths are ground units; angles are degrees, clockwise positive (a bearing is measured
// clockwise from north, so a point at distance r and bearing b from (cx, cy) lies at
// (cx + r sin b, cy + r cos b)). Each answers false when the source cannot be read or the target
// not written; the old target then stays as it was.

// One pass: every vertex first gets the shift added, then (unless the angle is 0 and the factor
// 1) moves to the bearing from the centre turned by the angle, at its distance from the centre
// times the factor. A factor of 0 means 1. With a factor other than 1 text heights are scaled by
// it too. The objects' extents follow their vertices.
bool TransformVectorFile(const std::string& source, const std::string& target, double shiftX, double shiftY,
                         double centreX, double centreY, double angle, double factor);
// About the origin, by the factor.
bool ScaleVectorFile(const std::string& source, const std::string& target, double factor);
bool ShiftVectorFile(const std::string& source, const std::string& target, double dx, double dy);
// Clockwise by the angle about the centre.
bool RotateVectorFile(const std::string& source, const std::string& target, double centreX, double centreY,
                      double angle);

// The unit conversions, each a scale about the origin.
constexpr double kMetresToYards = 1.0936111120722738;
constexpr double kMetresToFeet = 3.2808333362168214;
constexpr double kYardsToMetres = 0.914401828;
constexpr double kFeetToMetres = 0.30480060933333336;
bool MetresToYards(const std::string& source, const std::string& target);
bool MetresToFeet(const std::string& source, const std::string& target);
bool YardsToMetres(const std::string& source, const std::string& target);
bool FeetToMetres(const std::string& source, const std::string& target);

// Maps the source's extent (as its reader reports it) linearly onto the box; text heights stay.
// Any vector format is read, and the target's type follows its extension. An extent of no width
// (or no height; within 0.02, the precision drawing files record extents with) leaves x (or y)
// as it was, since no scale maps it onto the box.
bool SqueezeToBox(const std::string& source, const std::string& target, double minX, double minY, double maxX,
                  double maxY);
