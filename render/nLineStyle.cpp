// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLineStyle.h"

#include "base/nDefault.h"
#include "base/nUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Draws the line of a styled object in pixels. `DrawStyledLine` turns the style's lengths into
// pixels and sends the points, by line type, to a plain polyline, the dash code, the symbol line
// or the zigzag line. `DrawDashedLine` strokes the whole line where needed, builds a list of
// alternating drawn and skipped lengths and hands it to `StrokePattern`, which either uses a
// dashed pen or walks the dashes itself. Pens are put back after use, while the mix and background
// modes set for a pattern stay set.
constexpr ColourRef kWhite = platform::RgbColour(255, 255, 255);
constexpr char kValidPen[] = "VALID PEN";
constexpr char kValidPenEnd[] = "VALID PEN END";

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

void WriteComment(DeviceContext& canvas, const char* text) {
    canvas.Comment(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void StrokeWhole(DeviceContext& canvas, const CanvasPoint* points, int count, const PenSpec& pen) {
    const PenSpec previous = canvas.SelectPen(pen);
    canvas.BeginPath();
    canvas.Polyline(points, count);
    canvas.EndPath();
    canvas.StrokePath();
    canvas.SelectPen(previous);
}

// The program's own dashes: the pattern runs on from segment to segment, elements alternating
// drawn and left out, starting with a drawn one; each drawn piece within a segment is a path of
// its own.
void WalkDashes(DeviceContext& canvas, const CanvasPoint* points, int count, int width, ColourRef colour,
                const std::vector<int>& pattern) {
    WriteComment(canvas, kValidPen);
    const PenSpec previous = canvas.SelectPen(
        PenSpec{platform::PenStyle::Solid, width, colour, platform::PenCap::Flat, platform::PenJoin::Miter});
    // Both live outside the segment loop, so a dash cut by a vertex goes on after it. With pattern
    // {6, 4} and segments of 8 and 10, the first draws 0 to 6, and the second skips 2, draws 2 to
    // 8 and skips the rest.
    size_t element = 0;
    double left = pattern[0]; // of the element in hand
    for (int segment = 0; segment + 1 < count; ++segment) {
        const CanvasPoint& a = points[segment];
        const CanvasPoint& b = points[segment + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        double done = 0;
        // A segment of length 0 never enters the loop, which also keeps the divisions by `length`
        // below from dividing by 0.
        while (done < length) {
            const double take = std::min(left, length - done);
            // Even elements are drawn. The patterns have an even number of entries, so drawn and
            // skipped still alternate after the wrap to 0.
            if (element % 2 == 0) {
                const CanvasPoint from{Rounded(a.x + (b.x - a.x) * done / length),
                                       Rounded(a.y + (b.y - a.y) * done / length)};
                const CanvasPoint to{Rounded(a.x + (b.x - a.x) * (done + take) / length),
                                     Rounded(a.y + (b.y - a.y) * (done + take) / length)};
                if (from == to) {
                    canvas.SetPixel(from.x, from.y, colour);
                } else {
                    canvas.BeginPath();
                    canvas.MoveTo(from.x, from.y);
                    canvas.LineTo(to.x, to.y);
                    canvas.EndPath();
                    canvas.StrokePath();
                }
            }
            done += take;
            left -= take;
            if (left <= 0) {
                element = (element + 1) % pattern.size();
                left = pattern[element];
            }
        }
    }
    canvas.SelectPen(previous);
    WriteComment(canvas, kValidPenEnd);
}

void StrokePattern(DeviceContext& canvas, const CanvasPoint* points, int count, int width, ColourRef colour,
                   const std::vector<int>& pattern) {
    if (PreferenceSwitches.win95DottedLines) {
        WalkDashes(canvas, points, count, width, colour, pattern);
        return;
    }
    // Flat caps keep the gaps at their set length; round or square ones would reach into them.
    PenSpec pen{platform::PenStyle::User, width, colour, platform::PenCap::Flat, platform::PenJoin::Miter};
    for (const int length : pattern)
        pen.dashes.push_back(static_cast<uint32_t>(length));
    const PenSpec previous = canvas.SelectPen(pen);
    canvas.Polyline(points, count);
    canvas.SelectPen(previous);
}

} // namespace

int StyleLengthPixels(double hundredths, const TStyleRec& style, double ppmm, double mpp) {
    // On paper, 250 hundredths at 4 pixels per millimetre make 10 pixels. On the ground, 500
    // hundredths are 5 units, which at 0.5 metres per pixel make 10 pixels when the unit is the
    // metre. A metres-per-pixel value of 0 or less ends at 1 pixel.
    int pixels = 0;
    if (style.LineWidth() < 0) {
        if (mpp > 0)
            pixels = Rounded(LinearUnitToMetres(hundredths / 100) / mpp);
    } else {
        pixels = Rounded(hundredths / 100 * ppmm);
    }
    return pixels == 0 ? 1 : pixels;
}

bool LogicalYUp(const DeviceContext& canvas) {
    double x0, y0, x1, y1, x2, y2;
    // The images of the two unit axes give a cross product whose sign tells the turning sense,
    // whatever the scale, shift or rotation. An unchanged mapping gives 1, so false; one with y
    // flipped gives -1, so true.
    canvas.LogicalToDevice(0, 0, x0, y0);
    canvas.LogicalToDevice(1, 0, x1, y1);
    canvas.LogicalToDevice(0, 1, x2, y2);
    // A mapping that keeps the device's turning sense keeps its y axis pointing down.
    return (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) < 0;
}

void DrawDashedLine(DeviceContext& canvas, const CanvasPoint* points, int count, int width, ColourRef colour,
                    int dash, int dot, int gap, int kind, bool translucent, bool transparentGaps) {
    if (width == 0 || count < 2)
        return;
    // The white line goes down first so that it shows wherever the pattern leaves a gap.
    if (kind == DashSolid || !transparentGaps)
        StrokeWhole(canvas, points, count, MakeGeometricPen(width, kind == DashSolid ? colour : kWhite, true));
    if (kind == DashSolid)
        return;
    // Lengths that were all 0 would keep `WalkDashes` in its loop for good, since no element would
    // use up part of the segment.
    dash = std::max(dash, 1);
    dot = std::max(dot, 1);
    gap = std::max(gap, 1);
    std::vector<int> pattern;
    switch (kind) {
    case DashDashes:
        pattern = {dash, gap};
        break;
    case DashDots:
        pattern = {dot, gap};
        break;
    case DashDashDot:
        pattern = {dash, gap, dot, gap};
        break;
    case DashDashDotDot:
        pattern = {dash, gap, dot, gap, dot, gap};
        break;
    // An unknown kind ends here, after the white line if the gaps are not transparent.
    default:
        return;
    }
    canvas.SetMixMode(translucent ? platform::MixMaskPen : platform::MixCopyPen);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    StrokePattern(canvas, points, count, width, colour, pattern);
}

void DrawSingleDashLine(DeviceContext& canvas, const CanvasPoint* points, int count, int width,
                        ColourRef colour, int dash, int gap) {
    if (width == 0 || count < 2)
        return;
    canvas.SetMixMode(platform::MixCopyPen);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    StrokePattern(canvas, points, count, width, colour, {std::max(dash, 1), std::max(gap, 1)});
}

void DrawStyledLine(DeviceContext& canvas, const CanvasPoint* points, int count, const TStyleRec& style,
                    ColourRef colour, int penWidth, double ppmm, double mpp) {
    const uint8_t type = style.LineType();
    // The pen already selected in the canvas draws here; `colour` is not applied.
    if (penWidth == 1 && type == LineSolid) {
        canvas.Polyline(points, count);
        return;
    }
    const int dash = StyleLengthPixels(style.DashLength(), style, ppmm, mpp);
    const int dot = StyleLengthPixels(style.DotLength(), style, ppmm, mpp);
    const int gap = StyleLengthPixels(style.GapLength(), style, ppmm, mpp);
    const bool translucent = (style.LineFlags() & LineTranslucentDashes) != 0;
    const bool transparentGaps = (style.LineFlags() & LineTransparentGaps) != 0;
    // Line types 1 to 4 are dots, dashes, dash-dot and dash-dot-dot.
    static constexpr int kKindOfType[] = {DashSolid, DashDots, DashDashes, DashDashDot, DashDashDotDot};
    // The five types that index `kKindOfType` are named one by one, so no other type reaches the
    // table.
    switch (type) {
    case LineSolid:
    case LineDotted:
    case LineDashed:
    case LineDashDot:
    case LineDashDotDot:
        DrawDashedLine(canvas, points, count, penWidth, colour, dash, dot, gap, kKindOfType[type], translucent,
                       transparentGaps);
        break;
    case LineOfSymbols:
        DrawSymbolLine(canvas, points, count, style, gap, translucent, ppmm, mpp);
        break;
    case LineZigZag:
        DrawZigzagLine(canvas, points, count, penWidth, colour, gap, dash);
        break;
    default:
        break;
    }
}
