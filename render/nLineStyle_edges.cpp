// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLineStyle.h"

#include "base/nUnits.h"
#include "base/nUtils.h"
#include "render/nHatch.h"
#include "render/npoly.h"
#include "styles/nSymbGen.h"

#include <algorithm>
#include <cmath>
#include <memory>

using platform::BrushSpec;
using platform::BrushStyle;
using platform::CanvasPoint;
using platform::CanvasRect;
using platform::ColourRef;
using platform::DeviceContext;
using platform::PenSpec;
using platform::PenStyle;

namespace {

// Draws what goes along the edges of a styled line or polygon: centre lines, bands, embankment
// ticks and thin side lines. `DrawEdgeEffects` does one pass, before or after the line itself; it
// first checks whether the pass has anything to draw, then bundles points and rings in a `Shape`
// and gives it to an `EdgePainter`. Bands are wide strokes cut down by a clip, so clip and canvas
// state must be put back before the next part or side. Ticks and side lines follow offset copies
// of the line from `OffsetParts`.
constexpr ColourRef kBlack = platform::RgbColour(0, 0, 0);
constexpr ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr uint16_t kEmbankmentTick = 103;
constexpr int kBandHatchKind = 500; // both diagonals, solid
constexpr int kBandHatchSpacing = 25;
constexpr int kBrushHatchSpacing = 8; // the period of a brush hatch
constexpr int kFeatherSteps = 10;

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// One ring or part: its points and the same as doubles.
struct Part {
    const CanvasPoint* points;
    const TpointD* doubles;
    int count;
};

// The object's points with its rings (one ring of all points without ring sizes).
struct Shape {
    const CanvasPoint* points;
    const TpointD* doubles;
    int count;
    std::vector<int32_t> rings;
    bool polygon;

    std::vector<Part> Parts() const {
        std::vector<Part> parts;
        int first = 0;
        for (const int32_t size : rings) {
            // A ring that is empty or would run past the points is left out, yet `first` still
            // moves on by its size, so the rings after it keep their place. Sizes {4, 0, 3} over 7
            // points give parts at 0 and 4.
            if (size > 0 && first + size <= count)
                parts.push_back({points + first, doubles + first, size});
            first += size;
        }
        return parts;
    }
};

void DrawRings(DeviceContext& canvas, const CanvasPoint* points, const std::vector<int32_t>& rings) {
    int first = 0;
    for (const int32_t size : rings) {
        // A polyline does not close itself: a ring is drawn shut only when its last point repeats
        // its first.
        if (size >= 2)
            canvas.Polyline(points + first, size);
        first += size;
    }
}

// Centre and side lines: one pixel, black, no fill. Codes 1 to 5: solid, dotted, dashed,
// dash-dot and dash-dot-dot.
void DrawThinLine(DeviceContext& canvas, const CanvasPoint* points, const std::vector<int32_t>& rings, int code) {
    static constexpr PenStyle kStyles[] = {PenStyle::Solid, PenStyle::Dot, PenStyle::Dash, PenStyle::DashDot,
                                           PenStyle::DashDotDot};
    if (code < 1 || code > 5)
        return;
    const PenSpec pen = canvas.SelectPen(PenSpec{kStyles[code - 1], 1, kBlack});
    const BrushSpec brush = canvas.SelectBrush(BrushSpec{BrushStyle::Null, kBlack});
    const platform::BackgroundMode background = canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    DrawRings(canvas, points, rings);
    canvas.SetBackgroundMode(background);
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
}

// A length of the edge effect in pixels: `factor` times the band width, on paper or, with a
// negative line width, on the ground.
int EdgeLength(const TStyleRec& style, double factor, double ppmm, double mpp) {
    // Unlike `StyleLengthPixels`, this may answer 0, which the callers take as nothing to draw. A
    // width of 300 with factor 2 at 4 pixels per millimetre gives 24.
    const double hundredths = style.EdgeEffectWidth() * factor;
    if (style.LineWidth() < 0)
        return mpp > 0 ? Rounded(LinearUnitToMetres(hundredths / 100) / mpp) : 0;
    return Rounded(hundredths / 100 * ppmm);
}

// The offset of each part (of all rings for a polygon) to one side.
struct Offsets {
    std::vector<CanvasPoint> points;
    std::vector<int32_t> rings;
};

std::vector<Offsets> OffsetParts(const Shape& shape, double distance, bool side, bool forwards) {
    std::vector<Offsets> offsets;
    const auto add = [&](const TpointD* doubles, int count, const int32_t* rings, int ringCount) {
        Offsets offset;
        // A part with no offset left adds nothing, so the result can be shorter than the list of
        // parts, or empty.
        if (OffsetLineSide(doubles, count, rings, ringCount, distance, side, forwards, shape.polygon,
                           offset.points, offset.rings))
            offsets.push_back(std::move(offset));
    };
    if (shape.polygon) {
        add(shape.doubles, shape.count, shape.rings.data(), static_cast<int>(shape.rings.size()));
    } else {
        for (const Part& part : shape.Parts())
            add(part.doubles, part.count, nullptr, 0);
    }
    return offsets;
}

// Paints bands and ticks for one shape. It keeps references to the canvas, shape and style, which
// must outlive it, and works out the direction of the y axis once on construction, so the canvas
// mapping must not change while it is in use.
class EdgePainter {
public:
    EdgePainter(DeviceContext& canvas, const Shape& shape, const TStyleRec& style, double ppmm, double mpp)
        : m_canvas(canvas), m_shape(shape), m_style(style), m_ppmm(ppmm), m_mpp(mpp),
          m_yUp(LogicalYUp(canvas)) {}

