// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// Owner-drawn button faces (the style tree, table grids, the layer document grid): a filled face
// with a caption, sunken (pressed) or raised with a small blue arrow. The canvas's pen, brush,
// font, text colour and background mode are as they were afterwards.

enum ButtonArrow { ButtonArrowRight = 0, ButtonArrowDown = 1, ButtonArrowNone = 2 };

// Pressed: the face in the canvas's brush, a blue caption in the plain font style at (left + 5,
// top), white bottom and right edges, black top and left edges. Raised: the face in the face
// colour, grey bottom and right edges, light top and left edges (light grey with the light-edge
// flag, (220, 220, 220) on screens of more than 8 bits per pixel, else white), a black caption at
// (left + 14, top) on a transparent background and the blue arrow of its kind: right a small
// triangle at the left, down one at the bottom middle. Captions are clipped to the face less 2
// pixels at the right.
void DrawButtonFaceEx(platform::DeviceContext& canvas, int left, int top, int arrow, platform::ColourRef face,
                      bool lightEdge, bool pressed, const std::string& caption, int height, int width);
// A face with the right arrow and without the light edge.
void DrawButtonFace(platform::DeviceContext& canvas, int left, int top, platform::ColourRef face,
                    bool pressed, const std::string& caption, int height, int width);
// A face in pale cyan ((128, 255, 255) on screens of 8 bits per pixel or less, else
// (220, 240, 255)).
void DrawLightButton(platform::DeviceContext& canvas, int left, int top, bool pressed,
                     const std::string& caption, int height, int width);
