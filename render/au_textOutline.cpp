// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_textOutline.h"

#include "base/nFont.h"

#include <cmath>
#include <numbers>

namespace {

// Draws a text into a canvas path, reads the path back as flattened figures and turns each into an
// outline. On its own canvas the figures are scaled, flipped to y up and appended to `outlines`,
// which keeps growing until `Clear`; on a supplied canvas they are drawn at once as polylines.
constexpr int kLayoutHeight = 1000;

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

TtextOutline::TtextOutline() = default;
TtextOutline::~TtextOutline() = default;

platform::DeviceContext& TtextOutline::Canvas() {
    // This also runs after `UseCanvas` was given null, and then replaces the scale passed with it.
    if (m_canvas == nullptr) {
        m_ownCanvas = std::make_unique<platform::MeasuringCanvas>(96);
        m_canvas = m_ownCanvas.get();
        scale = 1;
    }
    return *m_canvas;
}

void TtextOutline::UseCanvas(platform::DeviceContext* canvas, double canvasScale) {
    m_canvas = canvas;
    scale = canvasScale;
}

platform::FontSpec TtextOutline::MakeFont(int fontHeight, int escapement, const std::string& fontFace,
                                          bool isItalic, bool isBold) {
    // Without the leading "::" the name would find this member, whose parameters come in another
    // order.
    return ::MakeFont(fontHeight, escapement, isBold, isItalic, fontFace);
}

void TtextOutline::Outline(const std::string& text, double x, double y) {
    if (text.empty())
        return;
    platform::DeviceContext& canvas = Canvas();
    // Asked after `Canvas()`, since the first call there makes the own canvas; asked earlier, the
    // answer would be false.
    const bool own = OwnsCanvas();
    platform::FontSpec font;
    int drawX = 0, drawY = 0;
    double unit = 1;
    if (own) {
        // Escapement counts tenths of a degree: an angle of -pi/2 gives 900 here and -900 on a
        // supplied canvas.
        font = MakeFont(kLayoutHeight, Rounded(angle * -1800 / std::numbers::pi), face, italic, bold);
        unit = height / kLayoutHeight;
    } else {
        font =
            MakeFont(Rounded(height / scale), Rounded(angle * 1800 / std::numbers::pi), face, italic, bold);
        drawX = Rounded(x);
        drawY = Rounded(y);
    }
    const platform::FontSpec oldFont = canvas.SelectFont(font);
    canvas.BeginPath();
    canvas.TextOut(drawX, drawY, text);
    canvas.EndPath();
    std::vector<std::vector<platform::CanvasPoint>> figures;
    const bool read = canvas.FlattenedPath(figures);
    // The path is used up either way, as reading it leaves it behind.
    canvas.BeginPath();
    canvas.EndPath();
    // Put back before the failure return, so a supplied canvas gets its font back either way.
    canvas.SelectFont(oldFont);
    if (!read)
        return;
    for (const auto& figure : figures) {
        // Points repeated by the flattening add nothing to an outline.
        std::vector<platform::CanvasPoint> points;
        points.reserve(figure.size());
        for (const platform::CanvasPoint& point : figure)
            if (points.empty() || !(points.back() == point))
                points.push_back(point);
        // A figure that shrank to one point has no line to draw.
        if (points.size() < 2)
            continue;
        if (!own) {
            canvas.Polyline(points.data(), static_cast<int>(points.size()));
            continue;
        }
        OutlinePoints outline;
        outline.reserve(points.size());
        // At height 2.5 the unit is 0.0025, so a path point 400 below the origin lands 1 unit
        // under y.
        for (const platform::CanvasPoint& point : points)
            outline.emplace_back(x + point.x * unit, y - point.y * unit);
        outlines.push_back(std::move(outline));
    }
}