    // Right-hand sides are on the right of the course as the device shows it.
    bool OffsetSide(bool rightHand) const { return rightHand == m_yUp; }

    void Band(int effect, bool rightHand) {
        // Twice the band width, since the stroke is centred on the line and the clip removes the
        // half on the other side: a band of 12 pixels takes a pen of 24.
        const int penWidth = EdgeLength(m_style, 2, m_ppmm, m_mpp);
        if (m_style.EdgeEffectWidth() == 0 || penWidth <= 0)
            return;
        const double bandWidth = StyleLengthPixels(m_style.EdgeEffectWidth(), m_style, m_ppmm, m_mpp);
        const ColourRef fill = m_style.FillColour() & 0xFFFFFF;
        const ColourRef darker = BlendColours(fill, kBlack, 7);
        // With a layer rectangle the clip is rebuilt from the layer, so no state is saved and the
        // 0 is a filler that `RestoreClip` does not read.
        const int saved = LayerClipRect ? 0 : m_canvas.SaveState();
        const int mix = m_canvas.SetMixMode(platform::MixMaskPen);
        if (m_shape.polygon) {
            // A shape clip that is already active is used as it is. The flag is cleared at the end
            // of the method, so the band of the second side selects its own clip.
            if (!ShapeClipActive)
                SelectShapeClip(m_canvas, m_shape.points, m_shape.rings.data(),
                                static_cast<int>(m_shape.rings.size()));
            PaintBand(effect, m_shape.points, m_shape.rings, penWidth, fill, darker);
        } else {
            for (const Part& part : m_shape.Parts()) {
                if (!ShapeClipActive && !SelectBandClip(part, bandWidth, rightHand))
                    continue;
                PaintBand(effect, part.points, {part.count}, penWidth, fill, darker);
                // Clips are combined by intersection, so without this the next part would be
                // confined to what its band shares with this one.
                RestoreClip(saved);
            }
        }
        RestoreClip(saved);
        if (!LayerClipRect)
            m_canvas.RestoreState(saved);
        m_canvas.SetMixMode(mix);
        m_canvas.SelectPen(PenSpec{PenStyle::Solid, 1, kBlack});
        ShapeClipActive = false;
    }

