// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>

// Gradient fills of triangles and rectangles with a colour at each vertex, on any canvas: the
// fill the older drawing code asks of the system's gradient function.
//
// A vertex is a logical point with its colour as 16-bit channels (the 8-bit value times 256).
// A triangle sets the pixels whose centres lie inside it or on its edges, each the colour of the
// centre's barycentric blend of the three vertex colours (Gouraud shading). A rectangle runs from
// its upper-left vertex to its lower-right one (the right and bottom edges left out), its colour
// blended from the first vertex's to the second's across (horizontal mode) or down (vertical mode).
//
// On a canvas painting on an image of 32-bit pixels without a mapping or world transform, and
// clipped (if at all) by rectangles, the pixels are set directly; on any other canvas (a
// recording, a widget, a mapped canvas) each row's runs of one colour are drawn as rectangles
// with the selected pen and brush put back afterwards. Raster operations and opacity do not apply.
namespace platform {

struct TriVertex {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    uint16_t alpha = 0;
};
// A vertex of the 8-bit colour, alpha 65280, as the older code fills them.
TriVertex VertexOf(int x, int y, ColourRef colour);

struct GradientTriangleMesh {
    uint32_t vertex1 = 0;
    uint32_t vertex2 = 0;
    uint32_t vertex3 = 0;
};
struct GradientRectMesh {
    uint32_t upperLeft = 0;
    uint32_t lowerRight = 0;
};

constexpr uint32_t kGradientFillRectH = 0;
constexpr uint32_t kGradientFillRectV = 1;
constexpr uint32_t kGradientFillTriangle = 2;

// Fills every mesh element (rectangles for the two rectangle modes, triangles for the triangle
// mode). False, with nothing drawn, for an unknown mode, no vertices or a mesh index beyond the
// vertices.
bool GradientFill(DeviceContext& canvas, const TriVertex* vertices, uint32_t vertexCount, const void* mesh,
                  uint32_t meshCount, uint32_t mode);

// Whether the fill sets the canvas's image pixels directly (else it draws rectangles).
bool GradientFillWritesPixels(DeviceContext& canvas);

} // namespace platform
