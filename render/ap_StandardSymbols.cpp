// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ap_StandardSymbols.h"

#include "base/af_Base.h"

#include <cmath>

using platform::CanvasPoint;

namespace {

// Draws the built-in point symbols from shapes held as lists of x, y pairs in the unit square.
// Draw chooses the way by code: a group calls Draw again for three smaller members, the question
// mark goes to DrawChar, and the rest select pen, brush and modes, run DrawShape and put the old
// settings back. DrawShape looks among its own marks first and then asks Pictogram for strokes.
// The points pass through Place, which reads the centre, size and rotation that Draw stored in the
// object, so the private drawing methods work only while a Draw is under way.
constexpr double kPi = 3.14159265358979323846;

using Run = std::vector<double>; // x0, y0, x1, y1, ...
using Runs = std::vector<Run>;

// In the default rounding mode halves go to the even neighbour (2.5 becomes 2, 3.5 becomes 4),
// alike on both sides of zero, so symmetrical shapes stay symmetrical.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Angles start at positive y and run towards positive x, which is why the sine gives x. There are
// segments + 1 points: on a full turn the last falls on the first and closes the outline. With 24
// segments, k = 6 is 90 degrees and gives (cx + radius, cy).
Run CirclePoints(double cx, double cy, double radius, int segments, double fromDegrees = 0,
                 double toDegrees = 360) {
    Run points;
    for (int k = 0; k <= segments; ++k) {
        const double angle = (fromDegrees + (toDegrees - fromDegrees) * k / segments) * kPi / 180;
        points.push_back(cx + radius * std::sin(angle));
        points.push_back(cy + radius * std::cos(angle));
    }
    return points;
}

// Corners 36 degrees apart, tips on even k and notches on odd k. The eleventh point, k = 10, is at
// 360 degrees and returns to the first tip, which closes the star for Outline.
Run Star() {
    Run points;
    for (int k = 0; k <= 10; ++k) {
        const double angle = k * 36 * kPi / 180;
        const double radius = k % 2 == 0 ? 0.5 : 0.25;
        points.push_back(radius * std::sin(angle));
        points.push_back(radius * std::cos(angle));
    }
    return points;
}

// The stroked pictograms, in the unit square with y upwards.
const Runs& Pictogram(int code) {
    // The tables are built once, on the first call, and last as long as the program, so the
    // returned reference stays valid. A code without a drawing gets this empty list, the sign for
    // DrawShape to draw its plain circle.
    static const Runs kNone;
    static const Runs kDeciduous = [] {
        // A crown of 24 strokes round its upper part and a trunk to the bottom edge.
        Runs runs{CirclePoints(0, 0.1, 0.35, 24, -150, 150), {0, -0.2, 0, -0.5}};
        return runs;
    }();
    static const Runs kConiferous{{0, 0.5, 0, -0.5},
                                  {-0.15, 0.2, 0, 0.35, 0.15, 0.2},
                                  {-0.25, -0.05, 0, 0.15, 0.25, -0.05},
                                  {-0.35, -0.3, 0, -0.05, 0.35, -0.3}};
    static const Runs kPasture{
        {-0.4, -0.3, -0.45, -0.1}, {-0.35, -0.3, -0.35, -0.05}, {-0.3, -0.3, -0.25, -0.1},
        {-0.05, 0.1, -0.1, 0.3},   {0, 0.1, 0, 0.35},           {0.05, 0.1, 0.1, 0.3},
        {0.3, -0.3, 0.25, -0.1},   {0.35, -0.3, 0.35, -0.05},   {0.4, -0.3, 0.45, -0.1}};
    static const Runs kRock{
        {-0.5, -0.3, -0.35, 0.05, -0.2, 0.25, 0, 0.4, 0.15, 0.3, 0.3, 0.1, 0.4, -0.1, 0.5, -0.3, -0.5, -0.3},
        {-0.2, 0.25, -0.05, 0, 0.1, -0.3, 0.15, 0.3},
        {0.3, 0.1, 0.2, -0.1, 0.25, -0.3}};
    static const Runs kMarsh{{-0.5, -0.3, -0.1, -0.3}, {0.1, -0.3, 0.5, -0.3},    {-0.35, -0.1, 0.35, -0.1},
                             {-0.2, 0.1, 0.2, 0.1},    {-0.3, -0.1, -0.35, 0.15}, {-0.15, -0.1, -0.15, 0.25},
                             {0, -0.1, 0, 0.35},       {0.15, -0.1, 0.15, 0.25},  {0.3, -0.1, 0.35, 0.15},
                             {-0.05, 0.3, 0.05, 0.3}};
    static const Runs kRadioTower{
        {-0.25, -0.5, 0, 0.3, 0.25, -0.5}, {-0.15, -0.2, 0.15, -0.2}, CirclePoints(0, 0.38, 0.08, 12)};
    static const Runs kLighthouse{
        {-0.15, -0.5, -0.1, 0.2},  {0.15, -0.5, 0.1, 0.2},  {-0.2, -0.5, 0.2, -0.5},
        {-0.12, 0.2, 0.12, 0.2},   {-0.12, 0.2, -0.1, 0.3}, {0.12, 0.2, 0.1, 0.3},
        {-0.1, 0.3, 0.1, 0.3},     {0, 0.3, 0, 0.4},        {-0.2, 0.3, -0.45, 0.4},
        {-0.2, 0.25, -0.45, 0.15}, {0.2, 0.3, 0.45, 0.4},   {0.2, 0.25, 0.45, 0.15}};
    static const Runs kWindGenerator{
        {0, -0.5, 0, 0.1},    {-0.1, -0.5, 0.1, -0.5},   {0, 0.1, 0, 0.5},         {0, 0.1, 0.4, -0.1},
        {0, 0.1, -0.4, -0.1}, {-0.05, 0.15, 0.05, 0.15}, {-0.05, 0.05, 0.05, 0.05}};
    static const Runs kMound = [] {
        Runs runs;
        for (int k = 0; k < 24; ++k) {
            // Dividing by 23 rather than 24 puts the first and last of the 24 strokes exactly at
            // -90 and 90 degrees.
            const double angle = (-90 + k * 180.0 / 23) * kPi / 180;
            const double x = 0.38 * std::sin(angle), y = 0.38 * std::cos(angle) - 0.3;
            // The outer end lies a quarter further from the centre (0, -0.3), so y is stretched
            // about -0.3 and not about 0. For k = 0 the stroke runs from (-0.38, -0.3) to (-0.475,
            // -0.3).
            runs.push_back({x, y, x * 1.25, y + (y + 0.3) * 0.25});
        }
        return runs;
    }();
    static const Runs kAirstrip{{-0.1, -0.5, -0.1, -0.1, -0.45, -0.1,  -0.45, 0.1,   -0.1,  0.1,  -0.1,
                                 0.5,  0.1,  0.5,  0.1,  0.1,   0.45,  0.1,   0.45,  -0.1,  0.1,  -0.1,
                                 0.1,  -0.5, 0.05, -0.5, 0.05,  -0.45, -0.05, -0.45, -0.05, -0.5, -0.1,
                                 -0.5, -0.1, -0.5, -0.1, -0.5,  -0.1,  -0.5,  -0.1,  -0.5}};
    static const Runs kAirport{CirclePoints(0, 0, 0.3, 24), {-0.5, 0, 0.5, 0}};
    static const Runs kHeliport{
        CirclePoints(0, 0, 0.45, 24), {-0.2, -0.25, -0.2, 0.25}, {0.2, -0.25, 0.2, 0.25}, {-0.2, 0, 0.2, 0}};
    static const Runs kLightship{{-0.45, -0.2, -0.3, -0.4, 0.3, -0.4, 0.45, -0.2, -0.45, -0.2},
                                 {0, -0.2, 0, 0.3},
                                 {-0.1, 0.3, 0.1, 0.3},
                                 {-0.1, 0.3, 0, 0.4, 0.1, 0.3},
                                 {-0.15, 0.35, -0.4, 0.45},
                                 {-0.15, 0.3, -0.4, 0.25},
                                 {0.15, 0.35, 0.4, 0.45},
                                 {0.15, 0.3, 0.4, 0.25},
                                 {-0.3, -0.3, -0.2, -0.3},
                                 {-0.05, -0.3, 0.05, -0.3},
                                 {0.2, -0.3, 0.3, -0.3},
                                 {-0.5, -0.5, -0.3, -0.45},
                                 {-0.1, -0.5, 0.1, -0.5},
                                 {0.3, -0.45, 0.5, -0.5}};
    static const Runs kWindmill{{-0.2, -0.5, -0.12, 0.1, 0.12, 0.1, 0.2, -0.5, -0.2, -0.5},
                                {0, 0.15, 0.35, 0.5},
                                {0, 0.15, -0.35, 0.5},
                                {0, 0.15, 0.35, -0.2},
                                {0, 0.15, -0.35, -0.2},
                                {-0.05, -0.5, -0.05, -0.35, 0.05, -0.35, 0.05, -0.5}};
    static const Runs kBattle{{-0.4, -0.4, 0.4, 0.4}, {0.4, -0.4, -0.4, 0.4}};
    static const Runs kBenchmark{{-0.4, -0.35, 0, 0.35, 0.4, -0.35},
                                 {0, -0.35, 0, 0.35},
                                 {-0.5, -0.35, 0.5, -0.35},
                                 {-0.1, 0, 0.1, 0}};
    static const Runs kFlowArrow{{0, -0.5, 0, 0.5},
                                 {-0.2, 0.2, 0, 0.5, 0.2, 0.2},
                                 {-0.15, -0.2, 0, -0.05, 0.15, -0.2},
                                 {-0.15, -0.45, 0, -0.3, 0.15, -0.45}};
    static const Runs kCross{{0, 0.5, 0, -0.5}, {-0.495, 0, 0.495, 0}};
    static const Runs kBoundaryPost{{-0.1, -0.5, -0.1, 0.35, 0, 0.5, 0.1, 0.35, 0.1, -0.5, -0.1, -0.5},
                                    {-0.3, -0.5, 0.3, -0.5},
                                    {-0.1, 0.1, 0.1, 0.1}};
    static const Runs kPylon{{-0.3, -0.5, 0, 0.5, 0.3, -0.5},
                             {-0.45, 0.25, 0.45, 0.25},
                             {-0.2, -0.2, 0.2, 0.1, -0.12, 0.1, 0.2, -0.2}};
    static const Runs kFlowDirection{{-0.5, 0, 0.4, 0}, {0.2, 0.15, 0.45, 0, 0.2, -0.15}};
    switch (code) {
    case 100:
        return kDeciduous;
    case 102:
        return kConiferous;
    case 104:
        return kPasture;
    case 106:
        return kRock;
    case 108:
        return kMarsh;
    case 110:
        return kRadioTower;
    case 111:
        return kLighthouse;
    case 112:
        return kWindGenerator;
    case 113:
        return kMound;
    case 114:
        return kAirstrip;
    case 115:
        return kAirport;
    case 116:
        return kHeliport;
    case 117:
        return kLightship;
    case 118:
        return kWindmill;
    case 119:
        return kBattle;
    case 120:
        return kBenchmark;
    case 121:
        return kFlowArrow;
    case 122:
        return kCross;
    case 123:
        return kBoundaryPost;
    case 124:
        return kPylon;
    case 125:
        return kFlowDirection;
    default:
        return kNone;
    }
}

// Each group code is one above the code of its member: 101 shows 100 three times. No member is
// itself a group, so the recursion in Draw ends after one step.
bool IsGroup(int code) {
    return code == 101 || code == 103 || code == 105 || code == 107 || code == 109;
}

} // namespace