    void Embankment(int effect, const std::vector<Offsets>& offsets) {
        const int size = EdgeLength(m_style, 1.4, m_ppmm, m_mpp);
        if (size <= 0)
            return;
        double hotX = 50, hotY = 50;
        // The picture is only lent to `symbol`, so `tick` has to live until the last symbol is
        // placed.
        const std::unique_ptr<platform::EnhancedMetafile> tick = BuiltInSymbolMetafile(
            kEmbankmentTick, BlendColours(m_style.FillColour() & 0xFFFFFF, kBlack, 7), false, hotX, hotY);
        TlineSymbol symbol;
        symbol.picture = tick.get();
        symbol.hotX = hotX;
        symbol.hotY = hotY;
        // Built-in figures are drawn upside down: the box's top and bottom are exchanged.
        symbol.box = m_yUp ? CanvasRect{-size, -size, size, size} : CanvasRect{-size, size, size, -size};
        const int orientation = effect == EdgeEffectEmbankment ? SymbolBaselineAlongLine : kVariableEmbankment;
        for (const Offsets& offset : offsets) {
            int first = 0;
            for (const int32_t ring : offset.rings) {
                // Ticks stand a quarter of `size` apart, far closer than their box is wide: size
                // 20 gives 5 pixels for a box of 40. Sizes 1 and 2 round to a spacing of 0, which
                // places none. The spacing starts anew in each ring.
                PlaceSymbolsAlongLine(m_canvas, offset.points.data() + first, ring, orientation, Rounded(size / 4.0),
                                      symbol, true);
                first += ring;
            }
        }
    }

private:
    // The band between a line and its offset to the side, within the layer's clip.
    bool SelectBandClip(const Part& part, double bandWidth, bool rightHand) {
        std::vector<CanvasPoint> outline;
        std::vector<int32_t> rings;
        // The offset runs from the line's end back to its start. Followed by the line from start
        // to end and the first offset point again, it closes round the band: for A, B, C the
        // outline is C', B', A', A, B, C, C'.
        if (part.count < 2 ||
            !OffsetLineSide(part.doubles, part.count, nullptr, 0, bandWidth, OffsetSide(rightHand), false, false,
                            outline, rings))
            return false;
        // Copied by value, because the insertion may move the vector's storage.
        const CanvasPoint start = outline.front();
        outline.insert(outline.end(), part.points, part.points + part.count);
        outline.push_back(start);
        m_canvas.BeginPath();
        m_canvas.Polygon(outline.data(), static_cast<int>(outline.size()));
        m_canvas.EndPath();
        m_canvas.SelectClipPath(platform::ClipCombine::And);
        ApplyLayerMask(m_canvas);
        if (LayerClipRect)
            m_canvas.IntersectClipRect(LayerClipRect->left, LayerClipRect->top, LayerClipRect->right,
                                       LayerClipRect->bottom);
        return true;
    }

    // Back to the layer clip; without one, to the clip saved before the band (pens, brushes
    // and modes staying as the band left them).
    void RestoreClip(int saved) {
        if (LayerClipRect) {
            ApplyLayerClip(m_canvas);
            return;
        }
        // Read before the restore, which brings back the older pen, brush and mix mode.
        const PenSpec pen = m_canvas.Pen();
        const BrushSpec brush = m_canvas.Brush();
        const int mix = m_canvas.MixModeNow();
        m_canvas.RestoreState(saved);
        // A fresh save replaces the one just used up, so `saved` still serves the next part and
        // the last restore in `Band`.
        m_canvas.SaveState();
        m_canvas.SelectPen(pen);
        m_canvas.SelectBrush(brush);
        m_canvas.SetMixMode(mix);
    }

