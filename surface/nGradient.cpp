// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nGradient.h"

#include "base/nUtils.h"

// Draws two-colour rectangles and three-colour triangles by handing vertices, and a mesh of
// indices into them, to the platform's gradient fill. Both shapes go through `GradientFillBound`,
// whose 0 or 1 tells whether anything was drawn. The rectangle uses that answer to fall back to a
// plain fill, while the triangle drops it and leaves the canvas as it was.
int GradientFillBound(platform::DeviceContext& canvas, const platform::TriVertex* vertices, uint32_t vertexCount,
                      const void* mesh, uint32_t meshCount, uint32_t mode) {
    return platform::GradientFill(canvas, vertices, vertexCount, mesh, meshCount, mode) ? 1 : 0;
}

void GradientRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                  platform::ColourRef colour1, platform::ColourRef colour2) {
    const platform::TriVertex vertices[2] = {platform::VertexOf(rectangle.left, rectangle.top, colour1),
                                             platform::VertexOf(rectangle.right, rectangle.bottom, colour2)};
    // The mesh holds indices into `vertices`: two opposite corners are enough to define the
    // rectangle.
    const platform::GradientRectMesh mesh{0, 1};
    if (GradientFillBound(canvas, vertices, 2, &mesh, 1, platform::kGradientFillRectV) != 0)
        return;
    platform::BrushSpec brush;
    brush.colour = BlendColours(colour1, colour2, 50);
    // The brush and pen in use before are kept and selected again at the end, so the caller's
    // drawing state survives the fallback.
    const platform::BrushSpec savedBrush = canvas.SelectBrush(brush);
    const platform::PenSpec savedPen = canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
    canvas.Rectangle(rectangle.left, rectangle.top, rectangle.right + 1, rectangle.bottom + 1);
    canvas.SelectPen(savedPen);
    canvas.SelectBrush(savedBrush);
}

void GradientTriangle(platform::DeviceContext& canvas, int x1, int y1, platform::ColourRef colour1, int x2,
                      int y2, platform::ColourRef colour2, int x3, int y3, platform::ColourRef colour3) {
    const platform::TriVertex vertices[3] = {platform::VertexOf(x1, y1, colour1), platform::VertexOf(x2, y2, colour2),
                                             platform::VertexOf(x3, y3, colour3)};
    const platform::GradientTriangleMesh mesh{0, 1, 2};
    GradientFillBound(canvas, vertices, 3, &mesh, 1, platform::kGradientFillTriangle);
}
