// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

#include "base/PseudoRandom.h"
#include "geometry/ag_Trig.h"
#include "styles/au_styleMan.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Lays dash and dot patterns along a polyline, and walks lines calling back at a spacing. Both
// loops hold the distance to the next change, measured from the start of the current segment, and
// subtract the segment's length when moving on; this carries a pattern or spacing round corners.
// `DrawPatternLine` chooses pens and steps through a list with strokes at even places and gaps at
// odd ones, while `DashTo` draws from the point the previous step left in `m_lastX` and `m_lastY`.
// The two public walks share `Walk`, which sets the public position and direction members before
// each call.
struct Element {
    int length;
    bool dash; // drawn with the dash pen; otherwise a dot, or a gap at odd places
};

// The smoothed dash of low resolutions leaves its white out when laid on the canvas.
QImage WithoutWhite(const QImage& image) {
    // The format needs an alpha channel, since writing 0 to a white pixel makes it fully
    // transparent. The blended edge pixels from the smoothing are not pure white and stay.
    QImage clear = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(clear.scanLine(y));
        for (int x = 0; x < clear.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = 0;
    }
    return clear;
}

} // namespace

TdotLine::TdotLine() = default;
TdotLine::~TdotLine() = default;

// Draws from the last point to (x, y), which becomes the new last point. At high resolution it
// only extends a path that the caller opens, ends and strokes; at low resolution it puts the piece
// on the canvas at once.
void TdotLine::DashTo(DeviceContext& canvas, double x, double y, bool lowResolution) {
    if (!lowResolution) {
        canvas.LineTo(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        m_lastX = x;
        m_lastY = y;
        return;
    }
    const PenSpec pen = canvas.Pen();
    // Half the pen width plus one pixel leaves room for round ends and smoothing. With width 4, a
    // dash from (10, 20) to (18, 20) gives the box 7, 17 to 21, 23, so 14 x 6 pixels and a work
    // bitmap of 70 x 30.
    const double grow = std::max(pen.width, 1) / 2.0 + 1;
    const int left = static_cast<int>(std::floor(std::min(m_lastX, x) - grow));
    const int top = static_cast<int>(std::floor(std::min(m_lastY, y) - grow));
    const int right = static_cast<int>(std::ceil(std::max(m_lastX, x) + grow));
    const int bottom = static_cast<int>(std::ceil(std::max(m_lastY, y) + grow));
    const int width = right - left, height = bottom - top;
    // The bitmap is kept between dashes of equal size, so the fill below has to wipe the previous
    // dash.
    if (m_work.width() != 5 * width || m_work.height() != 5 * height)
        m_work = QImage(5 * width, 5 * height, QImage::Format_RGB32);
    m_work.fill(Qt::white);
    {
        platform::PainterCanvas work(&m_work);
        PenSpec large = pen;
        // A width of 0 counts as 1 here, so that it shrinks back to about one pixel.
        large.width = 5 * std::max(pen.width, 1);
        work.SelectPen(large);
        // Rounding after the multiplication keeps positions to a fifth of a pixel: 3.4 from the
        // left edge becomes 17.
        const CanvasPoint stroke[2] = {
            {static_cast<int>(std::lround(5 * (m_lastX - left))),
             static_cast<int>(std::lround(5 * (m_lastY - top)))},
            {static_cast<int>(std::lround(5 * (x - left))), static_cast<int>(std::lround(5 * (y - top)))}};
        work.BeginPath();
        work.Polyline(stroke, 2);
        work.EndPath();
        work.StrokePath();
    }
    const QImage dash = m_work.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    canvas.StretchImage(left, top, right, bottom, WithoutWhite(dash));
    // Leaves the canvas's current point at the end of the dash, where the LineTo of the other
    // branch would leave it.
    canvas.MoveTo(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    m_lastX = x;
    m_lastY = y;
}

void TdotLine::DrawPatternLine(DeviceContext& canvas, int kind, const CanvasPoint* points, int count, int gap,
                               int dot, int dash, int width, ColourRef dotColour, ColourRef lineColour) {
    if (count < 2 || kind < 21 || kind > 24)
        return;
    const bool lowResolution = StyleMan().pixelsPerMM < 10;
    m_dotPen = PenSpec{platform::PenStyle::Solid, width, dotColour == kNoColour ? lineColour : dotColour,
                       platform::PenCap::Round, platform::PenJoin::Round};
    m_dashPen = PenSpec{platform::PenStyle::Solid, width, lineColour, platform::PenCap::Flat,
                        platform::PenJoin::Miter};
    int dotLength = dot, dotGap = gap;
    // The period stays dot + gap: dot 10, gap 5, width 4 gives 6 and 9; dot 3 with the same gap
    // and width gives 1 and 7.
    if (kind != 21) {
        // The round ends of the dot pen add the width back.
        dotLength = dot - width;
        if (dotLength <= 0)
            dotLength = 1;
        dotGap = gap + (dot - dotLength);
    }
    // Each list has an even number of entries, so the even-is-stroke rule still holds when the
    // index wraps to 0.
    std::vector<Element> pattern;
    switch (kind) {
    case 21:
        pattern = {{dash, true}, {gap, false}};
        break;
    case 22:
        pattern = {{dotLength, false}, {dotGap, false}};
        break;
    case 23:
        pattern = {{dotLength, false}, {dotGap, false}, {dash, true}, {dotGap, false}};
        break;
    default:
        pattern = {{dotLength, false}, {dotGap, false}, {dotLength, false},
                   {dotGap, false},    {dash, true},    {dotGap, false}};
        break;
    }
    // Negative lengths count as 0, as in the loops below. A total of 0 must stop here, because
    // those loops would then make no progress.
    long long patternLength = 0;
    for (const Element& element : pattern)
        patternLength += std::max(element.length, 0);
    if (patternLength <= 0)
        return;

    const PenSpec previousPen = canvas.Pen();
    size_t index = 0;
    // Distance from the line's start to the end of the current element. Dash 10, gap 5 and a start
    // phase of 12 give -2, then 3: the line opens in the gap with 3 pixels left.
    double position = pattern[0].length - startPhase;
    while (position <= 0 && startPhase > 0) {
        index = (index + 1) % pattern.size();
        position += std::max(pattern[index].length, 0);
    }
    bool penDown = index % 2 == 0;
    const auto selectPenOf = [&](size_t element) {
        canvas.SelectPen(pattern[element].dash ? m_dashPen : m_dotPen);
    };
    selectPenOf(index);
    if (penDown && !lowResolution)
        canvas.BeginPath();
    canvas.MoveTo(points[0].x, points[0].y);
    m_lastX = points[0].x;
    m_lastY = points[0].y;
    for (int segment = 0; segment + 1 < count; ++segment) {
        const CanvasPoint& a = points[segment];
        const CanvasPoint& b = points[segment + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0)
            continue;
        // An element ending exactly on a corner is left to the next segment, where its position is
        // 0.
        while (position / length < 1) {
            const double x = a.x + (b.x - a.x) * position / length;
            const double y = a.y + (b.y - a.y) * position / length;
            if (penDown) {
                DashTo(canvas, x, y, lowResolution);
                if (!lowResolution) {
                    canvas.EndPath();
                    canvas.StrokePath();
                }
            } else {
                if (!lowResolution)
                    canvas.BeginPath();
                canvas.MoveTo(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
                m_lastX = x;
                m_lastY = y;
            }
            index = (index + 1) % pattern.size();
            position += std::max(pattern[index].length, 0);
            penDown = index % 2 == 0;
            // The gap's end has already opened the path; the pen only has to be in place before
            // StrokePath or the low-resolution `DashTo` uses it.
            if (penDown)
                selectPenOf(index);
        }
        // The stroke runs on past this corner. At high resolution its path stays open so that the
        // corner is joined, and is stroked here only at the end of the line.
        if (penDown) {
            DashTo(canvas, b.x, b.y, lowResolution);
            if (!lowResolution && segment + 2 == count) {
                canvas.EndPath();
                canvas.StrokePath();
            }
        }
        // With dash 10 and gap 5 on a segment of 12, the gap would end at 15, so it ends 3 pixels
        // into the next segment.
        position -= length;
    }
    if (canvas.RecordingPath())
        canvas.EndPath(); // the last segments had no length: nothing is left to stroke
    canvas.SelectPen(previousPen);
}

void TdotLine::Walk(const Txyvalues& points, const WalkCallback& callback, double startPercent, double step,
                    bool withFraction) {
    // Written as a negated test so that a step that is not a number returns too.
    if (points.size() < 2 || !(step > 0))
        return;
    spacing = step;
    double total = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        total += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    const auto setSegment = [this](const TxyRec& a, const TxyRec& b, double length) {
        angle = std::atan2(b.y - a.y, b.x - a.x);
        sine = (b.y - a.y) / length;
        cosine = (b.x - a.x) / length;
    };
    // A start percent of 25 with step 40 gives positions 10, 50, 90; a percent of 0 gives the
    // start itself, then 40, 80.
    double position = startPercent != 0 ? startPercent * step / 100 : step;
    if (startPercent == 0) {
        // The start takes the direction of the first segment that has a length, so a repeated
        // first point does no harm.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double length = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
            if (length > 0) {
                setSegment(points[i], points[i + 1], length);
                break;
            }
        }
        this->position = {static_cast<int>(std::lround(points[0].x)),
                          static_cast<int>(std::lround(points[0].y))};
        fraction = 0;
        callback(*this);
    }
    double walked = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TxyRec& a = points[i];
        const TxyRec& b = points[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Skipped before the divisions by length here and in `setSegment`.
        if (length == 0)
            continue;
        setSegment(a, b, length);
        while (position / length < 1) {
            this->position = {static_cast<int>(std::lround(a.x + (b.x - a.x) * position / length)),
                              static_cast<int>(std::lround(a.y + (b.y - a.y) * position / length))};
            // `walked` holds the earlier segments: 6 pixels into the second of two segments of 30
            // and 10 gives 36 / 40 = 0.9.
            if (withFraction)
                fraction = total > 0 ? (walked + position) / total : 0;
            callback(*this);
            // The random share is drawn anew for each step and shifts all later positions with it.
            position += step + (randomSpacing != 0 ? RandomReal() * randomSpacing : 0);
        }
        position -= length;
        walked += length;
    }
}

// Converts to doubles for `Walk`; a count of 0 or less gives an empty line, which calls nothing.
void TdotLine::WalkPoints(const CanvasPoint* points, int count, const WalkCallback& callback,
                          double startPercent, double step) {
    Txyvalues line;
    line.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        line.push_back(TxyRec{static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
    Walk(line, callback, startPercent, step, false);
}

void TdotLine::WalkDoublePoints(const Txyvalues& points, const WalkCallback& callback, double startPercent,
                                double step) {
    Walk(points, callback, startPercent, step, true);
}
