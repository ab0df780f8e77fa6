// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"

// The line of a styled object, in pixels. Map lines use geometric pens: flat ends and mitred
// joins, except lines one pixel wide, which keep round ends.
//
// Solid lines (line type 0) are drawn here; the dotted, dashed, symbol and zigzag types and the
// edge decorations are drawn by the line-style painter, and until it is there these types draw
// nothing.

// A solid geometric pen: width 1 with `roundWhenThin` has round ends and joins, every other pen
// flat ends and mitred joins.
platform::PenSpec MakeGeometricPen(int width, platform::ColourRef colour, bool roundWhenThin);

// One ring or part of an object: `count` points from `points`, in the style's line type. A pen
// width of 1 with line type 0 is a plain polyline with the canvas pen; wider solid lines are
// stroked by `DrawDashedLine`.
void DrawStyledLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                    const TStyleRec& style, platform::ColourRef colour, int penWidth);

// A solid line (pattern kind 0) stroked as one path with `MakeGeometricPen`(width, colour, round
// when thin); width 0 draws nothing. The canvas pen comes back afterwards.
void DrawDashedLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                    int width, platform::ColourRef colour);
