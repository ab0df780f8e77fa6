// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "base/PseudoRandom.h"
#include "base/nOS.h"
#include "render/ag_Buffer.h"
#include "styles/PaintingSupport.h"
#include "styles/StyleValueText.h"
#include "styles/Tclip.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Draws styled lines, from one plain or patterned stroke up to a full line with edges, centre
// line, symbols, ends and effects. A simple line turns its settings into a pen in ApplyPen, then
// strokes a polyline or hands the points to its dash drawer. The full line owns several simple
// lines, passes keys and the size conversion down to them, and paints them in layers that finish
// with the line ends. Edges and ribbons come from offsetting the points in one shared loop buffer,
// which is cleared before each new offset, so a result has to be used or copied before then.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMostBandSteps = 256;

int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

Txyvalues DoublesOf(const TpixelPoints& points) {
    Txyvalues line;
    line.reserve(points.size());
    for (const CanvasPoint& point : points)
        line.push_back(TxyRec{static_cast<double>(point.x), static_cast<double>(point.y)});
    return line;
}

int MillimetresToPixels(double size) {
    return StyleMan().MmToPixels(size);
}

// The pen and brush a part finds on the canvas come back when it is done.
class KeepPenAndBrush {
public:
    explicit KeepPenAndBrush(DeviceContext& canvas)
        : m_canvas(canvas), m_pen(canvas.Pen()), m_brush(canvas.Brush()) {}
    ~KeepPenAndBrush() {
        m_canvas.SelectPen(m_pen);
        m_canvas.SelectBrush(m_brush);
    }
    // A copy would put the pen and brush back a second time, at the end of its own scope.
    KeepPenAndBrush(const KeepPenAndBrush&) = delete;
    KeepPenAndBrush& operator=(const KeepPenAndBrush&) = delete;

private:
    DeviceContext& m_canvas;
    PenSpec m_pen;
    platform::BrushSpec m_brush;
};

} // namespace

// ---- simple lines: keys

TsimpleLine2::TsimpleLine2() : sizeToPixels(MillimetresToPixels) {
    Reset();
}

// Does not touch sizeToPixels or leftSide, so the conversion and the side given by the owner
// outlive a reset.
void TsimpleLine2::Reset() {
    const TstyleMan& manager = StyleMan();
    type = 20;
    width = 0.2;
    gap = 1.0;
    dot = 0.4;
    dash = 1.5;
    phase = 0;
    colour = manager.defaultColour;
    dotColour = kNoColour;
    whiteBackground = false;
    // The word and the number describe one setting and have to change together: TLine2::Draw tests
    // the word for the main line, while DrawEdge tests the number for the edges.
    effectWord = "none";
    effect = 0;
    effectWidth = 8.0;
    effectSpacing = 8.0;
    effectColour = kLightGrey;
    effectColour2 = kLightGrey;
    effectTranslucency = 50;
}

// Keys starting with "effect." set the effect fields. For other keys the part before the dot is
// ignored, so "width" and "hatch line.width" both set the width.
void TsimpleLine2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest = key;
    nOS::Tos::SplitField(rest, '.', head);
    TstyleMan& manager = StyleMan();
    if (!rest.empty() && head == "effect") {
        if (rest == "type") {
            effect = manager.LineEffectByName(value);
            effectWord = value;
        } else if (rest == "width") {
            effectWidth = LeadingReal(value);
        } else if (rest == "spacing") {
            effectSpacing = LeadingReal(value);
        } else if (rest == "colour") {
            // Sets both colours, so a "colour2" key has an effect only if it comes after "colour".
            effectColour = effectColour2 = manager.ColourByName(value);
        } else if (rest == "colour2") {
            effectColour2 = manager.ColourByName(value);
        } else if (rest == "translucency") {
            effectTranslucency = LeadingInteger(value);
        }
        return;
    }
    const std::string lineKey = rest.empty() ? head : rest;
    static const char* const kLineKeys[] = {
        "type", "width", "gap", "dot", "dash", "phase", "colour", "dot colour", "white background"};
    if (std::find(std::begin(kLineKeys), std::end(kLineKeys), lineKey) == std::end(kLineKeys))
        return;
    // A line of type 19 is not drawn, and giving it a property turns it into a plain one; that is
    // how an edge, which TLine2 starts as 19, appears when just its colour is set. Order matters:
    // a "type" that yields 19 followed by "width" ends as 20. The test for known keys comes first,
    // so an unknown key cannot switch a line on.
    if (type == 19)
        type = 20;
    if (lineKey == "type")
        type = manager.LineTypeByName(value);
    else if (lineKey == "width")
        width = LeadingReal(value);
    else if (lineKey == "gap")
        gap = LeadingReal(value);
    else if (lineKey == "dot")
        dot = LeadingReal(value);
    else if (lineKey == "dash")
        dash = LeadingReal(value);
    else if (lineKey == "phase")
        phase = LeadingReal(value);
    else if (lineKey == "colour")
        colour = manager.ColourByName(value);
    else if (lineKey == "dot colour")
        dotColour = manager.ColourByName(value);
    else if (lineKey == "white background")
        whiteBackground = SwitchIsOn(value);
}

