// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "styles/TStyleRec.h"

#include <memory>

// The point symbol painter: draws the symbol of a style at a ground point. The picture is a
// symbol of a registered symbol set (styles/nSymbSet.h) when the style takes one and it can be
// loaded, else the style's built-in symbol (styles/nSymbGen.h); code 255 draws nothing. The
// picture is stretched into a box sized from the style's symbol size and the view scale, and
// turned about the symbol's hot spot.
//
// Ground coordinates are metres of the project grid; a ground point's pixel position is
// ((x - origin x) / metres per pixel, (y - origin y) / metres per pixel). With the y-up flag the
// canvas's y axis points up (a page or recording whose logical y grows upwards), and the box's
// top is its larger y. The painter shares `SymbolState` (styles/nSymbSet.h) with the symbol set
// loader: hot spot, aspect, mirrored flag, built-in code and colour of the symbol being drawn.

// Half the side of the symbol box in pixels: a symbol size of 0 or more (millimetres on paper)
// gives size x pixels per millimetre x 1.4; a negative size, its absolute value in the project's
// linear unit, gives that in metres / metres per pixel x 1.4.
double SymbolHalfSize(const TStyleRec& style, double pixelsPerMm, double metresPerPixel);

// The style's symbol and its box in pixels round the ground point (x, y), or nothing (style code
// 255, no set symbol and no built-in one). A set symbol comes from the file [symbol sets] of the
// main configuration file names for the style's set code, when that file is there and holds the
// symbol; its box keeps the symbol's aspect. A built-in symbol is square and marked mirrored
// (generated upside down). A mirrored set symbol inverts the y-up flag for the box, which the
// exchange of top and bottom in `DrawStyleSymbol` undoes, so it is drawn as it was made.
// `SymbolState` gets the symbol's hot spot, mirrored flag and built-in code and colour (code -1
// for a set symbol). Nothing either when metres per pixel is not above 0 or the box would lie
// beyond the range of pixel coordinates.
std::unique_ptr<platform::EnhancedMetafile>
StyleSymbolMetafile(const TStyleRec& style, platform::CanvasRect& box, bool yUp, double pixelsPerMm,
                    double metresPerPixel, double y, double x, double originY, double originX);

// Stretches the metafile into the box (top and bottom exchanged for a flipped picture), turned
// by minus the angle (radians, so a positive angle turns anticlockwise on a y-down canvas) about
// the hot spot of `SymbolState` inside the box: the picture keeps its place in the box and the
// hot spot is the pivot. The canvas's world transform is restored and its graphics mode set back
// to compatible afterwards. `passOn` goes on to the symbol drawing of devices without world
// transforms; it changes no drawing.
//
// On systems whose devices cannot turn their coordinate system (environment version codes 95, 98
// and 99) the picture is drawn by `PlaySymbolMetafile` instead: an angle that, brought into -pi
// to pi, exceeds 0.7 pi in size turns the picture half round first (styles/nEmfRotate.h); any
// other angle is not drawn.
void DrawSymbolMetafile(platform::DeviceContext& canvas, const platform::CanvasRect& box,
                        const platform::EnhancedMetafile& metafile, bool passOn, double angle);

// Whether the environment's system turns device coordinates (every version code but 95, 98
// and 99).
bool DevicesTurnCoordinates();

// The drawing of symbols without world transforms: the box is shifted so that the hot spot of
// `SymbolState` lies at its centre (and mirrored sideways when `SymbolState` asks for it) and the
// metafile played into it. A built-in symbol (`SymbolState` code 0 or more) is stamped instead
// with `GenerateSymbol` centred in the shifted box, half its width in size, with a solid pen one
// pixel wide and a solid brush in the symbol colour (white for the outline figures 0, 2, 4, 6 and
// 35); in SVG output (`DrawingOutputMode` 2) it is bracketed by the group tags that place it.
void PlaySymbolMetafile(platform::DeviceContext& canvas, const platform::CanvasRect& box,
                        const platform::EnhancedMetafile& metafile, bool passOn);

// Draws the symbol of the style at the ground point (x, y), turned by the angle in degrees
// (anticlockwise on a y-down canvas). A negative pixels-per-millimetre value asks for a
// sideways mirror, which is noted in `SymbolState` but not drawn; its absolute value is used.
// Symbol sizes from 0 up to 0.21 mm draw nothing; sizes on the ground (negative) always draw.
// In draft mode (`DraftMode`) a circle of radius 4 pixels is drawn at the point with the
// canvas's pen and brush instead. With the preference "Miscellaneous:Dither symbols on screen"
// on, symbols on canvases that can be read back are drawn at twice the size into a scratch
// image over a copy of what lies under them and stretched back smoothed, except at 10 pixels
// per millimetre (recordings in tenths of a millimetre), which are never dithered.
void DrawStyleSymbol(platform::DeviceContext& canvas, const TStyleRec& style, bool passOn, bool yUp,
                     double pixelsPerMm, double metresPerPixel, double originY, double originX,
                     double angleDegrees, double y, double x);
