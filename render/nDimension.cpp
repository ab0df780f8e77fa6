// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDimension.h"

#include "base/NumberFormat.h"
#include "base/af_OS.h"
#include "base/bShell.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/dates.h"
#include "base/nFont.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace {

// Replaces bracketed tokens in caption text and paints dimension objects, which are lines with end
// marks and their ground length written beside them. DrawDimensionObject reads the settings from
// the object's name, turns the vertices into pixels and picks the terminators by mode;
// DrawDimensionLine then draws the marks, the line and the text in that order. Directions are
// angles whose unit vector is (sin a, cos a) in device units, so a step to the right is 90
// degrees. Lengths come from the ground coordinates kept beside the pixels, so pixel rounding does
// not touch the written figures.
constexpr int kMostReplacements = 100;
constexpr size_t kLongestExpansion = 64 * 1024;

std::string UpperText(std::string text) {
    // The parameter is unsigned char because toupper is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The three built-in names are tested first, so a registry value called DATE, TIME or C is not
// reached. A stored value of exactly "none" counts as empty, which takes the token out of the
// text.
std::string TokenValue(const std::string& token) {
    const std::string name = UpperText(token);
    if (name == "DATE") {
        int year = 0, month = 0, day = 0;
        TodayParts(year, month, day);
        return DateStamp(day, month, year);
    }
    if (name == "TIME")
        return TimeStamp();
    if (name == "C")
        return "\xC2\xA9";
    std::string value;
    const std::string& programKey = af_OS::OS().RegistryKey();
    // Without a program key the path is plain "Token", with no leading backslash.
    ReadMachineRegistryText(programKey.empty() ? "Token" : programKey + "\\Token", name, value);
    return value == "none" ? std::string() : value;
}

} // namespace

std::string ExpandTokens(const std::string& text) {
    std::string result = text;
    size_t from = 0;
    for (int replacements = 0; replacements < kMostReplacements;) {
        const size_t open = result.find('[', from);
        if (open == std::string::npos)
            break;
        // The name runs from the first "[" to the first "]" after it: "[a[C]" asks for the name
        // "a[C", not for "C".
        const size_t close = result.find(']', open + 1);
        if (close == std::string::npos)
            break;
        const std::string value = TokenValue(result.substr(open + 1, close - open - 1));
        // The new length is worked out before the text is built: "a[C]b" has 5 bytes, loses 3 and
        // gains the 2 of the sign, giving 4. The subtraction cannot wrap because the token lies
        // inside the text. When the limit would be passed, the token stays as written and
        // expansion ends.
        if (result.size() - (close - open + 1) + value.size() > kLongestExpansion)
            break;
        result = result.substr(0, open) + value + result.substr(close + 1);
        ++replacements;
        // Values may hold tokens: the scan starts again from the beginning.
        from = 0;
    }
    return result;
}

// ---- dimension lines

