// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nBorder.h"

#include "base/bbase_drawing.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "geodesy/ngLL.h"
#include "layout/nMeta98.h"
#include "layout/nText.h"
#include "links/nToken.h"

#include <algorithm>
#include <cmath>

// Draws the surround of a map frame on a canvas: border bands, ticks, grid lines and numbers,
// collar labels and notes, then graticule lines, titles and corner texts. DrawFrameBorder has to
// run first, because it resets FrameDrawing and sets g_ground, from which the other drawing
// functions take their geometry, scale and colours. For each direction it builds a Pass and lets
// RunPass walk the blocks of GridPassBlocks, minor steps before the main interval. The converter
// given to SetFrameConverter supplies latitude and longitude for collar ticks, graticule and grid
// north. This state is global, so one frame is handled at a time.
TframeDrawing FrameDrawing;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Lies above the range of codes below 66 that get collar notes, so DrawFrameBorder admits it by
// name.
constexpr int kRawLatLongCode = 100;
// Also stands in for the code when no converter is set, so one comparison covers both cases.
constexpr int kPlainXYCode = 255;
// Latitude step (degrees) towards the north of a corner for the deviation of grid north: short,
// so that the bearing is that of the meridian at the corner itself.
constexpr double kNorthStep = 0.001;
// Upper bounds of the ticks along one collar edge and of the points of one graticule family.
constexpr double kMostCollarTicks = 2000;
// Compared with the product of the steps across and along: 400 by 400 (160000) is drawn, 500 by
// 500 (250000) is not.
constexpr double kMostGraticulePoints = 200000;

// Held without ownership: nothing here deletes it, so it must stay alive for as long as frames and
// graticules are drawn with it.
TgLL* g_frameConverter = nullptr;

// lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Uses the resolution of the latest DrawFrameBorder call. At 10 pixels per millimetre, 1.5 mm is
// 15 pixels.
int Px(double millimetres) {
    return Rounded(millimetres * FrameDrawing.ppm);
}

// Keeps thin lines visible: 0.1 mm at 4 pixels per millimetre would round to 0 and becomes 1.
int PenPx(double millimetres) {
    return std::max(1, Px(millimetres));
}

// Only a solid pen takes its width from the millimetres. The other styles are one pixel wide
// whatever is passed, so callers hand in 0 for dotted lines.
void Pen(platform::DeviceContext& canvas, double millimetres, platform::ColourRef colour,
         platform::PenStyle style = platform::PenStyle::Solid) {
    canvas.SelectPen(
        platform::PenSpec{style, style == platform::PenStyle::Solid ? PenPx(millimetres) : 1, colour});
}

