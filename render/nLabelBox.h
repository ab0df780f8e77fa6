// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <string>

// Object labels: the captions a vector layer writes beside its objects, with their label
// boxes, two-column table captions, marker labels and the anchor markers of the live layer.
//
// Canvas units: x = round((X - leftX) / metresPerPixel), y = round((Y - bottomY) /
// metresPerPixel), no flip. `mirror` says that the canvas's y grows upwards (the layer
// painter's canvases): labels then move down from their anchors towards smaller y, and their
// boxes are laid out for y upwards; without it every such move and box is reflected for a
// canvas whose y grows downwards.

// Where labels are drawn: the ground origin, the scale and the label scale.
struct TlabelFrame {
    double leftX = 0;
    double bottomY = 0;
    double metresPerPixel = 1;
    double pixelsPerMM = 3.5;
    double labelScale = 1;
    bool mirror = true;
};

// The box last made by `DrawLabelBox`, which `WriteTableLabel` writes its caption into.
struct TlabelBox {
    platform::CanvasPoint outline[5];
    int lineBreaks = 0;
    int firstLineHeight = 0;
    int widest = 0;
    int firstColumn = 0; // widest text up to and including "~"; above 0 for a table
    int secondColumn = 0;
    int width = 0;
    int height = 0;
    // The layout before turning and mirroring, for the table's rows and divider.
    int left = 0;
    int firstEdge = 0; // the edge at anchor y + 0.8 of the first line's height
    int anchorX = 0, anchorY = 0;
    double angleDegrees = 0;
    bool mirror = false;
};
const TlabelBox& LastLabelBox();

// Each of red, green and blue: round(percent / 100 x (c2 - c1) + c1), at most 255; the percent
// is kept within 0 to 100.
platform::ColourRef MixColours(platform::ColourRef first, platform::ColourRef second, double percent);

// Measures the caption (lines at carriage returns, line feeds ignored, tokens expanded, trimmed
// and padded with a blank each side; a line holding "~" is a table row of two columns) in the
// font, lays out its box at the anchor by the alignment (0 left, 1 centre, 2 right), turns it by
// the angle and mirrors it when asked, and draws it: colour 0 only the outline with the current
// pen; else an optional grey shadow, the fill by the fill mode (0 plain, 1 a grey underlay
// merged and the colour masked, 2 the colour masked) with the current pen, and for a table a
// half-tinted body under a header band of the box colour, outlined again in black.
void DrawLabelBox(platform::DeviceContext& dc, const std::string& text, const platform::FontSpec& font,
                  bool mirror, bool shadow, int fillMode, platform::ColourRef colour, double angleDegrees,
                  int alignment, int lineSpacing, int anchorY, int anchorX);

// Writes a table caption into the box `DrawLabelBox` made for the same text: row q at q line
// spacings from the first edge, the part before "~" right-aligned at the column divider and the
// rest left-aligned there; rules after each row when the caption has more than one line break,
// and the divider from below the header band to the far edge.
void WriteTableLabel(platform::DeviceContext& dc, const std::string& text, int lineSpacing);

// Places and draws the label of an object from its label point: points with a symbol (label
// kinds other than 11 and 12) below the symbol or by their stored offset in millimetres, lines
// off the line along the label angle, polygons at their centre.
void DrawLabelOfObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                       const TlabelFrame& frame, int labelKind);

// Draws one label of the text at the ground point: lines only with the style's line labels on,
// polygons only with its polygon labels on; nothing for an empty text or a size under 4 canvas
// units (size = 1.4 x label height x pixels per mm x label scale; a negative height is metres on
// the ground). Texts starting with "|" are marker labels; texts and arrows (object kinds 4 and
// 5) get no box; label kind 12 draws the object's data chart (`DrawDataChart`, sized by
// `PaintChartSize`) in place of the text.
void DrawObjectLabel(platform::DeviceContext& canvas, const std::string& text, int labelKind,
                     const TStyleRec& style, int objectKind, int alignment, int offsetPercent,
                     int angleTenths, bool mirror, double groundX, double groundY, const TlabelFrame& frame);

// Anchor markers of an object: a square at a text's first vertex, circles at an arrow's first
// two vertices, a circle at the label point of other objects with vertices; each filled pale
// cyan and outlined blue, `kAnchorMarkerRadius` canvas units.
constexpr int kAnchorMarkerRadius = 4;
void DrawAnchorMarkers(platform::DeviceContext& canvas, const gobRec& object, const TlabelFrame& frame);
void DrawAnchorMarker(platform::DeviceContext& canvas, bool square, int radius, double groundX,
                      double groundY, const TlabelFrame& frame);
