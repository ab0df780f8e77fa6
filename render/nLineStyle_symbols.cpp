// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLineStyle.h"

#include "base/aError.h"
#include "styles/nSymb.h"
#include "styles/nSymbSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::ColourRef;
using platform::DeviceContext;

namespace {

// Draws a polyline as repeated symbols or as a zigzag, working in the canvas's logical
// coordinates. For symbols, the style's picture, box and hot spot are fetched once, then the line
// is walked segment by segment and a stamp turns, scales and draws the picture at each position.
// The hot spot travels through the shared SymbolState, which fetching leaves filled and stamping
// writes again. The zigzag stands apart: it samples the line at equal distances and joins points
// thrown to alternate sides.
constexpr double kPi = std::numbers::pi;
constexpr int kPlainSymbolRadius = 3;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The turn of a symbol, anticlockwise as the device shows it, for a segment whose course is
// `course` (anticlockwise from the device's x axis).
double SymbolTurn(int orientation, double course) {
    switch (orientation) {
    case SymbolBaselineAlongLine:
    case kVariableEmbankment:
        return course;
    case SymbolAxisAlongLine:
        return course + kPi / 2;
    case SymbolBaselinePreferUpright:
        // Courses come from atan2, so one half turn brings them within a quarter turn of the x
        // axis: 135 degrees becomes -45. Exactly 90 or -90 stays as it is.
        if (course > kPi / 2)
            return course - kPi;
        if (course < -kPi / 2)
            return course + kPi;
        return course;
    default:
        return 0;
    }
}

// Holds references to the canvas and symbol, so both must outlive it. The y direction is read
// once, at construction.
class SymbolStamp {
public:
    SymbolStamp(DeviceContext& canvas, const TlineSymbol& symbol, bool translucent)
        : m_canvas(canvas), m_symbol(symbol), m_translucent(translucent), m_yUp(LogicalYUp(canvas)) {}

    // The course of the segment from a to b as the device shows it.
    double Course(const CanvasPoint& a, const CanvasPoint& b) const {
        // Swapping the operands on a canvas whose y grows down keeps a rising segment's angle
        // positive in either mapping.
        const double dy = m_yUp ? b.y - a.y : a.y - b.y;
        return std::atan2(dy, b.x - a.x);
    }

