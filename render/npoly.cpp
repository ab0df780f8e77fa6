// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/npoly.h"

#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "render/RenderLog.h"
#include "render/nHatch.h"
#include "render/nLineStyle.h"
#include "styles/nEmfTag.h"
#include "styles/nMeta.h"
#include "styles/nSymb.h"
#include "styles/nSymbSet.h"
#include "vector/nfDRA.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using platform::BrushSpec;
using platform::BrushStyle;
using platform::CanvasPoint;
using platform::CanvasRect;
using platform::ColourRef;
using platform::DeviceContext;
using platform::HatchStyle;
using platform::PenSpec;
using platform::PenStyle;

// Turns map objects and vector-file objects into rings of pixels and paints them in a style:
// background tint, fill, edge effects, then the outline. DrawMapObject and DrawVectorObject load
// the shared point and ring buffers and hand them, inside WithClipRestored, to DrawStyledShape,
// which fills polygons through FillPolygon and strokes each ring. The clip is kept in layers: the
// layer rectangle, the layer mask, and for some fills the shape itself, so code that replaces the
// clip has to build the others up again. The globals and buffers are shared between calls, so one
// object must be finished before the next is started.
std::optional<CanvasRect> LayerClipRect;
// Takes effect together with a layer rectangle: ApplyLayerMask does nothing while the mask is
// empty or LayerClipRect is unset.
TlayerMask LayerMask;
// While true the layer mask is ignored, so legend samples are not cut by the map's mask.
bool LegendDrawing = false;
bool LayerGrey = false;
// True while FillPolygon has the object's own rings selected as the clip; a spilling pattern
// leaves it false because it is held in by a mask picture instead.
bool ShapeClipActive = false;
// Set from the map scale at the start of each DrawStyledShape call.
double ObjectMetresPerPixel = 0;