void Line(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The null pen keeps an outline from being added around the area. The corners may come in any
// order, which the northing pass relies on: its ground values grow upwards while pixel rows grow
// downwards, so a block's end lies above its start.
void Fill(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2, platform::ColourRef colour) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
    canvas.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// The null brush leaves what is already drawn inside the rectangle untouched.
void Outline(platform::DeviceContext& canvas, const platform::CanvasRect& rect, double penMM) {
    Pen(canvas, penMM, platform::RgbColour(0, 0, 0));
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
    canvas.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

// Escapement is in tenths of a degree, counter-clockwise: 900 reads upwards and -900 downwards.
// Orientation gets the same value so that the letters turn together with their line.
void Font(platform::DeviceContext& canvas, const std::string& face, int height, int escapement = 0,
          bool bold = false, bool italic = false) {
    platform::FontSpec spec;
    spec.face = face.empty() || face == "none" ? "Arial" : face;
    spec.height = height;
    spec.escapement = escapement;
    spec.orientation = escapement;
    spec.weight = bold ? 700 : 400;
    spec.italic = italic;
    canvas.SelectFont(spec);
}

// An inset larger than half the rectangle turns it inside out; DrawFrameBorder tests the width and
// height of the map area for that.
platform::CanvasRect Inset(const platform::CanvasRect& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Ground coordinates of a pixel of the frame being drawn, and back.
double GroundX(int x) {
    const platform::CanvasRect& o = FrameDrawing.outer;
    return x - (o.left + o.right) / 2.0;
}

// Ties the middle pixel of the outer rectangle to the centre coordinates. With an outer width of 0
// to 1000, 5 ground units per pixel and centreX 400000, pixel 600 is 400500, and pxOfX(400500)
// leads back to 600. The y formulas have the opposite sign because pixel rows run down while
// northings run up. DrawFrameBorder keeps mpp above zero, which the divisions need.
struct Ground {
    double centreX = 0, centreY = 0;
    double xOf(double px) const { return centreX + GroundX(Rounded(px)) * FrameDrawing.mpp; }
    double yOf(double py) const {
        const platform::CanvasRect& o = FrameDrawing.outer;
        return centreY - (py - (o.top + o.bottom) / 2.0) * FrameDrawing.mpp;
    }
    int pxOfX(double x) const {
        const platform::CanvasRect& o = FrameDrawing.outer;
        return Rounded((o.left + o.right) / 2.0 + (x - centreX) / FrameDrawing.mpp);
    }
    int pxOfY(double y) const {
        const platform::CanvasRect& o = FrameDrawing.outer;
        return Rounded((o.top + o.bottom) / 2.0 - (y - centreY) / FrameDrawing.mpp);
    }
};

// Set by DrawFrameBorder and read again later by DrawGraticuleLines, so both place coordinates
// alike.
Ground g_ground;

// The second modulo brings negative numbers into range: -3 gives 97. Of 405 the last two figures
// remain, "05".
std::string TwoFigures(long long value) {
    value = ((value % 100) + 100) % 100;
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The unit word of the kilometre form: the degree sign in the map frame's degrees mode.
std::string KilometreUnit() {
    return FrameDrawing.degreesMode ? "\xC2\xB0" : "km";
}

// The text must be longer than the unit, so at least one figure stands before it. Lengths are in
// bytes, and the degree sign takes two.
bool InKilometreForm(const std::string& text) {
    const std::string unit = KilometreUnit();
    return text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0;
}

// The kilometre form of a number ending in the unit word: the last two figures large, the
// figures before them and the unit small and raised, aligned as the number is.
void DrawKilometreForm(platform::DeviceContext& canvas, int x, int y, const std::string& text,
                       unsigned align) {
    const int height = FrameDrawing.gridTextHeight;
    const std::string unit = KilometreUnit();
    const std::string figures = text.substr(0, text.size() - unit.size());
    // "412km" splits into a leading "4", a large "12" and the unit. With one or two figures
    // nothing leads.
    const std::string large = figures.size() > 2 ? figures.substr(figures.size() - 2) : figures;
    const std::string leading = figures.size() > 2 ? figures.substr(0, figures.size() - 2) : std::string();
    const int smallHeight = Rounded(0.7 * height);
    // At height 20 the small text is 14 high and raised by 6, which brings its top level with the
    // top of the large figures.
    const int raise = Rounded(0.3 * height);
    // Widths depend on the selected font, so the small pieces are measured in the small font and
    // the large figures in the large one before anything is drawn.
    Font(canvas, FrameDrawing.gridFont, smallHeight);
    const int leadingWidth = canvas.TextWidth(leading);
    const int unitWidth = canvas.TextWidth(unit);
    Font(canvas, FrameDrawing.gridFont, height);
    const int largeWidth = canvas.TextWidth(large);
    const int total = leadingWidth + largeWidth + unitWidth;
    int start = x;
    // The pieces are drawn one by one from the left, so centre and right alignment must be worked
    // out for the whole. The mask leaves any vertical alignment bits out of the comparison.
    if ((align & platform::kHorizontalAlignMask) == platform::AlignCentre)
        start = x - total / 2;
    else if ((align & platform::kHorizontalAlignMask) == platform::AlignRight)
        start = x - total;
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    canvas.TextOut(start + leadingWidth, y, large);
    Font(canvas, FrameDrawing.gridFont, smallHeight);
    canvas.TextOut(start, y - raise + (height - smallHeight), leading);
    canvas.TextOut(start + leadingWidth + largeWidth, y - raise + (height - smallHeight), unit);
}

// A full grid reference at the point: horizontal, or reading downwards (eastings at the ends).
void DrawFullReference(platform::DeviceContext& canvas, int x, int y, double value, double interval,
                       unsigned align, bool downwards) {
    const TgridReference parts = FullReferenceParts(value, interval);
    const int height = FrameDrawing.gridTextHeight;
    const int escapement = downwards ? -900 : 0;
    canvas.SetTextColour(FrameDrawing.gridFontColour);
    // FullReferenceParts fills `large` for intervals of 100000 and more; the whole reference is
    // then one text.
    if (!parts.large.empty()) {
        const int smallHeight = Rounded(0.7 * height);
        // Text below 4 pixels is left out. Here that drops heights up to 4; the three-part form
        // below halves the height and so needs at least 8.
        if (smallHeight < 4)
            return;
        Font(canvas, FrameDrawing.gridFont, smallHeight, escapement);
        canvas.SetTextAlign(align | platform::AlignBaseline);
        canvas.TextOut(x, downwards ? y : y - height, parts.large);
        return;
    }
    const int smallHeight = height / 2;
    if (smallHeight < 4)
        return;
    const int raise = Rounded(0.6 * (height - smallHeight));
    Font(canvas, FrameDrawing.gridFont, smallHeight, escapement);
    // The gap after the hundreds is counted in their width, so it disappears together with them.
    const int hundredsWidth =
        parts.hundreds.empty() ? 0 : canvas.TextWidth(parts.hundreds) + Rounded(0.1 * height);
    const int metresWidth = canvas.TextWidth(parts.metres);
    Font(canvas, FrameDrawing.gridFont, height, escapement);
    const int kilometresWidth = canvas.TextWidth(parts.kilometres);
    const int total = hundredsWidth + kilometresWidth + metresWidth;
    int start = 0; // along the reading direction, from the point
    if ((align & platform::kHorizontalAlignMask) == platform::AlignCentre)
        start = -total / 2;
    else if ((align & platform::kHorizontalAlignMask) == platform::AlignRight)
        start = -total;
    // For horizontal text the point is the middle of the line, so the baseline lies half a height
    // lower.
    const int baseline = downwards ? 0 : height / 2;
    const auto at = [&](int along, int across, const std::string& text) {
        // Reading downwards the text runs down the page and its tops face east.
        if (downwards)
            canvas.TextOut(x + across, y + along, text);
        else
            canvas.TextOut(x + along, y + across, text);
    };
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignBaseline);
    at(start + hundredsWidth, baseline, parts.kilometres);
    Font(canvas, FrameDrawing.gridFont, smallHeight, escapement);
    // Raising moves towards the tops of the letters: up the page for horizontal text, but to the
    // right when reading downwards, hence the opposite signs.
    const int smallBaseline = downwards ? baseline + raise : baseline - raise;
    if (!parts.hundreds.empty())
        at(start, smallBaseline, parts.hundreds);
    at(start + hundredsWidth + kilometresWidth, smallBaseline, parts.metres);
}

// A grid number beside a grid line at pixel `position` of an edge (vertical lines: x, numbers
// above and below; horizontal lines: y, numbers left and right).
void DrawGridNumber(platform::DeviceContext& canvas, bool vertical, int position, const std::string& text,
                    double value, double interval, int tick) {
    if (text.empty())
        return;
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    const int height = FrameDrawing.gridTextHeight;
    // "00" is a marker, not text to draw: the line stands on a multiple of 100 km and gets a full
    // reference.
    const bool full = text == "00";
    const bool kmForm = InKilometreForm(text);
    Font(canvas, FrameDrawing.gridFont, height);
    struct Place {
        int x, y;
        unsigned align;
    };
    std::vector<Place> places;
    if (vertical) {
        // A y value here is the top of the text, so the number above the map goes up by the tick
        // and a whole text height.
        places.push_back({position, map.top - tick - height, platform::AlignCentre});
        places.push_back({position, map.bottom + tick, platform::AlignCentre});
    } else {
        // Beside the map the number is moved up half its height to centre it on the line, with a
        // quarter height as gap.
        places.push_back({map.left - tick - height / 4, position - height / 2, platform::AlignRight});
        places.push_back({map.right + tick + height / 4, position - height / 2, platform::AlignLeft});
    }
    for (const Place& place : places) {
        if (full) {
            // DrawFullReference expects the middle of the text, while the place holds its top.
            DrawFullReference(canvas, place.x, place.y + height / 2, value, interval, place.align, false);
        } else if (kmForm) {
            DrawKilometreForm(canvas, place.x, place.y, text, place.align);
        } else {
            Font(canvas, FrameDrawing.gridFont, height);
            canvas.SetTextAlign(place.align | platform::AlignTop);
            canvas.TextOut(place.x, place.y, text);
        }
    }
}

// What stays the same while one direction is drawn. It holds references to the canvas and to
// DrawFrameBorder's adjusted copy of the request, so it must not outlive that call.
struct Pass {
    platform::DeviceContext& canvas;
    const TframeBorderRequest& request;
    bool vertical; // eastings, lines across the width
    // 1 draws solid lines and 2 dotted ones; 10 makes GridLineAndNumber skip line and number
    // alike.
    int gridStyle;
    int minorStyle; // 0 none, 3 solid, 4 dotted
    // Ground range between the inner edges of the border bands; GridPassBlocks cuts its blocks to
    // it.
    double from, to;
    double groundOrigin;
};

// The pixel of a ground coordinate along the pass.
int PixelOf(const Pass& pass, double value) {
    return pass.vertical ? g_ground.pxOfX(value) : g_ground.pxOfY(value);
}

// The line across the whole map area at a pixel position.
void GridLine(const Pass& pass, int position, bool heavy, bool hundredKm) {
    if (pass.gridStyle != 1 && pass.gridStyle != 2)
        return;
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    // Heavy lines and 100 km lines are solid and 0.3 mm wide even when the style is dotted.
    if (heavy || hundredKm)
        Pen(pass.canvas, 0.3, pass.request.gridColour);
    else if (pass.gridStyle == 1)
        Pen(pass.canvas, 0.1, pass.request.gridColour);
    else
        Pen(pass.canvas, 0, pass.request.gridColour, platform::PenStyle::Dot);
    if (pass.vertical)
        Line(pass.canvas, position, map.top, position, map.bottom);
    else
        Line(pass.canvas, map.left, position, map.right, position);
}

void GridLineAndNumber(const Pass& pass, int position, double value, std::string text, bool heavy, int tick) {
    // Unlike GridLine, which leaves out only the line, this drops the number as well.
    if (pass.gridStyle == 10)
        return;
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    const int height = FrameDrawing.gridTextHeight;
    const int low = pass.vertical ? map.left : map.top;
    const int high = pass.vertical ? map.right : map.bottom;
    // A line within one text height of either end is skipped with its number, which keeps numbers
    // clear of the corners.
    if (position - low <= height || high - position <= height)
        return;
    // At scales larger than 1:5000 an unnumbered line shows its metres within the kilometre:
    // 412350 gives 412.35 km and the text "350". Using floor keeps the remainder positive for
    // negative coordinates.
    if (text.empty() && pass.request.scale < 5000) {
        const double kilometres = value / 1000;
        text = std::to_string(std::llround((kilometres - std::floor(kilometres)) * 1000));
    }
    // Taken before the text can be replaced by a degree number, since the pen width depends on it.
    const bool hundredKm = text == "00";
    if (FrameDrawing.rawLatLong && !text.empty() && text != "00")
        text = DegreeNumber(value, pass.vertical, FrameDrawing.letters);
    // Numbers in the kilometre form are black; other numbers take the grid font colour.
    pass.canvas.SetTextColour(InKilometreForm(text) ? platform::RgbColour(0, 0, 0) : pass.request.gridFontColour);
    DrawGridNumber(pass.canvas, pass.vertical, position, text, value, pass.request.interval, tick);
    GridLine(pass, position, heavy, hundredKm);
}

// Ticks at a pixel position on both edges of the pass: from `outside` pixels outside the neat
// line to `inside` pixels inside it.
void EdgeTicks(const Pass& pass, int position, int outside, int inside) {
    // A negative `outside` starts the tick within the map area. With a band of 15 pixels, -7 and
    // 15 draw from 7 to 15 pixels inside the edge, the inner half of the band.
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    Pen(pass.canvas, 0.1, platform::RgbColour(0, 0, 0));
    if (pass.vertical) {
        Line(pass.canvas, position, map.top - outside, position, map.top + inside);
        Line(pass.canvas, position, map.bottom + outside, position, map.bottom - inside);
    } else {
        Line(pass.canvas, map.left - outside, position, map.left + inside, position);
        Line(pass.canvas, map.right + outside, position, map.right - inside, position);
    }
}

// Pass 1 fills or ticks the border band at the minor step; pass 2 draws the lines and numbers at
// the main interval. Ticks and lines use a block's start, the filled bands its whole length.
void RunPass(const Pass& pass, double step, int passNumber) {
    const int type = pass.request.type;
    // Written as a negation so that a step that is not a number is turned away too.
    if (!(step > 0))
        return;
    // GridPassBlocks starts a block at every second step. Halving the step puts the starts a full
    // step apart: an interval of 1000 becomes 500, with starts at 0, 1000 and 2000. Type 10 keeps
    // its full minor step in pass 1, so filled blocks and gaps are each one step long. Type 100 is
    // not halved in either pass.
    if (type >= 11 && type <= 15)
        step /= 2;
    else if (type == 10 && passNumber == 2)
        step /= 2;
    const std::vector<TgridBlock> blocks = GridPassBlocks(pass.from, pass.to, step, pass.request.heavyStep);
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    // The same 1.5 mm that DrawFrameBorder uses for the white band and its ruled lines; both must
    // change together.
    const int band = Px(1.5);
    const int tick = Px(0.75);
    for (const TgridBlock& block : blocks) {
        const int position = PixelOf(pass, block.start);
        const int endPosition = PixelOf(pass, block.end);
        if (passNumber == 1) {
            if (type == 10 || type == 11) {
                // Raw latitude and longitude frames keep the plain white band without filled
                // blocks.
                if (FrameDrawing.rawLatLong)
                    continue;
                if (pass.vertical) {
                    Fill(pass.canvas, position, map.top, endPosition, map.top + band,
                         pass.request.borderColour);
                    Fill(pass.canvas, position, map.bottom - band, endPosition, map.bottom,
                         pass.request.borderColour);
                } else {
                    Fill(pass.canvas, map.left, position, map.left + band, endPosition,
                         pass.request.borderColour);
                    Fill(pass.canvas, map.right - band, position, map.right, endPosition,
                         pass.request.borderColour);
                }
            } else if (type >= 12 && type <= 15) {
                // Minor ticks cover the inner half of the band, from its middle line to its inner
                // edge.
                EdgeTicks(pass, position, -band / 2, band);
                // Minor lines run between the bands only, so they do not cross the border pattern.
                if (pass.minorStyle != 0) {
                    Pen(pass.canvas, 0, pass.request.gridColour,
                        pass.minorStyle == 3 ? platform::PenStyle::Solid : platform::PenStyle::Dot);
                    if (pass.vertical)
                        Line(pass.canvas, position, map.top + band, position, map.bottom - band);
                    else
                        Line(pass.canvas, map.left + band, position, map.right - band, position);
                    // The empty text makes GridLineAndNumber write the metres within the
                    // kilometre, which it does at these same scales.
                    if (pass.request.scale < 5000)
                        GridLineAndNumber(pass, position, block.start, std::string(), false, tick);
                }
            } else if (type == 100) {
                EdgeTicks(pass, position, 0, band);
                const int substeps = std::max(1, pass.request.substeps);
                for (int k = 1; k < substeps; ++k) {
                    // Block starts lie two steps apart, and that distance is divided into
                    // substeps. With a step of 500 and 5 substeps, ticks follow 200, 400, 600 and
                    // 800 after the start.
                    const double at = block.start + 2.0 * k * step / substeps;
                    if (at >= pass.to)
                        break;
                    EdgeTicks(pass, PixelOf(pass, at), -band / 2, band);
                }
            }
            continue;
        }
        // A partial block starts at the edge of the map and not on a multiple of the step, so a
        // line or number there would be false.
        if (block.partial)
            continue;
        // These types pass no text, so numbers appear only at scales below 5000, where
        // GridLineAndNumber makes its own.
        if (type == 10 || type == 100) {
            if (!FrameDrawing.rawLatLong)
                GridLineAndNumber(pass, position, block.start, std::string(), block.heavy, tick);
        } else if (type == 11) {
            // Type 11 draws number and line directly, without GridLineAndNumber's margin at the
            // ends, and its numbers are black.
            EdgeTicks(pass, position, tick, 0);
            pass.canvas.SetTextColour(platform::RgbColour(0, 0, 0));
            DrawGridNumber(pass.canvas, pass.vertical, position, TwoFigureNumber(block.start), block.start,
                           pass.request.interval, tick);
            GridLine(pass, position, block.heavy, false);
        } else if (type == 12) {
            // Type 12 has ticks and lines but no numbers.
            EdgeTicks(pass, position, 0, tick);
            GridLine(pass, position, block.heavy, false);
        } else {
            // Reached by types 13, 14 and 15, as DrawFrameBorder runs passes for 10 to 15 and 100
            // only.
            EdgeTicks(pass, position, tick, tick);
            GridLineAndNumber(pass, position, block.start,
                              GridLineNumber(block.start, pass.request.interval, FrameDrawing.degreesMode),
                              block.heavy, tick);
        }
    }
}

// Latitude and longitude of a pixel of the frame; false when the converter cannot say.
bool LatLongOf(double px, double py, double& longitude, double& latitude) {
    TgLL* converter = g_frameConverter;
    const double x = g_ground.xOf(px), y = g_ground.yOf(py);
    // Ground coordinates are already degrees here, so no converter is needed.
    if (FrameDrawing.rawLatLong) {
        longitude = x;
        latitude = y;
        return true;
    }
    // A missing converter, a negative code and plain XY all mean that no latitude and longitude
    // exist for this frame.
    if (converter == nullptr || converter->ProjectionCode < 0 || converter->ProjectionCode == kPlainXYCode)
        return false;
    return converter->GridToLatLongD(longitude, latitude, x, y) && std::isfinite(longitude) &&
           std::isfinite(latitude);
}

// The bearing of grid north from true north at a corner, from the meridian through it.
bool DeviationAt(double px, double py, double& degrees) {
    double longitude = 0, latitude = 0;
    TgLL* converter = g_frameConverter;
    if (converter == nullptr || FrameDrawing.rawLatLong || !LatLongOf(px, py, longitude, latitude))
        return false;
    // Both ends of the short meridian go through the same conversion from degrees to grid, so a
    // small error in getting the corner's latitude and longitude shifts both and hardly turns the
    // bearing.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!converter->LatLongToGridD(x0, y0, longitude, latitude) ||
        !converter->LatLongToGridD(x1, y1, longitude, latitude + kNorthStep))
        return false;
    // Two equal points would give an angle of 0, which would look like a real result.
    if (!(std::isfinite(x1) && std::isfinite(y1)) || (x1 == x0 && y1 == y0))
        return false;
    // Measured clockwise from the grid's vertical: a meridian that moves 1 east over 100 north
    // gives about 0.573 degrees. Positive means true north lies to the right of grid north, so the
    // grid points west of it, as NorthNoteText words it.
    degrees = std::atan2(x1 - x0, y1 - y0) * 180 / kPi;
    return true;
}

void CollarTicks(platform::DeviceContext& canvas, const TframeBorderRequest& request) {
    // Both intervals are in seconds of arc; corner values in degrees are multiplied by 3600 to
    // match. Without a minor interval the major one serves for both.
    double a = request.graticuleInterval;
    double b = request.minorGraticule > 0 ? request.minorGraticule : a;
    if (!(a > 0))
        return;
    const platform::CanvasRect& band = FrameDrawing.clip;
    const platform::CanvasRect& outer = FrameDrawing.outer;
    const int textHeight = Rounded(0.6 * FrameDrawing.gridTextHeight);
    canvas.SetTextColour(FrameDrawing.graticuleColour);
    Pen(canvas, 0, FrameDrawing.graticuleColour);
    // The first index is left or right, the second top or bottom. All four corners must convert,
    // or no tick is drawn at all.
    double cornersLon[2][2] = {}, cornersLat[2][2] = {};
    const int xs[2] = {band.left, band.right}, ys[2] = {band.top, band.bottom};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!LatLongOf(xs[i], ys[j], cornersLon[i][j], cornersLat[i][j]))
                return;
    // Edges: top (j 0) and bottom (j 1) by longitude, left (i 0) and right (i 1) by latitude.
    for (int edge = 0; edge < 4; ++edge) {
        const bool horizontal = edge < 2;
        const int index = edge % 2;
        // The first value belongs to the left end of a horizontal edge or the bottom end of a
        // vertical one, the second to the other end.
        const double first = horizontal ? cornersLon[0][index] : cornersLat[index][1];
        const double second = horizontal ? cornersLon[1][index] : cornersLat[index][0];
        const double low = std::min(first, second) * 3600, high = std::max(first, second) * 3600;
        // Ticks are counted before they are walked: a minor interval far below the edge's span
        // (a damaged division count) draws no ticks on that edge.
        if ((high - low) / b > kMostCollarTicks)
            continue;
        // An edge shorter than two major intervals might show a single major label or none, so its
        // minor ticks are labelled too.
        const bool withMinorLabels = (high - low) < 2 * a;
        // The letters are ordered north, east, south, west; the negative ones are for south and
        // west.
        const char letter = horizontal ? FrameDrawing.letters[1] : FrameDrawing.letters[0];
        const char negative = horizontal ? FrameDrawing.letters[3] : FrameDrawing.letters[2];
        // Starts at the first multiple of the step above the low end: with low 1234.5 and a step
        // of 60 that is 1260. When both corners have the same value the start is already past the
        // end, so the division by their difference below is not reached.
        for (double s = std::floor(low / b) * b + b; s < high; s += b) {
            // Adding steps can land a hair below a multiple, where the remainder is almost the
            // whole interval, so both ends of the remainder are tested.
            const bool major = std::fmod(std::fabs(s), a) < 1e-6 || a - std::fmod(std::fabs(s), a) < 1e-6;
            // The fraction along the edge, taking degrees as evenly spread between the corners.
            // The signed difference keeps it right when values fall from the first corner to the
            // second.
            const double t = (s - first * 3600) / ((second - first) * 3600);
            const int length = Px(major ? 1.4 : 1.0);
            std::string label;
            if (major || withMinorLabels)
                label = CollarLabel(std::llround(std::fabs(s)), major, s < 0 ? negative : letter);
            Font(canvas, FrameDrawing.gridFont, textHeight);
            if (horizontal) {
                const int x = Rounded(band.left + t * (band.right - band.left));
                if (x >= outer.right)
                    continue;
                const int y = index == 0 ? outer.top : outer.bottom;
                // Ticks grow inwards from the outer rectangle, though their position was worked
                // out along the clip rectangle.
                Line(canvas, x, y, x, index == 0 ? y + length : y - length);
                if (!label.empty() && x > band.left && x < band.right) {
                    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
                    const int labelY = index == 0 ? y + Rounded(0.7 * FrameDrawing.gridTextHeight)
                                                  : y - Rounded(1.2 * FrameDrawing.gridTextHeight);
                    canvas.TextOut(x, labelY, label);
                }
            } else {
                // Measured up from the bottom, where the first value of a vertical edge belongs.
                const int y = Rounded(band.bottom - t * (band.bottom - band.top));
                if (y <= outer.top)
                    continue;
                const int x = index == 0 ? outer.left : outer.right;
                Line(canvas, x, y, index == 0 ? x + length : x - length, y);
                if (!label.empty()) {
                    // Labels on the left read upwards, those on the right downwards.
                    Font(canvas, FrameDrawing.gridFont, textHeight, index == 0 ? 900 : -900);
                    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
                    canvas.TextOut(index == 0 ? x + Px(1.7) : x - Px(1.7), y, label);
                }
            }
        }
    }
}

// Stores the range and spacing that DrawGraticuleLines walks. If one corner cannot be converted,
// nothing is stored and the values of the reset in DrawFrameBorder remain.
void GraticuleExtent(double majorSeconds, double minorSeconds) {
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    const int xs[2] = {map.left, map.right}, ys[2] = {map.top, map.bottom};
    for (const int x : xs)
        for (const int y : ys) {
            double longitude = 0, latitude = 0;
            if (!LatLongOf(x, y, longitude, latitude))
                return;
            west = std::min(west, longitude);
            east = std::max(east, longitude);
            south = std::min(south, latitude);
            north = std::max(north, latitude);
        }
    const double major = majorSeconds / 3600;
    FrameDrawing.majorDegrees = major;
    FrameDrawing.minorDegrees = minorSeconds / 3600;
    // The corners alone do not bound curved meridians and parallels, so the range grows by three
    // major steps on each side: with a step of 0.5 degrees, a west of -2 becomes -3.5.
    FrameDrawing.west = west - 3 * major;
    FrameDrawing.east = east + 3 * major;
    FrameDrawing.south = south - 3 * major;
    FrameDrawing.north = north + 3 * major;
}

// Picks a spacing in seconds of arc for the grid interval: 1000 gives 10 minutes or 600, 10000
// gives 20 minutes or 1200, and anything below 500 gives one minute or 60.
double FallbackMajor(double interval) {
    double minutes = 1;
    if (interval >= 300000)
        minutes = 600;
    else if (interval >= 60000)
        minutes = 300;
    else if (interval >= 30000)
        minutes = 60;
    else if (interval >= 15000)
        minutes = 30;
    else if (interval >= 5000)
        minutes = 20;
    else if (interval >= 500)
        minutes = 10;
    return 60 * minutes;
}

// The result divides every spacing FallbackMajor can return without remainder: 1200 gets 60, 1800
// gets 300, 60 gets 10. Graticule lines start at a multiple of the major step and advance by the
// minor one, so they meet the major lines again.
double FallbackMinor(double major) {
    if (major >= 3600)
        return 3600;
    if (major >= 1500)
        return 300;
    if (major >= 600)
        return 60;
    if (major >= 300)
        return 30;
    return 10;
}

void LocationNote(platform::DeviceContext& canvas, const TframeBorderRequest& request) {
    const int height = FrameDrawing.gridTextHeight;
    if (height <= 5)
        return;
    TgLL* converter = g_frameConverter;
    // With no converter the code is plain XY, which matches none of the branches below that read
    // the converter.
    const int code = converter != nullptr ? converter->ProjectionCode : kPlainXYCode;
    const std::string east = CommaGrouped(request.centreX), northing = CommaGrouped(request.centreY);
    std::string latLong;
    if (converter != nullptr && code != kPlainXYCode && !FrameDrawing.rawLatLong)
        converter->CoordinateText(101, latLong, request.centreX, request.centreY);
    std::string text = "Centred on " + east + "m, " + northing + "m";
    if (code == 0)
        text += "  UK National Grid     ( " + latLong + "   " + converter->DatumName + ")";
    else if (code >= 1 && code <= 60)
        text += "  UTM Zone " + std::to_string(code) + "   ( " + latLong + "   " + converter->DatumName + ")";
    else if (code == 63)
        text += "  UTM Zone " + std::to_string(converter->UtmZone) + "   ( " + latLong + "   " +
                converter->DatumName + ")";
    else if (code == 61 || code == 62 || code == 64 || code == 65)
        text += "     ( " + latLong + "   " + converter->DatumName + ")";
    // Replaces the whole text, since the centre is in degrees here and the metres written above do
    // not apply.
    if (FrameDrawing.rawLatLong) {
        std::string centre =
            TgLL::AngleText(75, request.centreY) + " " + TgLL::AngleText(75, request.centreX);
        text = "Centred on  " + centre + "   (raw latitude and longitude)";
    }
    const platform::CanvasRect& outer = FrameDrawing.outer;
    const platform::CanvasRect& map = FrameDrawing.mapArea;
    const int x = (map.left + map.right) / 2;
    const int y = outer.bottom - Rounded(2.2 * height);
    canvas.SetTextColour(FrameDrawing.borderColour);
    Font(canvas, FrameDrawing.gridFont, Rounded(0.6 * height));
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    canvas.TextOut(x, y, text);
    double shownScale = FrameDrawing.scale;
    std::string scaleLine = "Scale 1: ";
    if (FrameDrawing.rawLatLong)
        scaleLine = "Scale at the equator 1: ";
    // Rounded to the nearest ten, so a scale of 24998 reads as 25000.
    scaleLine += IntegerWithThousands(std::llround(shownScale / 10) * 10);
    // The scale divided by 12 is the number of feet to one inch: 1:24000 gives 2000. A result
    // within 0.05 of a whole number is written whole; 1:25000 gives 2083.33 and keeps its
    // decimals.
    if (LinearUnit == 3) {
        const double feet = shownScale / 12;
        const double whole = std::nearbyint(feet);
        scaleLine +=
            "  (1\" = " +
            (std::fabs(feet - whole) <= 0.05 ? std::to_string(std::llround(whole)) : FormatReal(2, feet)) +
            " feet)";
    }
    Font(canvas, FrameDrawing.gridFont, height);
    DrawSpacedText(canvas, x, y - height, 135, scaleLine);
}

} // namespace

