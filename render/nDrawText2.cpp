// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDrawText2.h"

#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nFont.h"
#include "render/au_TextW.h"
#include "render/au_textOutline.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Draws text through glyph paths and sets it along a curve. DrawTextAlongLine has SmoothObjectLine
// turn the object's vertices into a finely sampled line, walks that line by distance and hands
// each character with its ground position and angle to DrawCurvedChar. There the character either
// becomes outline figures, which WriteOutlines passes to the output file, or is mapped by
// TextToScreen and painted by DrawTextPath. Positions stay in ground units and angles in radians
// up to that point, so pixel widths from the layout are multiplied by metresPerPixel before they
// are used.
constexpr double kPi = std::numbers::pi;
// Screen positions beyond this are kept at it: text there is off any screen, and the font
// engine is not asked to place glyphs at absurd positions.
constexpr int kFarthestPixel = 30000;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

struct GroundPoint {
    double x = 0, y = 0;
};

// The linked nodes alone decide which points come back. The object's count only sizes the
// reservation, and a negative one is raised to 0 because as a size_t it would be enormous.
std::vector<GroundPoint> VerticesOf(const gobRec& object) {
    std::vector<GroundPoint> points;
    points.reserve(static_cast<size_t>(std::max(0, object.count)));
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get())
        points.push_back({vertex->x.ToDouble(), vertex->y.ToDouble()});
    return points;
}

// The four weights sum to 1, so t = 0 gives exactly a and t = 1 exactly b; at t = 0.5 they are
// 1/8, 3/8, 3/8 and 1/8.
GroundPoint Bezier(const GroundPoint& a, const GroundPoint& c1, const GroundPoint& c2, const GroundPoint& b,
                   double t) {
    const double u = 1 - t;
    const double wa = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, wb = t * t * t;
    return {wa * a.x + w1 * c1.x + w2 * c2.x + wb * b.x, wa * a.y + w1 * c1.y + w2 * c2.y + wb * b.y};
}

// x and y are ground units and angle is in radians, anticlockwise. Outlines need both the output
// and the outline painter; if either is nil the character goes to the canvas, and with no canvas
// nothing happens.
void DrawCurvedChar(const TtextDrawing& drawing, TtextW& layout, const std::u16string& character, double x,
                    double y, double angle) {
    if (drawing.output != nullptr && drawing.outline != nullptr) {
        TtextOutline& outline = *drawing.outline;
        outline.face = drawing.style.FontName();
        outline.bold = drawing.style.Byte(StyleOffset::Bold) != 0;
        outline.italic = drawing.style.Byte(StyleOffset::Italic) != 0;
        // The outline is placed at ground coordinates, so the pixel height is turned back into
        // ground units: 20 pixels at 0.5 metres per pixel make a height of 10.
        outline.height = drawing.heightPixels * drawing.metresPerPixel;
        outline.scale = 1;
        outline.angle = -angle;
        outline.Outline(TtextW::Utf8Of(character), x, y);
        drawing.WriteOutlines();
        return;
    }
    if (drawing.canvas == nullptr)
        return;
    platform::DeviceContext& canvas = *drawing.canvas;
    platform::CanvasPoint at = drawing.TextToScreen(x, y);
    at.x = std::clamp(at.x, -kFarthestPixel, kFarthestPixel);
    at.y = std::clamp(at.y, -kFarthestPixel, kFarthestPixel);
    double degrees = angle * 180 / kPi;
    // The two sign changes cancel on a flipped canvas: an eighth of a turn becomes -45 degrees
    // here and then 450 tenths for the font, while an unflipped canvas gets -450.
    if (drawing.flipHeight != 0)
        degrees = -degrees;
    const TStyleRec& style = drawing.style;
    canvas.SelectFont(MakeAngledFont(Rounded(drawing.heightPixels), -Rounded(degrees * 10),
                                     style.Byte(StyleOffset::Bold) != 0, style.Byte(StyleOffset::Italic) != 0,
                                     style.FontName()));
    canvas.SetTextColour(style.LabelColour());
    DrawTextPath(canvas, style.Byte(StyleOffset::TextOption), at.x, layout, character, at.y);
}

} // namespace

// Rounding comes before the flip. With leftX 100, bottomY 0, 2 metres per pixel and flipHeight
// 400, the point (130, 50) becomes (15, 25) and then (15, 375).
platform::CanvasPoint TtextDrawing::TextToScreen(double x, double y) const {
    platform::CanvasPoint point{Rounded((x - leftX) / metresPerPixel),
                                Rounded((y - bottomY) / metresPerPixel)};
    if (flipHeight > 0)
        point.y = flipHeight - point.y;
    return point;
}

