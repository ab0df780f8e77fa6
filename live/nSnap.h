// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"
#include "live/LivePointList.h"

#include <cstdint>
#include <string>

struct gobRec;
struct gobNodeRec;

// Snapping of digitised points onto nearby objects of a drawing file: the live drawing, the
// live layer's lines file (the line work of the passive layers, recorded while the map is drawn)
// or the selected objects of the live drawing. Coordinates and tolerances are ground metres.
//
// A point p lies inside the square of half-side t round (x, y) when x - t < p.x < x + t and
// y - t < p.y < y + t (strict). Lines, polygons and point symbols are searched; other kinds are
// passed over. A file that cannot be read snaps nothing.

// What the last successful snap landed on: the vertex flag byte (-1 when the point went onto a
// segment), the record position of the object, and, for lines only, whether the vertex was the
// object's first or last. The first/last flags are reset at the start of each file or
// selection search.
struct TsnapResult {
    int flags = 0;
    int64_t position = 0;
    bool atFirstVertex = false;
    bool atLastVertex = false;
};
extern TsnapResult SnapResult;

// One object: key vertices inside the square win first (in vertex order), then any vertex, and
// (unless `verticesOnly`) a segment within the tolerance: the point goes onto an end or the foot
// of the perpendicular. Segments never join the end of one part to the start of the next.
// `position` is the object's record position, kept in `SnapResult` on success.
bool SnapToObject(const gobRec& object, int64_t position, double& x, double& y, double tolerance,
                  bool verticesOnly);
// The objects of the file meeting the square of half-side 2t, in file order; the first that
// snaps wins (a nearer object later in the file is not preferred).
bool SnapToFile(const std::string& file, double& x, double& y, bool verticesOnly, double tolerance);
// The selected objects of the live drawing in selection order whose extents overlap the
// square of half-side 2t; false for an empty selection.
bool SnapToSelection(const std::string& file, const ThitList& selection, double& x, double& y,
                     bool verticesOnly, double tolerance);

// Infill: when the last two points both lie exactly on vertices of one line or polygon (one
// part of a polygon of several parts), the vertices between them are copied in before the last
// point, in the order of travel; round a closed ring the shorter way. True when it copied.
bool InfillFromFile(TliveList& points, const std::string& file);
bool InfillFromSelection(TliveList& points, const std::string& file, const ThitList& selection);

// The first vertex whose x and y equal the values exactly, with its index from 0; nil for none.
const gobNodeRec* FindVertex(const gobRec& object, int& index, double x, double y);