TgLL* FrameConverter() {
    return g_frameConverter;
}

// Stores the pointer only; the caller keeps ownership. Null is accepted, and the functions that
// use the converter test for it.
void SetFrameConverter(TgLL* converter) {
    g_frameConverter = converter;
}

// Cuts a range into blocks one step long with gaps of one step between them. From 2300 to 7000 at
// step 1000 the blocks are 2300 to 3000 (partial), 4000 to 5000 and 6000 to 7000.
std::vector<TgridBlock> GridPassBlocks(double from, double to, double step, double heavyStep) {
    std::vector<TgridBlock> blocks;
    // An empty or reversed range, a step that is not positive, or more than 200 steps gives no
    // blocks, and so nothing is drawn for that pass.
    if (!(step > 0) || !(to > from) || (to - from) / step > 200)
        return blocks;
    long long k = static_cast<long long>(std::trunc(from / step));
    // An even multiple ties the pattern to the coordinates rather than to the edge of the map, so
    // the same ground is filled wherever the map begins. From 3200 at step 1000 the multiple 3
    // becomes 4.
    if (k % 2 != 0)
        ++k;
    for (double blockStart = k * step;; blockStart += 2 * step) {
        TgridBlock block;
        block.start = blockStart;
        if (blockStart < from) {
            block.start = from;
            block.partial = true;
        }
        if (block.start >= to)
            break;
        // Counted from the unclipped start, so a block cut at the edge still ends where it should.
        block.end = std::min(to, blockStart + step);
        if (heavyStep > 0) {
            // Compared with a tolerance because the quotient is seldom exact: with a heavy step of
            // 10000, 420000 is heavy and 421000 is not.
            const double ratio = block.start / heavyStep;
            block.heavy = std::fabs(ratio - std::nearbyint(ratio)) < 1e-9;
        }
        blocks.push_back(block);
    }
    return blocks;
}