// ---- simple lines: drawing

int TsimpleLine2::Pixels(double size) const {
    return sizeToPixels ? sizeToPixels(size) : MillimetresToPixels(size);
}

// Gives the length of one repeat in the units of the settings, not in pixels. With the defaults of
// gap 1.0, dot 0.4 and dash 1.5, types 21 to 24 give 2.5, 1.4, 3.9 and 5.3. Zero means that there
// is no repeat.
double TsimpleLine2::PatternLength() const {
    switch (type) {
    case 21:
        return gap + dash;
    case 22:
        return gap + dot;
    case 23:
        return dot + dash + 2 * gap;
    case 24:
        return 2 * dot + dash + 3 * gap;
    default:
        return 0;
    }
}

// Fills in the pen and returns true if that pen alone can draw the line; false, for types 21 to
// 24, means that the pattern has to be drawn piece by piece. A width of 0 changes the line itself
// to type 19, so a caller that wants just the pen has to keep the type, as MainPixelWidth does.
bool TsimpleLine2::ApplyPen(PenSpec& pen) {
    pen.colour = colour;
    if (width == 0)
        type = 19;
    const int override = StyleMan().penWidthOverride;
    const int converted = Pixels(width);
    // The manager's override beats the line's own width. A width that converts to 0 pixels becomes
    // 1, so a thin line does not vanish at a small scale.
    pen.width = override != 0 ? override : (converted != 0 ? converted : 1);
    pen.style = type == 19 ? platform::PenStyle::Null : platform::PenStyle::Solid;
    pen.cap = platform::PenCap::Round;
    pen.join = platform::PenJoin::Round;
    return type < 21 || type > 24;
}

void TsimpleLine2::Draw(DeviceContext& canvas, const TpixelPoints& points, double startPhase) {
    if (type == 19 || points.size() < 2)
        return;
    PenSpec pen = canvas.Pen();
    const bool plain = ApplyPen(pen);
    if (pen.style == platform::PenStyle::Null)
        return;
    if (plain) {
        canvas.SelectPen(pen);
        canvas.Polyline(points.data(), static_cast<int>(points.size()));
        return;
    }
    const int override = StyleMan().penWidthOverride;
    const int lineWidth = override != 0 ? override : Pixels(width);
    // The white stroke goes down before the pattern, so that it shows in the gaps.
    if (whiteBackground) {
        canvas.SelectPen(PenSpec{platform::PenStyle::Solid, lineWidth, platform::RgbColour(255, 255, 255)});
        canvas.Polyline(points.data(), static_cast<int>(points.size()));
    }
    m_dashes.startPhase = startPhase;
    m_dashes.DrawPatternLine(canvas, type, points.data(), static_cast<int>(points.size()), Pixels(gap),
                             Pixels(dot), Pixels(dash), lineWidth, dotColour, colour);
    // Leaves the line's own pen on the canvas, as the plain branch does; a caller that needs the
    // earlier pen has to keep it.
    canvas.SelectPen(pen);
}

