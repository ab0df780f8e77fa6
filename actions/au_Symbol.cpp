// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/au_Symbol.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace au_Symbol {

namespace {

// Draws a point symbol, chosen by a numeric code, on a canvas at a pixel position, size and angle.
// Draw is the way in: it deals with tiny sizes, the narrowed arrows and code 0 itself, and
// otherwise selects pen, brush and mixing before it hands over to DrawShape. DrawShape splits a
// group code into three smaller calls back to Draw, or takes outlines in symbol units and lets a
// Placement turn them into pixels. The pen width, colours, width percent and flip are read from
// the Tsymbol object, so they must be set before Draw. What is selected on the canvas is not put
// back afterwards.
constexpr double kPi = std::numbers::pi;

// A point of an outline in symbol units: along the symbol's axis and across it.
struct Unit {
    double along;
    double across;
};
using Stroke = std::vector<Unit>;
using Strokes = std::vector<Stroke>;

// Where symbol units land on the canvas for one drawing.
struct Placement {
    // The pixel that the symbol origin (0, 0) falls on; turning, narrowing and flipping happen
    // about it.
    int x;
    int y;
    double size;
    // The cosine and sine of the angle are kept rather than the angle, so they are worked out once
    // per drawing and not once per point.
    double cosine;
    double sine;
    // A share, not a percentage: 1.0 leaves the width alone and 0.5 halves it.
    double widthScale;
    bool flip;