namespace {

constexpr ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr ColourRef kUnderTintGrey = platform::RgbColour(210, 210, 210);
constexpr int kTracingPaperPercent = 50;
constexpr uint8_t kPenUp = NodePenUp;
constexpr uint8_t kSpillPattern = 0x01; // pattern flags: the pattern may spill over the boundary

// Reused between objects; grown to the largest object seen.
Tpoints PointBuffer;
// In DrawMapObject it matches PointBuffer index for index, so both must grow and shrink together.
// DrawVectorObject does not fill it and passes no doubles on.
TpointsD DoubleBuffer; // the kept points before rounding
// Holds point counts, not start offsets: rings of 5 and 4 points are {5, 4}, and the second starts
// at point 5.
Tintegers RingBuffer;

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The plain mean of the three channels, rounded down: pure red (255, 0, 0) becomes (85, 85, 85).
ColourRef GreyOf(ColourRef colour) {
    const int grey = (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
    return platform::RgbColour(grey, grey, grey);
}

// Either switch is enough to turn the colour grey.
ColourRef AsDrawn(ColourRef colour) {
    return GreyDrawing || LayerGrey ? GreyOf(colour) : colour;
}

void SetBrush(DeviceContext& canvas, BrushStyle style, ColourRef colour,
              HatchStyle hatch = HatchStyle::Horizontal) {
    const BrushSpec brush{style, colour, hatch};
    // Compared with what the canvas holds now, not with a remembered copy, so the test stays right
    // after a state has been restored.
    if (!(canvas.Brush() == brush))
        canvas.SelectBrush(brush);
}

void SetPen(DeviceContext& canvas, const PenSpec& pen) {
    if (!(canvas.Pen() == pen))
        canvas.SelectPen(pen);
}

// Meant to run between BeginPath and EndPath, where the polygon calls add outlines to the path
// instead of painting.
void AddRingsToPath(DeviceContext& canvas, const CanvasPoint* points, const int32_t* rings, int ringCount) {
    if (ringCount == 1)
        canvas.Polygon(points, rings[0]);
    else
        canvas.PolyPolygon(points, rings, ringCount);
}

// One ring as a polygon; several with one poly-polygon call while a vector image is made or when
// the preference asks for it, else with the path fill. The inverting fill is never used here: it
// ignores the fill's mix mode and gives NOT(below) XOR brush, which is the brush colour only over
// white paper, so a translucent or hatched polygon with holes over another layer came out in
// inverted colours.
void FillRings(DeviceContext& canvas, const CanvasPoint* points, const int32_t* rings, int ringCount) {
    if (ringCount == 1)
        canvas.Polygon(points, rings[0]);
    else if (DrawingOutputMode != 0 || PreferenceSwitches.supressFastPolyPolygonDrawing)
        canvas.PolyPolygon(points, rings, ringCount);
    else
        FillRingsPath(canvas, points, rings, ringCount);
}

// Paints the tint under a fill. The mix mode picked here stays set on return, so a fill that needs
// another must set it afterwards.
void DrawTintedBackground(DeviceContext& canvas, const TStyleRec& style, int tint, ColourRef background,
                          const CanvasPoint* points, const int32_t* rings, int ringCount) {
    const uint8_t flags = style.FillFlags();
    if ((flags & FillSemiTranslucentBackground) != 0) {
        // Merging with 210 lifts each channel to at least 210, so a black pixel below becomes
        // light grey. The tint is then masked onto that pale ground and what lies below shows
        // through faintly.
        SetBrush(canvas, BrushStyle::Solid, kUnderTintGrey);
        canvas.SetMixMode(platform::MixMergePen);
        FillRings(canvas, points, rings, ringCount);
        canvas.SetMixMode(platform::MixMaskPen);
    } else if ((flags & FillOpaqueBackground) != 0) {
        // Replaces what lies below, while the masking mode of the last branch can only darken it.
        canvas.SetMixMode(platform::MixCopyPen);
    } else {
        canvas.SetMixMode(platform::MixMaskPen);
    }
    SetBrush(canvas, BrushStyle::Solid, BlendColours(kWhite, AsDrawn(background), tint));
    FillRings(canvas, points, rings, ringCount);
}

// A one-pixel picture of the fill colour stretched at half opacity over the rings' box.
void DrawTracingPaperFill(DeviceContext& canvas, ColourRef colour, const CanvasPoint* points, int count,
                          const int32_t* rings, int ringCount) {
    // The blend covers a whole rectangle, so the rings are made the clip first; the layer clip
    // comes back at the end.
    SelectShapeClip(canvas, points, rings, ringCount);
    // Reads the first point unasked, so there must be at least one.
    int left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(platform::QColorOf(colour));
    // The opacity is worked out in whole numbers: 50 * 255 / 100 gives 127. One is added to right
    // and bottom because the largest x and y are themselves pixels of the shape.
    canvas.AlphaBlendImage(left, top, right + 1, bottom + 1, pixel, kTracingPaperPercent * 255 / 100);
    ApplyLayerClip(canvas);
}

// Brush hatches of fill types 0 to 5, in type order.
HatchStyle HatchOfFill(uint8_t fillType) {
    static constexpr HatchStyle kHatches[] = {HatchStyle::Horizontal,      HatchStyle::Vertical,
                                              HatchStyle::ForwardDiagonal, HatchStyle::BackwardDiagonal,
                                              HatchStyle::Cross,           HatchStyle::DiagonalCross};
    // Types above 5 fall back to the last hatch instead of reading past the table.
    return kHatches[std::min<int>(fillType, 5)];
}

// The pixel box of the points, cut to the drawing rectangle; bottom is the smaller y.
struct PixelBox {
    int left, bottom, right, top;
};

// Needs at least one point. An object wholly outside collapses onto the edge: x from 150 to 200 in
// a rectangle from 0 to 100 gives left and right both 100.
PixelBox ClampedBox(const CanvasPoint* points, int count, const CanvasRect& rect) {
    PixelBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, points[i].x);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::min(box.bottom, points[i].y);
        box.top = std::max(box.top, points[i].y);
    }
    // The rectangle may have its top above or below its bottom in value, and std::clamp needs the
    // lower limit first.
    const int low = std::min(rect.top, rect.bottom), high = std::max(rect.top, rect.bottom);
    box.left = std::clamp(box.left, rect.left, rect.right);
    box.right = std::clamp(box.right, rect.left, rect.right);
    box.bottom = std::clamp(box.bottom, low, high);
    box.top = std::clamp(box.top, low, high);
    return box;
}

// Hatch kinds of the brush hatches 0 to 5, drawn as lines when recording at ppmm 10.
constexpr int kRecordedHatchKinds[] = {100, 0, 200, 300, 400, 500};
// In pixels: 25 at ppmm 10 is 2.5 mm.
constexpr int kRecordedHatchSpacing = 25;

