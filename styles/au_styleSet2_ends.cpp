// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "styles/StyleValueText.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Draws the shapes at the two ends of a line and cuts the line back beneath them. SaveBackground
// must run before the line is drawn and Draw after it: Draw lays the drawn line over the saved
// square except in a circle round the end, adds the shape through DrawShape and puts the square
// back. The two calls share m_square, m_work and m_saved. If nothing was saved, Draw puts the
// shape straight on the canvas and the line stays uncut.
constexpr double kPi = 3.14159265358979323846;

// DrawShape tests the arrows as a range from EndArrow to EndFineArrow, so those four values must
// stay together.
enum LineEndType {
    EndNone = 0,
    EndBlob = 1,
    EndRing = 2,
    EndArrow = 3,
    EndSquatArrow = 4,
    EndMediumArrow = 5,
    EndFineArrow = 6,
    EndJunction = 7,
    EndRoadJunction = 8,
    EndRoundabout = 9,
    EndHammerhead = 10
};

// EndRoadJunction is not listed: it has no shape, but it still cuts the line back and so needs the
// saved square.
bool DrawsNothing(int type) {
    return type == EndNone || type == EndJunction || type == EndRoundabout;
}

// Line ends are drawn through a bitmap of their square: larger ends are drawn at this half side
// (pixels), so that a style cannot ask for a bitmap of any size.
constexpr int kLargestHalfSide = 1024;

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so points mirrored about the axis stay
// mirrored.
int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// A half circle of the radius on one side of the x axis (side -1: y below 0), starting `turn`
// radians round.
std::vector<CanvasPoint> HalfCircle(double radius, int side, double turn, double centreX, double centreY) {
    std::vector<CanvasPoint> points;
    constexpr int steps = 16;
    for (int step = 0; step <= steps; ++step) {
        // With turn 0 and side -1 the 17 points run from (radius, 0) through (0, -radius) to
        // (-radius, 0).
        const double angle = turn + side * kPi * step / steps;
        points.push_back(
            {Rounded(centreX + radius * std::cos(angle)), Rounded(centreY + radius * std::sin(angle))});
    }
    return points;
}

void StrokeWith(DeviceContext& canvas, TsimpleLine2& edge, const std::vector<CanvasPoint>& points) {
    if (edge.type == 19 || points.size() < 2)
        return;
    // The edge starts from the pen in use, which is the Null pen when DrawShape calls. An edge
    // that leaves it Null draws nothing, and the old pen goes back afterwards so that later fills
    // stay without a border.
    PenSpec pen = canvas.Pen();
    edge.ApplyPen(pen);
    if (pen.style == platform::PenStyle::Null)
        return;
    const PenSpec previous = canvas.SelectPen(pen);
    canvas.Polyline(points.data(), static_cast<int>(points.size()));
    canvas.SelectPen(previous);
}

} // namespace

TlineEnd::TlineEnd(TLine2& owner, bool isStart) : m_owner(owner), m_isStart(isStart) {
    Reset();
}

void TlineEnd::Reset() {
    type = EndNone;
    size = 3.0;
}

void TlineEnd::SetKey(const std::string& key, const std::string& value) {
    if (key == "size")
        size = LeadingReal(value);
    else if (key == "type")
        type = StyleMan().LineEndByName(value);
}

// A sizeToPixels function, when set, takes the place of the style manager's millimetre scale.
int TlineEnd::Pixels(double value) const {
    return sizeToPixels ? sizeToPixels(value) : StyleMan().MmToPixels(value);
}

// The radius in which the line is hidden, matched to the depth of the shape. At 10 pixels per
// millimetre a size of 4 gives 20, and 10 for the squat arrow, whose base lies only that far
// behind its tip.
int TlineEnd::CutBack() const {
    return Pixels(size * (type == EndSquatArrow ? 0.25 : 0.5));
}

