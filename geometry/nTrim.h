// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <vector>

// Cuts drawing objects of the older generation (lines and polygons, 6-byte reals) at an
// axis-parallel box xmin, ymin, xmax, ymax (xmin <= xmax, ymin <= ymax).
//
// `TrimObjectToBox` trims through the topology trimmer (doubles) and leaves the pieces as new
// records in `TrimPieces`; the source object is not changed. From the moment it answers true the
// pieces belong to the caller, who uses them and empties the list (which frees them). Every
// trim that answers true replaces what the list held.
//
// `ClipObjectToFile` clips with its own segment clipper and writes the pieces inside the box, as
// lines, to an open output file (`Tvector.WriteObject`); a piece is emptied once written. A write
// that the output refuses makes the result false; the other pieces are still written.

class Tvector;

// The pieces of the last trim that answered true.
extern std::vector<gobRecPtr> TrimPieces;

// False, with nothing done, for a kind other than line, polygon or node line (21), an object
// whose extents miss the box (strictly), an object wholly in the box, and one whose width or
// height is 1e-4 or less. A line gives only pieces of itself (none when it never enters the
// box); a polygon gives the polygons of its trimmed topology that come from it, with their holes.
bool TrimObjectToBox(const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax, Real48 ymax);
// True when every piece was written (and when there was none to write).
bool ClipObjectToFile(Tvector& output, const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax, Real48 ymax);
// Writes a line or polygon trimmed to the box: whole when it lies in the box, nothing when its
// extents miss the box (strictly), else the pieces of `TrimObjectToBox`, with the object's name,
// id and style number (objects too thin for the trimmer are clipped as lines,
// `ClipObjectToFile`). Other kinds write nothing. True when every write succeeded.
bool TrimToBoxAndWrite(Tvector& writer, const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax,
                       Real48 ymax);

bool InRange(long double v, long double a, long double b);
bool PointInClipBox(long double x, long double y, long double xmin, long double ymin, long double xmax,
                    long double ymax);
// Crossing of segment (x1, y1)-(x2, y2) with the vertical line x = c; false (y not set) when c
// is outside the segment's x range. The two unnamed values are not used.
bool CrossingAtX(Real48& x, Real48& y, long double c, long double, long double, long double x1,
                 long double y1, long double x2, long double y2);
// The same with the horizontal line y = c.
bool CrossingAtY(Real48& x, Real48& y, long double c, long double, long double, long double x1,
                 long double y1, long double x2, long double y2);
// Clips both ends onto the box; afterwards (x1, y1) holds the clipped former second end and
// (x2, y2) the clipped former first end. True when the clipped segment lies in the box; nothing
// changes when the segment's own box misses the clip box.
bool ClipSegment(Real48& x1, Real48& y1, Real48& x2, Real48& y2, long double xmin, long double ymin,
                 long double xmax, long double ymax);
// Marks the first and last vertex as part ends (flag 16), writes the piece and empties it; the
// result is the write's.
bool WritePiece(Tvector& output, gobRec& piece);