    void At(int x, int y, double turn, double scale) {
        // Without a picture a small ellipse marks the place, and turn and scale have no effect.
        if (m_symbol.picture == nullptr) {
            m_canvas.Ellipse(x - kPlainSymbolRadius, y - kPlainSymbolRadius, x + kPlainSymbolRadius,
                             y + kPlainSymbolRadius);
            return;
        }
        CanvasRect box = m_symbol.box;
        // Scaling keeps the box's centre fixed. It must precede the shift to x, y, since the
        // symbol's box is relative to the stamped point.
        if (scale != 1) {
            const double centreX = (box.left + box.right) / 2.0, centreY = (box.top + box.bottom) / 2.0;
            box = {Rounded(centreX + (box.left - centreX) * scale), Rounded(centreY + (box.top - centreY) * scale),
                   Rounded(centreX + (box.right - centreX) * scale),
                   Rounded(centreY + (box.bottom - centreY) * scale)};
        }
        box = {box.left + x, box.top + y, box.right + x, box.bottom + y};
        SymbolState.hotX = m_symbol.hotX;
        SymbolState.hotY = m_symbol.hotY;
        // The symbol painter turns by its angle anticlockwise on a canvas whose y grows down,
        // clockwise on one whose y grows up.
        DrawSymbolMetafile(m_canvas, box, *m_symbol.picture, m_translucent, m_yUp ? -turn : turn);
    }

private:
    DeviceContext& m_canvas;
    const TlineSymbol& m_symbol;
    bool m_translucent;
    bool m_yUp;
};

double SegmentLength(const CanvasPoint& a, const CanvasPoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

void PlaceSymbolsAlongLine(DeviceContext& canvas, const CanvasPoint* points, int count, int orientation,
                           int spacing, const TlineSymbol& symbol, bool translucent) {
    if (count < 2) {
        ErrorBeep();
        return;
    }
    SymbolStamp stamp(canvas, symbol, translucent);
    // Handled before the spacing check because vertex symbols need no spacing.
    if (orientation == SymbolOnVerticesOnly) {
        for (int i = 0; i < count; ++i)
            stamp.At(points[i].x, points[i].y, 0, 1);
        return;
    }
    // The spacing is a divisor and the loop's step below, so zero or less would never advance.
    if (spacing <= 0)
        return;
    double total = 0;
    for (int i = 0; i + 1 < count; ++i)
        total += SegmentLength(points[i], points[i + 1]);
    const double half = total / 2;
    double travelled = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const CanvasPoint& a = points[i];
        const CanvasPoint& b = points[i + 1];
        const double length = SegmentLength(a, b);
        // A repeated point has no course and would divide by zero; it adds nothing to the distance
        // travelled.
        if (length == 0)
            continue;
        const double turn = SymbolTurn(orientation, stamp.Course(a, b));
        // The spacing carries on across vertices. With spacing 10 and 25 travelled, periods is
        // 2.5, so the first symbol falls 5 into this segment, at 30. With 20 travelled it falls 10
        // in. The line's start gets no symbol either.
        const double periods = travelled / spacing;
        // The first position in this segment; one exactly on the vertex is left out.
        for (double at = (1 - (periods - std::floor(periods))) * spacing; at < length; at += spacing) {
            double scale = 1;
            // Symbols are full size at the middle of the line and shrink to cos(81 degrees), about
            // 0.16, towards its ends. On a line of length 100, one at 10 gets cos(64.8 degrees),
            // about 0.43.
            if (orientation == kVariableEmbankment && half > 0)
                scale = std::cos(0.9 * (kPi / 2) * std::fabs(travelled + at - half) / half);
            stamp.At(Rounded(a.x + (b.x - a.x) * at / length), Rounded(a.y + (b.y - a.y) * at / length), turn,
                     scale);
        }
        travelled += length;
    }
}

void DrawSymbolLine(DeviceContext& canvas, const CanvasPoint* points, int count, const TStyleRec& style,
                    int spacing, bool translucent, double ppmm, double mpp) {
    const bool yUp = LogicalYUp(canvas);
    TlineSymbol symbol;
    // Owns the picture until the function returns; the symbol merely borrows the pointer while the
    // stamps are drawn.
    const std::unique_ptr<platform::EnhancedMetafile> picture =
        StyleSymbolMetafile(style, symbol.box, yUp, ppmm, mpp, 0, 0, 0, 0);
    if (picture) {
        if (!yUp)
            SymbolState.hotY = 50;
        if (SymbolState.mirrored)
            std::swap(symbol.box.top, symbol.box.bottom);
        symbol.picture = picture.get();
        // Copied after the adjustment of hotY above, so that each stamp can restore these values.
        symbol.hotX = SymbolState.hotX;
        symbol.hotY = SymbolState.hotY;
    }
    PlaceSymbolsAlongLine(canvas, points, count, style.SymbolOrientation(), spacing, symbol, translucent);
}

void DrawZigzagLine(DeviceContext& canvas, const CanvasPoint* points, int count, int width, ColourRef colour,
                    int amplitude, int halfWave) {
    if (count < 2) {
        ErrorBeep();
        return;
    }
    const platform::PenSpec previous = canvas.SelectPen(MakeGeometricPen(width, colour, true));
    const bool closed = points[0] == points[count - 1];
    std::vector<double> reach(count, 0); // distance along the line of each point
    for (int i = 1; i < count; ++i)
        reach[i] = reach[i - 1] + SegmentLength(points[i - 1], points[i]);
    const double total = reach[count - 1];
    // A line no longer than half of halfWave rounds to zero steps and is drawn plain, as it is
    // when halfWave is not positive.
    int steps = halfWave > 0 ? Rounded(total / halfWave) : 0;
    // An even count puts the last and first peaks of a ring on opposite sides, so the alternation
    // holds across the joint. Length 70 with halfWave 10 gives 7 steps, raised to 8 of 8.75 each.
    if (closed && steps % 2 != 0)
        ++steps;
    if (steps == 0) {
        // Too short for one zig.
        canvas.Polyline(points, count);
        canvas.SelectPen(previous);
        return;
    }
    // Samples at every step along the line, the last on its end.
    std::vector<TpointD> samples;
    int segment = 0;
    for (int k = 0; k <= steps; ++k) {
        const double at = k == steps ? total : total * k / steps;
        // Distances grow with k, so the segment index moves forward and never restarts. The bound
        // keeps segment + 1 a valid point. With reaches 0, 30, 50, distance 40 lands in segment 1
        // at t = 0.5.
        while (segment + 2 < count && reach[segment + 1] < at)
            ++segment;
        const double length = reach[segment + 1] - reach[segment];
        const double t = length > 0 ? std::clamp((at - reach[segment]) / length, 0.0, 1.0) : 0;
        samples.push_back({points[segment].x + (points[segment + 1].x - points[segment].x) * t,
                           points[segment].y + (points[segment + 1].y - points[segment].y) * t});
    }
    std::vector<CanvasPoint> zigs;
    for (int k = 0; k < steps; ++k) {
        const TpointD& from = samples[k];
        const TpointD& to = samples[k + 1];
        const double direction = std::atan2(to.y - from.y, to.x - from.x);
        // Each peak lies off the midpoint between two samples, along the normal (-sin, cos). For
        // samples (0,0), (10,0), (20,0) and amplitude 4, the peaks are (5,-4) and (15,4).
        const double side = k % 2 == 0 ? -amplitude : amplitude;
        zigs.push_back({Rounded((from.x + to.x) / 2 - side * std::sin(direction)),
                        Rounded((from.y + to.y) / 2 + side * std::cos(direction))});
    }
    std::vector<CanvasPoint> line;
    // A ring is made of peaks alone, the first repeated to close it; an open line keeps its own
    // end points.
    if (closed) {
        line = zigs;
        line.push_back(zigs.front());
    } else {
        line.push_back(points[0]);
        line.insert(line.end(), zigs.begin(), zigs.end());
        line.push_back(points[count - 1]);
    }
    canvas.Polyline(line.data(), static_cast<int>(line.size()));
    canvas.SelectPen(previous);
}
