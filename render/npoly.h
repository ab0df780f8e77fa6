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
// translucent, empty, semi-translucent, brush hatches, hatch lines, custom hatching, dot
// screens, patterns of symbols and bitmaps, a tinted background), the layer clip and mask, the
// edge decorations and the line in its line type (render/nLineStyle.h).
//
// Ground to pixel (rounded, halves to even): x = (X - x0) / mpp; y = (Y - y0) / mpp, or with
// flipMode 1 or 2 y = rect.bottom - (Y - y0) / mpp. mpp is ground units per pixel, ppmm pixels
// per millimetre of paper; a ppmm of exactly 10 means recording in tenths of a millimetre, where
// hatches are lines rather than brushes. A negative style line width is a ground length in the
// project's linear unit.
//
// Hatch, pattern and dot fills (fill types 200 and 201, and the brush hatches when recording at
// ppmm 10) are drawn within the polygon's shape as the clip over its pixel box cut to the
// drawing rectangle. A pattern that may spill over the boundary draws every whole cell whose
// position lies inside the polygon instead; when there is no room for the picture of the
// polygon that decides this, "pattern mask: no room" is logged once (render/RenderLog.h) and
// the pattern keeps to the polygon.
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
// `doubles` are the same points before rounding, for the offset lines of edge decorations (none:
// the pixel points are used).
void DrawStyledShape(platform::DeviceContext& canvas, int kind, const platform::CanvasPoint* points,
                     int count, const int32_t* ringSizes, int ringCount, const TStyleRec& style,
                     const std::string& tagText, const platform::CanvasRect& rect, double mpp, double ppmm,
                     const TpointD* doubles = nullptr);

// The pen width of a style line: round(width x ppmm) on paper, round(metres / mpp) for a
// negative (ground) width; at least 1.
int StyleLinePenWidth(long double width, double mpp, double ppmm);

// The clips the painters of an object share. `ApplyLayerMask` intersects the clip with the
// layer mask (or takes the mask out of it) and then with `LayerClipRect`; nothing without a mask,
// a layer rectangle, or while legend swatches are drawn. `ApplyLayerClip` makes the clip the
// layer rectangle with its mask (nothing without a layer rectangle). `SelectShapeClip` makes the
// rings the clip, within the mask and the layer rectangle.
void ApplyLayerMask(platform::DeviceContext& canvas);
void ApplyLayerClip(platform::DeviceContext& canvas);
void SelectShapeClip(platform::DeviceContext& canvas, const platform::CanvasPoint* points, const int32_t* rings,
                     int ringCount);
