// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"
#include "platform/Canvas.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>

// Junctions of line work and polygon boundaries: the vertices where a topology step must be able
// to break a line get the keep bit (16) of the vertex flag byte. A part boundary is the first or
// last vertex of an object, a vertex with the pen-up bit (128) or one after it. Bearings are
// atan2(dx, dy), clockwise from +y.
//
// The file routines write the whole result into a work file in their own sub-folder of the
// temporary folder ("corners", "junctions"; a deeper one for a run opened inside another) and
// replace the target by a temporary file renamed over it; source and target may be the same file
// (the same file on disk, whatever its spelling). A pass that did not reach the end of its
// source (Escape held while the vector file front reads, the user's abort, a damaged record) or
// a work file that cannot be written replaces nothing and answers false, with a line in
// `LineToolLogLines`.

enum : int32_t {
    JunctionsMarkOnly = 0,
    JunctionsInsertOnSegments = 1,
};

// Every vertex of a line or polygon that equals (within the tolerance on both axes) a vertex
// with the keep bit of any line or polygon of the source gets the keep bit. With mode
// `JunctionsInsertOnSegments` such a keep vertex lying within the tolerance of the interior of
// another segment (further than the tolerance from both its ends) also gets a vertex (flag 16)
// at the foot of the perpendicular, nearer ones first. Tolerance 0 keeps the reader's own: 1/100000
// of the file's larger extent. When nothing changes, the target becomes a copy of the source
// (or, being the source, is left alone).
bool MarkJunctions(const std::string& source, const std::string& target, int32_t mode, double tolerance);
bool MarkLineJunctions(const std::string& source, const std::string& target);

// Every polygon's inner vertex gets the keep bit where the neighbouring polygon along its
// boundary changes (an edge shared, exactly, with another polygon of the source, or with none)
// or at a part boundary, and loses it elsewhere; its first and last vertex keep it. Other
// objects are copied unchanged, links to other drawings as links (the file is read record by
// record). An abort through the progress window replaces nothing.
bool MarkPolygonJunctions(const std::string& source, const std::string& target);

// Tidies the corners polygons share: a polygon vertex lying on another polygon's edge gives that
// edge a vertex there (`MarkJunctions` with `JunctionsInsertOnSegments`, tolerance 0), then the
// polygon junctions are marked (`MarkPolygonJunctions`). Source and target may be one file;
// false, with the target as it was, when either step fails.
bool TidyPolygonTopology(const std::string& source, const std::string& target);

// Draws a wedge (6 canvas units long, 30 degrees wide, black outline) at every junction vertex of
// a line or polygon, pointing along a bisector of its two segments: yellow at a part boundary,
// red elsewhere. A canvas point is (round((x - x0) / scale), round((y - y0) / scale)); scale is
// ground units per canvas unit. Part boundaries of the object get the keep bit on the way.
void DrawJunctionMarks(platform::DeviceContext& canvas, gobRec* object, Real48 x0, Real48 y0, Real48 scale);
// Fills a red square of 2 x 2 canvas units round every vertex.
void DrawVertexMarks(platform::DeviceContext& canvas, const gobRec* object, Real48 x0, Real48 y0,
                     Real48 scale);
