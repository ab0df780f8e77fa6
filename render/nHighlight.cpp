// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nHighlight.h"

#include "render/nGobFast.h"

#include <cmath>
#include <cstdlib>

using platform::BrushSpec;
using platform::BrushStyle;
using platform::CanvasPoint;
using platform::DeviceContext;
using platform::HatchStyle;
using platform::PenSpec;
using platform::PenStyle;
using platform::RgbColour;

namespace {

// Marks objects over the map in one of five styles and draws the selection box with its resize
// handle, working from ground coordinates. DrawObjectHighlight sets the pen, brush and mix mode
// for the chosen style and passes the outline to DrawShape, or to DrawObjectBox for the extent
// box. DrawSelectionBox keeps the centre of its handle in a shared variable that
// HitSelectionHandle reads, so the hit test answers for the last box drawn. The canvas is left
// with the pens and brushes chosen here, so a caller that needs its own must select them again.
constexpr platform::ColourRef kHighlightRed = RgbColour(255, 0, 0);
constexpr platform::ColourRef kHighlightGrey = RgbColour(240, 240, 240);
constexpr platform::ColourRef kSelectionPen = RgbColour(0, 255, 255);
constexpr platform::ColourRef kSelectionBrush = RgbColour(220, 255, 255);
constexpr int kHandleReach = 5;

// Far from any pixel until a handle is drawn.
CanvasPoint HandlePosition{-1000000, -1000000};

// At 2.5 ground units per pixel, a point 50 units right of the origin lands on pixel 20. The scale
// must not be zero; both public drawing functions check that first.
int PixelX(double x, double originX, double mpp) {
    return static_cast<int>(std::nearbyint((x - originX) / mpp));
}
// The subtraction is reversed because ground y grows up while pixel y grows down.
int PixelY(double y, double originY, double mpp) {
    return static_cast<int>(std::nearbyint((originY - y) / mpp));
}

void DrawShape(DeviceContext& canvas, const gobRec& object, double originX, double originY, double mpp) {
    // These kinds are marked at their first vertex alone, with a circle of the same pixel size at
    // any scale. The caller has already checked that the vertex exists.
    if (object.kind == ObjectPoint || object.kind == ObjectArrow || object.kind == ObjectNote) {
        const int x = PixelX(object.first->x, originX, mpp);
        const int y = PixelY(object.first->y, originY, mpp);
        canvas.Ellipse(x - 10, y - 10, x + 10, y + 10);
        return;
    }
    DrawObjectFast(canvas, object, originX, originY, mpp);
}

void SetPen(DeviceContext& canvas, PenStyle style, int width, platform::ColourRef colour) {
    canvas.SelectPen(PenSpec{style, width, colour});
}

void SetBrush(DeviceContext& canvas, BrushStyle style, platform::ColourRef colour,
              HatchStyle hatch = HatchStyle::DiagonalCross) {
    canvas.SelectBrush(BrushSpec{style, colour, hatch});
}

// Ends the null or hatched brush but keeps its colour. Modes 1 and 3 pass the current colour to
// their null brush for this reason, so the earlier colour comes back with the solid brush.
void SolidBrushAgain(DeviceContext& canvas) {
    SetBrush(canvas, BrushStyle::Solid, canvas.Brush().colour, canvas.Brush().hatch);
}

} // namespace

