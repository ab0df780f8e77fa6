// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "vector/btypes.h"

// The quick painter of drawing objects: an object drawn with whatever pen and brush the canvas
// has, without style, tag or clipping of its own, for highlights, previews, the live layer and
// editing tools.
//
// Pixels: x = round((X - originX) / mpp), y = round((originY - Y) / mpp), where originX and
// originY are the ground coordinates of the device's top-left corner and mpp the ground units
// per pixel.
//
// Kinds: lines (1) and node lines (21) are polylines through all vertices; polygons (2) are
// polygons, or one poly-polygon when a vertex (flag bit 7, with a vertex after it) ends a ring;
// point symbols (3) and arrows (5) a circle of radius 2 pixels round the first vertex; texts (4)
// whose justification (the placement byte) is below 4 the line through their vertices, others
// the smooth curve through them; data labels (24) a line from each vertex to the last one, or the
// line through them when their first parameter byte is 1 or 2. Other kinds draw nothing.
void DrawObjectFast(platform::DeviceContext& dc, const gobRec& object, double originX, double originY,
                    double mpp);

// `DrawObjectFast` in the mask-pen mix, with a red square of half-size `halfSize` pixels round
// every vertex whose flag bit 4 is set; the pen colour is black again afterwards.
void DrawObjectFastSelected(platform::DeviceContext& canvas, const gobRec& object, int halfSize,
                            double originX, double originY, double mpp);

// The object's extent rectangle as four lines.
void DrawObjectBox(platform::DeviceContext& dc, const gobRec& object, double originX, double originY,
                   double mpp);

// A new line (kind 1) along the object's vertices as a smooth curve of cubic pieces, sampled
// about every `step` ground units; it takes the object's parameter bytes. Fewer than 3 vertices
// give the straight line from the first to the last vertex.
gobRecPtr SmoothLineCurve(const gobRec& object, double step);
