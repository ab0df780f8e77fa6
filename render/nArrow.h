// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <string>

// Arrows (kind 5) and the leaders of labels: a leader from the tip to the label's anchor whose
// last third runs level, a head at the tip, an optional panel or speech bubble round the text,
// and the text itself, in the style's line colour, fill colour and label settings.
//
// The style's arrow byte: the low 6 bits are the kind (0 line, 1 open head, 2 triangular head,
// 3 spot, 4 open ring; 5 to 9 the same with a panel; 10 a bubble, 11 a bubble with a shadow;
// 20 the text alone; any other a plain leader), the top 2 bits how the panel or bubble is filled
// (0 and 3 opaque, 1 a light grey underlay merged and the fill colour masked, 2 the fill colour
// masked).
//
// Sizes in pixels: s = 1.4 x label height x pixels per mm (a negative label height is metres on
// the ground: 1.4 x |height| / metres per pixel); the head is 3m long, the spot m and the ring 2m
// in radius, m = round(s / 4). Ground to pixel: x = round((X - leftX) / metresPerPixel),
// likewise y, no flip. `upwards` says that the canvas's y grows upwards: the panel and the text
// then stand up from the anchor as read on the screen, and further lines go down.
void DrawArrow(platform::DeviceContext& canvas, const std::string& text, const TStyleRec& style, double tipX,
               double tipY, double anchorX, double anchorY, double leftX, double bottomY,
               double metresPerPixel, double pixelsPerMM, bool upwards);

// An arrow object: its first vertex is the tip, its second the label anchor, its name the text.
// Objects of fewer than two vertices draw nothing.
void DrawArrowObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                     double leftX, double bottomY, double metresPerPixel, double pixelsPerMM, bool upwards);
