// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/GradientFill.h"

#include <cstdint>

// Gradient-filled rectangles and Gouraud-shaded triangles for the surface views, through the
// canvas's gradient fill (platform/GradientFill). Coordinates are logical units of the canvas.

// The gradient fill of the vertices and mesh in the mode (platform::kGradientFill...): 1 when it
// was drawn, 0 when the fill refused it (nothing drawn).
int GradientFillBound(platform::DeviceContext& canvas, const platform::TriVertex* vertices, uint32_t vertexCount,
                      const void* mesh, uint32_t meshCount, uint32_t mode);

// A vertical gradient from colour1 at the top-left corner to colour2 at the bottom-right one;
// where the fill refuses the rectangle, it is filled with the half-way blend of the two colours.
void GradientRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                  platform::ColourRef colour1, platform::ColourRef colour2);

// A triangle shaded from each corner's colour to the others'; no fallback.
void GradientTriangle(platform::DeviceContext& canvas, int x1, int y1, platform::ColourRef colour1, int x2,
                      int y2, platform::ColourRef colour2, int x3, int y3, platform::ColourRef colour3);
