// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"

#include <QImage>

#include <functional>
#include <vector>

struct TxyRec;

// A solid geometric pen for map lines: width 1 with `roundWhenThin` has round ends and joins,
// every other pen flat ends and mitred joins. (The line types of styled objects are drawn by
// the line-style painter, render/nLineStyle.h.)
platform::PenSpec MakeGeometricPen(int width, platform::ColourRef colour, bool roundWhenThin);

// ---- the pattern lines and line walks of key=value styles

// `TdotLine` draws dotted and dashed lines with a dot pen (round ends, in the dot colour) and a
// dash pen (flat ends, mitred joins, in the line colour), and walks along a line calling back
// at a spacing, for marks, ticks and symbols. Lengths and widths are pixels.
//
// Patterns: 21 dash gap, 22 dot gap, 23 dot gap dash gap, 24 dot gap dot gap dash gap. In the
// dotted kinds the dots are shortened by the pen width (at least 1 pixel) and the gaps grown by
// as much, since the round ends add it back. The pattern carries on across the segments of the
// line. Below 10 pixels per millimetre (the style manager's) each dash is drawn smoothed: five
// times as large on a small white bitmap with the pen in force, shrunk with smoothing and laid
// on the canvas with its white left out; above, each dash is a stroked path.
//
// A walk calls back at the start (when the start percent is 0) and at every `spacing` pixels
// after the first position (the start percent of a spacing, or one spacing), carrying the rest
// from segment to segment; the end of the line is not a position. During a call the walker
// holds the position, the direction of the segment (angle, sine, cosine, y growing downwards)
// and the share of the line walked (walks over doubles only). A pattern of no length, a walk
// of no spacing and segments of no length draw or call nothing.
class TdotLine {
public:
    TdotLine();
    ~TdotLine();
    TdotLine(const TdotLine&) = delete;
    TdotLine& operator=(const TdotLine&) = delete;

    // `dotColour` kNoColour (0xFFFFFFFF) takes the line colour.
    void DrawPatternLine(platform::DeviceContext& canvas, int kind, const platform::CanvasPoint* points,
                         int count, int gap, int dot, int dash, int width, platform::ColourRef dotColour,
                         platform::ColourRef lineColour);

    using WalkCallback = std::function<void(TdotLine& walker)>;
    void WalkPoints(const platform::CanvasPoint* points, int count, const WalkCallback& callback,
                    double startPercent, double spacing);
    void WalkDoublePoints(const std::vector<TxyRec>& points, const WalkCallback& callback,
                          double startPercent, double spacing);

    // Pixels of the pattern already gone at the start of the line.
    double startPhase = 0;
    // When not 0, each step of a walk grows by a random share (0 to 1) of it.
    double randomSpacing = 0;

    platform::CanvasPoint position;
    double angle = 0;
    double sine = 0;
    double cosine = 1;
    double spacing = 0;
    double fraction = 0;

private:
    void DashTo(platform::DeviceContext& canvas, double x, double y, bool lowResolution);
    void Walk(const std::vector<TxyRec>& points, const WalkCallback& callback, double startPercent,
              double step, bool withFraction);

    platform::PenSpec m_dotPen;
    platform::PenSpec m_dashPen;
    QImage m_work;
    double m_lastX = 0;
    double m_lastY = 0;
};