// 412000 gives "12", and 412500 is no whole kilometre and is written with decimals. 400000 gives
// "00", which DrawGridNumber turns into a full reference.
std::string TwoFigureNumber(double value) {
    const double kilometres = value / 1000;
    if (std::fabs(kilometres - std::nearbyint(kilometres)) > 1e-9)
        return FormatReal(2, kilometres);
    return TwoFigures(std::llround(kilometres));
}

// Chooses the number by interval. From 1000 up the last two kilometre figures are used, so 412000
// gives "12". Below that, whole kilometres read "412km". An empty result leaves the line without a
// number, unless GridLineAndNumber fills in metres at a large scale.
std::string GridLineNumber(double value, double interval, bool degreesMode) {
    if (degreesMode)
        return std::to_string(std::llround(value));
    if (interval >= 1000)
        return TwoFigures(std::llround(value / 1000));
    const double kilometres = value / 1000;
    if (std::fabs(kilometres - std::nearbyint(kilometres)) < 1e-9) {
        const long long whole = std::llround(kilometres);
        // The 100 km lines are written as full references.
        return whole % 100 == 0 ? "00" : std::to_string(whole) + "km";
    }
    // At an interval of 100 the half kilometres are marked as well: 412500 gives "500", while
    // 412300 falls through to the empty text.
    if (interval == 100 && std::fabs(kilometres * 2 - std::nearbyint(kilometres * 2)) < 1e-9)
        return "500";
    return {};
}