void TsimpleLine2::DrawSegment(DeviceContext& canvas, int x1, int y1, int x2, int y2) {
    Draw(canvas, TpixelPoints{{x1, y1}, {x2, y2}}, 0);
}

// Sends the canvas's path through Draw figure by figure, so that patterns work on it too, starting
// afresh on each figure. If the path cannot be had as points, it is stroked with ApplyPen's solid
// pen and a patterned type loses its pattern.
void TsimpleLine2::StrokePath(DeviceContext& canvas) {
    std::vector<TpixelPoints> figures;
    if (canvas.FlattenedPath(figures)) {
        for (const TpixelPoints& figure : figures)
            Draw(canvas, figure, 0);
        return;
    }
    PenSpec pen = canvas.Pen();
    ApplyPen(pen);
    if (pen.style == platform::PenStyle::Null)
        return;
    canvas.SelectPen(pen);
    canvas.StrokePath();
}

// Paints the effects that are built from offsets of the line and returns true. It returns false
// for other effects and for fewer than two points, which TLine2::Draw takes as the sign to try
// DrawSymbolsAlong.
bool TsimpleLine2::DrawEffect(DeviceContext& canvas, const TpixelPoints& points) {
    if (points.size() < 2)
        return false;
    Tloopbuf& buffer = LoopBuffer();
    if (effect == 20 || effect == 21) {
        // Ribbons closer than a pixel apart look alike: a variable band takes no more steps than
        // its width has pixels, and at most kMostBandSteps, so a huge width makes no endless work.
        const int steps = effect == 20
                              ? 1
                              : std::clamp(Rounded(std::min(effectWidth * 2, 1e9)), 1,
                                           std::clamp(std::abs(Pixels(effectWidth)), 1, kMostBandSteps));
        const platform::CanvasRect output = StyleMan().outputRect;
        const bool closed = points.front() == points.back();
        Tclip& clip = SharedClip();
        KeepCanvasState keep(canvas);
        // Each ribbon reaches from the line itself to a growing distance: a width of 8.0 asks for
        // 16 steps, at 0.5, 1.0 and so on to 8.0, but gets 10 if it converts to 10 pixels. The
        // ribbons overlap, so the band is strongest beside the line, where they lie on top of one
        // another, and fades outwards.
        for (int step = 1; step <= steps; ++step) {
            const int distance = Pixels(step * effectWidth / steps);
            buffer.Clear();
            buffer.startType = 0;
            if (!buffer.OffsetPixels(points.data(), static_cast<int>(points.size()), distance))
                continue;
            TpixelPoints outline = points;
            platform::CanvasRect box{points[0].x, points[0].y, points[0].x, points[0].y};
            const auto grow = [&box](const CanvasPoint& point) {
                box.left = std::min(box.left, point.x);
                box.top = std::min(box.top, point.y);
                box.right = std::max(box.right, point.x);
                box.bottom = std::max(box.bottom, point.y);
            };
            for (const CanvasPoint& point : points)
                grow(point);
            for (const CanvasPoint& point : buffer.pixels)
                grow(point);
            // Keeps the fill within the output. An effect wholly outside ends with an empty box,
            // which the test before FillRect skips.
            box.left = std::max(box.left, 0);
            box.top = std::max(box.top, 0);
            box.right = std::min(box.right, output.right);
            box.bottom = std::min(box.bottom, output.bottom);
            // Each step clips afresh: to the clip stack's top (when the painter keeps one) or the
            // clip the effect found, and then to the step's ribbon.
            canvas.RestoreState(-1);
            // Restore and save go in pairs, so the depth of saved states is the same after each
            // round; a step skipped for want of an offset touches neither.
            canvas.SaveState();
            if (!clip.Rectangles().empty())
                clip.Reapply();
            // A closed line's ribbon is the ring between the line and its offset.
            canvas.SetPolyFillMode(platform::PolyFillMode::Alternate);
            canvas.BeginPath();
            // Under the alternate rule a point inside both polygons is crossed twice and stays
            // out, which leaves the ring between them.
            if (closed) {
                canvas.Polygon(points.data(), static_cast<int>(points.size()));
                canvas.Polygon(buffer.pixels.data(), static_cast<int>(buffer.pixels.size()));
            } else {
                // An open line runs out along its points and back along the offset: A, B, C, then
                // C', B', A' and A again.
                outline.insert(outline.end(), buffer.pixels.rbegin(), buffer.pixels.rend());
                outline.push_back(points.front());
                canvas.Polygon(outline.data(), static_cast<int>(outline.size()));
            }
            canvas.EndPath();
            clip.ClipToPath(&canvas);
            // The strength is shared out among the overlapping ribbons: 50 over 16 steps gives 3
            // to each.
            if (box.right > box.left && box.bottom > box.top)
                Translucent().FillRect(canvas, box, Rounded(static_cast<double>(effectTranslucency) / steps),
                                       effectColour);
        }
        return true;
    }
    // Scatters dots on offsets of the line whose distance grows by a quarter each round until it
    // reaches effectWidth. From a radius of 2 the rings lie at 2, 3, 3, 4 and 5 pixels. The dots
    // of a ring are half its distance apart, so they thin out away from the line. The fixed seed
    // repeats the scatter on each redraw.
    if (effect == 26) {
        SetRandomSeed(100);
        double radius = std::max(Pixels(0.5), 1);
        const int limit = Pixels(effectWidth);
        while (limit > radius) {
            const int distance = std::max(Rounded(radius), 2);
            buffer.Clear();
            buffer.startType = 0;
            if (buffer.OffsetPixels(points.data(), static_cast<int>(points.size()), distance) &&
                buffer.pixels.size() > 1) {
                // Copied so that the walk does not read from the shared buffer.
                const TpixelPoints ring = buffer.pixels;
                m_dashes.WalkPoints(
                    ring.data(), static_cast<int>(ring.size()),
                    [&](TdotLine& walker) { Mark(canvas, walker, 0); }, RandomBelow(100), distance / 2.0);
            }
            radius *= 1.25;
        }
        return true;
    }
    return false;
}

