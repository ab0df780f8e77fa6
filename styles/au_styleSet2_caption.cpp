// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts, caption panels and captions of key=value styles.
#include "styles/au_styleSet2.h"

#include "base/af_Lingua.h"
#include "base/nOS.h"
#include "geometry/ag_Trig.h"
#include "platform/PlainText.h"
#include "styles/PaintingSupport.h"
#include "styles/SpacedText.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr TColour kBlack = 0;

CanvasRect Grown(const CanvasRect& box, int by) {
    return CanvasRect{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

CanvasRect Moved(const CanvasRect& box, int dx, int dy) {
    return CanvasRect{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

// The right and bottom edges count as outside, as everywhere with these rectangles: in a box from
// 0 to 10, x = 9 is inside and x = 10 is not.
bool Inside(const CanvasPoint& point, const CanvasRect& box) {
    return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

// The corners of a rectangle rounded by quarter circles of the radius, every `step` degrees,
// clockwise on the screen from the end of the top side; the first point repeated last.
TpixelPoints RoundedRectanglePoints(const CanvasRect& box, int radius, int step) {
    // A radius above half the shorter side would make the arcs overlap, so it is cut there: a 30 x
    // 10 box asked for radius 8 gets 5.
    radius = std::clamp(radius, 0, std::min(box.Width(), box.Height()) / 2);
    struct Corner {
        double x, y, from;
    };
    // Each entry is the centre of a corner's arc and the angle its arc starts from, in degrees
    // with y up. The arc runs 90 degrees down from there, so the top right one goes from 90
    // (straight up) to 0 (right), which is clockwise on the screen. The straight sides need no
    // points of their own: they join the end of one arc to the start of the next.
    const Corner corners[] = {
        {static_cast<double>(box.right - radius), static_cast<double>(box.top + radius), 90},
        {static_cast<double>(box.right - radius), static_cast<double>(box.bottom - radius), 0},
        {static_cast<double>(box.left + radius), static_cast<double>(box.bottom - radius), -90},
        {static_cast<double>(box.left + radius), static_cast<double>(box.top + radius), -180}};
    TpixelPoints points;
    for (const Corner& corner : corners)
        for (int angle = 0; angle <= 90; angle += step) {
            // The step has to divide 90 for the arcs to end on the sides. A step of 30 gives 4
            // points a corner, 17 in all with the closing one; a step of 10 gives 41.
            const double radians = (corner.from - angle) * kPi / 180;
            points.push_back({WholePixels(corner.x + radius * std::cos(radians)),
                              WholePixels(corner.y - radius * std::sin(radians))});
        }
    // The pointer code below walks the ring as pairs of neighbouring points, so without this
    // repeated point the last edge would be missing.
    points.push_back(points.front());
    return points;
}

// Where along a closed outline (edge index plus the share of that edge) the segment from `from`
// to `to` first crosses it; false when it crosses none.
bool FirstCrossing(const TpixelPoints& ring, const CanvasPoint& from, const CanvasPoint& to, double& position,
                   CanvasPoint& crossing) {
    Ttrig& trig = SharedTrig();
    // Edges are tried in ring order and the first one hit is the answer, whatever its distance
    // from `from`. Both outputs stay untouched when nothing is hit.
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const CanvasPoint& a = ring[i];
        const CanvasPoint& b = ring[i + 1];
        if (!trig.SegmentsCross(from.x, from.y, to.x, to.y, a.x, a.y, b.x, b.y))
            continue;
        // The crossing test leaves its result in the shared trig object, as the share of the way
        // from `from` to `to`, so it has to be read before anything else uses that object.
        const double along = trig.CrossT1;
        crossing = {WholePixels(from.x + along * (to.x - from.x)),
                    WholePixels(from.y + along * (to.y - from.y))};
        const double edge = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
        const double share = edge > 0 ? std::hypot(static_cast<double>(crossing.x - a.x),
                                                   static_cast<double>(crossing.y - a.y)) /
                                            edge
                                      : 0;
        // The whole part must stay the edge index, because the caller gets the edge back with
        // floor. The crossing was rounded to whole pixels and can land on or past the edge's end,
        // so the share stops short of 1: edge 3 hit at its very end gives 3.999999, not 4.
        position = static_cast<double>(i) + std::clamp(share, 0.0, 0.999999);
        return true;
    }
    return false;
}

// The closed outline with a bubble pointer run out of it to the anchor: the two base points of
// the pointer lie half the width to each side of the centre, across the way to the anchor; the
// outline between the places where their lines to the anchor leave it is replaced by those two
// places and the anchor. The shorter way round the outline between them is the one replaced.
TpixelPoints WithBubblePointer(const TpixelPoints& ring, const CanvasPoint& centre, const CanvasPoint& anchor,
                               int width) {
    const double dx = anchor.x - centre.x, dy = anchor.y - centre.y;
    const double length = std::hypot(dx, dy);
    // A ring this short encloses no area, and an anchor on the centre gives no direction to divide
    // by; the plain outline is returned for both.
    if (ring.size() < 4 || length == 0)
        return ring;
    // This is the way to the anchor turned by 90 degrees and cut to half the width. Centre (0, 0),
    // anchor (0, 100) and width 20 give (-10, 0), so the base runs from (-10, 0) to (10, 0).
    const double acrossX = -dy / length * width / 2, acrossY = dx / length * width / 2;
    const CanvasPoint first{WholePixels(centre.x + acrossX), WholePixels(centre.y + acrossY)};
    const CanvasPoint second{WholePixels(centre.x - acrossX), WholePixels(centre.y - acrossY)};
    double at1 = 0, at2 = 0;
    CanvasPoint cross1, cross2;
    // Both sides of the pointer must leave the outline. If either does not cross it, for instance
    // because the anchor lies within the outline's curve, the panel stays without a pointer.
    if (!FirstCrossing(ring, first, anchor, at1, cross1) || !FirstCrossing(ring, second, anchor, at2, cross2))
        return ring;
    // The last point repeats the first, so there is one edge less than points, and corner indexes
    // wrap at this number.
    const size_t edges = ring.size() - 1;
    // Distance along the ring in its own direction, wrapping past the closing point: with 16
    // edges, from 15.5 to 0.5 is -15 + 16 = 1.
    const auto forward = [edges](double from, double to) {
        const double span = to - from;
        return span >= 0 ? span : span + static_cast<double>(edges);
    };
    // The way round from `startAt` to `endAt` is left out.
    double startAt = at1, endAt = at2;
    CanvasPoint start = cross1, end = cross2;
    // After this the stretch from `startAt` forward to `endAt` is the shorter of the two ways
    // round, and that is the part the pointer replaces.
    if (forward(at2, at1) < forward(at1, at2)) {
        std::swap(startAt, endAt);
        std::swap(start, end);
    }
    // Kept: from `end` forward round to `start`, with every corner in between.
    TpixelPoints merged{end};
    // Counting on without wrapping keeps the corner count simple; only the index is wrapped. With
    // 4 edges, endAt 2.5 and startAt 1.5, the span is 3, the first corner is 3 and the last is
    // floor(5.5) = 5, so corners 3, 0 and 1 are kept and corner 2 gives way to the pointer.
    const double span = forward(endAt, startAt);
    const long long firstCorner = static_cast<long long>(std::floor(endAt)) + 1;
    const long long corners = static_cast<long long>(std::floor(endAt + span)) - firstCorner + 1;
    for (long long k = 0; k < corners; ++k)
        merged.push_back(ring[static_cast<size_t>((firstCorner + k) % static_cast<long long>(edges))]);
    merged.push_back(start);
    merged.push_back(anchor);
    // Closes the ring again, so that the result can be used like the one passed in.
    merged.push_back(end);
    return merged;
}

} // namespace

// ---- fonts

int Tfont2::HorizontalAlignment() const {
    switch (horizontalJustification) {
    case 0: // centre
        return platform::AlignCentre;
    case 2: // right
        return platform::AlignRight;
    default: // left, stretched
        return platform::AlignLeft;
    }
}

int Tfont2::VerticalAlignment() const {
    switch (verticalJustification) {
    case 0: // centre
        return 6;
    case 5: // bottom
        return 8;
    default: // top
        return 0;
    }
}

void Tfont2::Prepare() {
    // Until a painter has wired its conversion, the height is taken as millimetres of the style
    // manager.
    const int pixels = sizeToPixels ? sizeToPixels(height) : StyleMan().MmToPixels(height);
    font = platform::FontSpec{};
    font.face = fontName;
    // A negative height asks for the height of the characters instead of that of the line cell.
    // Code that needs the size back takes the absolute value, as `DrawAligned` and
    // `DrawSplitCircle` do.
    font.height = -pixels;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
    font.underline = underline;
    const double size = std::abs(static_cast<double>(pixels));
    // With a size of 40 pixels and an outline percent of 50 the pen is 40 x 50 / 1000 = 2 pixels
    // wide. Without an outline the pen keeps its earlier value, which is harmless since it is
    // selected only when `outline` is set.
    if (outline)
        outlinePen = PenSpec{platform::PenStyle::Solid,
                             std::max(1, WholePixels(size * outlinePercent / 1000)), outlineColour};
    // A size of 40 and a looseness of 20 put 4 extra pixels between letters.
    letterSpacing = looseness != 0 ? WholePixels(size * looseness / 200) : 0;
    // A size of 20 with a line space of 100 gives steps of 28 pixels.
    lineStep = WholePixels(size * 1.4 * lineSpace / 100);
}

// Writes with whatever font and colour the canvas holds, and also serves to record letters into a
// path, so the caller selects those first. An entry of `lines` may be broken into several parts by
// the writer: parts step by the writer's line height, entries by `lineStep`.
void Tfont2::WriteLines(DeviceContext& canvas, int x, int top, int horizontal) {
    canvas.SetTextAlign(static_cast<unsigned>(horizontal) | platform::AlignTop);
    for (size_t i = 0; i < lines.size(); ++i) {
        writer.SetText(lines[i]);
        const int y = top + static_cast<int>(i) * lineStep;
        for (size_t k = 0; k < writer.lines.size(); ++k)
            SpacedTextOut(canvas, x, y + static_cast<int>(k) * writer.lineHeight, TtextW::Utf8Of(writer.lines[k]),
                          letterSpacing);
    }
}

void Tfont2::Draw(DeviceContext& canvas, int x, CanvasRect& box, bool draw, int y) {
    DrawAligned(canvas, x, box, draw, y, HorizontalAlignment(), VerticalAlignment());
}

void Tfont2::DrawAligned(DeviceContext& canvas, int x, CanvasRect& box, bool draw, int y, int horizontal,
                         int vertical) {
    // Tested in the style's units, before any conversion. The 1 x 1 box keeps callers that work
    // with the measured size from getting zero.
    if (height < 1) {
        box = CanvasRect{x, y, x + 1, y + 1};
        return;
    }
    box = CanvasRect{x, y, x, y};
    if (lines.empty())
        return;
    Prepare();
    const platform::FontSpec previousFont = canvas.SelectFont(font);
    // The writer measures on this same canvas, so the font has to be selected before the first
    // text is set.
    writer.measuringCanvas = &canvas;
    writer.drawingCanvas = &canvas;
    int width = 0, tallest = 0;
    for (const std::string& line : lines) {
        writer.SetText(line);
        int lineWidth = writer.Width();
        // The writer's own width knows nothing of extra letter spacing, so spaced parts are
        // measured again and the larger value counts.
        if (letterSpacing > 0)
            for (const std::u16string& part : writer.lines)
                lineWidth = std::max(lineWidth, SpacedTextWidth(canvas, TtextW::Utf8Of(part), letterSpacing));
        width = std::max(width, lineWidth);
        tallest = std::max(tallest, writer.Extent().height);
    }
    // Only the steps between entries are added to the tallest one: three lines, 20 pixels tall
    // with a step of 28, make 20 + 2 x 28 = 76.
    const int boxHeight = tallest + lineStep * static_cast<int>(lines.size() - 1);
    box = CanvasRect{x, y, x + width, y + boxHeight};
    // Only the box moves sideways, not x: the canvas aligns the text about x by the flag given to
    // `WriteLines`, and shifting x as well would move it twice. The vertical shift does reach the
    // text, through the top of the box.
    if (horizontal == platform::AlignRight)
        box = Moved(box, -width, 0);
    else if (horizontal == platform::AlignCentre)
        box = Moved(box, -width / 2, 0);
    if (vertical == 6)
        box = Moved(box, 0, -boxHeight / 2);
    else if (vertical == 8)
        box = Moved(box, 0, -boxHeight);
    if (!draw) {
        canvas.SelectFont(previousFont);
        return;
    }

    KeepCanvasState keep(canvas);
    // A turned font draws about (x, y): the lines and their box in coordinates from there.
    int originX = x;
    CanvasRect local = box;
    // The transform's shift puts the origin at (x, y), so from here on the text starts at 0 and
    // the working box is measured from that point. Leaving x and y in them would apply the
    // position twice. The box handed to the caller is not turned.
    if (rotation != 0) {
        const double radians = rotation * kPi / 180;
        canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
        canvas.ModifyWorldTransform(platform::WorldTransform{static_cast<float>(std::cos(radians)),
                                                             static_cast<float>(std::sin(radians)),
                                                             static_cast<float>(-std::sin(radians)),
                                                             static_cast<float>(std::cos(radians)),
                                                             static_cast<float>(x), static_cast<float>(y)},
                                    platform::TransformCombine::LeftMultiply);
        originX = 0;
        local = Moved(box, -x, -y);
    }
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const double size = std::abs(static_cast<double>(font.height));
    // Cuts the clip down to the letter shapes, so that a rectangle filled afterwards colours only
    // the letters. The clip stays changed, so each use sits in a block with its own kept canvas
    // state.
    const auto clipToLetters = [&](int shiftX, int shiftY) {
        canvas.BeginPath();
        WriteLines(canvas, originX + shiftX, local.top + shiftY, horizontal);
        canvas.EndPath();
        canvas.SelectClipPath(platform::ClipCombine::And);
        if (clipHook)
            clipHook();
    };
    // With a size of 60 and a shadow percent of 10 the shift is 60 x 10 / 300 = 2 pixels. The
    // filled rectangle grows by it only to the right and bottom, where the shadow goes. The block
    // must end before the text is written, or the text would be clipped to the shadow's letters.
    if (shadow && shadowPercent > 0) {
        const int shift = WholePixels(size * shadowPercent / 300);
        KeepCanvasState keepClip(canvas);
        clipToLetters(shift, shift);
        Translucent().FillRect(canvas,
                               CanvasRect{local.left, local.top, local.right + shift, local.bottom + shift},
                               WholePixels(shadowIntensity / 2.0), kBlack);
    }
    // Opaque text can be written directly; a translucent one is a blended rectangle seen through
    // its letters, with 100 - translucency as the opacity.
    if (translucency <= 0) {
        canvas.SetTextColour(colour);
        WriteLines(canvas, originX, local.top, horizontal);
    } else {
        KeepCanvasState keepClip(canvas);
        clipToLetters(0, 0);
        Translucent().FillRect(canvas, local, 100 - translucency, colour);
    }
    // Comes last so that neither the shadow nor the text covers the inner half of the pen.
    if (outline) {
        canvas.BeginPath();
        WriteLines(canvas, originX, local.top, horizontal);
        canvas.EndPath();
        canvas.SelectPen(outlinePen);
        canvas.StrokePath();
    }
}

void Tfont2::DrawText(DeviceContext& canvas, int x, const std::string& text, int y) {
    DrawTextAligned(canvas, x, text, y, HorizontalAlignment(), VerticalAlignment());
}

void Tfont2::DrawTextAligned(DeviceContext& canvas, int x, const std::string& text, int y, int horizontal,
                             int vertical) {
    // Replaces the font's line list, here and in `MeasureText`; a caller with several lines must
    // keep them elsewhere, as `DrawCaptionLines` does.
    lines = {text};
    CanvasRect box;
    DrawAligned(canvas, x, box, true, y, horizontal, vertical);
}

void Tfont2::MeasureText(DeviceContext& canvas, int x, CanvasRect& box, const std::string& text, int y) {
    lines = {text};
    DrawAligned(canvas, x, box, false, y, platform::AlignLeft, 0);
}

// Goes through the full measuring path, including `Prepare`, so it follows the current keys
// without any earlier call. The position is irrelevant, as only the size of the box is used.
int Tfont2::TextWidth(DeviceContext& canvas, const std::string& text) {
    CanvasRect box;
    MeasureText(canvas, 0, box, text, 0);
    return box.Width();
}

int Tfont2::TextHeight(DeviceContext& canvas, const std::string& text) {
    CanvasRect box;
    MeasureText(canvas, 0, box, text, 0);
    return box.Height();
}

// ---- panels

int Tpanel2::Pixels(double size) const {
    return sizeToPixels ? sizeToPixels(size) : StyleMan().MmToPixels(size);
}

void Tpanel2::ApplyBrush() {
    brush = platform::BrushSpec{platform::BrushStyle::Solid, colour};
}

// Reads the stored anchor, so `Draw` has to set that first. Pointer type 0 never gets a pointer.
bool Tpanel2::PointerWanted(const CanvasRect& panel) const {
    return arrowType != 0 && !Inside(m_anchor, panel);
}

CanvasRect Tpanel2::OutlinePath(DeviceContext& canvas, CanvasRect rectangle, int shift, bool asPolygon) {
    CanvasPoint anchor = m_anchor;
    // The anchor moves along with the panel, so the shadow of a bubble pointer has the same shape
    // as the pointer.
    if (shift > 0) {
        rectangle = Moved(rectangle, shift, shift);
        anchor = CanvasPoint{anchor.x + shift, anchor.y + shift};
    }
    const bool bubble = arrowType == 1 && m_pointerWanted;
    CanvasRect covered = rectangle;
    canvas.SetPolyFillMode(platform::PolyFillMode::Winding);
    canvas.BeginPath();
    const CanvasPoint centre{(rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2};
    // A bubble pointer runs out of the outline itself when it is drawn as a polygon, and is a
    // triangle of its own otherwise.
    const auto polygon = [&](const TpixelPoints& ring) {
        const TpixelPoints outline =
            bubble && asPolygon ? WithBubblePointer(ring, centre, anchor, m_pointerWidth) : ring;
        canvas.Polygon(outline.data(), static_cast<int>(outline.size()));
    };
    // The half axes are 0.7 of the sides, so the ellipse passes almost through the corners of the
    // box: 100 x 40 gives 70 and 28. It is never narrower than it is high: 20 x 40 gives 28 and
    // 28.
    if (type == 1) {
        const int ry = WholePixels(0.7 * rectangle.Height());
        const int rx = std::max(WholePixels(0.7 * rectangle.Width()), ry);
        covered = CanvasRect{centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry};
        if (asPolygon && bubble) {
            TpixelPoints ring;
            // A pointer can only be spliced into points, so the ellipse becomes a ring in steps of
            // 8 degrees; step 45 is 360 degrees and closes it.
            for (int step = 0; step <= 45; ++step) {
                const double radians = step * 8 * kPi / 180;
                ring.push_back({WholePixels(centre.x + rx * std::cos(radians)),
                                WholePixels(centre.y - ry * std::sin(radians))});
            }
            polygon(ring);
        } else {
            canvas.Ellipse(covered.left, covered.top, covered.right, covered.bottom);
        }
    } else if (type == 3) {
        const int radius = Pixels(cornerRadius);
        // Growing the rectangle by two thirds of the radius keeps the rounded corners away from
        // the text: a radius of 12 grows it by 8 on each side.
        covered = Grown(rectangle, WholePixels(radius * 2 / 3.0));
        polygon(RoundedRectanglePoints(covered, radius, asPolygon ? 30 : 10));
    } else if (asPolygon) {
        // Every type other than 1 and 3 ends up here or in the plain rectangle below. The
        // polygon's points are drawn themselves, so its right and bottom sides lie one pixel
        // inside the rectangle's exclusive edges.
        polygon(TpixelPoints{{rectangle.left, rectangle.top},
                             {rectangle.right - 1, rectangle.top},
                             {rectangle.right - 1, rectangle.bottom - 1},
                             {rectangle.left, rectangle.bottom - 1},
                             {rectangle.left, rectangle.top}});
    } else {
        canvas.Rectangle(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
    }
    if (bubble && !asPolygon) {
        const double dx = anchor.x - centre.x, dy = anchor.y - centre.y;
        const double length = std::hypot(dx, dy);
        if (length > 0) {
            const double acrossX = -dy / length * m_pointerWidth / 2,
                         acrossY = dx / length * m_pointerWidth / 2;
            // The triangle overlaps the panel up to its centre. Its corners run clockwise on the
            // screen, like those of the rounded rectangle, so under the winding fill the overlap
            // adds up instead of cancelling.
            const CanvasPoint triangle[] = {
                anchor,
                {WholePixels(centre.x + acrossX), WholePixels(centre.y + acrossY)},
                {WholePixels(centre.x - acrossX), WholePixels(centre.y - acrossY)},
                anchor};
            canvas.Polygon(triangle, 4);
        }
    }
    // Callers fill this rectangle through the clip, so it must reach the tip of the pointer; the
    // extra 1 is there because right and bottom are exclusive.
    if (bubble) {
        covered.left = std::min(covered.left, anchor.x);
        covered.top = std::min(covered.top, anchor.y);
        covered.right = std::max(covered.right, anchor.x + 1);
        covered.bottom = std::max(covered.bottom, anchor.y + 1);
    }
    canvas.EndPath();
    return covered;
}

void Tpanel2::DrawPointer(DeviceContext& canvas, const CanvasPoint& from, const CanvasPoint& to) {
    const double dx = from.x - to.x, dy = from.y - to.y;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return;
    PenSpec borderPen = canvas.Pen();
    border.ApplyPen(borderPen);
    canvas.SelectPen(borderPen);
    const double e = Pixels(3.0);
    // A vector of length e from the tip back towards `from`; the heads below are built from it and
    // from its perpendicular (t, -u).
    const double u = dx / length * e, t = dy / length * e;
    TpixelPoints head;
    canvas.BeginPath();
    switch (arrowType) {
    case 2:
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
        break;
    case 3:
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
        // An arrow head with a notched back. For a tip at (0, 0), `from` at (100, 0) and e = 10
        // the points are (10, -5), (7, 0) and (10, 5).
        head = {to,
                {WholePixels(to.x + t / 2 + u), WholePixels(to.y + t - u / 2)},
                {WholePixels(to.x + 0.7 * u), WholePixels(to.y + 0.7 * t)},
                {WholePixels(to.x + u - t / 2), WholePixels(to.y + t + u / 2)},
                to};
        canvas.Polygon(head.data(), static_cast<int>(head.size()));
        break;
    case 4: {
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
        const int half = Pixels(1.0);
        head = {{to.x - half, to.y - half},
                {to.x + half, to.y - half},
                {to.x + half, to.y + half},
                {to.x - half, to.y + half},
                {to.x - half, to.y - half}};
        canvas.Polygon(head.data(), static_cast<int>(head.size()));
        break;
    }
    // The line stops on the circle instead of at its centre. `head` stays empty, so the ring is
    // only stroked, not filled.
    case 5: {
        const int radius = WholePixels(e);
        canvas.Ellipse(to.x - radius, to.y - radius, to.x + radius, to.y + radius);
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(WholePixels(to.x + u), WholePixels(to.y + t));
        break;
    }
    // Types without a shape of their own leave the path empty, so nothing is stroked or filled.
    // `DrawSplitCircle` calls this without checking the type.
    default:
        break;
    }
    canvas.EndPath();
    border.StrokePath(canvas);
    // The path was only stroked, so a solid head is drawn a second time as a filled polygon,
    // without a pen so that it does not grow.
    if (!head.empty()) {
        const TColour fillColour =
            border.type == 22 && border.dotColour != kNoColour ? border.dotColour : border.colour;
        const PenSpec pen = canvas.SelectPen(PenSpec{platform::PenStyle::Null, 0, 0});
        const platform::BrushSpec brushBefore =
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fillColour});
        canvas.Polygon(head.data(), static_cast<int>(head.size()));
        canvas.SelectBrush(brushBefore);
        canvas.SelectPen(pen);
    }
}

void Tpanel2::Draw(DeviceContext& canvas, const CanvasPoint& anchor, int pointerWidth,
                   const CanvasRect& box) {
    const CanvasRect panel = Grown(box, Pixels(margin));
    // These three must be set before any `OutlinePath` call, which reads them. Whether a pointer
    // is wanted is judged on the box with its margin, not on the larger ellipse or rounded shape.
    m_anchor = anchor;
    m_pointerWidth = pointerWidth;
    m_pointerWanted = PointerWanted(panel);
    if (type != 0) {
        // The shadow goes first so that the panel covers it, and it fades with the panel: a
        // translucency of 40 leaves an opacity of 60 x 35 / 100 = 21.
        if (shadowWidth > 0) {
            const int shift = Pixels(shadowWidth);
            KeepCanvasState keep(canvas);
            const CanvasRect covered = OutlinePath(canvas, panel, shift, false);
            canvas.SelectClipPath(platform::ClipCombine::And);
            Translucent().FillRect(canvas,
                                   CanvasRect{covered.left, covered.top, covered.right, covered.bottom},
                                   WholePixels((100 - translucency) * 35 / 100.0), kBlack);
        }
        {
            // The clip to the panel has to end with this block; the border is stroked along the
            // outline, and its outer half would otherwise be cut off.
            KeepCanvasState keep(canvas);
            const CanvasRect covered = OutlinePath(canvas, panel, 0, false);
            canvas.SelectClipPath(platform::ClipCombine::And);
            Translucent().FillRect(canvas, covered, 100 - translucency, colour);
        }
        if (border.type != 19) {
            // Built as a polygon so that a bubble pointer and the panel share one outline, with no
            // border line across the pointer's base.
            OutlinePath(canvas, panel, 0, true);
            border.StrokePath(canvas);
        }
    }
    // A bubble pointer is already part of the outline. The others start at the panel's centre, so
    // the panel's area is taken out of the clip and the line appears only from its edge. For panel
    // type 0 that area is the plain rectangle, which keeps the line off the words.
    if (m_pointerWanted && arrowType != 1) {
        KeepCanvasState keep(canvas);
        OutlinePath(canvas, panel, 0, false);
        canvas.SelectClipPath(platform::ClipCombine::Diff);
        DrawPointer(canvas, CanvasPoint{(panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2},
                    anchor);
    }
}

// ---- captions

void Tcaption2::Prepare() {
    font.Prepare();
    if (panel.type != 0)
        panel.ApplyBrush();
}

void TstyleDraw2::DrawCaptionLines(int x, int y, CanvasRect& box, bool draw, int vertical, int horizontal,
                                   const std::vector<std::string>& lines, int anchorX, int anchorY) {
    box = CanvasRect{x, y, x, y};
    // The emptiness test looks at the text as given, before translation and placeholders.
    if (!canvas || lines.empty() || lines.front().empty() || !caption.visible)
        return;
    KeepCanvasState keep(*canvas);
    ApplyClip();
    Tlingua& lingua = Lingua();
    captionLines.clear();
    for (const std::string& line : lines) {
        std::string translated, expanded;
        lingua.TranslateWord(line, translated);
        lingua.ExpandPlaceholders(translated, expanded);
        captionLines.push_back(expanded);
    }
    // The split circle takes only the first line. It sets the box itself and honours `draw`, so
    // measuring works for it too.
    if (caption.type == 2) {
        const std::string area = nOS::OS().RealToText(2, lingua.area / 10000);
        DrawSplitCircle(x, y, box, draw, area, captionLines.front(), anchorX, anchorY);
        return;
    }
    Tfont2& font = caption.font;
    // The first line's height serves for every line, and lines are stacked without a gap; the
    // font's `lineStep` plays no part here, since each line is measured and drawn on its own.
    const int lineHeight = font.TextHeight(*canvas, captionLines.front());
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : captionLines) {
        widths.push_back(font.TextWidth(*canvas, line));
        widest = std::max(widest, widths.back());
    }
    const int total = lineHeight * static_cast<int>(captionLines.size());
    // With x = 200, a widest line of 80 and horizontal 6, left is 160; with y = 100, a total of 60
    // and vertical 8, top is 40. The box covers the text alone, without the panel's margin.
    const int left = horizontal == 2 ? x - widest : horizontal == 6 ? x - widest / 2 : x;
    const int top = vertical == 6 ? y - total / 2 : vertical == 8 ? y - total : y;
    box = CanvasRect{left, top, left + widest, top + total};
    if (!draw)
        return;
    // A bubble pointer's base is as wide as the font is high.
    const int pointerWidth =
        font.sizeToPixels ? font.sizeToPixels(font.height) : StyleMan().MmToPixels(font.height);
    caption.panel.Draw(*canvas, CanvasPoint{anchorX, anchorY}, pointerWidth, box);
    canvas->SetTextAlign(platform::AlignLeft | platform::AlignTop);
    canvas->SetBackgroundMode(platform::BackgroundMode::Transparent);
    // The lines are placed here; the font's own justification must not move them again.
    for (size_t j = 0; j < captionLines.size(); ++j) {
        // Each line is placed by its own width: lines of 80 and 50 centred on x = 200 start at 160
        // and 175.
        const int lineX = horizontal == 2 ? x - widths[j] : horizontal == 6 ? x - widths[j] / 2 : x;
        font.DrawTextAligned(*canvas, lineX, captionLines[j], top + static_cast<int>(j) * lineHeight,
                             platform::AlignLeft, 0);
    }
}

void TstyleDraw2::DrawCaption(int x, int y, CanvasRect& box, int vertical, int horizontal,
                              const std::string& text) {
    // The anchor is the caption's own point, which lies in the text box or on its edge, so a panel
    // margin of a pixel or more keeps the pointer away.
    DrawCaptionLines(x, y, box, true, vertical, horizontal, {text}, x, y);
}

void TstyleDraw2::DrawCaptionText(int x, int y, CanvasRect& box, int vertical, int horizontal,
                                  const std::string& text, int anchorX, int anchorY) {
    const std::vector<std::string> lines = platform::SplitLines(text, platform::LineEnds::AnyBreak);
    DrawCaptionLines(x, y, box, true, vertical, horizontal, lines, anchorX, anchorY);
}

void TstyleDraw2::DrawSplitCircle(int x, int y, CanvasRect& box, bool draw, const std::string& areaText,
                                  const std::string& captionText, int anchorX, int anchorY) {
    // Needed even for measuring, because the radius comes from the prepared font's pixel height: a
    // size of 20 gives 1.85 x 20 = 37, a box 74 pixels wide.
    caption.font.Prepare();
    const double size = std::abs(static_cast<double>(caption.font.font.height));
    const int f = WholePixels(1.85 * size);
    box = CanvasRect{x - f, y - f, x + f, y + f};
    if (!draw || !canvas)
        return;
    DeviceContext& target = *canvas;
    KeepCanvasState keep(target);
    target.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, caption.brush.colour});
    target.SelectPen(caption.pen);
    // Drawn from the centre and before the circle, whose fill then covers the part inside. An
    // anchor within the radius gets no pointer.
    if (std::hypot(static_cast<double>(anchorX - x), static_cast<double>(anchorY - y)) > f)
        caption.panel.DrawPointer(target, CanvasPoint{x, y}, CanvasPoint{anchorX, anchorY});
    PenSpec pen = caption.pen;
    // Ring and diameter are a twentieth of the text size: 40 gives 2 pixels, and small sizes still
    // get 1.
    pen.width = std::max(1, WholePixels(size / 20));
    target.SelectPen(pen);
    target.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, caption.brush.colour});
    target.Ellipse(box.left, box.top, box.right, box.bottom);
    target.MoveTo(x - f, y);
    target.LineTo(x + f, y);
    // The same circle again as a clip, so that texts wider than the circle are cut at its edge.
    target.BeginPath();
    target.Ellipse(box.left, box.top, box.right, box.bottom);
    target.EndPath();
    target.SelectClipPath(platform::ClipCombine::And);
    target.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    target.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const TstyleMan& manager = StyleMan();
    target.SetTextColour(manager.defaultColour);
    // Only the size comes from the caption's font; face and colour are the style manager's
    // defaults.
    platform::FontSpec font;
    font.face = manager.defaultFont;
    const int captionHeight = WholePixels(1.2 * size);
    font.height = -captionHeight;
    font.weight = 700;
    target.SelectFont(font);
    // Text hangs from its top, so starting one text height above y sets the caption on the
    // diameter. With a size of 20 the caption is 24 high and starts at y - 24; the area text is 18
    // high and starts at y + 6.
    target.TextOut(x, y - captionHeight, captionText);
    font.height = -WholePixels(0.9 * size);
    font.weight = 400;
    target.SelectFont(font);
    target.TextOut(x, y + WholePixels(0.3 * size), areaText);
}
