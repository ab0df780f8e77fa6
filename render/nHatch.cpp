// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nHatch.h"

#include "base/PseudoRandom.h"
#include "base/nUtils.h"
#include "render/npoly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kWaveSamples = 12; // straight pieces per wave length

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int FloorTo(int value, int step) {
    return static_cast<int>(std::floor(static_cast<double>(value) / step)) * step;
}

ColourRef Greyed(ColourRef colour) {
    if (!GreyDrawing && !LayerGrey)
        return colour;
    const int grey = (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
    return platform::RgbColour(grey, grey, grey);
}

// The dashes and dots of one line pattern: a period of a gap, `dots` dots each followed by a
// gap, then the dash; without a dash, gap and dot in turn.
struct LinePattern {
    double gap = 0;
    double dash = 0;
    int dots = 0;
    double Period() const { return dash > 0 ? dash + gap * (dots + 1) : dots * gap; }
};

bool PatternOf(int pattern, double spacing, int width, LinePattern& out) {
    const double third = spacing / 3;
    const double dotGap = std::max(third, 2.0 * width);
    switch (pattern) {
    case 1:
    case 3:
        out = {dotGap, 0, 1};
        return true;
    case 2:
    case 4:
        out = {spacing, spacing, 0};
        return true;
    case 5:
        out = {2.5 * third, 5 * third, 0};
        return true;
    case 6:
        out = {dotGap, spacing, 1};
        return true;
    case 7:
        out = {third, spacing, 2};
        return true;
    default:
        return false;
    }
}

// One hatch line from (x1, y1) along the direction (cos, sin) for `length`.
struct HatchLine {
    double x1, y1;
    double cosine, sine;
    double length;
    bool diagonal;
    bool horizontal;
};

class HatchPainter {
public:
    // Lines are drawn only where they cross the box grown by what a line may reach sideways
    // (half its width, a wave's swing); their patterns keep the places they have on the whole
    // line, so that cutting them changes no pixel inside the box.
    HatchPainter(DeviceContext& canvas, int width, double spacing, int left, int bottom, int right, int top)
        : m_canvas(canvas), m_width(width), m_spacing(spacing) {
        const double margin = width + spacing / 4 + 2;
        m_left = left - margin;
        m_bottom = bottom - margin;
        m_right = right + margin;
        m_top = top + margin;
    }

    void Draw(const HatchLine& line, int pattern, ColourRef colour) {
        // The random wave length is drawn for every line, seen or not, so that each line keeps
        // its own whatever the box.
        const double waveLength = pattern == 8   ? m_spacing
                                  : pattern == 9 ? m_spacing * (0.5 + 0.5 * RandomReal()) // 0.5 s to s
                                                 : 0;
        double from = 0, to = 0;
        if (!Visible(line, from, to))
            return;
        m_canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, m_width, colour});
        m_canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
        LinePattern dashes;
        if (PatternOf(pattern, m_spacing, m_width, dashes) && dashes.Period() > 0) {
            DrawDashes(line, dashes, from, to);
        } else if (waveLength > 0) {
            DrawWave(line, waveLength, from, to);
        } else {
            const CanvasPoint ends[2] = {Point(line, from), Point(line, to)};
            m_canvas.Polyline(ends, 2);
        }
    }