// The value is rounded to whole degrees, and the sign shows only in the letter. Zero has no
// letter, so 0.4 reads as plain 0 degrees. The letters must hold four characters, because index 3
// is read for negative eastings.
std::string DegreeNumber(double value, bool easting, const std::string& letters) {
    const std::string degree = "\xC2\xB0";
    const long long whole = std::llround(std::fabs(value));
    if (whole == 0)
        return "0" + degree;
    const char letter = value > 0 ? letters[easting ? 1 : 0] : letters[easting ? 3 : 2];
    return std::to_string(whole) + degree + letter;
}

// Splits a coordinate into the pieces DrawFullReference sets in different sizes. 412350 gives "4",
// "12" and " 350m". From an interval of 100000 up, only `large` is filled: 600000 gives "600km".
TgridReference FullReferenceParts(double value, double interval) {
    TgridReference parts;
    if (interval >= 100000) {
        parts.large = std::to_string(static_cast<long long>(std::trunc(value / 1000))) + "km";
        return parts;
    }
    const long long metres = static_cast<long long>(std::llround(value));
    const long long hundreds = metres / 100000;
    if (hundreds > 0) {
        std::string figures = std::to_string(hundreds);
        // The comma marks thousands of kilometres: 6234500 has 62 hundreds, written "6,2", and
        // together with "34" it reads 6,234 km.
        if (figures.size() >= 2)
            figures.insert(figures.size() - 1, ",");
        parts.hundreds = figures;
    }
    parts.kilometres = TwoFigures((metres / 1000) % 100);
    const long long within = metres % 1000;
    std::string three = std::to_string(within);
    // Padded to three figures, so 50 metres reads "050".
    while (three.size() < 3)
        three = "0" + three;
    parts.metres = " " + three + "m";
    return parts;
}

// Expects seconds without a sign; CollarTicks passes the absolute value and chooses the letter. A
// major 5400 gives 1 degree 30 minutes and the letter. A minor 5430 gives only 30 minutes 30
// seconds, leaving the degrees to the major labels.
std::string CollarLabel(long long seconds, bool major, char letter) {
    const long long degrees = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const long long rest = seconds % 60;
    if (!major) {
        std::string text = std::to_string(minutes) + "'";
        if (rest != 0)
            text += " " + std::to_string(rest) + "\"";
        return text;
    }
    std::string text = std::to_string(degrees) + "\xC2\xB0 " + std::to_string(minutes) + "' ";
    if (rest != 0)
        text += std::to_string(rest) + "\"";
    return text + letter;
}

