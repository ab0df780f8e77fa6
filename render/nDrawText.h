// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

class Tvector;

// The painter of text objects (kind 4): a string at a point, stretched between two points or
// bent along a smoothed line, in the font, label colour and text option of the style's label
// part.
//
// The text height is the 6-byte real at the start of the object's parameter bytes, in ground
// units, and the angle (16-bit, tenths of a degree, anticlockwise) follows it; the angle counts
// only for a text of one vertex;
// the object's placement byte is the justification: 0 left, 1 centre, 2 right, 3 stretched
// between the first two vertices, 6 along the whole line; 4, 5 and above 6 are drawn as 3 (the
// object itself is not changed).
//
// Ground to pixel: x = round((X - leftX) / metresPerPixel), likewise y, then y = flipHeight - y
// when flipHeight is above 0 (a canvas whose y grows downwards). Without a style the text is a
// light grey translucent fill. Texts of 4 pixels or less are not drawn. Text options 4 to 6
// draw a halo (the glyph path stroked with a white, black or line-colour pen at least 2 pixels
// wide) and the plain text over it.
//
// With an output file the glyph outlines are written into it as line objects and nothing is
// drawn (the canvas may then be nil); callers that write outlines pass metres per pixel 1 and
// origin 0, 0, so that the outlines lie in ground units. A failure ends the drawing of this one
// text quietly.
void DrawTextObject(platform::DeviceContext* canvas, const gobRec& object, const TStyleRec* style,
                    double leftX, double bottomY, double metresPerPixel, int flipHeight, Tvector* output);

// The text height of a text object, ground units, and its angle in tenths of a degree.
double TextObjectHeight(const gobRec& object);
int TextObjectAngle(const gobRec& object);
