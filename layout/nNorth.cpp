// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nNorth.h"

#include "base/nFont.h"

#include <cmath>
#include <numbers>
#include <vector>

using platform::CanvasPoint;
using platform::DeviceContext;

namespace {

// Draws north points from polygons, circles, lines and text. DrawNorthPoint sets the pen, the text
// colour and the background mode, packs canvas, centre, radius and turn into a Design, and hands
// it to the function of the chosen design. Those functions give corners as unturned offsets from
// the centre, mostly fractions of the radius with y down, and Design turns and rounds them through
// TurnedNorthPoint. Fills and circles select their own brush, while outlines and lines use the pen
// set at the start.
const platform::ColourRef kBlack = platform::RgbColour(0, 0, 0);
const platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
const platform::ColourRef kMidGrey = platform::RgbColour(128, 128, 128);

struct Design {
    DeviceContext& canvas;
    double cx;
    double cy;
    double r;
    double turn;

    // The extra turn is added to that of the whole design, which lets Star draw one shape in four
    // directions.
    CanvasPoint At(double dx, double dy, double extraTurn = 0) const {
        return TurnedNorthPoint(cx, cy, dx, dy, turn + extraTurn);
    }
    void Fill(const std::vector<CanvasPoint>& points, platform::ColourRef colour) const {
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
        canvas.Polygon(points.data(), static_cast<int>(points.size()));
    }
    // The disc is filled white and covers what was drawn under it. It needs no turning, being the
    // same at every angle.
    void Circle(double radius) const {
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kWhite});
        canvas.Ellipse(static_cast<int>(std::lround(cx - radius)), static_cast<int>(std::lround(cy - radius)),
                       static_cast<int>(std::lround(cx + radius)),
                       static_cast<int>(std::lround(cy + radius)));
    }
    void Line(const CanvasPoint& from, const CanvasPoint& to) const {
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
    }
};

void DiscAndArrow(const Design& d) {
    d.Circle(d.r);
    // The nudges are canvas units on the rounded corners, which is why the arrow leans a little.
    CanvasPoint top = d.At(0, -d.r);
    CanvasPoint right = d.At(d.r, 0);
    top.x -= 2;
    right.x -= 4;
    // With radius 100 about (0, 0) and no turn, the corners are (-100, 0), (-2, -100) and (96, 0).
    d.Fill({d.At(-d.r, 0), top, right}, kBlack);
}

void Arrow(const Design& d) {
    // The fourth corner lies inside the head and notches its base: with radius 100 the corners are
    // (-50, -25), (0, -100), (50, -25) and (0, -50).
    d.Fill({d.At(-d.r / 2, -d.r / 4), d.At(0, -d.r), d.At(d.r / 2, -d.r / 4), d.At(0, -d.r / 2)}, kBlack);
    d.Line(d.At(0, d.r), d.At(0, -d.r));
}

void CompassRose(const Design& d) {
    d.Circle(d.r);
    // One tick for every 10 degrees, from 0.7 of the radius outwards. Every third reaches the rim,
    // the others stop at 0.85; m = 9 is a quarter turn and runs from (0.7 r, 0) to (r, 0).
    for (int m = 0; m < 36; ++m) {
        const double direction = m * std::numbers::pi / 18;
        const double outer = m % 3 == 0 ? d.r : 0.85 * d.r;
        d.Line(d.At(0.7 * d.r * std::sin(direction), -0.7 * d.r * std::cos(direction)),
               d.At(outer * std::sin(direction), -outer * std::cos(direction)));
    }
    // The inner disc comes after the ticks and before the cross and the arrow, because its white
    // fill would cover those two.
    d.Circle(0.7 * d.r);
    d.Line(d.At(0, -d.r), d.At(0, d.r));
    d.Line(d.At(-d.r, 0), d.At(d.r, 0));
    d.Fill({d.At(-0.2 * d.r, -0.3 * d.r), d.At(0, -0.7 * d.r), d.At(0.2 * d.r, -0.3 * d.r)}, kBlack);
}

