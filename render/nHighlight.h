// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "vector/btypes.h"

// Highlights of the current or selected object over the map, and the dotted selection box with
// its diamond resize handle. Pixels as in render/nGobFast.h: x = round((X - originX) / mpp),
// y = round((originY - Y) / mpp), the origin being the ground point of the top-left corner.

// Modes: 1 a red outline 2 pixels wide; 2 a red diagonal cross hatch; 3 the extent box in a
// dotted red pen; 4 a light grey cross hatch masked into the map with a red outline; 5 a light
// grey band masked into the map, 2 x |mode| pixels wide (a negative mode is mode 5 of that
// width). Point symbols, arrows and notes are highlighted by a circle of radius 10 pixels. No
// object, an object without vertices and other modes draw nothing.
void DrawObjectHighlight(platform::DeviceContext& canvas, const gobRec* object, int mode, double originX,
                         double originY, double mpp);

// The box of the ground extents in a dotted cyan pen and its handle 8 pixels right of and below
// the corner (xMax, yMin); nothing unless xMax > xMin and yMax > yMin.
void DrawSelectionBox(platform::DeviceContext& canvas, double xMin, double yMin, double xMax, double yMax,
                      double originX, double originY, double mpp);

// True when the pixel is less than 5 pixels from the last drawn handle on both axes.
bool HitSelectionHandle(int x, int y);