private:
    CanvasPoint Point(const HatchLine& line, double at) const {
        return {Rounded(line.x1 + at * line.cosine), Rounded(line.y1 + at * line.sine)};
    }

    // The part of the line, as distances along it, inside the grown box; false when none is.
    bool Visible(const HatchLine& line, double& from, double& to) const {
        from = 0;
        to = line.length;
        const auto keep = [&](double start, double direction, double low, double high) {
            if (std::abs(direction) < 1e-12)
                return start >= low && start <= high;
            double enter = (low - start) / direction, leave = (high - start) / direction;
            if (enter > leave)
                std::swap(enter, leave);
            from = std::max(from, enter);
            to = std::min(to, leave);
            return from < to;
        };
        return keep(line.x1, line.cosine, m_left, m_right) && keep(line.y1, line.sine, m_bottom, m_top);
    }

    // Patterns start where the line would cross the grid's axis (x = 0 for horizontal lines,
    // y = 0 for the others), whole periods before the line's own start, so that the patterns
    // of neighbouring lines, and of neighbouring objects whose widened boxes start elsewhere
    // on the common grid, lie level with each other.
    double Start(const HatchLine& line, double period) const {
        const double along = line.horizontal ? line.x1 / line.cosine : line.y1 / line.sine;
        return std::floor(along / period) * period - along;
    }

    // A dot with the null pen selected and a brush of the line's colour.
    void DrawDot(int x, int y) {
        // With a null pen a rectangle fills one pixel less each way.
        if (m_width <= 2) {
            m_canvas.Rectangle(x, y, x + 2, y + 2);
        } else if (m_width <= 5) {
            // Squares of 3, 4 and 5 pixels.
            const int before = m_width / 2, after = m_width - 1 - before;
            m_canvas.Rectangle(x - before, y - before, x + after + 2, y + after + 2);
        } else {
            const int radius = std::max(1, m_width / 2);
            m_canvas.Ellipse(x - radius, y - radius, x + radius + 1, y + radius + 1);
        }
    }

    void DrawDashes(const HatchLine& line, const LinePattern& pattern, double from, double to) {
        std::vector<double> dots;
        std::vector<std::pair<double, double>> dashes;
        // Whole periods before the visible part are skipped.
        const double period = pattern.Period(), start = Start(line, period);
        for (double at = start + std::floor((from - start) / period) * period; at < to;) {
            if (pattern.dash > 0) {
                at += pattern.gap;
                for (int dot = 0; dot < pattern.dots; ++dot) {
                    dots.push_back(at);
                    at += pattern.gap;
                }
                if (at + pattern.dash > from && at < to)
                    dashes.push_back({std::max(at, from), std::min(at + pattern.dash, to)});
                at += pattern.dash;
            } else {
                for (int dot = 0; dot < pattern.dots; ++dot) {
                    at += pattern.gap;
                    dots.push_back(at);
                }
            }
        }
        // Dots first, then the dashes with the line's width.
        if (!dots.empty()) {
            const platform::PenSpec pen =
                m_canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
            for (const double at : dots) {
                if (at >= from && at < to) {
                    const CanvasPoint dot = Point(line, at);
                    DrawDot(dot.x, dot.y);
                }
            }
            m_canvas.SelectPen(pen);
        }
        for (const auto& [from, to] : dashes) {
            const CanvasPoint ends[2] = {Point(line, from), Point(line, to)};
            m_canvas.Polyline(ends, 2);
        }
    }

    void DrawWave(const HatchLine& line, double waveLength, double from, double to) {
        // Displaced towards smaller y on horizontal lines, smaller x on vertical ones, and
        // along (cos a, -sin a) on diagonals.
        double acrossX = line.cosine, acrossY = -line.sine;
        if (!line.diagonal) {
            acrossX = line.horizontal ? 0 : -1;
            acrossY = line.horizontal ? -1 : 0;
        }
        // Sample k lies k / 12 of a wave length after the wave's start, so its swing is one of
        // 24 values whatever the wave length.
        static const std::array<double, 2 * kWaveSamples> swings = []() {
            std::array<double, 2 * kWaveSamples> values{};
            for (int k = 0; k < 2 * kWaveSamples; ++k)
                values[k] = std::sin(kPi * k / kWaveSamples);
            return values;
        }();
        const double amplitude = m_spacing / 4;
        const double step = waveLength / kWaveSamples;
        const double first = Start(line, 2 * m_spacing);
        m_points.clear();
        if (from <= 0)
            m_points.push_back(Point(line, 0));
        const double end = std::min(to + step, line.length);
        for (long k = std::max(0L, static_cast<long>(std::floor((from - first) / step)));; ++k) {
            const double at = first + k * step;
            if (at >= end)
                break;
            const double shift = amplitude * swings[k % (2 * kWaveSamples)];
            m_points.push_back({Rounded(line.x1 + at * line.cosine + shift * acrossX),
                                Rounded(line.y1 + at * line.sine + shift * acrossY)});
        }
        m_canvas.Polyline(m_points.data(), static_cast<int>(m_points.size()));
    }

    DeviceContext& m_canvas;
    int m_width;
    double m_spacing;
    double m_left = 0, m_bottom = 0, m_right = 0, m_top = 0;
    std::vector<CanvasPoint> m_points; // reused from line to line
};

enum class Family { Vertical, Horizontal, Falling, Rising };

} // namespace