// Draws one mark at the walker's position with the pen and brush selected by the caller.
// Travelling right (cosine 1, sine 0), a length of 20 pixels puts the tip 20 below the line, or 20
// above it for a left edge. baseOffset is half the base of a wedge and matters to effects 22 and
// 23 alone.
void TsimpleLine2::Mark(DeviceContext& canvas, const TdotLine& walker, double baseOffset) {
    const double x = walker.position.x, y = walker.position.y;
    // Across the line, to the right of the direction of travel on a canvas whose y grows
    // downwards; a left edge's marks point the other way.
    const double normalX = -walker.sine, normalY = -walker.cosine;
    double length = leftSide ? -effectWidth : effectWidth;
    // Lets the marks swell towards the middle: 0.3 of the length at fraction 0 or 1, and the full
    // length at 0.5.
    if (effect == 23)
        length *= 0.7 * std::sin(walker.fraction * kPi) + 0.3;
    const int pixels = Pixels(length);
    const double tipX = x + pixels * normalX, tipY = y - pixels * normalY;
    const double tickX = tipX - x, tickY = tipY - y;
    switch (effect) {
    case 22:
    case 23: {
        // A spike with hollow sides, which narrows to four tenths of its base a fifth of the way
        // up. With a baseOffset of 5 the base is 10 wide and narrows to 4. DrawTickEffect passes
        // half its step, so neighbouring bases meet.
        const double bx = walker.cosine * baseOffset, by = walker.sine * baseOffset;
        const CanvasPoint wedge[] = {
            {Rounded(x), Rounded(y)},
            {Rounded(x - bx), Rounded(y - by)},
            {Rounded(x + 0.2 * tickX - 0.4 * bx), Rounded(y + 0.2 * tickY - 0.4 * by)},
            {Rounded(tipX), Rounded(tipY)},
            {Rounded(x + 0.2 * tickX + 0.4 * bx), Rounded(y + 0.2 * tickY + 0.4 * by)},
            {Rounded(x + bx), Rounded(y + by)},
            {Rounded(x), Rounded(y)}};
        canvas.BeginPath();
        canvas.Polygon(wedge, 7);
        canvas.EndPath();
        canvas.StrokeAndFillPath();
        break;
    }
    case 24:
        canvas.MoveTo(Rounded(x), Rounded(y));
        canvas.LineTo(Rounded(tipX), Rounded(tipY));
        break;
    case 25: {
        // Gives between a third and the whole of the length: a draw of 0 gives 1/3 and a draw of
        // 0.5 gives 2/3.
        const double share = (RandomReal() * 2 + 1) / 3;
        canvas.MoveTo(Rounded(x), Rounded(y));
        canvas.LineTo(Rounded(x + share * tickX), Rounded(y + share * tickY));
        break;
    }
    case 26:
        canvas.SetPixel(Rounded(x), Rounded(y), effectColour);
        break;
    default:
        break;
    }
}

