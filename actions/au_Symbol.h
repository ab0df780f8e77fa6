// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

// The built-in point symbols of the newer library, drawn by symbol code (the codes the style
// manager gives for symbol names: 1 "solid circle", 9 "arrow", 100 "deciduous tree" ...) at a
// pixel position of any canvas, at a size in pixels and an angle in radians. The fleet
// push-pins are drawn with it. (The style units have a symbol class of the same name; this one
// lives in the namespace of its unit.)
//
// Outlines are given in symbol units: points (along, across) between -0.5 and 0.5 for a symbol
// that fills a square of `size` pixels. A point lands at x + round(across' x size),
// y + round(along' x size), where across is first scaled by the width percent and the point is
// then turned by the angle (its polar angle, measured from the along-axis toward the
// across-axis, grows by the angle). Unflipped, the along-axis points down the screen, so a
// positive angle turns a symbol anticlockwise on the screen; flipped, along is negated. The
// cartographic pictograms (100 to 125) stand upright toward +along, so unflipped they show
// upside down. Codes without a shape of their own draw a circle of the size.
namespace au_Symbol {

class Tsymbol {
public:
    // Draws the symbol; sizes below 4 draw a dot (a 3-pixel square from 2, else one pixel).
    void Draw(TDC& canvas, int x, int y, int code, double size, double angle);

    double penWidth = 1.0; // outline width in pixels (four times this for codes 16, 17, 122)
    int widthPercent = 100;
    TColorRef penColour = platform::RgbColour(0, 0, 0);
    TColorRef fillColour = platform::RgbColour(255, 255, 255);
    bool copyPen = true; // false: the pen is merged with the background
    bool flip = false;

private:
    void DrawShape(TDC& canvas, int x, int y, int code, double size, double angle);
};

} // namespace au_Symbol