void DrawHatchLines(DeviceContext& canvas, int left, int bottom, int right, int top, int kind,
                    ColourRef fillColour, ColourRef secondColour, int width, int spacing,
                    bool swapDiagonals) {
    if (left >= right || bottom >= top || kind < 0)
        return;
    const int step = spacing <= 0 ? 4 : spacing;
    width = width <= 0 ? 1 : width;
    const int pattern = kind % 100;
    if (pattern >= 10)
        return;
    // The common grid: whole multiples of twice the spacing.
    const int grid = 2 * step;
    const int gridLeft = FloorTo(left, grid), gridBottom = FloorTo(bottom, grid);
    const int gridRight = FloorTo(right, grid) + grid, gridTop = FloorTo(top, grid) + grid;

    Family falling = Family::Falling, rising = Family::Rising;
    if (swapDiagonals)
        std::swap(falling, rising);
    std::vector<Family> families;
    switch (kind / 100) {
    case 0:
        families = {Family::Vertical};
        break;
    case 1:
        families = {Family::Horizontal};
        break;
    case 2:
        families = {falling};
        break;
    case 3:
        families = {rising};
        break;
    case 4:
        families = {Family::Horizontal, Family::Vertical};
        break;
    case 5:
        families = {falling, rising};
        break;
    default:
        return;
    }
    const bool secondLinesLeftOut = kind == 408 || kind == 409 || kind == 508 || kind == 509;
    if (pattern == 9)
        SetRandomSeed(1);

    const platform::PenSpec pen = canvas.Pen();
    const platform::BrushSpec brush = canvas.Brush();
    HatchPainter painter(canvas, width, step, left, bottom, right, top);
    const double diagonal = std::sqrt(0.5);
    for (size_t familyIndex = 0; familyIndex < families.size(); ++familyIndex) {
        const Family family = families[familyIndex];
        const bool secondFamily = familyIndex > 0 && secondLinesLeftOut;
        // Lines of each family by their number on the grid, from its low corner.
        int count = 0;
        switch (family) {
        case Family::Vertical:
            count = (gridRight - gridLeft) / step + 1;
            break;
        case Family::Horizontal:
            count = (gridTop - gridBottom) / step + 1;
            break;
        case Family::Falling:
        case Family::Rising:
            count = (gridRight - gridLeft + gridTop - gridBottom) / step + 1;
            break;
        }
        for (int n = 0; n < count; ++n) {
            const bool second = n % 2 != 0;
            if (second && secondLinesLeftOut)
                continue;
            HatchLine line{};
            switch (family) {
            case Family::Vertical:
                line = {static_cast<double>(gridLeft + n * step),
                        static_cast<double>(gridBottom),
                        0,
                        1,
                        static_cast<double>(gridTop - gridBottom),
                        false,
                        false};
                break;
            case Family::Horizontal:
                line = {static_cast<double>(gridLeft),
                        static_cast<double>(gridBottom + n * step),
                        1,
                        0,
                        static_cast<double>(gridRight - gridLeft),
                        false,
                        true};
                break;
            case Family::Rising: {
                // x - y = c, from the lowest point up to the right.
                const int c = gridLeft - gridTop + n * step;
                const int x1 = std::max(gridLeft, gridBottom + c), x2 = std::min(gridRight, gridTop + c);
                if (x2 <= x1)
                    continue;
                line = {static_cast<double>(x1),
                        static_cast<double>(x1 - c),
                        diagonal,
                        diagonal,
                        (x2 - x1) / diagonal,
                        true,
                        false};
                break;
            }
            case Family::Falling: {
                // x + y = c, from the lowest point up to the left.
                const int c = gridLeft + gridBottom + n * step;
                const int y1 = std::max(gridBottom, c - gridRight), y2 = std::min(gridTop, c - gridLeft);
                if (y2 <= y1)
                    continue;
                line = {static_cast<double>(c - y1),
                        static_cast<double>(y1),
                        -diagonal,
                        diagonal,
                        (y2 - y1) / diagonal,
                        true,
                        false};
                break;
            }
            }
            const ColourRef colour = Greyed(secondFamily || second ? secondColour : fillColour);
            const int linePattern = second && pattern != 1 && pattern != 2 ? 0 : pattern;
            painter.Draw(line, linePattern, colour);
        }
    }
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
}
