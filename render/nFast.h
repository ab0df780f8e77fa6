// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "render/PointD.h"

#include <cstdint>
#include <vector>

// The point and count arrays the drawing code passes around, and two fast fills of polygons of
// several rings (outer rings with holes, or several parts) that avoid the poly-polygon call.
//
// Rings lie one after another in one point array; `ringSizes` gives the point count of each in
// order. A point inside an odd number of rings is filled, inside an even number (a hole) it
// keeps what was below. Neither fill draws an outline.

using Tpoints = std::vector<platform::CanvasPoint>;
using Tintegers = std::vector<int32_t>;

// Every ring as a polyline of one path, filled with the brush by the canvas's poly fill mode.
void FillRingsPath(platform::DeviceContext& dc, const platform::CanvasPoint* points, const int32_t* ringSizes,
                   int ringCount);

// Fills by inverting: each ring is filled twice, once XOR-ing the brush into the pixels and
// once inverting them, the order chosen by the ring's orientation so that a pixel covered by an
// odd number of rings ends as NOT(background) XOR brush (the brush colour on white paper) and
// one covered by an even number keeps its background. The caller's mix mode and pen are not
// used and come back afterwards. Meant for images (the screen): mix modes act on pixels.
void FillRingsInverting(platform::DeviceContext& dc, const platform::CanvasPoint* points,
                        const int32_t* ringSizes, int ringCount);

// `FillRingsInverting`, then every ring's outline with the canvas pen.
void FillRingsInvertingOutlined(platform::DeviceContext& canvas, const platform::CanvasPoint* points,
                                const int32_t* ringSizes, int ringCount);

// True when the ring runs one way round: the sum over its edges i = 0 .. n - 2 of
// (x[i+1] - x[i]) * (y[i] + y[i+1]) is above 0 (the closing edge is not added).
bool RingOrientation(const platform::CanvasPoint* points, int count);