namespace {

constexpr double kPi = std::numbers::pi;
// Degrees times this give radians; radians divided by this give degrees.
constexpr double kDegree = kPi / 180;
// Arcs are drawn as polylines of this many points per full turn.
constexpr int kArcPointsPerTurn = 72;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The numbers are those stored in the settings code, so they must not change. Terminators travel
// as plain int because a code can hold other numbers, which DrawTerminator draws as nothing.
enum Terminator : int {
    TerminatorNone = 0,
    TerminatorRing = 1,
    TerminatorOpenHead = 2,
    TerminatorWideHead = 3,
    TerminatorNarrowHead = 4,
    TerminatorAngle = 5,
    TerminatorBigRing = 9,
};

// SettingsOf assigns every field, so the defaults stand only until it has run.
struct DimensionSettings {
    int first = 0;  // E
    int second = 0; // M
    int lineKind = 0;
    std::string face = "Arial";
    bool bold = false, italic = false;
    platform::ColourRef textColour = 0, lineColour = 0;
    double textHeightMm = 3;
};

// Reads a leading number and ignores what follows, so "12abc" gives 12. Text without a number, or
// one too large for int, makes stoi throw and gives 0.
int IntegerOf(const std::string& text) {
    try {
        return std::stoi(TrimOrEmpty(text));
    } catch (const std::exception&) {
        return 0;
    }
}

double RealOf(const std::string& text) {
    try {
        return std::stod(TrimOrEmpty(text));
    } catch (const std::exception&) {
        return 0;
    }
}

// The fields are taken off the front of the text one after another, so the order of these calls is
// the order of the stored format.
DimensionSettings SettingsOf(const gobRec& object) {
    std::string text = GetObjectString(object.name);
    DimensionSettings settings;
    const int code = IntegerOf(TakeFirstField(text));
    // For example, code 50302 gives first terminator 5, second 3 and line kind 2.
    settings.first = code / 10000;
    settings.second = (code / 100) % 100;
    settings.lineKind = code % 100;
    settings.face = TakeFirstField(text);
    settings.bold = LowerText(TrimOrEmpty(TakeFirstField(text))) == "yes";
    settings.italic = LowerText(TrimOrEmpty(TakeFirstField(text))) == "yes";
    settings.textColour = static_cast<platform::ColourRef>(IntegerOf(TakeFirstField(text)));
    settings.textHeightMm = RealOf(TakeFirstField(text));
    settings.lineColour = static_cast<platform::ColourRef>(IntegerOf(TakeFirstField(text)));
    return settings;
}

// What one drawing of dimension lines works with.
struct DimensionDrawing {
    // Borrowed from the caller; it must be set before a terminator or line is drawn, as both
    // dereference it.
    platform::DeviceContext* dc = nullptr;
    DimensionSettings settings;
    double h = 0;         // text height in pixels
    bool upwards = false; // a negative flip height: the canvas's y grows upwards
    // The turn is in tenths of a degree, so 450 is 45 degrees.
    platform::FontSpec font(double escapementTenths) const {
        return MakeAngledFont(Rounded(h), Rounded(escapementTenths), settings.bold, settings.italic,
                              settings.face);
    }
};

struct PixelPoint {
    double x = 0, y = 0;
};

// The direction angle of a step in device units, as the arc painter counts it: (sin a, cos a).
double DirectionOf(double dx, double dy) {
    // The arguments are swapped against the usual atan2(y, x): step (1, 0) gives 90 degrees and
    // step (0, 1) gives 0. Two equal points also give 0.
    return std::atan2(dx, dy);
}

// Undoes DirectionOf: from (10, 10), direction 90 degrees and length 5 lead to (15, 10). The
// result stays unrounded, so rounding happens once, in Pixel.
PixelPoint Towards(const PixelPoint& from, double direction, double length) {
    return {from.x + length * std::sin(direction), from.y + length * std::cos(direction)};
}

platform::CanvasPoint Pixel(const PixelPoint& point) {
    return {Rounded(point.x), Rounded(point.y)};
}

// The null brush leaves what lies inside the ring visible. The old brush must come back, since a
// filled head or spot at the line's other end is painted with it.
void Ring(platform::DeviceContext& dc, const PixelPoint& at, int radius) {
    const platform::BrushSpec oldBrush = dc.SelectBrush({platform::BrushStyle::Null});
    const platform::CanvasPoint centre = Pixel(at);
    dc.Ellipse(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    dc.SelectBrush(oldBrush);
}

// The tip is at the given point and the two back corners lie inwards along the line. The length is
// that of the slanted sides, so the head is length * cos(halfAngle) deep. Fill and edge use the
// brush and pen already selected.
void FilledHead(platform::DeviceContext& dc, const PixelPoint& at, double direction, double length,
                double halfAngle) {
    const platform::CanvasPoint head[3] = {Pixel(at), Pixel(Towards(at, direction - halfAngle, length)),
                                           Pixel(Towards(at, direction + halfAngle, length))};
    dc.Polygon(head, 3);
}

// Draws the terminator at the end of a line whose direction (inwards, from this end) is given;
// answers how far the end moves inwards.
double DrawTerminator(const DimensionDrawing& drawing, int terminator, const PixelPoint& at,
                      double direction) {
    platform::DeviceContext& dc = *drawing.dc;
    const double h = drawing.h;
    switch (terminator) {
    case TerminatorRing:
        Ring(dc, at, Rounded(h / 2));
        // The line stops at the ring's edge instead of running to its centre.
        return h / 2;
    case TerminatorBigRing:
        Ring(dc, at, Rounded(0.75 * h));
        return 0.75 * h;
    case TerminatorOpenHead: {
        const platform::CanvasPoint tip = Pixel(at);
        // Both strokes start at the tip and lean 60 degrees to either side of the line, which
        // itself runs right up to the tip.
        for (const double side : {-60 * kDegree, 60 * kDegree}) {
            const platform::CanvasPoint end = Pixel(Towards(at, direction + side, Rounded(h / 2)));
            dc.MoveTo(tip.x, tip.y);
            dc.LineTo(end.x, end.y);
        }
        return 0;
    }
    case TerminatorWideHead:
        FilledHead(dc, at, direction, Rounded(h), 22.5 * kDegree);
        // The line begins half a head length in. That is still under the fill, which is about 0.92
        // h deep here, so there is no gap and the line's end does not blunt the tip.
        return Rounded(h) / 2.0;
    case TerminatorNarrowHead:
        FilledHead(dc, at, direction, Rounded(h), 15 * kDegree);
        return Rounded(h) / 2.0;
    case TerminatorAngle: {
        const platform::CanvasPoint point = Pixel(at);
        const int tick = Rounded(1.2 * h);
        dc.MoveTo(point.x, point.y);
        // The sign follows the canvas, so the tick points down the page whichever way y grows.
        dc.LineTo(point.x, point.y + (drawing.upwards ? -tick : tick));
        // 90 degrees is the horizontal to the right. The smaller angle goes first because DrawArc
        // would otherwise add a full turn and sweep the other way round: direction 30 degrees
        // gives an arc from 30 to 90.
        DrawArc(dc, point.x, point.y, std::min(90 * kDegree, direction), std::max(90 * kDegree, direction),
                h);
        const int spot = std::max(2, Rounded(h / 10));
        dc.Ellipse(point.x - spot, point.y - spot, point.x + spot, point.y + spot);
        // The direction on the ground, anticlockwise from east.
        const double dx = std::sin(direction), dy = std::cos(direction);
        // Rounded to the shown decimals first, so that a direction a hair below east reads 0.
        double degrees = std::nearbyint(std::atan2(drawing.upwards ? dy : -dy, dx) / kDegree * 100) / 100;
        // atan2 answers between -180 and 180, so a line running straight down the page comes as
        // -90 and is written as 270.
        if (degrees < 0)
            degrees += 360;
        if (degrees >= 360 || degrees == 0)
            degrees = 0; // no "-0.00"
        const platform::FontSpec oldFont = dc.SelectFont(drawing.font(0));
        const platform::ColourRef oldColour = dc.SetTextColour(drawing.settings.textColour);
        // Right alignment ends the figure at the vertex. The old alignment must be restored, as
        // the length text drawn later relies on the centring set by DrawDimensionObject.
        const unsigned oldAlign = dc.SetTextAlign(platform::AlignBaseline | platform::AlignRight);
        DrawTextOutline(dc, point.x, point.y, FormatFixed(degrees, 2) + "\xC2\xB0");
        dc.SetTextAlign(oldAlign);
        dc.SetTextColour(oldColour);
        dc.SelectFont(oldFont);
        return 0;
    }
    default:
        return 0;
    }
}

// Takes pixel points for the drawing; the ground length serves the text alone. The terminators
// come first because their answers decide where the line starts and ends.
void DrawDimensionLine(const DimensionDrawing& drawing, const PixelPoint& p, const PixelPoint& q,
                       double groundLength, int startTerminator, int endTerminator) {
    platform::DeviceContext& dc = *drawing.dc;
    const DimensionSettings& settings = drawing.settings;
    const double direction = DirectionOf(q.x - p.x, q.y - p.y);
    // With h = 40 the line is 3 pixels wide; with h = 12 the division gives 1 and the minimum of 2
    // applies. The terminators of a wide line are drawn with the same pen.
    const int wideWidth = std::max(2, Rounded(drawing.h / 12));
    dc.SelectPen({platform::PenStyle::Solid, settings.lineKind == 1 ? wideWidth : 1, settings.lineColour});
    dc.SelectBrush({platform::BrushStyle::Solid, settings.lineColour});
    const double startIn = DrawTerminator(drawing, startTerminator, p, direction);
    // Half a turn is added because DrawTerminator wants the direction inwards, and from q that
    // leads back to p.
    const double endIn = DrawTerminator(drawing, endTerminator, q, direction + kPi);
    // Dots and dashes are selected only now, so that the end marks keep solid strokes.
    if (settings.lineKind == 2)
        dc.SelectPen({platform::PenStyle::Dot, 1, settings.lineColour});
    else if (settings.lineKind == 3)
        dc.SelectPen({platform::PenStyle::Dash, 1, settings.lineColour});
    const platform::CanvasPoint from = Pixel(Towards(p, direction, startIn));
    const platform::CanvasPoint to = Pixel(Towards(q, direction + kPi, endIn));
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    // The canvas is left with the black pen and white brush, not with those the caller had.
    dc.SelectPen(platform::DeviceContext::BlackPen());
    dc.SelectBrush(platform::DeviceContext::WhiteBrush());

    // The length, upright whichever way the line runs, 4 pixels to its upper side.
    PixelPoint start = p, end = q;
    // Running from left to right keeps the letters from standing on their heads. A line that is
    // vertical in pixels is not swapped and is read from p to q.
    if (Rounded(end.x) < Rounded(start.x))
        std::swap(start, end);
    double along = DirectionOf(end.x - start.x, end.y - start.y) / kDegree;
    if (along < 0)
        along += 360;
    const double radians = along * kDegree;
    // The normal points to the letters' upper side. For a level line along is 90, so the normal is
    // (0, -1) where y grows downwards and (0, 1) where it grows upwards, both up the page.
    const double normalX = drawing.upwards ? -std::cos(radians) : std::cos(radians);
    const double normalY = drawing.upwards ? std::sin(radians) : -std::sin(radians);
    const int textX = Rounded((start.x + end.x) / 2 + 4 * normalX);
    const int textY = Rounded((start.y + end.y) / 2 + 4 * normalY);
    // A line rising to the right at 45 degrees has along 135 where y grows downwards and 45 where
    // it grows upwards; both forms give 450 tenths.
    const double escapement = drawing.upwards ? (90 - along) * 10 : (along - 90) * 10;
    const platform::FontSpec oldFont = dc.SelectFont(drawing.font(escapement));
    dc.SetTextColour(settings.textColour);
    DrawTextOutline(dc, textX, textY, GroundLengthTextWithUnit(groundLength));
    dc.SelectFont(oldFont);
    dc.SetTextColour(0);
}

} // namespace

void DrawArc(platform::DeviceContext& dc, int cx, int cy, double fromAngle, double toAngle, double radius) {
    const int r = Rounded(radius);
    // Whole turns are added until the sweep is not negative, then taken off until it is at most
    // one: 350 to 10 degrees becomes 350 to 370, a sweep of 20.
    while (toAngle < fromAngle)
        toAngle += 2 * kPi;
    while (toAngle - fromAngle > 2 * kPi)
        toAngle -= 2 * kPi;
    // A quarter turn gives 18 steps and so 19 points, both ends included. At least two steps are
    // made, however short the arc.
    const int steps =
        std::max(2, static_cast<int>(std::ceil((toAngle - fromAngle) / (2 * kPi) * kArcPointsPerTurn)));
    std::vector<platform::CanvasPoint> points;
    points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double a = fromAngle + (toAngle - fromAngle) * i / steps;
        points.push_back({Rounded(cx + r * std::sin(a)), Rounded(cy + r * std::cos(a))});
    }
    dc.Polyline(points.data(), static_cast<int>(points.size()));
}