void TtextDrawing::WriteOutlines() const {
    if (output == nullptr || outline == nullptr)
        return;
    // One record serves all figures, so it is reset and given its kind again before each one;
    // otherwise nodes of the previous figure would run into the next.
    auto line = NewObjectRecord();
    for (const auto& figure : outline->outlines) {
        ResetObjectRecord(line.get());
        line->kind = ObjectLine;
        for (const auto& [x, y] : figure)
            AddObjectNode(line.get(), x, y);
        output->WriteObject(line.get());
    }
    outline->Clear();
}

// The layout's text is replaced by this call, so a caller that still needs the places of a longer
// text must pass another layout.
void DrawTextPath(platform::DeviceContext& canvas, int textOption, int x, TtextW& layout,
                  const std::u16string& text, int y) {
    layout.SetText(text);
    switch (textOption) {
    case TextOutline: {
        canvas.BeginPath();
        layout.Draw(x, y);
        canvas.EndPath();
        std::vector<std::vector<platform::CanvasPoint>> figures;
        if (!canvas.FlattenedPath(figures)) {
            canvas.StrokePath();
            return;
        }
        // Used up, as every other use of a path uses it up.
        canvas.BeginPath();
        canvas.EndPath();
        for (auto& figure : figures) {
            // Neighbouring points that fall on the same pixel are merged: (5,5), (5,5), (6,5)
            // becomes (5,5), (6,5). A last point equal to the first is not adjacent to it and
            // stays, so closed figures remain closed.
            figure.erase(std::unique(figure.begin(), figure.end()), figure.end());
            DrawPolylineInRuns(canvas, figure.data(), static_cast<int>(figure.size()));
        }
        return;
    }
    case TextTranslucentFill:
    case TextOutlineTranslucentFill:
        canvas.BeginPath();
        layout.Draw(x, y);
        canvas.EndPath();
        canvas.SetMixMode(platform::MixMaskPen);
        if (textOption == TextTranslucentFill)
            canvas.FillPath();
        else
            canvas.StrokeAndFillPath();
        return;
    default:
        layout.Draw(x, y);
        return;
    }
}

gobRecPtr SmoothObjectLine(const gobRec& object, double step) {
    gobRecPtr smoothed = NewObjectRecord();
    smoothed->kind = ObjectLine;
    smoothed->params = object.params;
    smoothed->angle = object.angle;
    smoothed->placement = object.placement;
    const std::vector<GroundPoint> points = VerticesOf(object);
    if (points.empty())
        return smoothed;
    // A single vertex is both front and back and gives two equal nodes, so the result has either
    // no nodes or at least two.
    if (points.size() <= 2) {
        AddObjectNode(smoothed.get(), points.front().x, points.front().y);
        AddObjectNode(smoothed.get(), points.back().x, points.back().y);
        return smoothed;
    }
    const size_t segments = points.size() - 1;
    std::vector<double> direction(segments);
    for (size_t i = 0; i < segments; ++i)
        direction[i] = std::atan2(points[i + 1].y - points[i].y, points[i + 1].x - points[i].x);
    // The tangent where segment i ends (and i + 1 starts): the mean of the two directions, the
    // second taken within half a turn of the first so that the mean does not point backwards.
    const auto meetingTangent = [&](size_t i) {
        double next = direction[i + 1];
        // Directions of 170 and -170 degrees show the need: the second becomes 190 and the mean
        // 180, where the plain mean would be 0, straight backwards.
        while (next < direction[i] - kPi)
            next += 2 * kPi;
        while (next > direction[i] + kPi)
            next -= 2 * kPi;
        return (direction[i] + next) / 2;
    };
    // Each segment's end tangent is carried over as the next one's start tangent, which keeps the
    // curve free of corners at the vertices.
    double startTangent = 0;
    for (size_t i = 0; i < segments; ++i) {
        const GroundPoint& a = points[i];
        const GroundPoint& b = points[i + 1];
        double endTangent = 0;
        if (i + 1 < segments) {
            endTangent = meetingTangent(i);
            // The free ends have no neighbour, so their tangent mirrors the other end's about the
            // segment. For directions 0 and 90 degrees the meeting tangent is 45, the line starts
            // at -45 and ends at 135.
            if (i == 0)
                startTangent = 2 * direction[i] - endTangent;
        } else {
            endTangent = 2 * direction[i] - startTangent;
        }
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The control points lie on the tangents, a little over a third of the segment's length
        // from its ends: 10 units for a length of 27.
        const double handle = length / 2.7;
        const GroundPoint c1{a.x + handle * std::cos(startTangent), a.y + handle * std::sin(startTangent)};
        const GroundPoint c2{b.x - handle * std::cos(endTangent), b.y - handle * std::sin(endTangent)};
        AddObjectNode(smoothed.get(), a.x, a.y);
        // A length of 100 with step 30 gives 3 steps, sampled at t = 0, 1/3 and 2/3; the end
        // vertex comes from the next segment or the final node. With one step or none, or a step
        // not above 0, the segment stays straight.
        const long steps = step > 0 ? std::lround(length / step) : 0;
        if (steps > 1) {
            for (long k = 0; k < steps; ++k) {
                const GroundPoint p =
                    Bezier(a, c1, c2, b, static_cast<double>(k) / static_cast<double>(steps));
                AddObjectNode(smoothed.get(), p.x, p.y);
            }
        }
        startTangent = endTangent;
    }
    AddObjectNode(smoothed.get(), points.back().x, points.back().y);
    return smoothed;
}