// The cells a spilling pattern may use: black where the rings cover the box. False when there
// is no room for the picture.
bool MakeSpillMask(TpatternMask& mask, const PixelBox& box, const CanvasPoint* points, const int32_t* rings,
                   int ringCount) {
    // The picture's first row is the smallest y, which the box calls bottom.
    mask.left = box.left;
    mask.top = box.bottom;
    // Both edges of the box belong to it, hence the added one: x from 10 to 19 makes a picture 10
    // pixels wide.
    mask.image = QImage(box.right - box.left + 1, box.top - box.bottom + 1, QImage::Format_Grayscale8);
    // QImage is null when its memory cannot be had; the caller then falls back to clipping.
    if (mask.image.isNull())
        return false;
    mask.image.fill(Qt::white);
    QPainterPath shape;
    // With the odd-even rule a ring inside another one stays white, so holes take no pattern
    // cells.
    shape.setFillRule(Qt::OddEvenFill);
    int first = 0;
    for (int ring = 0; ring < ringCount; ++ring) {
        QPolygonF polygon;
        // Points are moved to the picture's own origin and to pixel centres: x 12 with the mask's
        // left at 10 becomes 2.5.
        for (int i = first; i < first + rings[ring]; ++i)
            polygon << QPointF(points[i].x - mask.left + 0.5, points[i].y - mask.top + 0.5);
        shape.addPolygon(polygon);
        first += rings[ring];
    }
    QPainter painter(&mask.image);
    painter.fillPath(shape, Qt::black);
    return true;
}

// Fill type 200: a dot screen, a pattern of the style's symbol or of its 16 x 16 bitmap.
void DrawPatternFill(DeviceContext& canvas, const PixelBox& box, const TpatternMask* mask, const TStyleRec& style,
                     ColourRef fill, double ppmm, double mpp) {
    const uint8_t flags = style.FillFlags();
    const bool offsetRows = (flags & FillOffsetRows) != 0;
    const bool randomise = (flags & FillRandomSpacing) != 0;
    // Style lengths are in hundredths of a millimetre: 250 at ppmm 4 gives 10 pixels.
    const int spacing = Rounded(style.HatchSpacing() / 100.0 * ppmm);
    if ((flags & FillDotPattern) != 0) {
        DrawDotScreen(canvas, box.left, box.bottom, box.right, box.top, fill,
                      Rounded(style.DotLength() / 100.0 * ppmm), spacing, offsetRows, randomise);
        return;
    }
    // The multiplier counts tenths, and 0 stands for unset: 15 scales by 1.5, 0 by 1.
    const int scaleTenths = style.Byte(StyleOffset::PatternMultiplier) == 0 ? 10 : style.Byte(StyleOffset::PatternMultiplier);
    const double scale = scaleTenths / 10.0;
    const bool yUp = LogicalYUp(canvas);
    const bool symbolFlag = (style.SymbolFlags() & SymbolTranslucentFills) != 0;
    if ((flags & FillSecondaryOrSymbol) != 0) {
        CanvasRect cell;
        // The picture is owned here and lent to drawPattern by plain pointer, so it has to live
        // until that call is over.
        const std::unique_ptr<platform::EnhancedMetafile> picture =
            StyleSymbolMetafile(style, cell, yUp, ppmm, mpp, 0, 0, 0, 0);
        if (!picture)
            return;
        if (SymbolState.mirrored)
            std::swap(cell.top, cell.bottom);
        cell = {Rounded(cell.left * scale), Rounded(cell.top * scale), Rounded(cell.right * scale),
                Rounded(cell.bottom * scale)};
        const TpatternPicture symbol{picture.get(), SymbolState.hotX, yUp ? SymbolState.hotY : 50};
        drawPattern(canvas, box.left, box.bottom, box.right, box.top, &style, symbolFlag, randomise, offsetRows,
                    mask, cell, nullptr, symbol, spacing, fill);
        return;
    }
    std::array<uint16_t, 16> bits{};
    for (int row = 0; row < 16; ++row)
        bits[row] = style.PatternRow(row);
    // The bitmap cell is centred on its origin, so half the size is taken: size 4, scale 1 and
    // ppmm 5 give 10, a cell 20 pixels across.
    const int half = Rounded(static_cast<double>(style.SymbolSize()) * scale * ppmm / 2);
    // Rows run from the top as the device shows it.
    const CanvasRect cell = yUp ? CanvasRect{-half, half, half, -half} : CanvasRect{-half, -half, half, half};
    // A spacing that rounds to less than 3 pixels is raised to 3 for bitmap cells.
    drawPattern(canvas, box.left, box.bottom, box.right, box.top, nullptr, symbolFlag, randomise, offsetRows,
                mask, cell, &bits, TpatternPicture{}, std::max(spacing, 3), fill);
}

