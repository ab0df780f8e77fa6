// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "vector/btypes.h"

#include <string>

// Dimension objects (kind 24), the arc painter and the text tokens of captions.
//
// A dimension object's name holds its settings, split at commas: the code (code / 10000 the
// first terminator E, (code / 100) mod 100 the second M, code mod 100 the line kind), the font
// face, "yes" for bold, "yes" for italic, the text colour, the text height in millimetres on
// paper and the line colour. The first parameter byte is the mode: 0 every vertex measured to
// the last (E at the vertex, M at the last), 2 the same with the ends swapped, 1 a chain of
// consecutive vertices; other modes draw nothing, and two vertices always draw as mode 0.
//
// Line kinds: 1 solid, max(2, round(h / 12)) pixels wide; 2 dotted; 3 dashed; others solid,
// 1 pixel (h = text height in pixels). Terminators: 0 none, 1 ring of radius h / 2, 2 open
// head of two strokes at 60 degrees, 3 and 4 filled heads of half-angle 22.5 and 15 degrees and
// length h, 5 the angle terminator (a tick, an arc from the horizontal to the line, a spot and
// the direction in degrees), 9 ring of radius 0.75 h; rings and filled heads pull the line's
// end in. Each line carries its length in the project's units, upright, beside its middle.
//
// Pixels: x = round((X - x0) / mpp), y = round((Y - y0) / mpp), then y = flipHeight - y when
// flipHeight is not 0; a negative flipHeight counts as 0 and mirrors the angle terminator and
// the side the text stands on (for canvases whose y grows upwards).
void DrawDimensionObject(platform::DeviceContext& dc, int flipHeight, const gobRec& object, double ppmm,
                         double mpp, double y0, double x0);

// The arc of the circle of radius round(radius) about (cx, cy) between two directions
// (radians; direction a points along (sin a, cos a) in device units), the sweep at most a turn.
void DrawArc(platform::DeviceContext& dc, int cx, int cy, double fromAngle, double toAngle, double radius);

// Replaces each name in square brackets by its value: "DATE" today ("5 Feb 2001"), "TIME" the
// time of day ("hh:mm:ss"), "C" the sign ©, any other name the value of that name under the
// key "Token" of the program's machine registry key (empty when it has none); names are matched
// in upper case. Values may hold tokens in turn: after a replacement the scan starts again, at
// most 100 replacements in all and never past 64 KiB of text, so a token whose value holds
// itself ends. A "[" that no "]" follows is kept as it stands.
std::string ExpandTokens(const std::string& text);
