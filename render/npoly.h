// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "render/nFast.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <optional>
#include <string>

namespace nfDRA {
class Tdra;
}

// Lines and polygons of drawing files drawn with their 180-byte style: ground coordinates to
// pixels, rings, the object tag of a recording, the fill by the style's fill type (solid,
// translucent, empty, semi-translucent, brush hatches, a tinted background), the layer clip and
// mask, and the outline.
//
// Ground to pixel (rounded, halves to even): x = (X - x0) / mpp; y = (Y - y0) / mpp, or with
// flipMode 1 or 2 y = rect.bottom - (Y - y0) / mpp. mpp is ground units per pixel, ppmm pixels
// per millimetre of paper; a ppmm of exactly 10 means recording in tenths of a millimetre, where
// hatches are lines rather than brushes. A negative style line width is a ground length in the
// project's linear unit.
//
// Not drawn yet: line types other than solid, edge effects, hatch lines (ppmm 10), pattern and
// custom-hatch fills (fill types 200 and 201) belong to the line-style and hatch painters; until
// they are there those parts of a style draw nothing.
//
// The drawing state below is the program's one set (the map is drawn by one thread); the layer
// painter sets it for a layer and clears it afterwards. Not reentrant.

enum class LayerMaskMode { Inside, Outside };

struct TlayerMask {
    Tpoints points;  // pixels
    Tintegers rings; // point count of each ring
    LayerMaskMode mode = LayerMaskMode::Inside;
    bool Empty() const { return rings.empty(); }
};

// The device rectangle every object is clipped to while a layer is drawn.
extern std::optional<platform::CanvasRect> LayerClipRect;
extern TlayerMask LayerMask;
// Set while legend swatches are drawn: the clip after each object is the layer clip alone.
extern bool LegendDrawing;
// The layer is drawn in grey.
extern bool LayerGrey;
// A shape clip is selected and must give way to the layer clip afterwards.
extern bool ShapeClipActive;
// The metres per pixel of the object being drawn, for the line-style painter.
extern double ObjectMetresPerPixel;

// Draws an object of the older layer. rect is the device rectangle (its bottom flips y) and
// becomes the layer clip; writeTag writes "id=...,box=..." before the object and "end" after it
// into a recording. Afterwards the clip is the layer clip (with the mask), or the clip in force
// before when no layer clip was set. Of an object of several parts, a polygon's ring that keeps
// fewer than 4 distinct pixels and a line's part that keeps fewer than 2 are left out.
void DrawMapObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style, double x0,
                   double y0, double mpp, double ppmm, const platform::CanvasRect& rect, int flipMode,
                   bool writeTag);

// Draws the fast reader's current object, whose points are pixels already; the tag box is the
// reader's pixel box. The clip is put back as `DrawMapObject` does.
void DrawVectorObject(platform::DeviceContext& canvas, const nfDRA::Tdra& reader, const TStyleRec& style,
                      double mpp, double ppmm, const platform::CanvasRect& rect, bool writeTag);

// The fast reader's current object in the style's line colour, line width and fill colour only.
void DrawVectorObjectPlain(platform::DeviceContext& canvas, const nfDRA::Tdra& reader, const TStyleRec& style,
                           double ppmm);

// The shared painter: `count` pixel points in rings of `ringSizes` (one ring when ringCount is
// 1). kind 2 is a polygon, every other kind a line. A tag text is written before and "end" after.
void DrawStyledShape(platform::DeviceContext& canvas, int kind, const platform::CanvasPoint* points,
                     int count, const int32_t* ringSizes, int ringCount, const TStyleRec& style,
                     const std::string& tagText, const platform::CanvasRect& rect, double mpp, double ppmm);

// The pen width of a style line: round(width x ppmm) on paper, round(metres / mpp) for a
// negative (ground) width; at least 1.
int StyleLinePenWidth(long double width, double mpp, double ppmm);