// Simple fills set up a brush and mix mode that FillRings uses at the end. Patterns, custom
// hatches and recorded hatches paint over the whole pixel box instead and rely on the shape clip,
// or on the spill mask, to keep them to the polygon.
void FillPolygon(DeviceContext& canvas, const CanvasPoint* points, int count, const int32_t* rings,
                 int ringCount, const TpointD* doubles, const TStyleRec& style, const CanvasRect& rect,
                 double ppmm, double mpp) {
    // Without a pen the polygon calls draw no border; the outline is stroked later by
    // DrawStyledShape.
    SetPen(canvas, PenSpec{PenStyle::Null, 0, 0});
    const uint8_t fillType = style.FillType();
    // Feathered edges go under the fill, other edge effects over it, so exactly one of the two
    // DrawEdgeEffects calls runs.
    const bool featheredFirst = style.Byte(StyleOffset::RightEdgeEffect) == EdgeEffectFeathered;
    if (featheredFirst) {
        DrawEdgeEffects(canvas, points, count, rings, ringCount, doubles, style, ppmm, mpp, true, true);
        // The edge effects may have left another pen selected.
        SetPen(canvas, PenSpec{PenStyle::Null, 0, 0});
    }
    const int tint = style.Byte(StyleOffset::BackgroundTint);
    // A tint of 0 means no background. The opaque and translucent types are left out, and the
    // semi-translucent one draws its own background below.
    if (tint > 0 && fillType != FillOpaque && fillType != FillTranslucent && fillType != FillSemiTranslucent)
        DrawTintedBackground(canvas, style, tint, style.BackgroundColour(), points, rings, ringCount);
    const ColourRef fill = AsDrawn(style.FillColour());
    SetBrush(canvas, BrushStyle::Solid, fill);
    canvas.SetBackgroundMode(platform::BackgroundMode::Opaque);

    // Brush hatches are types below FillOpaque. At a ppmm of exactly 10 they are drawn as lines,
    // which need the clip that a hatched brush does without.
    const bool recordedHatch = ppmm == 10 && fillType < FillOpaque;
    const bool needsClip = fillType == FillPattern || fillType == FillCustomHatch || recordedHatch;
    // Dot screens keep to the polygon: only cells of symbols or bitmaps may spill.
    bool spill = fillType == FillPattern && (style.SymbolFlags() & kSpillPattern) != 0 &&
                 (style.FillFlags() & FillDotPattern) == 0;
    // The box is worked out just for fills that paint over it; for the others it stays zero and is
    // not read.
    const PixelBox box = needsClip ? ClampedBox(points, count, rect) : PixelBox{};
    TpatternMask mask;
    if (spill && !MakeSpillMask(mask, box, points, rings, ringCount)) {
        LogRenderFault("pattern mask: no room for a picture of " + std::to_string(box.right - box.left + 1) +
                       " x " + std::to_string(box.top - box.bottom + 1) + " pixels");
        // Clearing the flag sends the pattern through the shape clip below, so it is still drawn,
        // cut at the boundary.
        spill = false;
    }
    if (needsClip && !spill) {
        SelectShapeClip(canvas, points, rings, ringCount);
        ShapeClipActive = true;
    }
    bool filled = false;
    // A case that paints by itself sets filled or is one of the clipped kinds; every other case
    // leaves the painting to FillRings.
    switch (fillType) {
    case FillVertical:
    case FillHorizontal:
    case FillLeftDiagonal:
    case FillRightDiagonal:
    case FillSquareHatch:
    case FillDiamondHatch:
        // Keeps the gaps between hatch lines open so that a tint or a lower layer shows through.
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetMixMode(platform::MixCopyPen);
        // Recorded at ppmm 10 the hatch is drawn as lines by the hatch painter.
        if (recordedHatch)
            DrawHatchLines(canvas, box.left, box.bottom, box.right, box.top, kRecordedHatchKinds[fillType], fill,
                           fill, 1, kRecordedHatchSpacing, false);
        else
            SetBrush(canvas, BrushStyle::Hatched, fill, HatchOfFill(fillType));
        break;
    case FillOpaque:
        canvas.SetMixMode(platform::MixCopyPen);
        break;
    case FillTranslucent:
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetMixMode(platform::MixMaskPen);
        if (PreferenceSwitches.tracingPaperMode) {
            // The blend replaces the brush fill, so filled keeps FillRings from painting the
            // polygon a second time.
            DrawTracingPaperFill(canvas, fill, points, count, rings, ringCount);
            filled = true;
        }
        break;
    case FillEmpty:
        // With neither brush nor pen, FillRings leaves no mark, and a background tint drawn before
        // stays visible.
        SetBrush(canvas, BrushStyle::Null, fill);
        break;
    case FillSemiTranslucent:
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetMixMode(platform::MixMaskPen);
        // The fill colour goes in as a background at full tint, and the style's background flags
        // decide how it mixes with what lies below.
        DrawTintedBackground(canvas, style, 100, style.FillColour(), points, rings, ringCount);
        filled = true;
        break;
    case FillPattern:
        // Without a spill the mask pointer is null and the clip selected above does the cutting.
        DrawPatternFill(canvas, box, spill ? &mask : nullptr, style, fill, ppmm, mpp);
        break;
    case FillCustomHatch: {
        // The first set of lines takes the symbol colour when the secondary flag is set, otherwise
        // both sets take the fill colour. The mask keeps the three colour bytes.
        const ColourRef first = (style.FillFlags() & FillSecondaryOrSymbol) != 0 ? style.SymbolColour() & 0xFFFFFF
                                                                                : style.FillColour() & 0xFFFFFF;
        // Thin lines keep one pixel: width 3 at ppmm 5 is 0.15, which rounds to 0 and is raised to
        // 1.
        const int width = std::max(1, Rounded(style.HatchLineWidth() * ppmm / 100));
        const int spacing = std::max(3, Rounded(style.HatchSpacing() / 100.0 * ppmm));
        DrawHatchLines(canvas, box.left, box.bottom, box.right, box.top, style.CustomHatchCode(), first,
                       style.FillColour() & 0xFFFFFF, width, spacing, false);
        break;
    }
    default:
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas.SetMixMode(platform::MixCopyPen);
        // A type outside the list gets an empty brush, except at ppmm 10, where the solid brush
        // chosen earlier stays.
        if (ppmm != 10)
            SetBrush(canvas, BrushStyle::Null, fill);
        break;
    }
    if (needsClip) {
        // Takes the shape clip away again, or simply renews the layer clip after a spilling
        // pattern.
        ApplyLayerClip(canvas);
        ShapeClipActive = false;
    } else if (!filled) {
        FillRings(canvas, points, rings, ringCount);
    }
    if (!featheredFirst)
        DrawEdgeEffects(canvas, points, count, rings, ringCount, doubles, style, ppmm, mpp, true, true);
}

