// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

#include <string>

// The lines and polygons of an enhanced metafile as the objects of a drawing file.
//
// The metafile's records are walked in order and played onto a scratch device, so that the
// metafile's own mapping (mapping mode, window and viewport, world transform, saved states)
// places every point where it shows on the picture. Each polyline record (16 or 32-bit points)
// becomes a line object, each polygon and poly-polygon record a polygon object (a ring end
// carries the part-end bit of its last vertex). Objects are numbered "0", "1", ... by a counter
// that every poly record advances, also those that give no object (Bézier curves, "to" forms,
// poly-draw).
//
// Ground placement: the picture's left edge lies at min x, its right edge at max x and its bottom
// edge at min y; one scale serves both axes, so the picture keeps its proportions and its top
// edge lies at min y + (max x - min x) x height / width. Up on the picture is up on the ground,
// whatever direction the metafile's own y axis takes.
//
// The target is written whole in a work file and then put in its place, so a failed conversion
// leaves an old target as it was. False, with a message naming the file and the fault, when the
// metafile has no size or the target cannot be written. A poly record whose counts do not fit
// in it gives no object; the conversion goes on and the message names the record.
bool EmfToDrawingFile(const platform::EnhancedMetafile& metafile, const std::string& target, double minX,
                      double minY, double maxX, std::string& message);
