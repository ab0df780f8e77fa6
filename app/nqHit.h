// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>

// Hit search in vector files: which objects of a file lie within a range of a point, or in (or
// touching) the polygons of a second file, without drawing anything. Lines (kind 1), polygons
// (2), point symbols (3) and notes (12) take part; objects of other kinds never match.
//
// The result goes to the target: a drawing file (".dra") receives the found objects unchanged,
// and replaces its old content only once the search has ended (it is written beside the target
// and renamed over it, so that it holds this search's objects only and a failed search leaves
// the old file); any other target is an ini file whose given section receives "object 1" to
// "object N" with the found objects' ids in the order found and "objects" = N (also when N is
// 0). Keys already in the section stay unless overwritten.
//
// A source that cannot be opened, or a missing polygon file, yields no objects. Coordinates and
// ranges are ground units of the files.

// Query kinds of `ObjectMatchesQuery`.
constexpr int kQueryPoint = 0;
constexpr int kQueryObject = 3;

// Does the object match the query: for a point query the point (x, y) with the tolerance (a
// line passes within it, a polygon holds the point, a point symbol or note lies within it,
// inclusive); for an object query the polygon `query` (with `allInside` every vertex of a line
// or polygon must lie inside it, otherwise overlapping is enough; a point symbol or note must
// lie inside it).
bool ObjectMatchesQuery(const gobRec* obj, const gobRec* query, int queryKind, bool allInside,
                        double tolerance, double x, double y);

// The common worker. An empty polygon file means a point search at (x, y) with the tolerance;
// otherwise each source object is tried against the polygons of the polygon file (`allInside`,
// or with `seedInside` its label point inside). True when at least one object was found.
bool SearchVectorFile(const std::string& source, const std::string& target, const std::string& section,
                      const std::string& polygonFile, double x, double y, double tolerance, bool allInside,
                      bool seedInside);

// The objects of the source within `range` of the point.
bool HitVectorFile(const std::string& source, const std::string& target, const std::string& section, double x,
                   double y, double range);
// The objects of the source that lie in or touch a polygon of the polygon file; each is recorded
// once, however many polygons it meets.
bool FindObjectsInPolygons(const std::string& source, const std::string& polygonFile, bool allInside,
                           const std::string& section, const std::string& target, bool seedInside);