// The clip saved by `SaveState` comes back; pens, brushes and modes stay as the drawing left
// them.
void RestoreClipOnly(DeviceContext& canvas, int saved) {
    // RestoreState brings back pens, brushes and modes along with the clip, so the current ones
    // are read first and selected again after it.
    const PenSpec pen = canvas.Pen();
    const BrushSpec brush = canvas.Brush();
    const int mix = canvas.MixModeNow();
    const platform::BackgroundMode background = canvas.Background();
    canvas.RestoreState(saved);
    SetPen(canvas, pen);
    SetBrush(canvas, brush.style, brush.colour, brush.hatch);
    if (canvas.MixModeNow() != mix)
        canvas.SetMixMode(mix);
    if (canvas.Background() != background)
        canvas.SetBackgroundMode(background);
}

// For example id A1 with corners 0, 0 and 10, 20 gives "id=A1,box=0,0,10,20".
std::string TagText(const std::string& id, int minX, int minY, int maxX, int maxY) {
    return "id=" + id + ",box=" + std::to_string(minX) + "," + std::to_string(minY) + "," +
           std::to_string(maxX) + "," + std::to_string(maxY);
}

// Draws through the shared painter and puts the clip back: the layer clip when one was in force
// at the start, otherwise the clip the canvas had (and no layer clip is left behind).
template <typename Draw> void WithClipRestored(DeviceContext& canvas, Draw draw) {
    // Asked before drawing, because DrawStyledShape sets LayerClipRect itself and the answer would
    // be yes afterwards in any case.
    const bool layerClip = LayerClipRect.has_value();
    const int saved = layerClip ? 0 : canvas.SaveState();
    draw();
    if (layerClip) {
        ApplyLayerClip(canvas);
    } else {
        RestoreClipOnly(canvas, saved);
        // Dropped so that later ApplyLayerClip calls do nothing on a canvas that had no layer
        // clip.
        LayerClipRect.reset();
    }
}

} // namespace