std::string NorthNoteText(bool west, double deviation) {
    const double value = std::fabs(deviation);
    // Rounded once, to hundredths of a second, before it is split. 1.9999999 degrees thus becomes
    // 720000 hundredths and reads 2 degrees 00 minutes; rounding the seconds at the end could show
    // 60.
    long long hundredths = std::llround(value * 3600 * 100);
    const long long degrees = hundredths / (3600 * 100);
    hundredths -= degrees * 3600 * 100;
    const long long minutes = hundredths / (60 * 100);
    hundredths -= minutes * 60 * 100;
    std::string seconds = FormatReal(2, hundredths / 100.0);
    // Fewer than 1000 hundredths is less than ten seconds, which needs a leading zero.
    if (hundredths < 1000)
        seconds = "0" + seconds;
    std::string minuteText = std::to_string(minutes);
    if (minutes < 10)
        minuteText = "0" + minuteText;
    return std::string("The grid at the ") + (west ? "western" : "eastern") + " edge of the map is " +
           std::to_string(degrees) + "\xC2\xB0 " + minuteText + "' " + seconds + "\" due " +
           (deviation > 0 ? "west" : "east") + " of true north";
}

std::string DateNoteText(TDateTime date) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // Guards the index into the month names. The empty text makes DrawDateNote draw nothing.
    if (month < 1 || month > 12)
        return {};
    return std::to_string(day) + " " + months[month - 1] + " " + std::to_string(year);
}

std::string CommaGrouped(double value) {
    return IntegerWithThousandsSeparator(std::llround(value), ',');
}

void DrawFrameBorder(platform::DeviceContext& canvas, const TframeBorderRequest& input) {
    // A working copy, because missing intervals are filled in and the grid style is rewritten
    // below.
    TframeBorderRequest request = input;
    TframeDrawing& state = FrameDrawing;
    // Clears everything the previous frame left, including its deviation and graticule range, so
    // later calls cannot draw notes that belong to another map.
    state = TframeDrawing{};
    state.type = request.type;
    state.ppm = request.pixelsPerMM > 0 ? request.pixelsPerMM : 10;
    state.scale = request.scale;
    // Ground units per pixel: a scale of 25000 at 10 pixels per millimetre gives 2.5.
    state.mpp = request.scale / 1000 / state.ppm;
    // Later conversions divide by this value, so zero, negative and not-a-number results are
    // replaced.
    if (!(state.mpp > 0))
        state.mpp = 1;
    state.rawLatLong = request.rawLatLong;
    state.degreesMode = request.degreesMode;
    state.gridFont = request.gridFont.empty() || request.gridFont == "none" ? "Arial" : request.gridFont;
    state.gridTextHeight = request.gridTextHeightPx;
    state.borderColour = request.borderColour;
    state.collarTextColour =
        request.type == 14 || request.type == 15 ? request.borderColour : platform::RgbColour(0, 0, 0);
    state.graticuleColour = request.graticuleColour;
    state.gridFontColour = request.gridFontColour;
    TgLL* converter = g_frameConverter;
    // The letters are read by index up to 3, so four are required. The word "none" has four
    // characters itself and would pass the length test, hence the separate comparison.
    if (converter != nullptr && converter->CompassLetters.size() >= 4 && converter->CompassLetters != "none")
        state.letters = converter->CompassLetters.substr(0, 4);
    g_ground.centreX = request.centreX;
    g_ground.centreY = request.centreY;
    state.outer = {request.left, request.top, request.left + request.width, request.top + request.height};

    // A width of 0 asks for the default of four text heights, 80 pixels for 20 pixel text.
    int border = request.borderWidthPx;
    if (border == 0)
        border = 4 * request.gridTextHeightPx;
    int minorStyle = 0;
    // Styles 3 to 5 add minor lines to a main grid: 3 is solid with solid, 4 solid with dotted
    // minor lines, 5 dotted with dotted. The minor style is read first because the next line
    // overwrites the grid style.
    if (request.gridStyle >= 3 && request.gridStyle <= 5) {
        minorStyle = request.gridStyle == 3 ? 3 : 4;
        request.gridStyle = request.gridStyle == 5 ? 2 : 1;
    }
    // The default interval follows the scale: 100 below 10000, 1000 up to 50000 and 10000 above. A
    // 1:25000 map gets 1000 and, from the next test, a minor step of 100.
    if (!(request.interval > 0))
        request.interval = request.scale <= 50000 ? (request.scale < 10000 ? 100 : 1000) : 10000;
    if (!(request.minorStep > 0))
        request.minorStep = request.interval / 10;
    state.clip = Inset(state.outer, border);
    state.mapArea = state.outer;
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const int type = request.type;
    const bool bordered = (type >= 10 && type <= 15) || type == 100;
    bool graticuleSet = false;
    if (bordered) {
        Pen(canvas, 0.1, platform::RgbColour(0, 0, 0));
        if (type == 14 || type == 15) {
            const int gap = Px(0.6);
            const platform::CanvasRect inner = Inset(state.outer, gap);
            if (type == 15) {
                platform::ColourRef tint = request.collarColour;
                // Black counts as no colour chosen; the tint is then mixed from the border colour
                // and white.
                if (tint == platform::RgbColour(0, 0, 0))
                    tint = BlendColours(request.borderColour, platform::RgbColour(255, 255, 255), 90);
                // The tint reaches from the inner outline to the map area. With a border of 80, a
                // gap of 6 and a band of 15 it is 59 wide, and 6 + 59 = 65 is the inset given to
                // the map area below.
                const int w = border - gap - Px(1.5);
                Fill(canvas, inner.left, inner.top, inner.right, inner.top + w, tint);
                Fill(canvas, inner.left, inner.bottom - w, inner.right, inner.bottom, tint);
                Fill(canvas, inner.left, inner.top, inner.left + w, inner.bottom, tint);
                Fill(canvas, inner.right - w, inner.top, inner.right, inner.bottom, tint);
            }
            // Drawn after the tint, which would otherwise cover the inner line.
            Outline(canvas, state.outer, 0.1);
            Outline(canvas, inner, 0.1);
        }
        // Types with a collar move the map area in by the border less one band, so the inner edge
        // of the band falls on the clip rectangle. Types 10, 12 and 100 keep the whole outer
        // rectangle.
        if (type == 11 || type == 13 || type == 14 || type == 15)
            state.mapArea = Inset(state.outer, border - Px(1.5));
        // A border too wide for the frame leaves nothing to draw in, and the strips below would
        // come out reversed.
        if (state.mapArea.Width() < 1 || state.mapArea.Height() < 1)
            return;
        state.mapAreaEmpty = false;
        const int band = Px(1.5);
        const platform::CanvasRect& map = state.mapArea;
        const platform::ColourRef white = platform::RgbColour(255, 255, 255);
        // Four strips blank the band only, leaving the map inside as it is. They must come before
        // the passes, which draw blocks and ticks on them.
        Fill(canvas, map.left, map.top, map.right, map.top + band, white);
        Fill(canvas, map.left, map.bottom - band, map.right, map.bottom, white);
        Fill(canvas, map.left, map.top, map.left + band, map.bottom, white);
        Fill(canvas, map.right - band, map.top, map.right, map.bottom, white);
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, request.borderColour});
        // The passes cover the ground inside the bands, so grid positions belong to the visible
        // map.
        const double leftX = g_ground.xOf(map.left + band), rightX = g_ground.xOf(map.right - band);
        const double bottomY = g_ground.yOf(map.bottom - band), topY = g_ground.yOf(map.top + band);
        for (const bool vertical : {true, false}) {
            const Pass pass{canvas,
                            request,
                            vertical,
                            request.gridStyle,
                            minorStyle,
                            vertical ? leftX : bottomY,
                            vertical ? rightX : topY,
                            vertical ? g_ground.xOf(map.left) : g_ground.yOf(map.bottom)};
            // Minor first, so that main lines and their numbers lie on top.
            RunPass(pass, request.minorStep, 1);
            // Types 10 and 100 get main lines only when a grid style asks for them; types 11 to 15
            // run the pass regardless, for their ticks.
            if ((type >= 11 && type <= 15) || request.gridStyle >= 1)
                RunPass(pass, request.interval, 2);
            if (request.gridStyle != 10 && (type == 11 || type == 13 || type == 14 || type == 15) &&
                !state.rawLatLong && !state.degreesMode) {
                const int tick = Px(0.75);
                const int u = state.gridTextHeight / 4;
                if (vertical) {
                    // Full references mark the ends of the range. The western easting ends above
                    // the top left corner and the eastern one starts below the bottom right, both
                    // reading downwards. Northings are written level, the lower at the left and
                    // the upper at the right.
                    DrawFullReference(canvas, map.left + band - u, map.top - tick - u, leftX,
                                      request.interval, platform::AlignRight, true);
                    DrawFullReference(canvas, map.right - band - u, map.bottom + tick, rightX,
                                      request.interval, platform::AlignLeft, true);
                } else {
                    DrawFullReference(canvas, map.left - tick, map.bottom - band - u, bottomY,
                                      request.interval, platform::AlignRight, false);
                    DrawFullReference(canvas, map.right + tick + u, map.top + band - u, topY,
                                      request.interval, platform::AlignLeft, false);
                }
            }
        }
        // The outlines follow the passes, so filled blocks and grid lines do not cover them.
        Outline(canvas, map, 0.2);
        Pen(canvas, 0.1, platform::RgbColour(0, 0, 0));
        // On types with a collar the inner band lines run 0.75 mm past the map area towards the
        // corner references.
        const int reach = (type == 11 || type == 13 || type == 14 || type == 15) ? Px(0.75) : 0;
        const int inner = band;
        Line(canvas, map.left - reach, map.top + inner, map.right + reach, map.top + inner);
        Line(canvas, map.left - reach, map.bottom - inner, map.right + reach, map.bottom - inner);
        Line(canvas, map.left + inner, map.top - reach, map.left + inner, map.bottom + reach);
        Line(canvas, map.right - inner, map.top - reach, map.right - inner, map.bottom + reach);
        // Adds a line along the middle of the band, where the minor ticks of these types begin.
        if ((type >= 12 && type <= 15) || type == 100) {
            const int middle = band / 2;
            Line(canvas, map.left, map.top + middle, map.right, map.top + middle);
            Line(canvas, map.left, map.bottom - middle, map.right, map.bottom - middle);
            Line(canvas, map.left + middle, map.top, map.left + middle, map.bottom);
            Line(canvas, map.right - middle, map.top, map.right - middle, map.bottom);
        }
        const int code = converter != nullptr ? converter->ProjectionCode : kPlainXYCode;
        if ((type == 14 || type == 15) && (code < 66 || code == kRawLatLongCode || code == kPlainXYCode)) {
            if (request.locationNote)
                LocationNote(canvas, request);
            // Plain XY has no latitude and longitude to label, and in degrees mode the collar
            // ticks are left out.
            if (code != kPlainXYCode && !state.degreesMode) {
                CollarTicks(canvas, request);
                if (request.graticuleInterval > 0) {
                    const double minor =
                        request.minorGraticule > 0 ? request.minorGraticule : request.graticuleInterval;
                    GraticuleExtent(request.graticuleInterval, minor);
                    graticuleSet = true;
                }
            }
        }
        // The deviation of grid north belongs to this frame: computed from its own converter at
        // its own top corners, or not known at all.
        double west = 0, east = 0;
        if (DeviationAt(map.left + band, map.top + band, west) &&
            DeviationAt(map.right - band, map.top + band, east)) {
            state.deviationWest = west;
            state.deviationEast = east;
            state.deviationKnown = true;
        }
    }
    // Without an interval from the collar, a spacing is derived from the grid: an interval of 1000
    // gives major lines every 600 seconds and minor steps of 60. DrawGraticuleLines then has
    // something to work with on other border types too.
    if (!graticuleSet) {
        const double major = FallbackMajor(request.interval);
        GraticuleExtent(major, FallbackMinor(major));
    }
    canvas.SelectPen(platform::PenSpec{});
}