    // Across is narrowed first, then the point is turned, then along is negated for a flip, and
    // only the final offsets are rounded. Because the narrowing comes before the turn, a narrowed
    // symbol keeps its shape at any angle. Because the flip comes after it, the same angle turns a
    // flipped symbol the other way on the screen. With size 20 at (100, 100) and angle 0, the
    // point (0.5, 0) lands at (100, 110), or at (100, 90) when flipped.
    platform::CanvasPoint Pixel(const Unit& point) const {
        const double across = point.across * widthScale;
        double along = point.along * cosine - across * sine;
        const double turnedAcross = point.along * sine + across * cosine;
        if (flip)
            along = -along;
        // The turned across value goes to x and the along value to y; swapping them would lay the
        // symbols on their side.
        return {x + static_cast<int>(std::lround(turnedAcross * size)),
                y + static_cast<int>(std::lround(along * size))};
    }
    // Keeps the order and number of the points, so an outline that ends on its first point is
    // still closed in pixels.
    std::vector<platform::CanvasPoint> Pixels(const Stroke& stroke) const {
        std::vector<platform::CanvasPoint> points;
        points.reserve(stroke.size());
        for (const Unit& point : stroke)
            points.push_back(Pixel(point));
        return points;
    }
};

// A ring of the radius about the centre, closed: steps + 1 points from the along-axis round.
Stroke Ring(double radius, int steps, double centreAlong = 0, double centreAcross = 0) {
    Stroke ring;
    // The loop includes k = steps, which comes back to the start. A polyline does not close
    // itself, so without this extra point a hollow ring would miss its last edge. With 24 steps
    // there are 25 points, 15 degrees apart.
    for (int k = 0; k <= steps; ++k) {
        const double turn = 2 * kPi * k / steps;
        ring.push_back({centreAlong + radius * std::cos(turn), centreAcross + radius * std::sin(turn)});
    }
    return ring;
}

Stroke Star() {
    Stroke star;
    for (int k = 0; k <= 10; ++k) {
        const double radius = k % 2 == 0 ? 0.5 : 0.25;
        const double turn = k * 36 * kPi / 180;
        star.push_back({radius * std::cos(turn), radius * std::sin(turn)});
    }
    return star;
}

// The mirror image about the along-axis, walked backwards, so that half an outline followed
// by its mirror makes a closed symmetric outline.
Stroke MirroredBack(const Stroke& half) {
    Stroke mirror;
    // Walking backwards makes the mirror start opposite the point where the half ended. A half
    // that ends at (-0.383, 0.03) is followed by (-0.383, -0.03); walked forwards, the outline
    // would cross over itself.
    for (auto point = half.rbegin(); point != half.rend(); ++point)
        mirror.push_back({point->along, -point->across});
    return mirror;
}

// Stretches about the origin, separately in the two directions, and leaves the original untouched.
Stroke Scaled(const Stroke& stroke, double alongScale, double acrossScale) {
    Stroke scaled;
    for (const Unit& point : stroke)
        scaled.push_back({point.along * alongScale, point.across * acrossScale});
    return scaled;
}

// The aircraft of the airstrip seen from above: nose, one side, tail, the other side.
Stroke Aircraft() {
    // One side only, listed from nose to tail. The points on the axis are left out, since
    // mirroring would double them.
    const Stroke side{{0.35, 0.03},  {0.264, 0.04}, {0.075, 0.5},   {0.012, 0.497}, {0.093, 0.045},
                      {-0.29, 0.04}, {-0.33, 0.15}, {-0.383, 0.15}, {-0.383, 0.03}};
    // The nose opens and closes the outline, and the tail sits on the axis between the two sides:
    // 1 + 9 + 1 + 9 + 1 = 21 points.
    Stroke outline{{0.421, 0}};
    outline.insert(outline.end(), side.begin(), side.end());
    outline.push_back({-0.421, 0});
    const Stroke other = MirroredBack(side);
    outline.insert(outline.end(), other.begin(), other.end());
    outline.push_back({0.421, 0});
    return outline;
}

// A sword from its point to its hilt: a slim blade, a cross guard and a rounded grip end.
Stroke Sword(Unit point, Unit hilt) {
    const double alongStep = hilt.along - point.along;
    const double acrossStep = hilt.across - point.across;
    // The length divides both steps below, so the point and the hilt must not coincide.
    const double length = std::hypot(alongStep, acrossStep);
    const Unit axis{alongStep / length, acrossStep / length};
    // The axis turned by a quarter turn, still of length 1, so an offset along it is a true
    // distance in symbol units.
    const Unit side{-axis.across, axis.along};
    // Share runs from 0 at the point to 1 at the hilt, while offset is the distance sideways from
    // the middle line. Lengths therefore grow with the sword but widths do not: the blade is 0.05
    // wide however far apart the two ends are.
    const auto at = [&](double share, double offset) {
        return Unit{point.along + alongStep * share + side.along * offset,
                    point.across + acrossStep * share + side.across * offset};
    };
    // Goes up one side to the hilt and back down the other with the offsets negated. The guard is
    // the step out to 0.08 between shares 0.72 and 0.76.
    return {at(0, 0),        at(0.08, 0.025), at(0.72, 0.025),  at(0.72, 0.08),  at(0.76, 0.08),
            at(0.76, 0.02),  at(0.97, 0.02),  at(1.0, 0),       at(0.97, -0.02), at(0.76, -0.02),
            at(0.76, -0.08), at(0.72, -0.08), at(0.72, -0.025), at(0.08, -0.025)};
}

// Gives the strokes of one pictogram, in symbol units and before any turn. DrawShape draws them
// one by one as open lines, so an outline that should look closed has to repeat its first point,
// and nothing in a pictogram is filled. The codes handled here must agree with IsPictogram.
Strokes Pictogram(int code) {
    switch (code) {
    case 100:
        // The first stroke stays open between across -0.165 and 0.134, and the second runs along
        // the axis through that gap.
        return {{{-0.243, -0.165}, {-0.274, -0.3}, {-0.25, -0.42}, {-0.15, -0.492}, {-0.03, -0.47},
                 {0.05, -0.49},    {0.16, -0.45},  {0.24, -0.36},  {0.33, -0.33},   {0.4, -0.24},
                 {0.44, -0.13},    {0.456, -0.03}, {0.44, 0.06},   {0.456, 0.15},   {0.41, 0.26},
                 {0.33, 0.33},     {0.25, 0.4},    {0.15, 0.48},   {0.04, 0.504},   {-0.06, 0.47},
                 {-0.15, 0.49},    {-0.23, 0.42},  {-0.274, 0.33}, {-0.26, 0.24},   {-0.25, 0.18},
                 {-0.243, 0.134}},
                {{-0.219, 0}, {-0.501, 0}}};
    case 102:
        return {{{0.496, 0}, {-0.501, 0}},
                {{0.5, 0}, {0.291, 0.169}, {0.22, 0.268}},
                {{0.5, 0}, {0.294, -0.162}, {0.222, -0.27}},
                {{0.027, 0}, {-0.198, 0.181}, {-0.285, 0.338}},
                {{0.023, 0}, {-0.196, -0.181}, {-0.285, -0.338}}};
    case 104:
        return {{{-0.09, -0.49}, {-0.14, -0.46}}, {{-0.02, -0.39}, {-0.1, -0.36}},
                {{0.05, -0.27}, {-0.06, -0.245}}, {{0.11, -0.135}, {-0.03, -0.12}},
                {{0.14, 0}, {-0.004, 0}},         {{0.11, 0.135}, {-0.03, 0.12}},
                {{0.05, 0.26}, {-0.06, 0.235}},   {{-0.02, 0.38}, {-0.1, 0.35}},
                {{-0.09, 0.48}, {-0.14, 0.45}}};
    case 106:
        return {{{-0.079, -0.498}, {-0.079, -0.25}, {-0.034, -0.195}},
                {{-0.06, 0},
                 {-0.03, 0.06},
                 {0, 0.12},
                 {-0.01, 0.2},
                 {-0.04, 0.281},
                 {-0.066, 0.35},
                 {-0.066, 0.501}},
                {{0.032, -0.25},
                 {0.12, -0.24},
                 {0.19, -0.19},
                 {0.22, -0.12},
                 {0.2, -0.05},
                 {0.14, 0},
                 {0.17, 0.06},
                 {0.18, 0.14},
                 {0.15, 0.22},
                 {0.08, 0.27},
                 {0, 0.281},
                 {-0.05, 0.25},
                 {-0.06, 0.17},
                 {-0.055, 0.08},
                 {-0.047, 0.012}}};
    case 108:
        return {{{0, -0.325}, {0, -0.15}, {0, 0}, {0, 0.18}, {0, 0.362}},
                {{0, 0}, {0.176, 0.1}},
                {{0, 0}, {0.167, -0.085}},
                {{0, -0.15}, {0.12, -0.22}},
                {{0, 0.18}, {0.13, 0.25}},
                {{0, -0.25}, {0.08, -0.31}},
                {{0, 0.28}, {0.09, 0.34}},
                {{-0.06, 0.03}, {-0.06, 0.338}},
                {{-0.18, -0.427}, {-0.18, -0.149}},
                {{-0.252, -0.386}, {-0.252, -0.212}}};
    case 110:
        return {{{-0.5, -0.308},
                 {-0.118, -0.195},
                 {0.46, -0.024},
                 {-0.118, 0.17},
                 {-0.5, 0.299},
                 {-0.118, -0.195},
                 {-0.118, 0.17},
                 {-0.5, -0.308}},
                {{-0.5, -0.345}, {-0.5, 0.345}},
                {{0.5, -0.024}, {0.46, 0.012}, {0.419, -0.024}, {0.46, -0.059}, {0.5, -0.024}}};
    case 111:
        return {{{-0.5, -0.435}, {-0.5, 0.435}},
                {{-0.5, -0.377},
                 {-0.45, -0.27},
                 {-0.3, -0.23},
                 {0.222, -0.18},
                 {0.222, 0.18},
                 {-0.3, 0.23},
                 {-0.45, 0.27},
                 {-0.5, 0.377}},
                {{0.222, -0.1}, {0.3, -0.1}, {0.3, 0}, {0.3, 0.1}, {0.222, 0.1}, {0.222, -0.1}},
                {{0.3, -0.12}, {0.34, -0.08}, {0.384, 0}, {0.34, 0.08}, {0.3, 0.12}, {0.3, -0.12}},
                {{0.35, -0.15}, {0.42, -0.3}},
                {{0.4, -0.1}, {0.5, -0.2}},
                {{0.42, 0}, {0.5, 0}},
                {{0.4, 0.1}, {0.5, 0.2}},
                {{0.35, 0.15}, {0.42, 0.3}},
                {{-0.3, -0.05}, {-0.3, 0.05}},
                {{-0.1, -0.05}, {-0.1, 0.05}},
                {{0.1, -0.05}, {0.1, 0.05}}};
    case 112:
        return {{{-0.5, -0.247}, {-0.5, 0.326}},
                {{-0.5, -0.05},
                 {-0.3, -0.04},
                 {-0.1, -0.03},
                 {0.1, -0.02},
                 {0.247, -0.02},
                 {0.247, 0.02},
                 {0.1, 0.02},
                 {-0.1, 0.03},
                 {-0.3, 0.04},
                 {-0.5, 0.05}},
                {{-0.086, -0.25},
                 {-0.06, -0.27},
                 {0.1, -0.1},
                 {0.24, -0.03},
                 {0.27, 0},
                 {0.4, 0.12},
                 {0.5, 0.24},
                 {0.47, 0.26},
                 {0.3, 0.12},
                 {0.25, 0.03},
                 {0.1, -0.07},
                 {-0.086, -0.25}},
                {{0.4, 0.3}, {0.44, 0.33}, {0.48, 0.34}, {0.5, 0.33}},
                {{0.35, 0.3}, {0.38, 0.36}, {0.42, 0.4}},
                {{-0.02, -0.32}, {-0.06, -0.35}, {-0.1, -0.36}, {-0.14, -0.35}},
                {{0.03, -0.33}, {-0.01, -0.4}, {-0.06, -0.43}}};
    case 113: {
        // Hachures round a mound: long and short ones in turn.
        Strokes hachures;
        // There are 24 strokes at 15 degree steps, each lying on a ray from the centre. Even ones
        // run from 0.334 to 0.404 and odd ones from 0.275 to 0.531. The odd ones reach a little
        // past the usual half unit: at size 100 they end about 53 pixels from the position.
        for (int k = 0; k < 24; ++k) {
            const double turn = k * 15 * kPi / 180;
            const double inner = k % 2 == 0 ? 0.334 : 0.275;
            const double outer = k % 2 == 0 ? 0.404 : 0.531;
            hachures.push_back({{inner * std::cos(turn), inner * std::sin(turn)},
                                {outer * std::cos(turn), outer * std::sin(turn)}});
        }
        return hachures;
    }
    case 114:
        return {Aircraft()};
    case 115:
        // The aircraft is shrunk to fit inside the ring: its nose moves from 0.421 to 0.393 and
        // its wing tips from 0.5 to 0.452 across.
        return {Ring(0.5, 36), Scaled(Aircraft(), 0.393 / 0.421, 0.452 / 0.5)};
    case 116: {
        // Here the tail has no point on the axis. The mirror starts at (-0.452, -0.05), so the
        // edge from (-0.452, 0.05) closes the tail straight across.
        const Stroke side{{0.3, 0.07},   {0.22, 0.095}, {0.1, 0.095},  {0, 0.07},
                          {-0.08, 0.03}, {-0.4, 0.02},  {-0.452, 0.05}};
        Stroke body{{0.333, 0}};
        body.insert(body.end(), side.begin(), side.end());
        const Stroke other = MirroredBack(side);
        body.insert(body.end(), other.begin(), other.end());
        body.push_back({0.333, 0});
        return {Ring(0.5, 36), body, {{-0.083, -0.31}, {0.341, 0.31}}, {{0.413, -0.227}, {-0.155, 0.23}}};
    }
    case 117:
        return {{{-0.261, -0.5}, {-0.261, 0.5}},
                {{-0.3, -0.245}, {-0.3, 0.469}},
                {{-0.35, 0.206}, {-0.35, 0.374}},
                {{-0.261, -0.33}, {-0.116, -0.405}, {-0.116, 0.455}, {-0.261, 0.38}, {-0.261, -0.33}},
                {{-0.116, 0.455}, {-0.06, 0.48}},
                {{-0.116, -0.03}, {0.218, -0.03}, {0.218, 0.03}, {-0.116, 0.03}},
                {{0.218, -0.07}, {0.28, -0.07}, {0.28, 0.07}, {0.218, 0.07}, {0.218, -0.07}},
                {{0.28, -0.05}, {0.333, 0}, {0.28, 0.05}},
                {{0.25, -0.12}, {0.25, -0.22}},
                {{0.3, -0.11}, {0.36, -0.2}},
                {{0.34, -0.05}, {0.42, -0.1}},
                {{0.25, 0.12}, {0.25, 0.22}},
                {{0.3, 0.11}, {0.36, 0.2}},
                {{0.34, 0.05}, {0.42, 0.1}}};
    case 118:
        return {{{-0.25, -0.21},
                 {0.267, -0.21},
                 {0.422, -0.02},
                 {0.267, 0.19},
                 {-0.25, 0.19},
                 {-0.25, -0.01},
                 {-0.25, -0.21}},
                {{-0.25, -0.21},
                 {-0.35, -0.216},
                 {-0.471, -0.216},
                 {-0.471, 0},
                 {-0.471, 0.19},
                 {-0.35, 0.19},
                 {-0.25, 0.19},
                 {-0.25, -0.21}},
                {{0.23, 0.26}, {0.45, 0.49}, {0.47, 0.47}, {0.27, 0.24}, {0.23, 0.26}},
                {{-0.08, 0.28}, {-0.24, 0.5}, {-0.28, 0.48}, {-0.12, 0.26}, {-0.08, 0.28}},
                {{-0.08, -0.28}, {-0.26, -0.49}, {-0.3, -0.46}, {-0.12, -0.26}, {-0.08, -0.28}},
                {{0.23, -0.26}, {0.43, -0.5}, {0.47, -0.47}, {0.27, -0.24}, {0.23, -0.26}}};
    case 119:
        // The two swords differ only in the sign of across, so they mirror each other and cross on
        // the axis, at along about 0.03.
        return {Sword({0.246, -0.5}, {-0.16, 0.45}), Sword({0.246, 0.5}, {-0.16, -0.45})};
    case 120:
        return {{{-0.25, -0.25}, {-0.003, -0.003}, {-0.253, 0.247}},
                {{0, -0.247}, {0, 0.25}},
                {{0, 0}, {-0.5, 0}},
                {{0.497, -0.013}, {0.5, 0.003}}};
    case 121:
        return {{{0, 0.389}, {0, -0.5}},
                {{0.107, -0.392}, {0, -0.5}, {-0.107, -0.389}},
                {{0.107, 0.5}, {0, 0.392}, {-0.107, 0.5}},
                {{0.107, 0.386}, {0, 0.281}, {-0.107, 0.386}}};
    case 122:
        return {{{0.5, -0.002}, {-0.5, -0.002}}, {{0, -0.495}, {0, 0.495}}};
    case 123:
        // The bar ends where the rings begin: -0.39 + 0.11 is -0.28 and 0.391 - 0.11 is 0.281.
        return {Ring(0.11, 36, -0.39), Ring(0.11, 36, 0.391), {{0.282, 0}, {-0.281, 0}}};
    case 124:
        return {{{-0.498, -0.188},
                 {0.5, -0.002},
                 {-0.5, 0.19},
                 {-0.07, -0.108},
                 {-0.07, 0.107},
                 {-0.498, -0.188}},
                {{0.405, -0.1}, {0.264, -0.238}, {0.264, 0.238}, {0.405, 0.1}, {0.405, -0.1}},
                {{0.167, -0.1}, {0.055, -0.238}, {0.055, 0.238}, {0.167, 0.1}, {0.167, -0.1}}};
    case 125:
        return {{{0.496, 0.104}, {0, -0.393}, {-0.5, 0.107}, {0.004, -0.286}, {0.496, 0.104}},
                {{0.5, 0.389}, {0.29, -0.103}, {-0.496, 0.393}, {0.294, 0.004}, {0.5, 0.389}}};
    default:
        // An empty list draws nothing at all, unlike an unknown code in DrawShape, which gets a
        // circle.
        return {};
    }
}

bool IsPictogram(int code) {
    // Must list the same codes as the cases of Pictogram. A code missing here would be drawn as
    // the fallback circle, and one listed here without a case would draw nothing. The odd codes
    // 101 to 109 are absent because they are groups and are taken out earlier.
    return code == 100 || code == 102 || code == 104 || code == 106 || code == 108 ||
           (code >= 110 && code <= 125);
}

// The single symbol a group code repeats; 0 for codes that are no group.
int GroupMember(int code) {
    switch (code) {
    case 101:
    case 103:
    case 105:
    case 107:
    case 109:
        // A group code is one above its member, so 101 repeats 100 and 109 repeats 108. The result
        // is never 0 here, which lets the caller use it directly as a condition.
        return code - 1;
    default:
        return 0;
    }
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

void Tsymbol::Draw(TDC& canvas, int x, int y, int code, double size, double angle) {
    // This test comes before the code is looked at, so at such sizes even code 0 leaves a dot. It
    // also catches the members of small groups, which arrive here at 0.4 of the group's size: a
    // group of size 9 becomes three dots.
    if (size < 4) {
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, penColour});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fillColour});
        if (size >= 2)
            canvas.Rectangle(x - 1, y - 1, x + 1, y + 1);
        else
            canvas.SetPixel(x, y, penColour);
        return;
    }
    // Codes 10 to 12 are the arrow of code 9 at 75, 50 and 25 percent width. The percentage
    // replaces the caller's widthPercent for this one drawing instead of multiplying it, and is
    // put back so that the next symbol is not narrowed too.
    if (code >= 10 && code <= 12) {
        const int saved = widthPercent;
        widthPercent = code == 10 ? 75 : code == 11 ? 50 : 25;
        Draw(canvas, x, y, 9, size, angle);
        widthPercent = saved;
        return;
    }
    if (code == 0)
        return;
    const bool fourfold = code == 16 || code == 17 || code == 122;
    // The factor is applied before rounding, so a pen width of 1.4 gives 6 pixels for a fourfold
    // code, not 4. Thin pens are raised to 1 pixel.
    const int width = std::max(1, Rounded(fourfold ? penWidth * 4 : penWidth));
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, width, penColour});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fillColour});
    // Keeps the background visible around the character that code 14 writes.
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetMixMode(copyPen ? platform::MixCopyPen : platform::MixMergePen);
    DrawShape(canvas, x, y, code, size, angle);
}