// Cuts the mask out of the clip already in force, so the caller must have set that clip first.
void ApplyLayerMask(DeviceContext& canvas) {
    if (LegendDrawing || LayerMask.Empty() || !LayerClipRect)
        return;
    canvas.BeginPath();
    AddRingsToPath(canvas, LayerMask.points.data(), LayerMask.rings.data(),
                   static_cast<int>(LayerMask.rings.size()));
    canvas.EndPath();
    // Inside mode keeps what lies within the mask's rings; any other mode keeps what lies outside
    // them.
    canvas.SelectClipPath(LayerMask.mode == LayerMaskMode::Inside ? platform::ClipCombine::And
                                                                  : platform::ClipCombine::Diff);
    const CanvasRect& rect = *LayerClipRect;
    canvas.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
}

void ApplyLayerClip(DeviceContext& canvas) {
    if (!LayerClipRect)
        return;
    const CanvasRect& rect = *LayerClipRect;
    // Intersecting can only make a clip smaller, so a shape clip left from a fill has to be
    // removed before the rectangle is set.
    canvas.RemoveClip();
    canvas.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    ApplyLayerMask(canvas);
}

void SelectShapeClip(DeviceContext& canvas, const CanvasPoint* points, const int32_t* rings, int ringCount) {
    canvas.BeginPath();
    AddRingsToPath(canvas, points, rings, ringCount);
    canvas.EndPath();
    // Copy discards the whole former clip, the layer's part included, so mask and rectangle are
    // cut in again below.
    canvas.SelectClipPath(platform::ClipCombine::Copy);
    ApplyLayerMask(canvas);
    // Needed for the case without a mask, where ApplyLayerMask returns before it reaches its own
    // rectangle.
    if (LayerClipRect) {
        const CanvasRect& rect = *LayerClipRect;
        canvas.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    }
}

// A positive width is in millimetres on paper: 0.5 at ppmm 4 is 2 pixels. A negative one is in
// ground units and grows with the scale: 10 metres at 5 metres per pixel is also 2. A result of 0
// becomes 1, so a line does not vanish when zoomed out.
int StyleLinePenWidth(long double width, double mpp, double ppmm) {
    int pixels = 0;
    if (width > 0)
        pixels = Rounded(static_cast<double>(width) * ppmm);
    else if (mpp > 0)
        pixels = Rounded(LinearUnitToMetres(static_cast<double>(-width)) / mpp);
    return pixels == 0 ? 1 : pixels;
}

// Order matters, as later steps cover earlier ones: opening tag, fill with the first edge effects,
// outline, second edge effects, closing tag. LayerClipRect is left set to the given rectangle,
// which is why the callers go through WithClipRestored.
void DrawStyledShape(DeviceContext& canvas, int kind, const CanvasPoint* points, int count,
                     const int32_t* ringSizes, int ringCount, const TStyleRec& style,
                     const std::string& tagText, const CanvasRect& rect, double mpp, double ppmm,
                     const TpointD* doubles) {
    // Done first so that pen widths, spacings and symbols all follow the override.
    if (MetafilePixelsPerMMOverride > 0)
        ppmm = MetafilePixelsPerMMOverride;
    ObjectMetresPerPixel = mpp;
    ShapeClipActive = false;
    // The fills build and restore their clips from this rectangle, so it must be in place before
    // any of them runs.
    LayerClipRect = rect;
    if (!tagText.empty()) {
        // Vector-image exports read the object's colour from the brush at the tag.
        SetBrush(canvas, canvas.Brush().style, 0xFFFFFF - (style.FillColour() & 0xFFFFFF),
                 canvas.Brush().hatch);
        WriteEmfTag(canvas, tagText);
    }
    const bool polygon = kind == ObjectPolygon;
    if (polygon && count > 0 && ringCount > 0)
        FillPolygon(canvas, points, count, ringSizes, ringCount, doubles, style, rect, ppmm, mpp);
    else if (!polygon && count > 0)
        DrawEdgeEffects(canvas, points, count, ringSizes, ringCount, doubles, style, ppmm, mpp, true, false);

    const long double width = style.LineWidth();
    // Tested against zero and not for a positive value, because negative widths are ground units.
    if (width != 0 && style.LineType() != LineNone) {
        const int penWidth = StyleLinePenWidth(width, mpp, ppmm);
        const ColourRef colour = style.LineColour() & 0xFFFFFF;
        SetPen(canvas, PenSpec{PenStyle::Solid, penWidth, colour});
        // Each ring is stroked on its own, otherwise a line would join the end of one to the start
        // of the next.
        if (ringCount > 1) {
            int first = 0;
            for (int ring = 0; ring < ringCount; ++ring) {
                DrawStyledLine(canvas, points + first, ringSizes[ring], style, colour, penWidth, ppmm, mpp);
                first += ringSizes[ring];
            }
        } else {
            DrawStyledLine(canvas, points, count, style, colour, penWidth, ppmm, mpp);
        }
    }
    // The second pass, marked by the false flag, lies on top of the outline.
    if (count > 0)
        DrawEdgeEffects(canvas, points, count, ringSizes, ringCount, doubles, style, ppmm, mpp, false, polygon);
    if (!tagText.empty())
        WriteEmfTag(canvas, "end");
}

