// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"

// Turns the picture of a metafile by rebuilding it, for devices that cannot turn their own
// coordinate system.
//
// The metafile is replayed into a new page metafile whose page is as many millimetres across and
// down as the metafile is pixels (drawn in tenths of those millimetres, y down), and the result
// replaces the metafile. On the way the points of the line drawing records (poly-Béziers,
// polygons, polylines and their "to" forms, poly-polylines, poly-polygons, poly-draw, move-to and
// line-to) are turned about the centre, given in per cent of the picture's width and height, where
// each point shows on the picture, whatever mapping the metafile uses. Rectangles become polygons
// of their turned corners (whole quarter turns keep them rectangles); ellipses, rounded
// rectangles and arcs turn with the picture by whole quarter turns and keep their place at other
// angles; text and bitmaps keep their place and their direction. The angle is in radians; a point
// right of the centre moves down the picture for a positive angle. A metafile without a size is
// left as it is.
void RotateMetafile(platform::EnhancedMetafile& metafile, double centreXPercent, double centreYPercent,
                    double angle);