    void PaintBand(int effect, const CanvasPoint* points, const std::vector<int32_t>& rings, int penWidth,
                   ColourRef fill, ColourRef darker) {
        int total = 0;
        for (const int32_t ring : rings)
            total += ring;
        switch (effect) {
        case EdgeEffectBand:
        case EdgeEffectPaleBand:
            m_canvas.SelectPen(
                PenSpec{PenStyle::Solid, penWidth, effect == EdgeEffectBand ? darker : BlendColours(kWhite, fill, 50)});
            DrawRings(m_canvas, points, rings);
            break;
        case EdgeEffectHatchedBand: {
            // Diagonal cross hatch lines over the points' box: at ppmm 10 (recording in tenths
            // of a millimetre) spaced as a recorded hatch, otherwise as a brush hatch is, within
            // the widened line.
            int left = points[0].x, right = left, bottom = points[0].y, top = bottom;
            for (int i = 1; i < total; ++i) {
                left = std::min(left, points[i].x);
                right = std::max(right, points[i].x);
                bottom = std::min(bottom, points[i].y);
                top = std::max(top, points[i].y);
            }
            int spacing = kBandHatchSpacing;
            if (m_ppmm != 10) {
                spacing = kBrushHatchSpacing;
                // The path is widened with the pen selected at that moment, so the wide pen has to
                // come first.
                m_canvas.SelectPen(PenSpec{PenStyle::Solid, penWidth, darker});
                m_canvas.BeginPath();
                DrawRings(m_canvas, points, rings);
                m_canvas.EndPath();
                m_canvas.WidenPath();
                // Widened outlines overlap at bends and crossings; the winding rule keeps those
                // areas inside the clip, where the alternate rule could cut holes.
                const platform::PolyFillMode fillMode = m_canvas.SetPolyFillMode(platform::PolyFillMode::Winding);
                m_canvas.SelectClipPath(platform::ClipCombine::And);
                m_canvas.SetPolyFillMode(fillMode);
                // The box of the points ends at the middle of the line, while the widened line
                // reaches half a pen beyond it: a pen of 24 adds 13.
                const int reach = penWidth / 2 + 1;
                left -= reach;
                bottom -= reach;
                right += reach;
                top += reach;
            }
            DrawHatchLines(m_canvas, left, bottom, right, top, kBandHatchKind, darker, darker, 1, spacing, false);
            break;
        }
        case EdgeEffectFeathered: {
            // Narrower and nearer the fill colour towards the line.
            const int steps = std::min(penWidth, kFeatherSteps);
            m_canvas.SelectBrush(BrushSpec{BrushStyle::Null, fill});
            // The widest stroke comes first: a pen of 24 gives ten steps and strokes of 24, 22, 19
            // and so on down to 5. The loop stops at 2, so a pen 1 pixel wide draws nothing.
            for (int n = steps; n >= 2; --n) {
                const double share = static_cast<double>(n) / steps;
                m_canvas.SelectPen(
                    PenSpec{PenStyle::Solid, Rounded(share * penWidth), BlendColours(fill, kWhite, share * 100)});
                DrawRings(m_canvas, points, rings);
            }
            break;
        }
        default:
            break;
        }
    }

    DeviceContext& m_canvas;
    const Shape& m_shape;
    const TStyleRec& m_style;
    double m_ppmm;
    double m_mpp;
    bool m_yUp;
};

// Decides both whether a side has work in the pass before the line and whether its band is
// painted, so a new band effect needs an entry here as well as in `PaintBand`.
bool IsBand(int effect) {
    return effect == EdgeEffectBand || effect == EdgeEffectPaleBand || effect == EdgeEffectHatchedBand ||
           effect == EdgeEffectFeathered;
}

} // namespace

