// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;
using platform::PenSpec;

PenSpec MakeGeometricPen(int width, ColourRef colour, bool roundWhenThin) {
    PenSpec pen;
    pen.style = platform::PenStyle::Solid;
    pen.width = width;
    pen.colour = colour;
    const bool round = width == 1 && roundWhenThin;
    pen.cap = round ? platform::PenCap::Round : platform::PenCap::Flat;
    pen.join = round ? platform::PenJoin::Round : platform::PenJoin::Miter;
    return pen;
}

void DrawDashedLine(DeviceContext& canvas, const CanvasPoint* points, int count, int width,
                    ColourRef colour) {
    if (width == 0 || count < 2)
        return;
    const PenSpec previous = canvas.SelectPen(MakeGeometricPen(width, colour, true));
    canvas.BeginPath();
    canvas.Polyline(points, count);
    canvas.EndPath();
    canvas.StrokePath();
    canvas.SelectPen(previous);
}

void DrawStyledLine(DeviceContext& canvas, const CanvasPoint* points, int count, const TStyleRec& style,
                    ColourRef colour, int penWidth) {
    if (style.LineType() != LineSolid)
        return; // the other line types belong to the line-style painter
    if (penWidth == 1)
        canvas.Polyline(points, count);
    else
        DrawDashedLine(canvas, points, count, penWidth, colour);
}
