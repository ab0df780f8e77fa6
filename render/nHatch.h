// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "styles/TStyleRec.h"

#include <QImage>

#include <array>
#include <cstdint>

// The fills a brush cannot draw: families of hatch lines with line patterns (dashes, dots,
// waves) in two colours, tiled patterns of symbols or of a 16 x 16 one-bit bitmap, and dot
// screens. The caller has made the object's shape the clip (or hands a mask), so each painter
// covers a box: x from left to right and y from bottom to top in logical units, bottom being
// the smaller y. Lengths are logical units (pixels). User-interface thread only.
//
// Hatch kinds: direction = kind div 100, line pattern = kind mod 100. Directions: 0 vertical,
// 1 horizontal, 2 diagonal with x growing as y falls, 3 diagonal with x growing with y, 4
// horizontal then vertical, 5 both diagonals; others nothing. Patterns, with s the spacing, w
// the line width and g = s / 3: 0 solid; 1 and 3 dots every max(g, 2w); 2 and 4 dashes of s
// with gaps of s; 5 dashes of 5g with gaps of 2.5g; 6 a dash of s and a dot, gaps max(g, 2w);
// 7 a dash of s and two dots, gaps g; 8 a wave displaced s / 4 sideways with a wave length of s;
// 9 the same with a wave length between s / 2 and s drawn for each line; 10 and above nothing.
// Lines are s apart (diagonals step s along both axes) on a grid common to every object: the
// box widens to whole multiples of 2s, so neighbouring polygons' lines meet at their shared
// edge, and the dashes, dots and waves along each line are placed from where it crosses the axis
// (x = 0 for horizontal lines, y = 0 for the others), so that they run on across that edge too. Lines
// alternate between the fill colour and the second colour, starting with the fill colour at the grid's even
// lines; the second-colour lines are solid unless their pattern is 1 or 2, and kinds 408, 409, 508 and 509
// leave them out and draw their second family in the second colour. With the program-wide or the layer's grey
// flag the colours are drawn grey. Dots are one pixel for line widths 1 and 2, squares of 3, 4 and 5 pixels
// for those widths, circles of radius w div 2 beyond. Pattern 9 reseeds the shared random generator with 1,
// so it looks the same at every redraw.
void DrawHatchLines(platform::DeviceContext& canvas, int left, int bottom, int right, int top, int kind,
                    platform::ColourRef fillColour, platform::ColourRef secondColour, int width, int spacing,
                    bool swapDiagonals);

// Where a spilling pattern may place its cells: the cell is drawn when the mask's pixel under
// its position is black. `left` and `top` are the logical coordinates of the mask's pixel (0, 0);
// positions outside the mask are not drawn.
struct TpatternMask {
    QImage image;
    int left = 0;
    int top = 0;
    bool Allows(int x, int y) const;
};

// The symbol picture of a pattern: a metafile (owned by the caller) drawn unturned into each
// cell box, whose top and bottom are as the picture is to be drawn; its hot spot in percent.
struct TpatternPicture {
    const platform::EnhancedMetafile* picture = nullptr;
    double hotX = 50;
    double hotY = 50;
};

// Tiles the box with cells. The cell is the pattern bitmap when one is given (16 rows of 16
// bits, top row first, most significant bit leftmost; a 0 bit is painted in the fill colour,
// a 1 bit leaves what lies below), stretched into the cell box, the cells touching; otherwise
// the built-in symbol of the style (its symbol code, in its symbol colour, 0.4 of the cell
// box's width) when a style is given that takes no set symbol; otherwise the picture drawn
// into the cell box. `cellBox` lies about the cell's position (0, 0). Cells step `spacing`
// along a row and between rows (0.866 x spacing with offset rows, every second row half a
// spacing to the left), anchored at the box's top-left corner as the device shows it, and go on
// while the cells still reach into the box.
// `randomise` moves each cell by a whole random amount within ±0.2 of the spacing (the cell
// width with a bitmap), the generator reseeded with 1. With a mask only cells whose position
// the mask allows are drawn, whole, even where they cross the shape's edge. Symbols stand
// upright on the device. `symbolFlag` is handed to the symbol painter. With the program-wide or
// the layer's grey flag the fill and symbol colours are drawn grey (a picture keeps its own).
// Cells are painted in copy mode, the canvas's mode coming back afterwards. A step of no length
// (a cell box of no width, a spacing of 0) logs "nHatch:drawPattern c2" once
// (render/RenderLog.h) and draws nothing.
void drawPattern(platform::DeviceContext& canvas, int left, int bottom, int right, int top,
                 const TStyleRec* style, bool symbolFlag, bool randomise, bool offsetRows,
                 const TpatternMask* mask, const platform::CanvasRect& cellBox,
                 const std::array<uint16_t, 16>* patternBits, const TpatternPicture& picture, int spacing,
                 platform::ColourRef fillColour);

// A dot screen over the box in the colour: rows `spacing` apart from the bottom (0.866 x
// spacing with offset rows, the first row and every second one after it half a spacing to the
// right), dots `spacing` apart from the left. A dot of size 0 or 1 is one pixel, a larger one a
// square of that many pixels about its position. `randomise` moves each dot by a whole random
// amount within ±0.4 of the spacing, the generator reseeded with 1. A spacing below 1 draws
// nothing.
void DrawDotScreen(platform::DeviceContext& canvas, int left, int bottom, int right, int top,
                   platform::ColourRef colour, int dotSize, int spacing, bool offsetRows, bool randomise);