void TlineEnd::SaveBackground(DeviceContext& canvas, int x, int y) {
    m_saved = false;
    if (DrawsNothing(type))
        return;
    // The square is half as large again as the shape, which leaves room for the flanks. Size 4 at
    // 10 pixels per millimetre gives half 30 and side 61; the odd side puts the line's end on the
    // middle pixel. A negative size is raised to 0.
    const int half = std::clamp(Pixels(1.5 * size / 2), 0, kLargestHalfSide);
    const int side = 2 * half + 1;
    m_square = platform::CanvasRect{x - half, y - half, x + half + 1, y + half + 1};
    m_work = QImage(side, side, QImage::Format_RGB32);
    double left, top, right, bottom;
    canvas.LogicalToDevice(m_square.left, m_square.top, left, top);
    canvas.LogicalToDevice(m_square.right, m_square.bottom, right, bottom);
    // The corners are sorted because the canvas mapping may flip an axis.
    const platform::CanvasRect device{Rounded(std::min(left, right)), Rounded(std::min(top, bottom)),
                                      Rounded(std::max(left, right)), Rounded(std::max(top, bottom))};
    m_saved = canvas.CopyDeviceArea(device, m_work);
}

void TlineEnd::DrawShape(DeviceContext& work, int centre, double angle) {
    // Laid out along the x axis from the end towards the rest of the line; the flank at y below
    // 0 is the left edge's at the start and the right edge's at the finish.
    TsimpleLine2& lowFlank = m_isStart ? m_owner.leftEdge : m_owner.rightEdge;
    TsimpleLine2& highFlank = m_isStart ? m_owner.rightEdge : m_owner.leftEdge;
    const int f = Pixels(size / 2);
    const int g = f / 2;
    // Half the main line's width, which ties arrows and hammerheads to the line they end.
    const double w = m_owner.MainPixelWidth() / 2.0;
    const PenSpec pen = work.SelectPen(PenSpec{platform::PenStyle::Null, 0, 0});
    const platform::BrushSpec brush =
        work.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, m_owner.main.colour});
    if (type == EndRing) {
        // The ring is round: it is drawn unturned, its flanks by the line's direction.
        const int hole = Pixels(size / 3);
        // Under the Alternate rule the inner ellipse becomes a hole in the outer one. With size 6
        // at 10 pixels per millimetre the radii are 30 and 20.
        const platform::PolyFillMode fillMode = work.SetPolyFillMode(platform::PolyFillMode::Alternate);
        work.BeginPath();
        work.Ellipse(centre - f, centre - f, centre + f + 1, centre + f + 1);
        work.Ellipse(centre - hole, centre - hole, centre + hole + 1, centre + hole + 1);
        work.EndPath();
        work.FillPath();
        work.SetPolyFillMode(fillMode);
        StrokeWith(work, lowFlank, HalfCircle(f, -1, angle, centre, centre));
        StrokeWith(work, highFlank, HalfCircle(f, 1, angle, centre, centre));
    } else {
        m_trans.SetCanvas(nullptr);
        m_trans.SetCanvas(&work);
        // From here the origin is the line's end and the x axis runs along the line, so the shapes
        // below need no trigonometry for its direction.
        m_trans.Rotate(angle, centre, centre);
        if (type == EndBlob) {
            work.Ellipse(-f, -f, f + 1, f + 1);
            StrokeWith(work, lowFlank, HalfCircle(f, -1, 0, 0, 0));
            StrokeWith(work, highFlank, HalfCircle(f, 1, 0, 0, 0));
        } else if (type >= EndArrow && type <= EndFineArrow) {
            // For f = 20 the plain arrow is 20 long and 20 to each side; the squat one is 10 long,
            // the medium one 10 to each side and the fine one 5.
            int back = f, across = f;
            if (type == EndSquatArrow)
                back = g;
            else if (type == EndMediumArrow)
                across = g;
            else if (type == EndFineArrow)
                across = f / 4;
            // An arrow is never narrower than its line: a fine arrow of 5 on a line with w = 8
            // becomes 8.
            const double halfWidth = std::max<double>(across, w);
            const CanvasPoint arrow[] = {{0, 0}, {back, Rounded(-halfWidth)}, {back, Rounded(halfWidth)}};
            work.Polygon(arrow, 3);
            // The flank runs from the tip to the barb and back in to the line's side, where it
            // stops so as not to cross the line.
            StrokeWith(work, lowFlank, {{0, 0}, {back, Rounded(-halfWidth)}, {back, Rounded(-w)}});
            StrokeWith(work, highFlank, {{0, 0}, {back, Rounded(halfWidth)}, {back, Rounded(w)}});
        } else if (type == EndHammerhead) {
            const CanvasPoint bar[] = {
                {Rounded(-w), -f}, {Rounded(w), -f}, {Rounded(w), f}, {Rounded(-w), f}};
            work.Polygon(bar, 4);
            // The hollow ends at least 3 pixels short of the bar's end. With w = 4, f = 20 gives
            // radius 8, while f = 10 gives 3, which ends at 7. A radius of zero or less leaves the
            // corners out.
            const double radius = f - 3 < 3 * w ? f - w - 3 : 2 * w;
            if (radius > 0) {
                for (const int side : {-1, 1}) {
                    // The inner corner between the bar and the line, hollowed by a quarter circle.
                    std::vector<CanvasPoint> corner{{Rounded(w), Rounded(side * (w + radius))},
                                                    {Rounded(w), Rounded(side * w)},
                                                    {Rounded(w + radius), Rounded(side * w)}};
                    // Steps 0 and 8 are left out because they are the third and first points
                    // already in the list.
                    for (int step = 1; step < 8; ++step) {
                        const double turn = kPi / 2 * step / 8;
                        corner.push_back({Rounded(w + radius - radius * std::sin(turn)),
                                          Rounded(side * (w + radius - radius * std::cos(turn)))});
                    }
                    work.Polygon(corner.data(), static_cast<int>(corner.size()));
                }
            }
            StrokeWith(work, lowFlank, {{Rounded(-w), 0}, {Rounded(-w), -f}, {Rounded(w), -f}});
            StrokeWith(work, highFlank, {{Rounded(-w), 0}, {Rounded(-w), f}, {Rounded(w), f}});
        }
        m_trans.Pop();
        work.SetGraphicsMode(platform::GraphicsMode::Compatible);
        m_trans.SetCanvas(nullptr);
    }
    work.SelectBrush(brush);
    work.SelectPen(pen);
}