void DrawEdgeEffects(DeviceContext& canvas, const CanvasPoint* points, int count, const int32_t* ringSizes,
                     int ringCount, const TpointD* doubles, const TStyleRec& style, double ppmm, double mpp,
                     bool beforeLine, bool isPolygon) {
    if (DraftMode || points == nullptr || count <= 0)
        return;
    // Most styles have no edge effect: nothing is set up for them.
    const int centreLine = style.Byte(StyleOffset::CentreLine);
    // Repeats the conditions of the drawing further down; the two have to agree, or a side that
    // should be drawn is lost in the early return.
    const auto sideDraws = [&](int effect, int line) {
        if (beforeLine)
            return IsBand(effect);
        const bool embankment = effect == EdgeEffectEmbankment || effect == EdgeEffectVariableEmbankment;
        return (embankment || line != EdgeLineNone) && count > 1;
    };
    const bool centreDraws =
        beforeLine ? centreLine >= 6 && centreLine <= 10 : centreLine >= 1 && centreLine <= 5;
    const bool rightDraws =
        sideDraws(style.Byte(StyleOffset::RightEdgeEffect), style.Byte(StyleOffset::RightEdgeLine));
    const bool leftDraws =
        sideDraws(style.Byte(StyleOffset::LeftEdgeEffect), style.Byte(StyleOffset::LeftEdgeLine));
    if (!centreDraws && !rightDraws && !leftDraws)
        return;
    // Declared outside the branch because `shape` keeps a pointer into it until the end of the
    // method.
    TpointsD ownDoubles;
    if (doubles == nullptr) {
        for (int i = 0; i < count; ++i)
            ownDoubles.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
        doubles = ownDoubles.data();
    }
    Shape shape{points, doubles, count, {}, isPolygon};
    if (ringSizes != nullptr && ringCount > 0)
        shape.rings.assign(ringSizes, ringSizes + ringCount);
    else
        shape.rings = {count};
    EdgePainter painter(canvas, shape, style, ppmm, mpp);
    const int centre = style.Byte(StyleOffset::CentreLine);
    struct Side {
        bool rightHand;
        int effect;
        int line;
    };
    const Side sides[] = {
        {true, style.Byte(StyleOffset::RightEdgeEffect), style.Byte(StyleOffset::RightEdgeLine)},
        {false, style.Byte(StyleOffset::LeftEdgeEffect), style.Byte(StyleOffset::LeftEdgeLine)},
    };
    if (beforeLine) {
        // Codes 6 to 10 stand for the same five pens as 1 to 5, so code 8 becomes 3, dashed.
        if (centre >= 6 && centre <= 10)
            DrawThinLine(canvas, points, shape.rings, centre - 5);
        for (const Side& side : sides) {
            if (IsBand(side.effect))
                painter.Band(side.effect, side.rightHand);
        }
        return;
    }
    if (centre >= 1 && centre <= 5)
        DrawThinLine(canvas, points, shape.rings, centre);
    // Half the line width, in pixels, is the offset distance. A width of 2 on paper at 4 pixels
    // per millimetre gives 4; -6 on the ground at 0.5 metres per pixel gives 6 when the unit is
    // the metre.
    const long double width = style.LineWidth();
    const int half = width < 0 ? (mpp > 0 ? Rounded(LinearUnitToMetres(static_cast<double>(-width) / 2) / mpp) : 0)
                               : Rounded(static_cast<double>(width) * ppmm / 2);
    for (const Side& side : sides) {
        const bool embankment = side.effect == EdgeEffectEmbankment || side.effect == EdgeEffectVariableEmbankment;
        if ((!embankment && side.line == EdgeLineNone) || count <= 1)
            continue;
        // Walked along the line on the right and against it on the left, the embankment ticks
        // (drawn along the walk) hang away from the line on their side.
        const std::vector<Offsets> offsets =
            OffsetParts(shape, half, painter.OffsetSide(side.rightHand), side.rightHand);
        // Ticks come first so that the side line lies over them; both follow the same offset.
        if (embankment)
            painter.Embankment(side.effect, offsets);
        for (const Offsets& offset : offsets)
            DrawThinLine(canvas, offset.points.data(), offset.rings, side.line);
    }
}