CanvasPoint TstandardSymbol::Place(double px, double py) const {
    // With x given first, atan2 counts the direction from positive y towards positive x, as
    // CirclePoints does, and adding the rotation turns clockwise with y up. A quarter turn takes
    // (0, 0.5) to (0.5, 0).
    if (m_rotation != 0) {
        const double radius = std::hypot(px, py);
        const double direction = std::atan2(px, py) + m_rotation;
        px = radius * std::sin(direction);
        py = radius * std::cos(direction);
    }
    // Mirroring has to follow the turn. Done first, it would reverse the sense of the rotation,
    // and (0, 0.5) after a quarter turn would land at (-0.5, 0).
    if (flip)
        py = -py;
    // Only the offset is rounded before the whole-pixel centre is added, so the symbol has the
    // same pixels wherever it stands. At size 20 with flip on and no rotation, (0, 0.5) becomes
    // (m_x, m_y - 10).
    return CanvasPoint{Rounded(px * m_size) + m_x, Rounded(py * m_size) + m_y};
}

void TstandardSymbol::Filled(const std::vector<double>& xy) {
    m_pending.clear();
    // Testing k + 1 leaves out a lone last coordinate and copes with an empty list, where size() -
    // 1 would wrap round.
    for (size_t k = 0; k + 1 < xy.size(); k += 2)
        m_pending.push_back(Place(xy[k], xy[k + 1]));
    m_canvas->Polygon(m_pending.data(), static_cast<int>(m_pending.size()));
}