// Uses the range, spacing and clip stored by the latest DrawFrameBorder and draws nothing when
// that call left no positive spacing. The frame's converter must still be set, unless the frame is
// raw latitude and longitude.
void DrawGraticuleLines(platform::DeviceContext& canvas, int style, double tickMM) {
    const TframeDrawing& state = FrameDrawing;
    TgLL* converter = g_frameConverter;
    if (style < 1 || style > 9 || state.degreesMode || !(state.majorDegrees > 0) || !(state.minorDegrees > 0))
        return;
    if (!state.rawLatLong && (converter == nullptr || converter->ProjectionCode < 0))
        return;
    // A range of more than 100 major steps either way is not drawn; the point limit below covers
    // fine minor steps.
    if ((state.east - state.west) / state.majorDegrees > 100 ||
        (state.north - state.south) / state.majorDegrees > 100)
        return;
    const double across = (state.east - state.west) / state.minorDegrees + 2;
    const double along = (state.north - state.south) / state.minorDegrees + 2;
    if (across * along > kMostGraticulePoints)
        return;
    // The stored range reaches beyond the map, so the clip is what ends the lines at the inner
    // edge of the border.
    canvas.IntersectClipRect(state.clip.left, state.clip.top, state.clip.right, state.clip.bottom);
    Pen(canvas, 0, state.graticuleColour, style == 2 ? platform::PenStyle::Dot : platform::PenStyle::Solid);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
    const int tick = Px(tickMM);
    // Turns degrees into a frame pixel. False means the converter failed or gave a value that is
    // not finite, which must not reach the rounding to int.
    const auto toPixel = [&](double longitude, double latitude, platform::CanvasPoint& point) {
        double x = longitude, y = latitude;
        if (!state.rawLatLong && !converter->LatLongToGridD(x, y, longitude, latitude))
            return false;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        point = {g_ground.pxOfX(x), g_ground.pxOfY(y)};
        return true;
    };
    // One family of lines (meridians or parallels), as lines or as crosses.
    const auto family = [&](bool meridians, bool minorPass, bool crosses, bool circles,
                            platform::PenStyle pen) {
        Pen(canvas, 0, state.graticuleColour, pen);
        const double major = state.majorDegrees, minor = state.minorDegrees;
        // The outer loop picks the line and the inner one walks along it. Full lines are walked in
        // minor steps even when only major lines are drawn, so that they follow the curve; crosses
        // are walked at the spacing of the crosses.
        const double outerStep = minorPass ? minor : major;
        const double innerStep = (!crosses || minorPass) ? minor : major;
        // Starting on a multiple of the major step puts lines on round values. Truncation can move
        // a negative start inwards by less than one step, which the margin of three steps in
        // GraticuleExtent absorbs.
        const double outerFrom = std::trunc((meridians ? state.west : state.south) / major) * major;
        const double outerTo = (meridians ? state.east : state.north) + major;
        const double innerFrom = std::trunc((meridians ? state.south : state.west) / major) * major;
        const double innerTo = (meridians ? state.north : state.east) + major;
        // The small allowance keeps the last line when added steps end slightly above the limit.
        for (double outer = outerFrom; outer <= outerTo + 1e-9; outer += outerStep) {
            std::vector<platform::CanvasPoint> points;
            platform::CanvasPoint previous{};
            bool first = true;
            for (double inner = innerFrom; inner <= innerTo + 1e-9; inner += innerStep) {
                platform::CanvasPoint point{};
                const double longitude = meridians ? outer : inner, latitude = meridians ? inner : outer;
                // One point that cannot be converted ends the whole family; lines already drawn
                // stay.
                if (!toPixel(longitude, latitude, point))
                    return;
                // The direction of a stroke comes from the point before, so the first point of a
                // line gets no mark.
                if (crosses && !first) {
                    const double dx = point.x - previous.x, dy = point.y - previous.y;
                    const double length = std::hypot(dx, dy);
                    if (length > 0) {
                        // Scales the direction to the tick length: with dx 30, dy 40 and a tick of
                        // 7 the stroke reaches 4 across and 6 down on either side. The other
                        // family adds the second stroke that makes the cross.
                        const int ax = Rounded(dx / length * tick), ay = Rounded(dy / length * tick);
                        Line(canvas, point.x - ax, point.y - ay, point.x + ax, point.y + ay);
                    }
                    if (circles)
                        canvas.Ellipse(point.x - tick / 2, point.y - tick / 2, point.x + tick / 2,
                                       point.y + tick / 2);
                }
                if (!crosses)
                    points.push_back(point);
                previous = point;
                first = false;
            }
            if (points.size() >= 2)
                canvas.Polyline(points.data(), static_cast<int>(points.size()));
        }
    };
    const auto both = [&](bool minorPass, bool crosses, bool circles, platform::PenStyle pen) {
        family(true, minorPass, crosses, false, pen);
        // Circles are drawn with the parallels only, so a crossing does not get two.
        family(false, minorPass, crosses, circles, pen);
    };
    const platform::PenStyle solid = platform::PenStyle::Solid, dotted = platform::PenStyle::Dot;
    switch (style) {
    case 1:
        both(false, false, false, solid);
        break;
    case 2:
        both(false, false, false, dotted);
        break;
    case 3:
        both(false, true, false, solid);
        break;
    case 4:
        both(false, true, true, solid);
        break;
    case 5:
        both(true, false, false, solid);
        break;
    // Where a style combines two spacings, the minor marks are drawn first and the major ones over
    // them.
    case 6:
        both(true, false, false, dotted);
        both(false, false, false, solid);
        break;
    case 7:
        both(true, true, false, solid);
        both(false, false, false, solid);
        break;
    case 8:
        both(true, true, false, solid);
        both(false, true, true, solid);
        break;
    case 9:
        both(true, true, false, solid);
        break;
    default:
        break;
    }
    // The clip has to go again, because titles, corner texts and north notes lie outside it.
    RestoreBaseClip(canvas);
    canvas.RemoveClip();
    canvas.SelectPen(platform::PenSpec{});
}