// Scales ground coordinates to pixels, drops repeated pixels and hands on the rings that remain.
// With x0 1000 and mpp 5, an x of 1050 lands on pixel 10.
void DrawMapObject(DeviceContext& canvas, const gobRec& object, const TStyleRec& style, double x0, double y0,
                   double mpp, double ppmm, const CanvasRect& rect, int flipMode, bool writeTag) {
    // The scale is a divisor below.
    if (mpp <= 0)
        return;
    const bool flip = flipMode == 1 || flipMode == 2;
    PointBuffer.clear();
    DoubleBuffer.clear();
    RingBuffer.clear();
    // Start values turned inside out, so the first vertex replaces them. The box takes in every
    // vertex, also those of parts dropped later.
    int minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
    // A ring needs 4 kept points (its closing one included), a part of a line 2; a part with
    // fewer is taken back.
    const size_t fewestKept = object.kind == ObjectPolygon ? 4 : 2;
    size_t ringStart = 0;
    const auto closeRing = [&]() {
        const size_t kept = PointBuffer.size() - ringStart;
        if (kept < fewestKept) {
            // Both buffers are cut back to the same length to keep their indexes in step.
            PointBuffer.resize(ringStart);
            DoubleBuffer.resize(ringStart);
        }
        else
            RingBuffer.push_back(static_cast<int32_t>(kept));
        ringStart = PointBuffer.size();
    };
    for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
        const double across = (static_cast<double>(vertex->x) - x0) / mpp;
        const double up = (static_cast<double>(vertex->y) - y0) / mpp;
        // Flipping measures up from the bottom of the rectangle: 10 pixels up with the bottom at
        // 400 is row 390.
        const CanvasPoint pixel{Rounded(across), flip ? Rounded(rect.bottom - up) : Rounded(up)};
        minX = std::min(minX, pixel.x);
        minY = std::min(minY, pixel.y);
        maxX = std::max(maxX, pixel.x);
        maxY = std::max(maxY, pixel.y);
        // Zoomed out, many vertices share a pixel, and repeats in a row are skipped. The first
        // point of a ring is kept even when it equals the last point of the ring before.
        if (PointBuffer.size() == ringStart || !(PointBuffer.back() == pixel)) {
            PointBuffer.push_back(pixel);
            DoubleBuffer.push_back({across, flip ? rect.bottom - up : up});
        }
        // A pen-up flag on the last vertex is passed over here, as the code after the loop
        // finishes the last part.
        if ((vertex->flag & kPenUp) != 0 && vertex->next)
            closeRing();
    }
    // When no part has been recorded, the points left form one ring without the minimum test, so a
    // polygon of 3 kept points is still drawn.
    if (!RingBuffer.empty())
        closeRing();
    else
        RingBuffer.assign(1, static_cast<int32_t>(PointBuffer.size()));
    // An object that comes down to one pixel (or none) shows nothing.
    if (PointBuffer.size() <= 1)
        return;
    const std::string tag =
        writeTag ? TagText(GetObjectString(object.id), minX, minY, maxX, maxY) : std::string();
    // The pointers handed on lead into the shared buffers, which must not be refilled while the
    // drawing runs.
    WithClipRestored(canvas, [&]() {
        DrawStyledShape(canvas, object.kind, PointBuffer.data(), static_cast<int>(PointBuffer.size()),
                        RingBuffer.data(), static_cast<int>(RingBuffer.size()), style, tag, rect, mpp, ppmm,
                        DoubleBuffer.data());
    });
}

