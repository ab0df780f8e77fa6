// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nArrow.h"

#include "base/nFont.h"
#include "render/nLabelBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using platform::CanvasPoint;
using platform::ColourRef;
using platform::RgbColour;

namespace {

// Angle between the shaft and each barb, in radians. DrawArrow takes it from and adds it to the
// leader's direction.
constexpr double kBarbAngle = 30 * std::numbers::pi / 180;

// Kinds 5 to 9 have no names here: they repeat the heads of 0 to 4 and add a rectangular panel
// behind the text.
enum ArrowKind : int {
    ArrowLine = 0,
    ArrowOpenHead = 1,
    ArrowTriangle = 2,
    ArrowSpot = 3,
    ArrowRing = 4,
    ArrowLastPanel = 9,
    ArrowBubble = 10,
    ArrowBubbleShadow = 11,
    ArrowTextOnly = 20,
};

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The angle is measured from the y axis, hence sine for x and cosine for y. It has to match the
// atan2(dx, dy) in DrawArrow; angle 0 moves along y alone.
CanvasPoint Along(const CanvasPoint& from, double length, double angle) {
    return {Rounded(from.x + length * std::sin(angle)), Rounded(from.y + length * std::cos(angle))};
}

// Fills a shape with the fill colour under the fill mode: `draw` draws it with the brush selected,
// `underlay` the shape of the grey underlay of mode 1.
template <typename Draw, typename Underlay>
void FillByMode(platform::DeviceContext& canvas, int fillMode, ColourRef colour, Draw draw,
                Underlay underlay) {
    // Merging the grey lifts a dark background before the mask below tints it: a black channel
    // goes from 0 to 210, and a fill channel of 255 then leaves 210. Without the underlay, black
    // would stay black under the mask.
    if (fillMode == 1) {
        canvas.SelectBrush({platform::BrushStyle::Solid, RgbColour(210, 210, 210)});
        canvas.SetMixMode(platform::MixMergePen);
        underlay();
    }
    canvas.SelectBrush({platform::BrushStyle::Solid, colour});
    // Modes 1 and 2 let the background show through, 0 and 3 cover it. The brush and mix mode stay
    // selected on return.
    canvas.SetMixMode(fillMode == 1 || fillMode == 2 ? platform::MixMaskPen : platform::MixCopyPen);
    draw();
}

struct Sizes {
    int height = 0; // H
    int unit = 0;   // m
};

// Draws the background of the text and measures the text only to size it; DrawArrow writes the
// text afterwards. The outline uses the pen that DrawArrow has selected.
void DrawArrowPanel(platform::DeviceContext& canvas, const std::string& text, const TStyleRec& style,
                    int kind, int fillMode, const CanvasPoint& tip, const CanvasPoint& anchor,
                    const Sizes& sizes, bool upwards) {
    const int H = sizes.height, m = sizes.unit;
    // TextWidth measures with the selected font, so this has to come before the width loop.
    canvas.SelectFont(MakePlainFont(H, style.Byte(StyleOffset::Bold) != 0,
                                    style.Byte(StyleOffset::Italic) != 0, style.FontName()));
    std::vector<std::string> lines(1);
    for (char c : text) {
        // Only a carriage return starts a new line, so "a\r\nb" gives two lines and a lone line
        // feed gives no break. Empty text still counts as one line, of width 0.
        if (c == '\r')
            lines.emplace_back();
        else if (c != '\n' && c != '\0')
            lines.back().push_back(c);
    }
    const int n = static_cast<int>(lines.size());
    int w = 0;
    for (const std::string& line : lines)
        w = std::max(w, canvas.TextWidth(line));
    const bool left = anchor.x < tip.x;
    // Rows count from the shifted anchor row towards the panel's far side; on a canvas whose y
    // grows downwards every offset turns round.
    const int sign = upwards ? 1 : -1;
    // With H 20, m 5, the anchor on row 100 and y upwards, r0 is 85, nearRow 125 and farRow 90 for
    // one line or 70 for two. Extra lines move only the far row.
    const int r0 = anchor.y - sign * 3 * m;
    const int nearRow = r0 + sign * 2 * H;
    const int farRow = r0 - sign * H * (n - 1) + sign * m;
    const ColourRef fill = style.FillColour();

    if (kind <= ArrowLastPanel) {
        const int x1 = left ? anchor.x - w - 4 * m : anchor.x;
        const int x2 = left ? anchor.x : anchor.x + w + 4 * m;
        // The underlay of the left side spans w + H, as it always has.
        const int u1 = left ? anchor.x - w - H : anchor.x;
        const int u2 = left ? anchor.x : anchor.x + w + 4 * m;
        FillByMode(
            canvas, fillMode, fill, [&] { canvas.Rectangle(x1, nearRow, x2, farRow); },
            [&] { canvas.Rectangle(u1, nearRow, u2, farRow); });
        return;
    }
    const int B = left ? anchor.x - w - H : anchor.x + w + H;
    // The outline runs from the tip to the panel and back through a gap 2m wide on the anchor's
    // side, which forms the pointer.
    std::vector<CanvasPoint> bubble = {tip,
                                       {anchor.x, r0 + sign * (H + m)},
                                       {anchor.x, nearRow},
                                       {B, nearRow},
                                       {B, farRow},
                                       {anchor.x, farRow},
                                       {anchor.x, r0 + sign * (H - m)},
                                       tip};
    if (kind == ArrowBubbleShadow) {
        std::vector<CanvasPoint> shadow = bubble;
        // The first and last points are the tip and stay put, so bubble and shadow meet there.
        for (size_t i = 1; i + 1 < shadow.size(); ++i) {
            shadow[i].x += m;
            shadow[i].y -= sign * m; // towards the far row
        }
        // The shadow has no outline. The pen is put back afterwards because the bubble needs its
        // line-coloured edge.
        const platform::PenSpec oldPen = canvas.SelectPen({platform::PenStyle::Null, 1, 0});
        canvas.SelectBrush({platform::BrushStyle::Solid, RgbColour(127, 127, 127)});
        const int oldMix = canvas.SetMixMode(platform::MixMaskPen);
        canvas.Polygon(shadow.data(), static_cast<int>(shadow.size()));
        canvas.SetMixMode(oldMix);
        canvas.SelectPen(oldPen);
    }
    const auto draw = [&] { canvas.Polygon(bubble.data(), static_cast<int>(bubble.size())); };
    FillByMode(canvas, fillMode, fill, draw, draw);
}

} // namespace