// Walks the line and has Mark draw at regular steps. The clip is removed so that marks can reach
// beyond it, and the guards bring back what the canvas had before. The fixed seed repeats the
// random lengths of effect 25.
void TsimpleLine2::DrawTickEffect(DeviceContext& canvas, const Txyvalues& line) {
    if (effect == 0)
        return;
    SetRandomSeed(100);
    KeepCanvasState keep(canvas);
    KeepPenAndBrush keepPen(canvas);
    canvas.RemoveClip();
    canvas.SelectPen(PenSpec{platform::PenStyle::Solid, 1, effectColour});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, effectColour});
    // At least 3 pixels, which keeps the marks apart when the spacing converts to 0 or to a pixel
    // or two.
    const int step = std::max(Pixels(effectSpacing), 3);
    m_dashes.WalkDoublePoints(
        line, [&](TdotLine& walker) { Mark(canvas, walker, step / 2.0); }, 50, step);
}

// ---- the full line

TLine2::TLine2() : start(*this, true), finish(*this, false), sizeToPixels(MillimetresToPixels) {
    // Set once here, because resetting a simple line does not touch it; Mark reads it to turn the
    // left edge's marks to the other side.
    leftEdge.leftSide = true;
    Reset();
}

void TLine2::Reset() {
    for (TsimpleLine2* line : {&leftEdge, &rightEdge, &centreLine}) {
        line->Reset();
        // A simple line resets to the visible type 20, so the edges and the centre line are
        // switched off here until a key turns them on. The main line stays at 20.
        line->type = 19;
    }
    for (Tsymbol2* lineSymbol : {&symbol, &secondSymbol}) {
        lineSymbol->Reset();
        // Index 0 stands for no symbol; DrawLineSymbols tests it before using the second one.
        lineSymbol->index = 0;
    }
    main.Reset();
    start.Reset();
    finish.Reset();
    symbolAlignment = 0;
}

// The parts need one common conversion, or their widths and offsets would not fit together. A part
// added to the line has to be added here too.
void TLine2::SetSizeConversion(const TsizeConversion& conversion) {
    sizeToPixels = conversion;
    for (TsimpleLine2* line : {&main, &leftEdge, &rightEdge, &centreLine})
        line->sizeToPixels = conversion;
    symbol.sizeToPixels = conversion;
    secondSymbol.sizeToPixels = conversion;
    start.sizeToPixels = conversion;
    finish.sizeToPixels = conversion;
}

// A key without a dot goes to the main line, except "symbol alignment". With a dot the first field
// picks the part, so "left edge.width" sends "width" to the left edge. The "effect" prefix is put
// back for the main line, since the simple line's SetKey looks for it. Unknown prefixes are
// ignored.
void TLine2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest = key;
    nOS::Tos::SplitField(rest, '.', head);
    if (rest.empty()) {
        if (head == "symbol alignment")
            symbolAlignment = StyleMan().SymbolAlignmentByName(value);
        else
            main.SetKey(head, value);
        return;
    }
    if (head == "right edge")
        rightEdge.SetKey(rest, value);
    else if (head == "left edge")
        leftEdge.SetKey(rest, value);
    else if (head == "centre line")
        centreLine.SetKey(rest, value);
    else if (head == "effect")
        main.SetKey("effect." + rest, value);
    else if (head == "symbol")
        symbol.SetKey(rest, value);
    else if (head == "second symbol")
        secondSymbol.SetKey(rest, value);
    else if (head == "start")
        start.SetKey(rest, value);
    else if (head == "finish")
        finish.SetKey(rest, value);
}