void TstandardSymbol::Outline(const std::vector<double>& xy) {
    m_pending.clear();
    for (size_t k = 0; k + 1 < xy.size(); k += 2)
        m_pending.push_back(Place(xy[k], xy[k + 1]));
    m_canvas->Polyline(m_pending.data(), static_cast<int>(m_pending.size()));
}

void TstandardSymbol::Runs(const std::vector<std::vector<double>>& runs) {
    for (const Run& run : runs) {
        if (run.size() < 4)
            continue;
        const CanvasPoint first = Place(run[0], run[1]);
        m_canvas->MoveTo(first.x, first.y);
        for (size_t k = 2; k + 1 < run.size(); k += 2) {
            const CanvasPoint next = Place(run[k], run[k + 1]);
            m_canvas->LineTo(next.x, next.y);
        }
    }
}

void TstandardSymbol::Circle(double cx, double cy, double radius) {
    // Round the placed centre: turning the corners of its square would flatten a turned circle
    // into a line.
    const CanvasPoint centre = Place(cx, cy);
    const int r = Rounded(radius * m_size);
    m_canvas->Ellipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
}

// The closed marks repeat their first point at the end, because Outline draws an open polyline and
// would otherwise leave out the last side.
void TstandardSymbol::DrawShape(int code) {
    static const Run kSquare{-0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5, -0.5, -0.5};
    static const Run kTriangle{0, 0.5, 0.433, -0.25, -0.433, -0.25, 0, 0.5};
    static const Run kArrow{0, 0.5, 0.5, 0, 0.25, 0, 0.25, -0.5, -0.25, -0.5, -0.25, 0, -0.5, 0, 0, 0.5};
    static const Run kArrowHead{0, 0.5, 0.3, -0.2, 0, 0, -0.3, -0.2, 0, 0.5};
    static const Run kEmbankment{-0.15, 0,   -0.07, 0.01, -0.03, 0.1, 0,     0.5,
                                 0.03,  0.1, 0.07,  0.01, 0.15,  0,   -0.15, 0};
    static const Run kCircle = CirclePoints(0, 0, 0.5, 24);
    static const Run kStar = Star();
    switch (code) {
    case 1:
        Filled(kCircle);
        return;
    case 2:
        Outline(kCircle);
        return;
    case 3:
        Filled(kSquare);
        return;
    case 4:
        Outline(kSquare);
        return;
    case 5:
        Filled(kTriangle);
        return;
    case 6:
        Outline(kTriangle);
        return;
    case 7:
        Filled(kStar);
        return;
    case 8:
        Outline(kStar);
        return;
    case 9:
        Filled(kArrow);
        return;
    case 13:
        Filled(kArrowHead);
        return;
    case 16: {
        // The brush chosen by Draw is kept and put back after both discs. The white disc must come
        // first or it would cover the dot. At size 50 the radii are 25 and 5.
        const platform::BrushSpec brush = m_canvas->SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
        Circle(0, 0, 0.5);
        m_canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, penColour});
        Circle(0, 0, 0.1);
        m_canvas->SelectBrush(brush);
        return;
    }
    case 17:
        Runs({{-0.5, 0.5, 0.5, -0.5}, {0.5, 0.5, -0.5, -0.5}});
        return;
    case 1000:
        Filled(kEmbankment);
        return;
    case 1001: {
        // Works on a copy, since the static table serves later draws too. Only the y values, at
        // the odd places, change sign, so the tip moves from (0, 0.5) to (0, -0.5).
        Run reversed = kEmbankment;
        for (size_t k = 1; k < reversed.size(); k += 2)
            reversed[k] = -reversed[k];
        Filled(reversed);
        return;
    }
    default:
        break;
    }
    // The type is written out because inside the class the name Runs means the method, not the
    // alias above.
    const std::vector<std::vector<double>>& runs = Pictogram(code);
    if (!runs.empty()) {
        Runs(runs);
        return;
    }
    // Every other code: a filled circle as wide as the size.
    Circle(0, 0, 0.5);
}

