// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"

#include <cstdint>
#include <memory>
#include <span>

// The built-in point symbols: figures drawn with plain device-context calls (pen, brush, move,
// line, polygon, ellipse) around a centre at a size, and characters of installed fonts.
//
// Codes: 0 to 35 and 100 to 103 are figures (squares, circles, triangles, stars, trees, pasture,
// rock, marsh, towers, airfields, arrows, needles, ...), 9, 11, 13, 15 and 17 groups of three
// smaller figures; every other code below 1000 is a filled circle of diameter `size`. A code of
// 1000 and more is character (code mod 1000, Windows-1252) of font (code div 1000) - 1 of the
// installed font families (`platform::InstalledFontFamilies`); a font that is not there, or a
// character above 255, draws nothing. Code 255 ("Just a label") is a circle here too: the point
// symbol painter (styles/nSymb.h) is the one that draws nothing for it.
//
// The figure frame: a figure point (u, v) with u to the right and v upwards, both within -0.5 to
// 0.5, lands on the device point (centre x + round(size x u), centre y + round(size x v)).
// Device y grows downwards, so the figure lands upside down; whoever shows a generated symbol
// draws it flipped top to bottom, which puts v upwards (the symbol painter does, and so must a
// painter that stamps symbols straight onto a device). Characters are written upright, standing
// on the line centre y - size of the device, 2 x size high, so that they fill the figure's box
// once it is flipped.
//
// Stamping built-in figures onto a device (the hatch and pattern painters, the object painter):
// call `GenerateSymbol` without the set-up flag after selecting the pen and brush to use, or
// `DrawBuiltInSymbol`, which selects the symbol's own pen and brush and puts the stock objects
// back afterwards.

// Draws the symbol of `code`. With `setUp`:
//   1. hot x and hot y become 50 (percent: the hot spot is the centre);
//   2. the background becomes opaque and the mixing mode copy-pen;
//   3. the brush: for the outline codes 0, 2, 4, 6 and 35 the stock white brush when
//      `hollowWhite` is set, else the null brush; a solid brush of the colour for the others;
//   4. the pen: solid (dotted for code 102) in the colour with mitre joins, round(size / 20)
//      wide (round(size / 10) for codes 34 and 35), at least 1;
//   5. afterwards the background is transparent and the stock black pen and white brush are
//      selected.
// Without it the pen and brush selected in the device are used and hot x and hot y are left as
// they are; the group symbols draw their parts this way. `size` is in logical units.
void GenerateSymbol(platform::DeviceContext& dc, int centreX, int centreY, uint16_t code,
                    platform::ColourRef colour, double size, bool hollowWhite, double& hotX, double& hotY,
                    bool setUp);

// GenerateSymbol with the set-up flag.
void DrawBuiltInSymbol(platform::DeviceContext& dc, int centreX, int centreY, uint16_t code,
                       platform::ColourRef colour, double size, bool hollowWhite, double& hotX, double& hotY);

// A new metafile of the symbol, owned by the caller: 100 x 100 screen pixels (its page d x d
// hundredths of a millimetre, d the width of 100 pixels of the screen), the symbol drawn at
// (50, 50) at size 40, a character at (50, 10) 80 units high. Hot x and hot y become 50.
std::unique_ptr<platform::EnhancedMetafile> BuiltInSymbolMetafile(uint16_t code, platform::ColourRef colour,
                                                                  bool hollowWhite, double& hotX,
                                                                  double& hotY);

// The character of a font code (1000 and above) as BuiltInSymbolMetafile writes it.
void DrawGlyphSymbol(platform::DeviceContext& dc, int code, platform::ColourRef colour);

// Figure data, for the generator and its tests, in thousandths of the figure unit.
// `FigureStrokes`: the strokes of the codes drawn with the pen alone (8, 10, 12, 14, 16, 18 to
// 21, 23 to 34 but 22, 102, the cross of 35, and 23 and 24 but for their ring of 44 segments), a run of
// strokes each starting with `kFigureMove` followed by its points as (u, v) pairs: a move to the first point
// and a line to each next one. `FigurePolygon`: the (u, v) pairs of the closed polygon of codes 0 and 1, 4
// and 5, 22, 100 and 101. Other codes give an empty run.
constexpr int16_t kFigureMove = INT16_MIN;
std::span<const int16_t> FigureStrokes(int code);
std::span<const int16_t> FigurePolygon(int code);
