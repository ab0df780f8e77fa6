// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>

// Vertex spacing of lines and polygons of the older generation (`gobRec`, 6-byte reals): thinning,
// densifying and resampling one object in place, and a file routine that applies one of them to
// every line and polygon of a drawing file.
//
// The object routines change only the vertices: name, id, style and the other attributes stay.
// Distances are ground units. A part ends at a vertex with the pen-up bit (128) or at the last
// vertex; the jump to the next part is never measured, densified or resampled. The keep bit (16)
// marks vertices to keep. A distance, gap or interval of zero or less (or not a number) changes
// nothing.

// Deletes every vertex that lies closer than the distance to the vertex kept before it. The last
// vertex of each part is never deleted, so lines keep their ends, rings their closing vertex and
// parts stay apart; the first vertex of each part is the kept vertex its part starts from.
void ThinByDistance(gobRec* object, double distance);

// Inserts evenly spaced vertices (no flags) into every segment longer than the gap: a segment of
// length L gets trunc(L / gap) pieces plus one. A segment exactly the gap long is left alone.
void DensifyObject(gobRec* object, double gap);

// `ResampleObjectEx` with the second value 10.
void ResampleObject(gobRec* object, double interval);

// Lines and polygons only: replaces the vertices of every part by vertices at equal steps along
// it, L / n with n the part's length over the interval rounded half to even (at least 1). The
// ends of each part keep their place and get the keep bit; samples have no flags. A negative
// second value also keeps every inner vertex that carries the keep bit, with its flags (its size
// has no effect). A polygon is then closed and its rings oriented (`ClosePolygon`).
void ResampleObjectEx(gobRec* object, double interval, double secondValue);

// The modes of `ProcessLineFile`.
enum : int {
    LineResample = 0,   // ResampleObject(distance)
    LineDensify = 1,    // DensifyObject(distance)
    LineResampleEx = 2, // ResampleObjectEx(distance, second value)
    LineThin = 3,       // ThinByDistance(distance)
};

// Copies the source file to the target with every line and polygon changed by the mode (any
// other mode copies the objects unchanged); every object is written, in order. A distance of
// exactly 0 copies the file byte for byte and does nothing else (nothing at all when source and
// target are one file). The objects go to a work file in the tool's own sub-folder of the
// temporary folder ("lines") and the target is replaced by it (temporary file beside it, then a
// rename) once the source has been read to its end, so the source may be the target. After an
// abort through the progress window (or Escape) a target other than the source gets the objects
// done so far; a source that is also the target stays as it was. A damaged source or a failed
// write replaces nothing. True when the target was written whole.
bool ProcessLineFile(const std::string& source, const std::string& target, int mode, double distance,
                     double secondValue);