void TstandardSymbol::Draw(platform::DeviceContext& canvas, int x, int y, double size, double rotation,
                           int code) {
    if (code == 0)
        return;
    // Groups are settled before any field is stored, since each inner Draw sets the fields and the
    // canvas for itself and clears m_canvas at its end.
    if (IsGroup(code)) {
        const double third = code == 109 ? size / 3 : size / 4;
        const int member = code - 1;
        // These are offsets on the canvas, not design points: rotation and flip act on each member
        // about its own centre and leave the arrangement alone. Code 101 at size 40 puts code 100
        // at size 16 on (x - 10, y), (x + 5, y + 10) and (x + 10, y - 10).
        const CanvasPoint places[] = {{Rounded(x - size / 4), y},
                                      {Rounded(x + size / 8), Rounded(y + third)},
                                      {Rounded(x + size / 4), Rounded(y - size / 4)}};
        for (const CanvasPoint& place : places)
            Draw(canvas, place.x, place.y, 0.4 * size, rotation, member);
        return;
    }
    if (code == 14) {
        DrawChar(canvas, x, y, size, rotation, "?", "Arial");
        return;
    }
    m_canvas = &canvas;
    m_x = x;
    m_y = y;
    m_size = size;
    m_rotation = rotation;
    const bool heavy = code == 16 || code == 17 || code == 122;
    // A pen is at least one pixel wide, however small lineWidth is: 0.3 would round to 0. With
    // lineWidth 1 the heavy codes get a pen of 4.
    const int penWidth = std::max(1, Rounded((heavy ? 4 : 1) * lineWidth));
    const platform::PenSpec pen =
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, penWidth, penColour});
    const platform::BrushSpec brush =
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fillColour});
    const platform::BackgroundMode background =
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const int mix = canvas.SetMixMode(platform::MixCopyPen);
    DrawShape(code);
    // The settings go back in the reverse order of their selection, so the caller finds its own
    // pen, brush and modes again.
    canvas.SetMixMode(mix);
    canvas.SetBackgroundMode(background);
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
    m_canvas = nullptr;
}

void TstandardSymbol::DrawChar(platform::DeviceContext& canvas, int x, int y, double size, double rotation,
                               const std::string& character, const std::string& face) {
    const int height = Rounded(1.4 * size);
    // The factor 1800 / pi turns radians into tenths of a degree, and the minus reverses the sense
    // of the clockwise rotation: a quarter turn gives -900.
    const platform::FontSpec font =
        canvas.SelectFont(Tbase::MakeFont(height, -Rounded(rotation * 1800 / kPi), face, false, true));
    const platform::ColourRef colour = canvas.SetTextColour(penColour);
    const unsigned align = canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    const platform::BackgroundMode background =
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    // The text hangs from its top edge, so half its height is taken off y: size 20 gives a height
    // of 28 and a top at y - 14.
    canvas.TextOut(x, y - Rounded(height / 2.0), character);
    canvas.SetBackgroundMode(background);
    canvas.SetTextAlign(align);
    canvas.SetTextColour(colour);
    canvas.SelectFont(font);
}