void TlineEnd::Draw(DeviceContext& canvas, int endX, int endY, int nextX, int nextY) {
    if (DrawsNothing(type))
        return;
    // The direction is from the end towards the next point: (10, 10) to (10, 30) gives a quarter
    // turn.
    const double angle = std::atan2(static_cast<double>(nextY - endY), static_cast<double>(nextX - endX));
    if (!m_saved) {
        // A canvas that cannot be read back gets the shape without the cut.
        if (type != EndRoadJunction) {
            const platform::WorldTransform before = canvas.WorldTransformNow();
            const platform::GraphicsMode mode = canvas.GraphicsModeNow();
            // The shift is applied before the canvas's own transform, so a shape drawn round 0
            // lands on the line's end. Transform and mode are both put back, since DrawShape
            // changes the mode.
            canvas.SetWorldTransform(platform::WorldTransform::Combined(
                platform::WorldTransform{1, 0, 0, 1, static_cast<float>(endX), static_cast<float>(endY)},
                before));
            DrawShape(canvas, 0, angle);
            canvas.SetWorldTransform(before);
            canvas.SetGraphicsMode(mode);
        }
        return;
    }
    const int side = m_work.width();
    const int half = side / 2;
    // A second copy of the same square, this time with the line on it.
    QImage drawn(side, side, QImage::Format_RGB32);
    double left, top;
    canvas.LogicalToDevice(m_square.left, m_square.top, left, top);
    const platform::CanvasRect device{Rounded(left), Rounded(top), Rounded(left) + side, Rounded(top) + side};
    if (!canvas.CopyDeviceArea(device, drawn))
        return;
    {
        // The inner scope ends the painting on m_work before that image is drawn to the canvas.
        platform::PainterCanvas work(&m_work);
        if (type != EndHammerhead) {
            // Inside the circle the saved background stays: the line is cut back at its end.
            const int radius = CutBack();
            work.BeginPath();
            work.Ellipse(half - radius, half - radius, half + radius + 1, half + radius + 1);
            work.EndPath();
            work.SelectClipPath(platform::ClipCombine::Diff);
        }
        work.StretchImage(0, 0, side, side, drawn);
        // The clip has to go before DrawShape, or the shape would be missing inside the circle.
        work.RemoveClip();
        if (type != EndRoadJunction)
            DrawShape(work, half, angle);
    }
    canvas.StretchImage(m_square.left, m_square.top, m_square.right, m_square.bottom, m_work);
    // The saved square is used up; the next end needs its own SaveBackground.
    m_saved = false;
}
