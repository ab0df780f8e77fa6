// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

class QImage;

// The colour of a bitmap or a canvas at a real-valued position (x to the right, y down from the
// top-left corner, in pixels), as a colour reference. Positions outside the picture give white.

// Without smoothing: the pixel at (trunc(x), trunc(y)). With smoothing: the four pixels around
// the position mixed by their distances, pixel centres on whole coordinates; a neighbour past
// the right or bottom edge is taken from the opposite edge when `wrap` is on, from the edge
// itself when it is off. Each channel is the rounded sum of the rounded weighted values over
// the sum of the weights, at most 255. White for a null bitmap and for x outside 0 .. width or
// y outside 0 .. height (width and height themselves outside).
platform::ColourRef SampleBitmapAt(const QImage* bitmap, bool smooth, bool wrap, double x, double y);
// `SampleBitmapAt` with wrap on.
platform::ColourRef SampleBilinearPixel(const QImage* bitmap, bool smooth, double x, double y);
// `SampleBitmapAt` with wrap off: the edge pixels are kept.
platform::ColourRef SampleNearestPixel(const QImage* bitmap, bool smooth, double x, double y);

// The colour of a width x height canvas at the position, pixel centres half a pixel inside:
// the pixel under the position and its neighbours towards the position (right when the
// fraction of x is at least 0.5, else left; likewise below or above), each weighted by
// (1 - |column + 0.5 - x|) x (1 - |row + 0.5 - y|). Pixels outside the canvas count as white;
// weights of 0 and below are left out; white when none is left. Channels are rounded and kept
// to 0 .. 255. Pixels are read back from the canvas, in its logical units.
platform::ColourRef SampleOnCanvas(const platform::DeviceContext& canvas, int width, int height, double x,
                                   double y);