int TLine2::MainPixelWidth() {
    PenSpec pen;
    const int type = main.type;
    main.ApplyPen(pen);
    main.type = type;
    return pen.width;
}

void TLine2::DrawLineOf(DeviceContext& canvas, TsimpleLine2& line, const TpixelPoints& points) {
    if (line.type == 19)
        return;
    // A line of type "symbol" is a row of the line symbols, the main line's gap apart.
    if (line.type == 25) {
        // The zeros are mark width, pen width and colour, which have no influence on "symbols".
        DrawSymbolsAlong(canvas, points, sizeToPixels(main.gap), 0, 0, 0, "symbols");
        return;
    }
    line.Draw(canvas, points, 0);
}

// Draws one edge at the given offset, its effect first and the edge line on top. If no offset can
// be made, the edge is drawn on the line itself.
void TLine2::DrawEdge(DeviceContext& canvas, TsimpleLine2& edge, const TpixelPoints& points, int offset) {
    if (edge.type == 19 && edge.effect == 0)
        return; // nothing to draw: the offset need not be made
    Tloopbuf& buffer = LoopBuffer();
    buffer.Clear();
    buffer.startType = 0;
    TpixelPoints edgePoints;
    Txyvalues walkLine;
    if (buffer.OffsetPixels(points.data(), static_cast<int>(points.size()), offset)) {
        edgePoints = buffer.pixels;
        walkLine = buffer.result;
    } else {
        edgePoints = points;
        // DrawEffect does not read leftSide: its ribbon takes its side from the direction of the
        // points, so they are turned round to bring it to the left.
        if (&edge == &leftEdge && offset == 0)
            std::reverse(edgePoints.begin(), edgePoints.end());
        // Ticks walk the line as it runs: the left edge's own mark turns them to its side, and
        // walking the reversed points would turn them back.
        walkLine = DoublesOf(points);
    }
    switch (edge.effect) {
    case 20:
    case 21:
    case 26:
        edge.DrawEffect(canvas, edgePoints);
        break;
    case 22:
    case 23:
    case 24:
    case 25:
        edge.DrawTickEffect(canvas, walkLine);
        break;
    default:
        break;
    }
    edge.Draw(canvas, edgePoints, 0);
}

void TLine2::Draw(DeviceContext& canvas, const TpixelPoints& points) {
    if (points.size() < 2)
        return;
    const bool ends = endsOn;
    // Has to come before the first stroke, or the saved background would already contain the line.
    if (ends) {
        start.SaveBackground(canvas, points.front().x, points.front().y);
        finish.SaveBackground(canvas, points.back().x, points.back().y);
    }
    if (leftEdge.type == 20 && rightEdge.type == 20) {
        // A cased line: the left edge's pen wide enough to show the right edge's width on both
        // sides of the main line, the main line on top.
        PenSpec mainPen, rightPen, leftPen;
        main.ApplyPen(mainPen);
        rightEdge.ApplyPen(rightPen);
        leftEdge.ApplyPen(leftPen);
        // The casing takes its colour from the left edge and its visible width from the right: a
        // main line of 5 with a right edge of 2 gives 9, of which 2 show on either side.
        leftPen.width = mainPen.width + 2 * rightPen.width;
        if (leftPen.style != platform::PenStyle::Null) {
            canvas.SelectPen(leftPen);
            canvas.Polyline(points.data(), static_cast<int>(points.size()));
        }
        DrawLineOf(canvas, main, points);
    } else {
        DrawLineOf(canvas, main, points);
        const int half = MainPixelWidth() / 2;
        DrawEdge(canvas, leftEdge, points, half);
        DrawEdge(canvas, rightEdge, points, -half);
    }
    DrawLineOf(canvas, centreLine, points);
    // DrawEffect is tried first; if it returns false, the word goes to DrawSymbolsAlong, which
    // ignores words that are not in its list.
    if (!main.effectWord.empty() && main.effectWord != "none" && !main.DrawEffect(canvas, points))
        DrawSymbolsAlong(canvas, points, sizeToPixels(main.effectSpacing), sizeToPixels(main.effectWidth),
                         sizeToPixels(main.width), main.effectColour, main.effectWord);
    if (ends) {
        // The ends go on top of the finished line. Each gets its own point and then its neighbour,
        // so the finish looks from the last point back to the one before it.
        start.Draw(canvas, points[0].x, points[0].y, points[1].x, points[1].y);
        const size_t last = points.size() - 1;
        finish.Draw(canvas, points[last].x, points[last].y, points[last - 1].x, points[last - 1].y);
    }
}