void Star(const Design& d, bool bold, bool italic, const std::string& fontName, const std::string& letters) {
    const double quarter = std::numbers::pi / 2;
    // Each point of the star is two halves along its axis, white here and grey in the next loop. A
    // positive turn runs anticlockwise on the y-down canvas, so i = 0, 1, 2, 3 are north, west,
    // south and east.
    for (int i = 0; i < 4; ++i)
        d.Fill({d.At(0, 0, i * quarter), d.At(0, -0.6 * d.r, i * quarter),
                d.At(-0.15 * d.r, -0.15 * d.r, i * quarter), d.At(0, 0, i * quarter)},
               kWhite);
    for (int i = 0; i < 4; ++i)
        d.Fill({d.At(0, 0, i * quarter), d.At(0, -0.6 * d.r, i * quarter),
                d.At(0.15 * d.r, -0.15 * d.r, i * quarter), d.At(0, 0, i * quarter)},
               kMidGrey);
    // Indexes 0 to 3 are read below; with fewer letters the star stays without any.
    if (letters.size() < 4)
        return;
    // Radians to tenths of a degree: an angle of 90 arrives as a turn of minus half pi and gives
    // -900, so the letters lean with the star.
    const int escapement = static_cast<int>(std::lround(d.turn * 1800 / std::numbers::pi));
    d.canvas.SelectFont(
        MakeAngledFont(static_cast<int>(std::lround(d.r / 6)), escapement, bold, italic, fontName));
    // The letters come in the order north, east, south, west, hence the indexes 0, 2, 1, 3. Each
    // alignment lets the letter grow away from the star, and r / 12, half the font size of r / 6,
    // raises the side letters to the middle of their points.
    const struct {
        char letter;
        unsigned align;
        double dx;
        double dy;
    } placed[] = {
        {letters[0], platform::AlignCentre | platform::AlignBottom, -0.02 * d.r, -0.6 * d.r},
        {letters[2], platform::AlignCentre | platform::AlignTop, -0.02 * d.r, 0.62 * d.r},
        {letters[1], platform::AlignLeft | platform::AlignTop, 0.63 * d.r, -d.r / 12},
        {letters[3], platform::AlignRight | platform::AlignTop, -0.65 * d.r, -d.r / 12},
    };
    for (const auto& each : placed) {
        d.canvas.SetTextAlign(each.align);
        const CanvasPoint at = d.At(each.dx, each.dy);
        d.canvas.TextOut(at.x, at.y, std::string(1, each.letter));
    }
}

void Word(const Design& d, bool bold, bool italic, const std::string& fontName, const std::string& word) {
    const int escapement = static_cast<int>(std::lround(d.turn * 1800 / std::numbers::pi));
    d.canvas.SelectFont(
        MakeAngledFont(static_cast<int>(std::lround(d.r / 2)), escapement, bold, italic, fontName));
    d.canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    // The centre is the fixed point of the turn, so the anchor needs no turning; only the font
    // carries the angle.
    d.canvas.TextOut(static_cast<int>(std::lround(d.cx)), static_cast<int>(std::lround(d.cy)), word);
}

} // namespace

// The direction is measured from the positive y axis, which is why dx takes the sine and dy the
// cosine. For (0, -100) and a turn of minus half pi it is pi, then half pi, giving (100, 0): the
// top corner moves to the right, clockwise on a y-down canvas.
CanvasPoint TurnedNorthPoint(double centreX, double centreY, double dx, double dy, double turn) {
    if (turn != 0) {
        const double distance = std::hypot(dx, dy);
        const double direction = std::atan2(dx, dy) + turn;
        dx = distance * std::sin(direction);
        dy = distance * std::cos(direction);
    }
    return CanvasPoint{static_cast<int>(std::lround(centreX + dx)),
                       static_cast<int>(std::lround(centreY + dy))};
}

void DrawNorthPoint(DeviceContext& canvas, int design, bool bold, double centreX, double centreY,
                    double radius, double angle, bool italic, const std::string& fontName,
                    const std::string& word, const std::string& letters) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, kBlack});
    canvas.SetTextColour(kBlack);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kWhite});
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const Design d{canvas, centreX, centreY, radius, -angle * std::numbers::pi / 180};
    switch (design) {
    case 0:
        DiscAndArrow(d);
        Word(d, bold, italic, fontName, word);
        break;
    case 1:
        Arrow(d);
        Word(d, bold, italic, fontName, word);
        break;
    case 2:
        CompassRose(d);
        break;
    case 3:
        Star(d, bold, italic, fontName, letters);
        break;
    default:
        // The empty brush replaces the white one selected above, so the square is an outline and
        // what lies under it stays visible.
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, kWhite});
        canvas.Rectangle(
            static_cast<int>(std::lround(centreX - radius)), static_cast<int>(std::lround(centreY - radius)),
            static_cast<int>(std::lround(centreX + radius)), static_cast<int>(std::lround(centreY + radius)));
        break;
    }
    // Star and Word leave alignments of their own. The pen, brush, font, text colour and
    // background mode stay as last selected.
    canvas.SetTextAlign(platform::AlignLeft);
}