// Relies on Draw having selected the pen, brush and mixing mode, and on the size being at least 4.
// Group codes are handled first, then codes with a shape of their own, then pictograms, and what
// is left becomes a circle.
void Tsymbol::DrawShape(TDC& canvas, int x, int y, int code, double size, double angle) {
    if (const int member = GroupMember(code)) {
        // The members sit at the left, below right and above right of the position, at 0.4 of the
        // size. For size 40 they are 16 in size, at (x - 10, y), (x + 5, y + 10) and (x + 10, y -
        // 10); code 109 puts the second one at y + 13. These offsets take no account of the angle:
        // it turns the members about their own positions, not the group as a whole.
        const double part = 0.4 * size;
        const int secondDown = code == 109 ? Rounded(size / 3) : Rounded(size / 4);
        // Goes through Draw and not DrawShape, so that small members become dots.
        Draw(canvas, x - Rounded(size / 4), y, member, part, angle);
        Draw(canvas, x + Rounded(size / 8), y + secondDown, member, part, angle);
        Draw(canvas, x + Rounded(size / 4), y - Rounded(size / 4), member, part, angle);
        return;
    }
    // These two are drawn half as large again, and the change must come before the Placement
    // copies the size. In groups 107 and 109 it happens in the members' own call, so a member ends
    // at 0.4 x 1.5 = 0.6 of the group's size.
    if (code == 106 || code == 108)
        size *= 1.5;
    // Dividing by 100.0 keeps the fraction; a whole-number division would turn 75 percent into 0.
    const Placement place{x, y, size, std::cos(angle), std::sin(angle), widthPercent / 100.0, flip};
    // Fills the inside with the current brush and draws the edge with the current pen.
    const auto fill = [&](const Stroke& outline) {
        const auto points = place.Pixels(outline);
        canvas.Polygon(points.data(), static_cast<int>(points.size()));
    };
    // Draws with the pen alone, so the background stays visible inside a hollow symbol.
    const auto line = [&](const Stroke& stroke) {
        const auto points = place.Pixels(stroke);
        canvas.Polyline(points.data(), static_cast<int>(points.size()));
    };
    const auto shape = [&](const Stroke& outline, bool solid) { solid ? fill(outline) : line(outline); };

    switch (code) {
    // Codes 1 to 8 come in pairs that share an outline: the odd code is filled and the even one
    // hollow.
    case 1:
    case 2:
        shape(Ring(0.5, 24), code == 1);
        return;
    case 3:
    case 4:
        shape({{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5}}, code == 3);
        return;
    case 5:
    case 6:
        // The corners lie 0.5 from the centre and 120 degrees apart, so the triangle turns about
        // its own middle.
        shape({{0.5, 0}, {-0.25, 0.433}, {-0.25, -0.433}, {0.5, 0}}, code == 5);
        return;
    case 7:
    case 8:
        shape(Star(), code == 7);
        return;
    case 9:
        // The tip is at along 0.5. Width percent narrows only the across values: at 50 percent the
        // head's half width falls from 0.5 to 0.25 and the shaft's from 0.25 to 0.125, while the
        // length stays.
        fill({{0.5, 0}, {0, 0.5}, {0, 0.25}, {-0.5, 0.25}, {-0.5, -0.25}, {0, -0.25}, {0, -0.5}, {0.5, 0}});
        return;
    case 13:
        fill({{0.5, 0}, {-0.2, 0.3}, {0, 0}, {-0.2, -0.3}, {0.5, 0}});
        return;
    case 14: {
        platform::FontSpec font;
        font.height = Rounded(1.4 * size);
        font.weight = 700;
        font.face = "Arial";
        // Escapement counts tenths of a degree, so an angle of pi / 2 becomes -900. The character
        // does not pass through the Placement, so flip and widthPercent have no effect on it.
        font.escapement = Rounded(-angle * 1800 / kPi);
        canvas.SelectFont(font);
        canvas.SetTextColour(penColour);
        canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
        // The text's top centre lies half its height above the position, along the text's own
        // up direction, so that the turned character stays centred on the position.
        const double half = canvas.TextExtent("?").height / 2.0;
        // Uses the rounded escapement, not the angle, so that the shift matches the direction the
        // font really has. At angle 0 the shift is straight up by half the height.
        const double turn = font.escapement * kPi / 1800;
        canvas.TextOut(x - Rounded(half * std::sin(turn)), y - Rounded(half * std::cos(turn)), "?");
        return;
    }
    case 16:
        // The outer disc is white whatever fillColour says, and the small inner disc takes the pen
        // colour. The brush is changed between the two fills; the fourfold pen stays and edges
        // both.
        canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
        fill(Ring(0.5, 24));
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, penColour});
        fill(Ring(0.1, 24));
        return;
    case 17:
        line({{0.5, -0.5}, {-0.5, 0.5}});
        line({{0.5, 0.5}, {-0.5, -0.5}});
        return;
    case 1000:
    case 1001: {
        Stroke tick{{0, -0.15},  {0.01, -0.07}, {0.1, -0.03}, {0.5, 0},
                    {0.1, 0.03}, {0.01, 0.07},  {0, 0.15},    {0, -0.15}};
        // The tick runs from the position out to 0.5 on one side only. Code 1001 negates along
        // before placement, which sends it the opposite way at any angle.
        if (code == 1001)
            for (Unit& point : tick)
                point.along = -point.along;
        fill(tick);
        return;
    }
    default:
        break;
    }
    if (IsPictogram(code)) {
        for (const Stroke& stroke : Pictogram(code))
            line(stroke);
        return;
    }
    // The circle comes straight from the size, so angle, flip and widthPercent do not change it.
    // Code 15, for one, ends up here.
    const int radius = Rounded(size / 2);
    canvas.Ellipse(x - radius, y - radius, x + radius, y + radius);
}

} // namespace au_Symbol