// Works in pixels from the view's corner: leader and head first, then the panel, then the text, so
// that later parts lie on top. Tip and anchor come in ground units.
void DrawArrow(platform::DeviceContext& canvas, const std::string& text, const TStyleRec& style, double tipX,
               double tipY, double anchorX, double anchorY, double leftX, double bottomY,
               double metresPerPixel, double pixelsPerMM, bool upwards) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(metresPerPixel > 0))
        return;
    const ColourRef lineColour = style.LineColour();
    canvas.SelectPen({platform::PenStyle::Solid, 1, lineColour});
    canvas.SetMixMode(platform::MixCopyPen);
    const CanvasPoint T{Rounded((tipX - leftX) / metresPerPixel), Rounded((tipY - bottomY) / metresPerPixel)};
    const CanvasPoint A{Rounded((anchorX - leftX) / metresPerPixel),
                        Rounded((anchorY - bottomY) / metresPerPixel)};
    // The knee lies on the anchor's row, a third of the way to the tip: tip x 0 and anchor x 90
    // give 60. The last leg is therefore horizontal.
    const CanvasPoint K{Rounded((2.0 * A.x + T.x) / 3), A.y};
    const double alpha = std::atan2(static_cast<double>(K.x - T.x), static_cast<double>(A.y - T.y));

    const long double labelHeight = style.LabelHeight();
    // A height of zero or more is in millimetres, a negative one in ground units: 2.5 at 4 pixels
    // per millimetre gives 14 pixels, -10 at 2 metres per pixel gives 7.
    const double s = labelHeight >= 0 ? static_cast<double>(labelHeight) * pixelsPerMM * 1.4
                                      : std::fabs(static_cast<double>(labelHeight)) / metresPerPixel * 1.4;
    const Sizes sizes{Rounded(s), Rounded(s * 0.25)};
    const int m = sizes.unit;

    const uint8_t arrow = style.Byte(StyleOffset::Arrow);
    const int kind = arrow & kArrowTypeMask;
    const int fillMode = arrow >> 6;
    // Kind 7 gives head 2, a triangle, with a panel. Kinds above 9 fall back to the plain line, if
    // they have a leader.
    const int head = kind <= ArrowLastPanel ? kind % 5 : ArrowLine;
    const bool leader = kind != ArrowBubble && kind != ArrowBubbleShadow && kind != ArrowTextOnly;
    const auto drawLeader = [&](const CanvasPoint& from) {
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(K.x, K.y);
        canvas.LineTo(A.x, A.y);
    };
    if (leader) {
        // Alpha points from the tip to the knee, so the barbs lie back along the shaft.
        const CanvasPoint barb1 = Along(T, 3 * m, alpha - kBarbAngle);
        const CanvasPoint barb2 = Along(T, 3 * m, alpha + kBarbAngle);
        const platform::BrushSpec lineBrush{platform::BrushStyle::Solid, lineColour};
        switch (head) {
        case ArrowOpenHead:
            drawLeader(T);
            canvas.MoveTo(T.x, T.y);
            canvas.LineTo(barb1.x, barb1.y);
            canvas.MoveTo(T.x, T.y);
            canvas.LineTo(barb2.x, barb2.y);
            break;
        case ArrowTriangle: {
            drawLeader(T);
            const CanvasPoint triangle[5] = {T, barb1, barb2, T, T};
            canvas.SelectBrush(lineBrush);
            canvas.Polygon(triangle, 5);
            break;
        }
        case ArrowSpot:
            drawLeader(T);
            canvas.SelectBrush(lineBrush);
            canvas.Ellipse(T.x - m, T.y - m, T.x + m, T.y + m);
            break;
        case ArrowRing:
            canvas.SelectBrush({platform::BrushStyle::Null});
            canvas.Ellipse(T.x - 2 * m, T.y - 2 * m, T.x + 2 * m, T.y + 2 * m);
            // The leader starts on the ring's edge, 2m from the tip, to keep the unfilled ring
            // empty.
            drawLeader(Along(T, 2 * m, alpha));
            break;
        default:
            drawLeader(T);
            break;
        }
    }
    if (kind > ArrowRing && kind <= ArrowBubbleShadow)
        DrawArrowPanel(canvas, text, style, kind, fillMode, T, A, sizes, upwards);

    TlabelFrame frame;
    frame.leftX = leftX;
    frame.bottomY = bottomY;
    frame.metresPerPixel = metresPerPixel;
    frame.pixelsPerMM = pixelsPerMM;
    frame.mirror = upwards;
    // Text-only arrows draw just this. The side test matches the panel's, so text and panel extend
    // the same way.
    DrawObjectLabel(canvas, text, 2, style, ObjectArrow, A.x < T.x ? 2 : 0, 100, 0, upwards, anchorX, anchorY,
                    frame);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
}

void DrawArrowObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                     double leftX, double bottomY, double metresPerPixel, double pixelsPerMM, bool upwards) {
    // The first node is the tip and the second the anchor; further nodes are ignored.
    if (!object.first || !object.first->next)
        return;
    const gobNodeRec& tip = *object.first;
    const gobNodeRec& anchor = *tip.next;
    DrawArrow(canvas, GetObjectString(object.name), style, tip.x.ToDouble(), tip.y.ToDouble(),
              anchor.x.ToDouble(), anchor.y.ToDouble(), leftX, bottomY, metresPerPixel, pixelsPerMM, upwards);
}
