// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The vector content of a project cut out along a ground box into one drawing file: the box
// outline first (a line of five vertices, its first and last marked as part ends), then, layer
// by layer in project order, the objects of every file of each vector layer that meet the box,
// and last those of the extra drawing (the live layer's, or none when empty). Lines are clipped
// to the box, polygons trimmed to it (a polygon too thin to trim is clipped as lines), and any
// other object is kept when its first vertex lies strictly inside the box. Raster, surface and
// other non-vector layers, and files that are not there, give nothing.
//
// The drawing is written beside the target and renamed over it at the end: an aborted or failed
// extract leaves the old target as it was. The corners may be given in any order. False when the
// user aborted in the progress window, the drawing could not be written or the target is no
// drawing file (".dra").
bool ExtractLayersToDrawing(const std::string& projectFile, const std::string& extraFile,
                            const std::string& targetFile, double x1, double y1, double x2, double y2);
