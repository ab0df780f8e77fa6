// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "render/PointD.h"
#include "render/au_DotLine.h"
#include "styles/TStyleRec.h"

#include <cstdint>
#include <vector>

// The line of a styled object of the drawing layer, in pixels, and the decorations of its
// edges: solid, dotted, dashed, dash-dot and dash-dot-dot lines (with transparent gaps or
// white ones, and translucent dashes), lines of repeated symbols, zigzag lines, thin centre
// and side lines, coloured, pale, hatched and feathered bands along either side, and rows of
// embankment ticks. The object painter (render/npoly.h) calls these with pixel points that are
// free of repeats and split into rings, and with the same points as doubles.
//
// Lengths of the style record are hundredths of a millimetre on paper, made pixels with the
// pixels per millimetre; when the style's line width is negative (a width on the ground) they
// are hundredths of the project's linear unit on the ground instead, made pixels with the
// metres per pixel. A length that rounds to 0 pixels is 1 pixel.
//
// Sides are seen on the device: the right-hand side of a line lies to the right of its course
// as the map shows it, whichever way the canvas's logical y axis points. While the draft mode
// switch (`DraftMode`) is on, no centre lines, side lines, bands or embankments are drawn.

// A length of the style record in pixels, as above.
int StyleLengthPixels(double hundredths, const TStyleRec& style, double ppmm, double mpp);

// True when the canvas's logical y axis points up on the device (the map painters' mapping),
// false when it points down as device pixels do.
bool LogicalYUp(const platform::DeviceContext& canvas);

// One ring or part of an object, `count` points, in the style's line type with the pen width
// and colour the object painter worked out. A solid line 1 pixel wide is a plain polyline with
// the canvas pen; other solid lines and types 1 to 4 go to `DrawDashedLine` (kinds 0, 2, 1, 3
// and 4), type 6 places the style's symbol every gap length, type 10 draws a zigzag line of
// amplitude gap length and half-wave dash length; every other type draws nothing.
void DrawStyledLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                    const TStyleRec& style, platform::ColourRef colour, int penWidth, double ppmm, double mpp);

// Pattern kinds of `DrawDashedLine`.
enum DashKind : int { DashSolid = 0, DashDashes = 1, DashDots = 2, DashDashDot = 3, DashDashDotDot = 4 };

// A dashed line, lengths in pixels. Width 0 draws nothing. Kind 0, and every kind without
// transparent gaps, first strokes the whole line with a geometric pen (flat ends, mitred
// joins; round when 1 pixel wide): in the colour for kind 0, which ends there, in white
// otherwise. Then the pattern: kind 1 dash gap, 2 dot gap, 3 dash gap dot gap, 4 dash gap dot
// gap dot gap, each length at least 1 pixel, carried on from segment to segment; translucent
// dashes are ANDed with what lies below. The pattern is drawn by one polyline with a pen of
// the dash lengths, or, with the preference "Miscellaneous:win 95 dotted lines", by the
// program's own dash walker: each piece of a dash within one segment stroked on its own, a
// piece of no length set as one pixel, the whole between the comments "VALID PEN" and "VALID
// PEN END" (which tell the metafile player to keep the pens between them as they are). The
// canvas pen comes back afterwards.
void DrawDashedLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count, int width,
                    platform::ColourRef colour, int dash, int dot, int gap, int kind, bool translucent,
                    bool transparentGaps);

// One dash and one gap repeated, drawn as `DrawDashedLine` draws its pattern, mix copy.
void DrawSingleDashLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                        int width, platform::ColourRef colour, int dash, int gap);

// A symbol repeated along a line: a picture (owned by the caller) stretched into its box,
// which lies about the anchor (0, 0) in logical units with top and bottom as the picture is
// to be drawn, turned about its hot spot (percent of the box). Without a picture each symbol
// is a circle of radius 3 with the canvas's pen and brush.
struct TlineSymbol {
    const platform::EnhancedMetafile* picture = nullptr;
    platform::CanvasRect box;
    double hotX = 50;
    double hotY = 50;
};

// Symbol orientations beside those of the style record: the ticks of a variable embankment,
// which follow the line and shrink towards its ends.
constexpr int kVariableEmbankment = 255;

// Places the symbol along the line every `spacing` pixels, the first one spacing from the
// start (none when the spacing is 0 or the line is shorter); a position falling exactly on a
// vertex is left out. Orientation (`SymbolOrientation`): 0 upright, 1 the baseline along the
// segment, 2 the upright axis along it, 3 along it but never upside down, 4 one upright symbol
// at every vertex instead; `kVariableEmbankment` follows the segment and scales each symbol
// by cos(0.9 x pi/2 x |d - L/2| / (L/2)) at distance d of a line of length L. Fewer than 2
// points: a beep and nothing drawn. `translucent` is handed to the symbol painter.
void PlaceSymbolsAlongLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                           int orientation, int spacing, const TlineSymbol& symbol, bool translucent);

// A line of the style's symbols (line type 6): the style's symbol (styles/nSymb.h) placed every
// `spacing` pixels with the style's orientation; circles where the style has no symbol.
void DrawSymbolLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                    const TStyleRec& style, int spacing, bool translucent, double ppmm, double mpp);

// A zigzag line with a geometric pen: the line's length L is cut into n = round(L / halfWave)
// equal steps (one more when the line is closed, its last point on its first, and n is odd),
// and each step's midpoint is moved by the amplitude to alternate sides. An open line runs
// from its first point through the zigs to its last; a closed one joins its first zig again.
// A line shorter than half a half-wave has no zig: it is drawn plain. Fewer than 2 points: a
// beep and nothing drawn.
void DrawZigzagLine(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count, int width,
                    platform::ColourRef colour, int amplitude, int halfWave);

// The edge decorations of one pass. Before the line: a centre line below it (codes 6-10),
// then the bands (effects 1, 2, 3 and 6) of the right-hand and the left-hand side. After the
// line: a centre line on top (codes 1-5), then for each side its embankment ticks (effects 4
// and 5) and its thin side line, along the offset of the line at half its width. A polygon's
// bands lie inside its rings on either side; a line's on its own side, each part of a line on
// its own. Bands are ANDed with what lies below; the clip comes back to the layer clip.
// `doubles` holds the points before rounding (none: the pixel points are used).
void DrawEdgeEffects(platform::DeviceContext& canvas, const platform::CanvasPoint* points, int count,
                     const int32_t* ringSizes, int ringCount, const TpointD* doubles, const TStyleRec& style,
                     double ppmm, double mpp, bool beforeLine, bool isPolygon);

// The line (rings of a polygon, in ring order) offset to one side at the distance in pixels,
// in `out` as pixel points with `outRings` their ring sizes. `side` set offsets to the right
// of the course where y grows upwards (to its left where y grows down); clear, the other way.
// The outline is the raw one-sided buffer of the points (geometry/npBuf.h), split where it
// crosses itself, less every vertex closer to the line than 0.98 of the distance (the loops
// of tight bends), rounded to pixels with repeats left out. With `forwards` it runs the way the
// line runs, otherwise from the line's end to its start. A distance of 0 gives the line itself. False, with nothing out, when no offset is
// left; a line that cannot be offset (coordinates beyond the pixel range) logs "buffer
// failure" once (render/RenderLog.h) and gives nothing.
bool OffsetLineSide(const TpointD* points, int count, const int32_t* ringSizes, int ringCount, double distance,
                    bool side, bool forwards, bool isPolygon, std::vector<platform::CanvasPoint>& out,
                    std::vector<int32_t>& outRings);
