// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>

// Squaring polygon corners: every edge of a polygon is made parallel or perpendicular to one
// mean direction, as for building outlines digitised with corners nearly but not quite right
// angles. Each edge line keeps passing through the midpoint of the edge as it was, each vertex
// moves to the crossing of its two edge lines, and vertices between edges that end up in one
// direction are removed. Bearings are radians clockwise from north (atan2 of dx over dy).

// The multiple of a right angle from the mean direction nearest to the bearing (an exact half
// to the even multiple).
double SnapDirection(double bearing, double meanDirection);
// Removes every vertex whose edges before and after it snap to the same direction.
void DropCollinearVertices(gobRec& polygon, double meanDirection);
// Moves the vertex to the crossing of the line through (x1, y1) with bearing 1 and the line
// through (x2, y2) with bearing 2; parallel lines leave it where it is.
void IntersectBearingLines(gobNodeRec& vertex, long double x1, long double y1, double bearing1,
                           long double x2, long double y2, double bearing2);
// Squares a polygon (kind 2), each ring on its own with one mean direction for all of them;
// its extents follow the vertices. Other kinds, and a polygon whose edges have no length, stay.
void SquarePolygon(gobRec& object);
// One pass over a drawing file squaring every polygon.
bool SquarePolygons(const std::string& source, const std::string& target);