void DrawTextAlongLine(const TtextDrawing& drawing, const gobRec& object, TtextW& layout) {
    if (drawing.metresPerPixel <= 0)
        return;
    // Three pixels in ground units, so the sampling follows the zoom.
    const gobRecPtr smoothed = SmoothObjectLine(object, 3 * drawing.metresPerPixel);
    const TStyleRec& style = drawing.style;
    const platform::FontSpec font =
        MakeTextFont(Rounded(drawing.heightPixels), style.Byte(StyleOffset::Bold) != 0,
                     style.Byte(StyleOffset::Italic) != 0, style.FontName());
    platform::DeviceContext* canvas = drawing.canvas;
    if (canvas != nullptr) {
        canvas->SetBackgroundMode(platform::BackgroundMode::Transparent);
        canvas->SetTextColour(style.LabelColour());
        canvas->SelectFont(font);
        canvas->SetTextAlign(platform::AlignBaseline | platform::AlignLeft);
    }
    if (drawing.measuring != nullptr)
        drawing.measuring->SelectFont(font);

    // The working layout measures on the caller's canvases; the one passed in keeps the whole
    // text so that the characters' places are known while each is drawn through it.
    TtextW characters;
    characters.measuringCanvas = layout.measuringCanvas;
    characters.drawingCanvas = layout.drawingCanvas;
    layout.SetText(TrimOrEmpty(GetObjectString(object.name)));
    if (layout.lines.empty())
        return;
    const std::u16string& text = layout.lines.front();
    // Besides skipping the text, this keeps the divisor of the gap below from being 0.
    if (text.size() < 2)
        return;

    const std::vector<GroundPoint> path = VerticesOf(*smoothed);
    if (path.size() < 2)
        return;
    const double lineLength = ObjectLength(smoothed.get()).ToDouble();
    const double textWidth = layout.widest * drawing.metresPerPixel;
    // A line of 100 and a text width of 80 with 5 characters give a gap of 5, so the last
    // character moves by 20 and its right edge meets the line's end. The gap is negative when the
    // text is wider than the line, and the characters crowd together.
    const double gap = (lineLength - textWidth) / static_cast<double>(text.size() - 1);

    const double firstAngle = std::atan2(path[1].y - path[0].y, path[1].x - path[0].x);
    DrawCurvedChar(drawing, characters, text.substr(0, 1), path[0].x, path[0].y, firstAngle);

    // The walk only moves forward: targets below the last drawn one are skipped, so segments
    // already passed are not needed again.
    size_t segment = 0;
    double segmentStart = 0; // distance along the line where the current segment starts
    double drawnAt = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const double target = layout.CharBox(static_cast<int>(i), 0).left * drawing.metresPerPixel +
                              gap * static_cast<double>(i);
        if (target < drawnAt)
            continue;
        double segmentLength = 0;
        while (segment + 1 < path.size()) {
            segmentLength =
                std::hypot(path[segment + 1].x - path[segment].x, path[segment + 1].y - path[segment].y);
            // With segments of length 10 and 10, a target of 14 passes the first and stops in the
            // second at 4/10 of its length. A target exactly on a vertex belongs to the segment
            // ending there.
            if (target <= segmentStart + segmentLength)
                break;
            segmentStart += segmentLength;
            ++segment;
        }
        if (segment + 1 >= path.size())
            break; // beyond the line's end
        const GroundPoint& a = path[segment];
        const GroundPoint& b = path[segment + 1];
        // Two equal neighbouring points make a segment of no length; the character then stands at
        // its start instead of dividing by zero.
        const double along = segmentLength > 0 ? (target - segmentStart) / segmentLength : 0;
        DrawCurvedChar(drawing, characters, text.substr(i, 1), a.x + along * (b.x - a.x),
                       a.y + along * (b.y - a.y), std::atan2(b.y - a.y, b.x - a.x));
        drawnAt = target;
    }
    if (canvas != nullptr)
        canvas->SelectFont(platform::FontSpec{});
}