void DrawCornerText(platform::DeviceContext& canvas, const std::string& tokensFile, const std::string& text,
                    int heightPx, bool top, bool left, const std::string& font) {
    if (text.empty() || text == "none")
        return;
    // Tokens are expanded before the text is split, so a bar inside a token's value starts a new
    // line as well.
    const std::string expanded = ExpandTokenText(tokensFile, "tokens", text);
    const platform::CanvasRect& outer = FrameDrawing.outer;
    Font(canvas, font, heightPx);
    canvas.SetTextColour(FrameDrawing.gridFontColour);
    canvas.SetTextAlign((left ? platform::AlignLeft : platform::AlignRight) | platform::AlignTop);
    const int x = left ? outer.left : outer.right;
    int y = top ? outer.top - Rounded(1.2 * heightPx) : outer.bottom + Rounded(0.1 * heightPx);
    size_t from = 0;
    // Equality is allowed so that a text ending in a bar still yields its last, empty line. "a|b"
    // is cut at index 1 and continues from 2; the loop ends when no further bar is found.
    while (from <= expanded.size()) {
        const size_t bar = expanded.find('|', from);
        const std::string line =
            expanded.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        canvas.TextOut(x, y, line);
        if (bar == std::string::npos)
            break;
        from = bar + 1;
        y += heightPx;
    }
}

void DrawFrameTitle(platform::DeviceContext& canvas, const std::string& tokensFile, int heightPx,
                    int looseness, const std::string& title, const std::string& font, bool italic, bool bold,
                    bool outline) {
    if (title.empty() || heightPx <= 4)
        return;
    const std::string expanded = ExpandTokenText(tokensFile, "tokens", title);
    const platform::CanvasRect& outer = FrameDrawing.outer;
    // The border width is taken back from the stored rectangles, so it includes the default
    // DrawFrameBorder may have chosen.
    const int border = FrameDrawing.clip.top - outer.top;
    Font(canvas, font, heightPx, 0, bold, italic);
    canvas.SetTextColour(FrameDrawing.borderColour);
    // TextEffect is global, so it is put back at the end; otherwise later texts would be outlined
    // too.
    const uint8_t savedEffect = TextEffect;
    if (outline) {
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, std::max(1, heightPx / 30),
                                           FrameDrawing.borderColour});
        TextEffect = 1;
    }
    const int x = (outer.left + outer.right) / 2;
    // Places the title a little above the middle of the border: with a border of 80 and a height
    // of 40, half the free space is 20 and the title starts 16 pixels down.
    const int y = outer.top + Rounded(0.8 * ((border - heightPx) / 2));
    if (looseness != 0) {
        DrawSpacedText(canvas, x, y, looseness, expanded);
    } else {
        canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
        DrawTextOutline(canvas, x, y, expanded);
    }
    TextEffect = savedEffect;
    canvas.SelectPen(platform::PenSpec{});
}

void DrawNorthNotes(platform::DeviceContext& canvas, int heightPx, const std::string& font) {
    const TframeDrawing& state = FrameDrawing;
    // The deviation is known only when both top corners of the latest frame could be converted.
    if (!state.deviationKnown || heightPx <= 0)
        return;
    const platform::CanvasRect& outer = state.outer;
    const int middle = (outer.top + outer.bottom) / 2;
    canvas.SetTextColour(state.graticuleColour);
    for (const bool west : {true, false}) {
        const double deviation = west ? state.deviationWest : state.deviationEast;
        // The western note reads upwards and the eastern one downwards, each placed just outside
        // its edge of the frame.
        Font(canvas, font, heightPx, west ? 900 : -900);
        canvas.SetTextAlign(platform::AlignCentre | platform::AlignBottom);
        const int edge = west ? outer.left : outer.right;
        canvas.TextOut(west ? edge - Rounded(0.4 * heightPx) : edge + Rounded(0.4 * heightPx), middle,
                       NorthNoteText(west, deviation));
        // The true-north arrow, turned from the grid's vertical by the deviation.
        const int cx = west ? edge + 3 * heightPx : edge - 3 * heightPx;
        const double angle = deviation * kPi / 180;
        const double half = 5.0 * heightPx;
        // The y part is negative because pixel rows grow downwards: a deviation of 0 gives (0,
        // -1), straight up, and a positive one leans to the right.
        const double ux = std::sin(angle), uy = -std::cos(angle); // towards true north
        Pen(canvas, 0, state.graticuleColour);
        const int nx = Rounded(cx + ux * half), ny = Rounded(middle + uy * half);
        Line(canvas, Rounded(cx - ux * half), Rounded(middle - uy * half), nx, ny);
        // The two strokes of the arrow head are the reversed direction turned 30 degrees to either
        // side. For an upright arrow and a height of 20 they end about 10 pixels to the side and
        // 17 below the tip.
        for (const double side : {-1.0, 1.0}) {
            const double turn = side * 30 * kPi / 180;
            const double bx = -(ux * std::cos(turn) - uy * std::sin(turn));
            const double by = -(ux * std::sin(turn) + uy * std::cos(turn));
            Line(canvas, nx, ny, Rounded(nx + bx * heightPx), Rounded(ny + by * heightPx));
        }
        const int escapement = Rounded(-900 + deviation * 10);
        Font(canvas, font, Rounded(0.6 * heightPx), escapement);
        canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
        canvas.TextOut(cx + heightPx / 10, middle, "T R U E   N O R T H");
    }
    canvas.SelectPen(platform::PenSpec{});
}

void DrawDateNote(platform::DeviceContext& canvas, int heightPx, const std::string& font, TDateTime date) {
    const std::string text = DateNoteText(date);
    if (text.empty())
        return;
    const platform::CanvasRect& outer = FrameDrawing.outer;
    Font(canvas, font, heightPx);
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignBaseline);
    // The baseline lies 0.4 of the text height above the frame, 8 pixels for a height of 20.
    canvas.TextOut((outer.left + outer.right) / 2, outer.top - Rounded(0.4 * heightPx), text);
}
