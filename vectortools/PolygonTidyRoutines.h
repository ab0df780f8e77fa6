// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The file-to-file routines of the tidying, snapping and cutting actions: each reads the source
// drawing file and writes the target (which may be the source), using the tool it names and
// freeing it before it returns. Work files lie in the temporary folder.

// The source cut with the cutter's line work; new polygons drawn by a closed cutter are written
// too.
void CutWithFile(const std::string& source, const std::string& cutter, const std::string& target);
// Only the pieces of the source inside the polygons of the polygon file.
void TrimToPolygons(const std::string& source, const std::string& polygonFile, const std::string& target);
// The source cut with the cutter, new polygons written when allowed.
void MakeCut(const std::string& source, const std::string& cutter, const std::string& target,
             bool allowNewPolygons);
// Corners marked on the lines and polygons of the target (a copy of the source) where the course
// turns by more than the minimum angle in degrees (0 means 75) with segments of at least the
// minimum length, other marks kept when preserve is set; then the junctions of lines marked.
void MakeCorners(const std::string& source, const std::string& target, double minAngleDegrees,
                 double minLength, bool preserve);
// Polygons rebuilt through the staged polygon tidier with the snap distance, taking the
// attributes of the source polygons; the line work that bounds no polygon reaches the target as
// lines only when saveUnusedLines is set.
void TidyCommonBoundaries(const std::string& source, const std::string& target, bool islands,
                          bool saveUnusedLines, double snap);
// Dangling line ends facing each other within the snap distance and the search angle (degrees)
// joined; the line work written as lines, merged across nodes where exactly two lines meet.
bool RepairLineGaps(const std::string& source, const std::string& target, double snap, double searchAngle);
// The target, a copy of the source, with its rough lines smoothed.
void SmoothLines(const std::string& source, const std::string& target, double tolerance);
// Every vertex of the source snapped to the fixed file.
void SnapToFile(const std::string& source, const std::string& fixedFile, const std::string& target,
                double snap);
// Only the line ends of the source snapped to the fixed file.
void SnapLineEndsToFile(const std::string& source, const std::string& fixedFile, const std::string& target,
                        double snap);
// A point at every crossing of the source's lines, after the source's objects when retainLines.
void LineIntersectionsAsPoints(const std::string& source, const std::string& target, bool retainLines);
// The first point at each exact position is kept and later ones dropped; texts, arrows and notes
// go through unchanged; the lines and polygons are rebuilt by `TidyCommonBoundaries` with snap
// 0, which drops repeated line work. False when the source cannot be read or a work file made.
bool RemoveDuplicateObjects(const std::string& source, const std::string& target);