// Draws a symbol at each place the callback reports, taking the second symbol for odd k if there
// is one. The alignment is applied through the symbol's own rotation field, which is put back
// after each drawing; otherwise one place's direction would carry over to the next.
void TLine2::DrawLineSymbols(DeviceContext& canvas, size_t count,
                             const std::function<void(size_t, double&, double&, double&)>& place) {
    for (size_t k = 0; k < count; ++k) {
        double x = 0, y = 0, direction = 0;
        place(k, x, y, direction);
        Tsymbol2& drawn = k % 2 == 1 && secondSymbol.index != 0 ? secondSymbol : symbol;
        const double ownRotation = drawn.rotation;
        const double half = drawn.PixelSize() / 2;
        switch (symbolAlignment) {
        case 1:
            drawn.rotation = direction + 90;
            break;
        case 2:
            drawn.rotation = direction;
            break;
        case 3: {
            drawn.rotation = direction;
            // Off the line across it, so that the symbol's baseline lies on the line.
            const double radians = direction * kPi / 180;
            // Direction 0 moves the symbol up by half its size, and direction 90, down the canvas,
            // moves it to the right: to the left of the direction of travel in both cases.
            x += half * std::sin(radians);
            y -= half * std::cos(radians);
            break;
        }
        case 4:
            y -= half;
            break;
        default:
            break;
        }
        drawn.Draw(canvas, Rounded(x), Rounded(y));
        drawn.rotation = ownRotation;
    }
}