void DrawObjectHighlight(DeviceContext& canvas, const gobRec* object, int mode, double originX,
                         double originY, double mpp) {
    if (!object || !object->first || mpp == 0)
        return;
    // The width must be taken before the mode is overwritten: mode -3 gives a band of 6 pixels and
    // then runs as mode 5, while mode 5 itself gives 10.
    int bandWidth = 2 * std::abs(mode);
    if (mode < 0)
        mode = 5;
    switch (mode) {
    case 1:
        SetPen(canvas, PenStyle::Solid, 2, kHighlightRed);
        SetBrush(canvas, BrushStyle::Null, canvas.Brush().colour);
        DrawShape(canvas, *object, originX, originY, mpp);
        SolidBrushAgain(canvas);
        SetPen(canvas, PenStyle::Solid, 1, kHighlightRed);
        break;
    case 2:
        SetBrush(canvas, BrushStyle::Hatched, kHighlightRed);
        // Only this mode keeps the pen width that the canvas already has.
        SetPen(canvas, PenStyle::Solid, canvas.Pen().width, kHighlightRed);
        DrawShape(canvas, *object, originX, originY, mpp);
        SolidBrushAgain(canvas);
        break;
    case 3:
        SetPen(canvas, PenStyle::Dot, 1, kHighlightRed);
        SetBrush(canvas, BrushStyle::Null, canvas.Brush().colour);
        DrawObjectBox(canvas, *object, originX, originY, mpp);
        SolidBrushAgain(canvas);
        SetPen(canvas, PenStyle::Solid, 1, kHighlightRed);
        break;
    case 4:
        SetBrush(canvas, BrushStyle::Hatched, kHighlightGrey);
        SetPen(canvas, PenStyle::Solid, 1, kHighlightRed);
        // Masking combines the bits of pen and map with AND, so the grey hatch barely tints light
        // ground and leaves black black. It would dull the red outline too, so the shape is drawn
        // again in copy mode with a null brush.
        canvas.SetMixMode(platform::MixMaskPen);
        DrawShape(canvas, *object, originX, originY, mpp);
        canvas.SetMixMode(platform::MixCopyPen);
        SetBrush(canvas, BrushStyle::Null, kHighlightGrey);
        DrawShape(canvas, *object, originX, originY, mpp);
        SolidBrushAgain(canvas);
        break;
    case 5:
        SetPen(canvas, PenStyle::Solid, bandWidth, kHighlightGrey);
        canvas.SetMixMode(platform::MixMaskPen);
        DrawShape(canvas, *object, originX, originY, mpp);
        canvas.SetMixMode(platform::MixCopyPen);
        SetPen(canvas, PenStyle::Solid, 1, kHighlightGrey);
        break;
    default:
        break;
    }
}

void DrawSelectionBox(DeviceContext& canvas, double xMin, double yMin, double xMax, double yMax,
                      double originX, double originY, double mpp) {
    // Written as a negated test so that NaN extents are refused too. On this return the handle
    // stays where it was last drawn.
    if (!(xMax > xMin && yMax > yMin) || mpp == 0)
        return;
    SetPen(canvas, PenStyle::Dot, 1, kSelectionPen);
    SetBrush(canvas, BrushStyle::Solid, kSelectionBrush);
    // Keeps the gaps of the dotted pen from being filled with the background colour.
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const CanvasPoint corner{PixelX(xMax, originX, mpp), PixelY(yMin, originY, mpp)};
    const CanvasPoint box[5] = {corner,
                                {corner.x, PixelY(yMax, originY, mpp)},
                                {PixelX(xMin, originX, mpp), PixelY(yMax, originY, mpp)},
                                {PixelX(xMin, originX, mpp), corner.y},
                                corner};
    // A polyline is not filled, so the brush selected above serves the diamond alone.
    canvas.Polyline(box, 5);
    SetPen(canvas, PenStyle::Solid, 1, kSelectionPen);
    const CanvasPoint handle{corner.x + 8, corner.y + 8};
    const CanvasPoint diamond[4] = {{handle.x, handle.y - 4},
                                    {handle.x + 4, handle.y},
                                    {handle.x, handle.y + 4},
                                    {handle.x - 4, handle.y}};
    canvas.Polygon(diamond, 4);
    HandlePosition = handle;
}

bool HitSelectionHandle(int x, int y) {
    // The comparison is strict: a handle centred at x = 100 is hit from 96 to 104.
    return std::abs(x - HandlePosition.x) < kHandleReach && std::abs(y - HandlePosition.y) < kHandleReach;
}