void DrawDimensionObject(platform::DeviceContext& dc, int flipHeight, const gobRec& object, double ppmm,
                         double mpp, double y0, double x0) {
    // Written as a negation so that a NaN scale is refused along with zero and negative ones; the
    // scale is a divisor below.
    if (object.count < 2 || !(mpp > 0))
        return;
    const int mode = object.count == 2 ? 0 : object.params[0];
    if (mode > 2)
        return;
    DimensionDrawing drawing;
    drawing.dc = &dc;
    drawing.settings = SettingsOf(object);
    drawing.h = drawing.settings.textHeightMm * ppmm;
    drawing.upwards = flipHeight < 0;
    const int flip = std::max(0, flipHeight);

    std::vector<PixelPoint> pixels;
    std::vector<std::pair<double, double>> ground;
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const double x = vertex->x.ToDouble(), y = vertex->y.ToDouble();
        ground.emplace_back(x, y);
        // With Y = 130, y0 = 100 and mpp = 2 this gives 15; a flip height of 200 then turns it
        // into 185.
        double py = std::nearbyint((y - y0) / mpp);
        if (flip != 0)
            py = flip - py;
        pixels.push_back({std::nearbyint((x - x0) / mpp), py});
    }
    const auto length = [&](size_t a, size_t b) {
        return std::hypot(ground[b].first - ground[a].first, ground[b].second - ground[a].second);
    };

    dc.SelectBrush(platform::DeviceContext::WhiteBrush());
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const unsigned oldAlign = dc.SetTextAlign(platform::AlignBaseline | platform::AlignCentre);
    const DimensionSettings& settings = drawing.settings;
    // Counted from the nodes walked, not from object.count, and relies on the list holding at
    // least one node.
    const size_t last = pixels.size() - 1;
    if (mode == 1) {
        for (size_t i = 0; i < last; ++i) {
            int start = TerminatorNone, end = TerminatorNone;
            // With the angle terminator as second, every line of the chain starts with an angle
            // mark and the first terminator closes the chain. Otherwise just the two outer ends
            // carry marks and the vertices between stay bare.
            if (settings.second == TerminatorAngle) {
                start = TerminatorAngle;
                if (i + 1 == last)
                    end = settings.first;
            } else {
                if (i == 0)
                    start = settings.first;
                if (i + 1 == last)
                    end = settings.second;
            }
            DrawDimensionLine(drawing, pixels[i], pixels[i + 1], length(i, i + 1), start, end);
        }
    } else {
        // Every line ends at the last vertex, so that vertex's terminator is drawn once for each
        // line.
        for (size_t i = 0; i < last; ++i) {
            const int atVertex = mode == 0 ? settings.first : settings.second;
            const int atLast = mode == 0 ? settings.second : settings.first;
            DrawDimensionLine(drawing, pixels[i], pixels[last], length(i, last), atVertex, atLast);
        }
    }
    // Of the changed canvas state only the alignment is put back; the transparent background stays
    // set.
    dc.SetTextAlign(oldAlign);
}