namespace {

// The reader's points and parts as canvas points and ring sizes.
void ReaderRings(const nfDRA::Tdra& reader) {
    PointBuffer.clear();
    for (const nfDRA::ScreenPoint& point : reader.screenPoints)
        PointBuffer.push_back({point.x, point.y});
    RingBuffer.clear();
    // Parts without points are skipped, since a ring size of 0 has nothing to draw. A reader
    // without usable parts gives one ring of all its points.
    for (size_t part = 0; part < reader.partStarts.size(); ++part) {
        const int length = reader.PartLength(part);
        if (length > 0)
            RingBuffer.push_back(length);
    }
    if (RingBuffer.empty())
        RingBuffer.push_back(static_cast<int32_t>(PointBuffer.size()));
}

} // namespace

void DrawVectorObject(DeviceContext& canvas, const nfDRA::Tdra& reader, const TStyleRec& style, double mpp,
                      double ppmm, const CanvasRect& rect, bool writeTag) {
    ReaderRings(reader);
    if (PointBuffer.size() <= 1)
        return;
    // The box comes from the reader's own screen limits, not from the points.
    const std::string tag = writeTag ? TagText(reader.id, reader.screenMinX, reader.screenMinY,
                                               reader.screenMaxX, reader.screenMaxY)
                                     : std::string();
    WithClipRestored(canvas, [&]() {
        DrawStyledShape(canvas, reader.kind, PointBuffer.data(), static_cast<int>(PointBuffer.size()),
                        RingBuffer.data(), static_cast<int>(RingBuffer.size()), style, tag, rect, mpp, ppmm);
    });
}

// A quick form without edge effects, tag, layer clip or clip restoring: a solid brush and at most
// a simple pen, both left selected on the canvas.
void DrawVectorObjectPlain(DeviceContext& canvas, const nfDRA::Tdra& reader, const TStyleRec& style,
                           double ppmm) {
    ReaderRings(reader);
    if (PointBuffer.empty())
        return;
    const int count = static_cast<int>(PointBuffer.size());
    const int ringCount = static_cast<int>(RingBuffer.size());
    SetBrush(canvas, BrushStyle::Solid, style.FillColour() & 0xFFFFFF);
    // The inverting fills are kept for direct drawing. While a vector image is made, or when the
    // preference forbids them, a poly-polygon call is used.
    const bool fast = DrawingOutputMode == 0 && !PreferenceSwitches.supressFastPolyPolygonDrawing;
    const long double width = style.LineWidth();
    // Ground-unit widths, being negative, count as no line here, and such a polygon is filled
    // without a border.
    if (width > 0 && style.LineType() != LineNone) {
        const ColourRef colour = style.LineColour() & 0xFFFFFF;
        if (style.LineType() == LineSolid) {
            SetPen(canvas,
                   PenSpec{PenStyle::Solid, std::max(1, Rounded(static_cast<double>(width) * ppmm)), colour});
        } else {
            // Every line type other than solid is simplified to a one-pixel dotted pen, with the
            // gaps left open.
            SetPen(canvas, PenSpec{PenStyle::Dot, 1, colour});
            canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        }
        if (reader.kind == ObjectLine)
            canvas.Polyline(PointBuffer.data(), count);
        else if (ringCount == 1)
            canvas.Polygon(PointBuffer.data(), count);
        else if (!fast)
            canvas.PolyPolygon(PointBuffer.data(), RingBuffer.data(), ringCount);
        else
            FillRingsInvertingOutlined(canvas, PointBuffer.data(), RingBuffer.data(), ringCount);
        return;
    }
    // Without a pen just a polygon has anything to show.
    if (reader.kind != ObjectPolygon)
        return;
    SetPen(canvas, PenSpec{PenStyle::Null, 0, 0});
    if (ringCount == 1)
        canvas.Polygon(PointBuffer.data(), count);
    else if (!fast)
        canvas.PolyPolygon(PointBuffer.data(), RingBuffer.data(), ringCount);
    else
        FillRingsInverting(canvas, PointBuffer.data(), RingBuffer.data(), ringCount);
}
