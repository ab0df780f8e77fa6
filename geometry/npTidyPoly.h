// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>
#include <string>

// The tidier of lines and polygons of the older generation (`gobRec`, 6-byte reals). It readies
// vertices for the topology tools: the ends of every part get the keep bit (16), polygon rings
// are closed, corner vertices are marked by their turning angle, and rough lines are smoothed by
// pulling their vertices towards straight runs between break points.
//
// A vertex is a part boundary when it is the first or last vertex of the object, carries the
// pen-up bit (128) or follows a vertex that does. Bearings are atan2(dx, dy), clockwise from +y;
// angles are radians; lengths are ground units.
//
// The object routines work on the object they are given (or on `current`, which the tidier
// does not own). The file routines rewrite an old-variant drawing file: they read it object by
// object into a work file in the tidier's own sub-folder of the temporary folder ("tidy") and
// replace the file by the work file (temporary file beside it, then a rename) only when the
// whole file was read and written. An abort through the progress window, a damaged record or a
// failed write leaves the file as it was and answers false; `LastDrawingFileError` names the
// fault of a damaged or unwritable file. Every object that is neither a line nor a polygon is
// written as it was read, and the objects keep their order and attributes.
//
// Options of `TidyFile`.
enum : uint16_t {
    TidyCloseRings = 1,  // polygons: rings closed and given one turning sense (`ClosePolygon`)
    TidyMarkCorners = 2, // lines and polygons: `MarkCorners` with `keepMarks` and `angleTolerance`
};

class TtidyPoly {
public:
    // Turning angle above which a vertex is a corner, for `TidyFile` with `TidyMarkCorners`.
    double angleTolerance = 0;
    gobRec* current = nullptr;
    // Centroid of the run last given to `MeanBearing`.
    double centreX = 0, centreY = 0;
    // Corner marking of the file routines leaves the flags of vertices that are no corner alone.
    bool keepMarks = false;
    // When above 0, a vertex is a corner only when both its segments are at least this long.
    double minSegmentLength = 0;

    // Makes the object `current`, recomputes its extents, gives every part boundary the keep bit
    // and, for a polygon (kind 2), closes each ring whose last vertex differs from its first: the
    // last vertex loses its flags and a copy of the first follows it with the keep bit (and the
    // pen-up bit when another ring follows).
    void TidyObject(gobRec* object);

    // True when the file was rewritten (see above). Options: `TidyCloseRings`, `TidyMarkCorners`.
    bool TidyFile(const std::string& file, uint16_t options);
    bool CloseRingsInFile(const std::string& file);
    bool MarkCornersInFile(const std::string& file, double tolerance);

    // Marks the corners of `current` among its inner vertices (the first and last stay as they
    // are): a part boundary gets the keep bit; any other vertex whose course turns by more than
    // the tolerance (and whose segments are both at least `minSegmentLength`, when that is set)
    // gets exactly 16; the others get 0, or keep their flags when keepOtherMarks is true.
    void MarkCorners(bool keepOtherMarks, double tolerance);

    // Rewrites the file with every object, of whatever kind, tidied and then smoothed with both
    // ends kept.
    bool SmoothRoughLines(const std::string& file, double tolerance);

    // Smooths `current` (objects of more than 2 vertices): a vertex from which the course leaves
    // a straight band of the tolerance becomes a break (keep bit); the runs between vertices with
    // the keep bit are flattened towards their chords (`FlattenRun`) with the object's ends kept
    // as asked and every inner run end kept; then turns above 60 degrees are marked as corners
    // and all other inner flags but the part boundaries are cleared.
    void SmoothObject(bool keepFirst, bool keepLast, double tolerance);

    // The bearing across the run: the distance-weighted mean direction of the vertices from their
    // centroid, taken as an axis (doubled bearings averaged, then halved) and turned a quarter,
    // so that rotating by its negative lays the run along the x axis whichever way it runs. In
    // (0, π]. Sets `centreX` and `centreY` to the centroid.
    double MeanBearing(gobRec* object);

    // Squeezes the run towards its chord: in the frame that lays the run along the x axis, each
    // vertex keeps 30% of its distance across from the line between the first and last vertex (a
    // kept end stays put; an end that is not kept is taken at the centroid's height).
    void FlattenRun(gobRec* object, bool keepStart, bool keepEnd);

private:
    bool RewriteFile(const std::string& file, const std::string& workName, bool smooth, uint16_t options,
                     double tolerance);
};