void TLine2::DrawSymbolsAlong(DeviceContext& canvas, const TpixelPoints& points, int spacing, int markWidth,
                              int penWidth, TColour colour, const std::string& markWord) {
    static const char* const kMarks[] = {"zigzag",  "diamonds",         "zipper", "beads",
                                         "crosses", "diagonal crosses", "hedge",  "symbols"};
    // With a spacing of 0 the position would stay where it is and the placing loop would not end.
    if (points.size() < 2 || spacing < 1 ||
        std::find(std::begin(kMarks), std::end(kMarks), markWord) == std::end(kMarks))
        return;
    struct MarkPlace {
        double x, y, alongX, alongY; // the point and the line's direction scaled to the mark width
        double direction;            // of the segment, degrees clockwise from the x axis
    };
    std::vector<MarkPlace> marks;
    double position = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double ax = points[i].x, ay = points[i].y;
        const double dx = points[i + 1].x - ax, dy = points[i + 1].y - ay;
        const double length = std::hypot(dx, dy);
        // Repeated points have no direction and would cause a division by zero; the position
        // carries over unchanged.
        if (length == 0)
            continue;
        const bool lastSegment = i + 2 == points.size();
        // The position counts from the start of the segment, and the remainder carries over: a
        // spacing of 10 on segments of 25 and 20 gives marks at 0, 10 and 20, then at 5 and 15. A
        // mark exactly on a corner falls to the following segment and takes its direction. The
        // last segment has no follower, so it includes its end point, with 1e-9 to allow for
        // rounding.
        while (position < length || (lastSegment && position <= length + 1e-9)) {
            marks.push_back(MarkPlace{ax + dx * position / length, ay + dy * position / length,
                                      dx / length * markWidth, dy / length * markWidth,
                                      std::atan2(dy, dx) * 180 / kPi});
            position += spacing;
        }
        position -= length;
    }
    if (marks.empty())
        return;
    if (markWord == "symbols") {
        DrawLineSymbols(canvas, marks.size(), [&marks](size_t k, double& x, double& y, double& direction) {
            x = marks[k].x;
            y = marks[k].y;
            direction = marks[k].direction;
        });
        return;
    }
    KeepPenAndBrush keep(canvas);
    canvas.SelectPen(PenSpec{platform::PenStyle::Solid, penWidth, colour});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
    const auto stroke = [&canvas](double x1, double y1, double x2, double y2) {
        canvas.MoveTo(Rounded(x1), Rounded(y1));
        canvas.LineTo(Rounded(x2), Rounded(y2));
    };
    // The offset turned a quarter: across the line.
    const auto acrossX = [](const MarkPlace& mark) { return -mark.alongY; };
    // Travelling right with a mark width of 4, along is (4, 0) and across is (0, 4), which points
    // below the line.
    const auto acrossY = [](const MarkPlace& mark) { return mark.alongX; };
    const auto zigzag = [&](double firstSide) {
        TpixelPoints line;
        for (size_t k = 0; k < marks.size(); ++k) {
            const double side = k % 2 == 0 ? firstSide : -firstSide;
            line.push_back({Rounded(marks[k].x + side * acrossX(marks[k])),
                            Rounded(marks[k].y + side * acrossY(marks[k]))});
        }
        canvas.Polyline(line.data(), static_cast<int>(line.size()));
    };
    if (markWord == "zigzag") {
        zigzag(1);
        return;
    }
    if (markWord == "diamonds") {
        // Two mirrored zigzags cross halfway between neighbouring marks and so close into
        // diamonds.
        zigzag(1);
        zigzag(-1);
        return;
    }
    for (const MarkPlace& mark : marks) {
        const double cx = acrossX(mark), cy = acrossY(mark);
        if (markWord == "zipper") {
            stroke(mark.x + cx, mark.y + cy, mark.x - cx, mark.y - cy);
        } else if (markWord == "beads") {
            // The mark width is the radius of a bead, not its diameter.
            canvas.Ellipse(Rounded(mark.x - markWidth), Rounded(mark.y - markWidth),
                           Rounded(mark.x + markWidth), Rounded(mark.y + markWidth));
        } else if (markWord == "crosses") {
            stroke(mark.x + cx, mark.y + cy, mark.x - cx, mark.y - cy);
            stroke(mark.x + mark.alongX, mark.y + mark.alongY, mark.x - mark.alongX, mark.y - mark.alongY);
        } else if (markWord == "diagonal crosses") {
            // The sum of along and across is longer than either by the square root of two, and
            // root brings the arms back to the mark width: a width of 4 gives (4, 4), scaled to
            // about (2.83, 2.83).
            const double root = std::sqrt(0.5);
            const double ax = (mark.alongX + cx) * root, ay = (mark.alongY + cy) * root;
            const double bx = (mark.alongX - cx) * root, by = (mark.alongY - cy) * root;
            stroke(mark.x + ax, mark.y + ay, mark.x - ax, mark.y - ay);
            stroke(mark.x + bx, mark.y + by, mark.x - bx, mark.y - by);
        } else if (markWord == "hedge") {
            // Three strokes fan out from the point on one side of the line: one straight across,
            // and two leaning forwards and back by 0.6 of the mark width.
            stroke(mark.x, mark.y, mark.x + cx, mark.y + cy);
            stroke(mark.x, mark.y, mark.x + cx + 0.6 * mark.alongX, mark.y + cy + 0.6 * mark.alongY);
            stroke(mark.x, mark.y, mark.x + cx - 0.6 * mark.alongX, mark.y + cy - 0.6 * mark.alongY);
        }
    }
}
