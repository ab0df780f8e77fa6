// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/DxfHatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dxf {

namespace {

// Turns the stream of group codes of a hatch into closed rings of points. Take runs a state
// machine that picks the kind of path from its flags and passes the groups inside it to the
// polyline or the edge code. Both hold back what they read until a later group shows that it is
// complete, then draw it through Add into m_ring. EndPath closes that ring and moves it to
// m_rings, so a path appears in Rings once the group that ends it has been taken.
constexpr double DegreesPerStep = 4.0;
constexpr double Radians = std::numbers::pi / 180.0;

// Groups of a path and of the entity behind its paths.
constexpr int PathCount = 91;
constexpr int PathFlags = 92;
constexpr int SourceCount = 97;
constexpr int HatchStyle = 75;
constexpr int PatternType = 76;
constexpr int SeedCount = 98;
constexpr int32_t PolylinePath = 2;

// Steps of at most 4 degrees over the sweep, at least one.
int StepsOver(double sweepDegrees) {
    // A sweep of 90 degrees gives ceil(22.5) = 23 steps. The minimum of one matters because
    // callers divide by the result.
    return std::max(1, static_cast<int>(std::ceil(std::fabs(sweepDegrees) / DegreesPerStep)));
}

// The sweep from the start to the end angle going up, in (0, 360].
double Sweep(double start, double end) {
    // fmod keeps the sign of the difference: from 350 to 10 it gives -340, raised to 20. Equal
    // angles give 0, raised to a full turn.
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 0) {
        sweep += 360.0;
    }
    return sweep;
}

} // namespace

void ThatchBoundary::Take(int code, double real, int32_t integer) {
    if (m_state == State::Done) {
        return;
    }
    // The groups ahead of the paths use codes 10 and 20 for the elevation point, so nothing may
    // reach the vertex code before group 91.
    if (m_state == State::BeforePaths) {
        if (code == PathCount) {
            m_state = State::PathStart;
        }
        return;
    }
    if (code == PathFlags) {
        EndPath();
        StartPath(integer);
        return;
    }
    if (code == HatchStyle || code == PatternType || code == SeedCount) {
        EndPath();
        m_state = State::Done;
        return;
    }
    switch (m_state) {
    case State::PolylineHeader:
        // Groups 72 and 73 pass unread here: a bulge is recognised by its own group 42, and the
        // ring is closed whatever the closed flag says.
        if (code == 93) {
            m_state = State::PolylineVertices;
        }
        return;
    case State::PolylineVertices:
        if (code == SourceCount) {
            EndPath();
        } else {
            TakePolylineVertex(code, real);
        }
        return;
    case State::Edges:
        TakeEdge(code, real, integer);
        return;
    default:
        return;
    }
}

void ThatchBoundary::StartPath(int32_t flags) {
    m_ring.clear();
    m_havePending = false;
    m_haveFirst = false;
    m_edge = Edge::None;
    m_state = (flags & PolylinePath) != 0 ? State::PolylineHeader : State::Edges;
}

void ThatchBoundary::TakePolylineVertex(int code, double real) {
    if (code == 10) {
        m_x = real;
    } else if (code == 20) {
        // A bulge comes after the vertex its segment leaves from, so the segment is drawn when the
        // next vertex arrives, before the pending values are overwritten.
        if (m_havePending) {
            AddBulge(m_x, real, m_pendingBulge);
        } else {
            m_haveFirst = true;
            m_firstX = m_x;
            m_firstY = real;
            Add(m_x, real);
        }
        m_havePending = true;
        m_pendingX = m_x;
        m_pendingY = real;
        m_pendingBulge = 0;
    } else if (code == 42 && m_havePending) {
        m_pendingBulge = real;
    }
}

void ThatchBoundary::TakeEdge(int code, double real, int32_t integer) {
    if (code == 72) {
        // The type of the next edge marks the previous one as complete; it has to be drawn before
        // its values are zeroed.
        EndEdge();
        m_edge = integer == 1   ? Edge::Line
                 : integer == 2 ? Edge::Arc
                 : integer == 3 ? Edge::Ellipse
                 : integer == 4 ? Edge::Spline
                                : Edge::None;
        for (double& value : m_values) {
            value = 0;
        }
        m_counterClockwise = true;
        m_splineFit = false;
        return;
    }
    if (m_edge == Edge::Spline) {
        // The first 97 of a spline counts its fit points, whose groups are skipped; a second one
        // counts the source objects and ends the path.
        if (code == SourceCount && !m_splineFit) {
            m_splineFit = true;
        } else if (code == SourceCount) {
            EndPath();
        } else if (code == 10 && !m_splineFit) {
            m_x = real;
        } else if (code == 20 && !m_splineFit) {
            Add(m_x, real);
        }
        return;
    }
    if (code == SourceCount) {
        EndPath();
        return;
    }
    // Slots 0 and 1 hold a line's start or the centre, 2 and 3 a line's end or the major axis, 4
    // the radius or the axis ratio, 5 and 6 the angles.
    static constexpr int codes[] = {10, 20, 11, 21, 40, 50, 51};
    for (size_t i = 0; i < std::size(codes); ++i) {
        if (codes[i] == code) {
            m_values[i] = real;
        }
    }
    if (code == 73) {
        m_counterClockwise = integer != 0;
    }
}

void ThatchBoundary::EndEdge() {
    const double cx = m_values[0], cy = m_values[1];
    switch (m_edge) {
    case Edge::Line:
        Add(m_values[0], m_values[1]);
        Add(m_values[2], m_values[3]);
        break;
    case Edge::Arc:
    case Edge::Ellipse: {
        // A clockwise edge stores its angles mirrored: it runs from -start to -end.
        const double sign = m_counterClockwise ? 1.0 : -1.0;
        const double start = m_values[5];
        const double sweep = Sweep(start, m_values[6]);
        double majorX = m_values[4], majorY = 0, minorX = 0, minorY = m_values[4];
        if (m_edge == Edge::Ellipse) {
            majorX = m_values[2];
            majorY = m_values[3];
            // The minor axis is the major one turned left by 90 degrees and scaled by the ratio:
            // (4, 0) with 0.5 gives (0, 2).
            minorX = -majorY * m_values[4];
            minorY = majorX * m_values[4];
        }
        const int steps = StepsOver(sweep);
        for (int i = 0; i <= steps; ++i) {
            const double angle = sign * (start + sweep * i / steps) * Radians;
            Add(cx + std::cos(angle) * majorX + std::sin(angle) * minorX,
                cy + std::cos(angle) * majorY + std::sin(angle) * minorY);
        }
        break;
    }
    default:
        break;
    }
    m_edge = Edge::None;
}

void ThatchBoundary::EndPath() {
    if (m_state == State::Edges) {
        EndEdge();
    } else if (m_state == State::PolylineVertices && m_havePending && m_haveFirst && m_pendingBulge != 0) {
        // The last vertex's bulge belongs to the segment back to the first vertex; a straight one
        // is left to the closing step below.
        AddBulge(m_firstX, m_firstY, m_pendingBulge);
    }
    if (m_state == State::Edges || m_state == State::PolylineVertices || m_state == State::PolylineHeader) {
        if (!m_ring.empty()) {
            // An arc's end is computed and misses the start of the ring by a rounding error.
            const TxyRec& first = m_ring.front();
            TxyRec& last = m_ring.back();
            // The tolerance grows with the coordinates: a first point at (500000, 200000) allows a
            // gap of about 0.0005.
            const double scale = 1 + std::max({std::fabs(first.x), std::fabs(first.y)});
            if (m_ring.size() > 1 && std::hypot(last.x - first.x, last.y - first.y) < 1e-9 * scale) {
                last = first;
            } else if (first.x != last.x || first.y != last.y) {
                m_ring.push_back(first);
            }
        }
        // Four points are a triangle with its first point repeated.
        if (m_ring.size() >= 4) {
            m_rings.push_back(std::move(m_ring));
        }
        m_ring.clear();
    }
    m_havePending = false;
    m_state = State::PathStart;
}

TpolyXyValues ThatchBoundary::Rings() const {
    return m_rings;
}

void ThatchBoundary::Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    if (!m_ring.empty() && m_ring.back().x == x && m_ring.back().y == y) {
        return;
    }
    m_ring.push_back({x, y});
}

void ThatchBoundary::AddBulge(double x, double y, double bulge) {
    const double startX = m_pendingX, startY = m_pendingY;
    // A zero bulge would divide by zero below, and coincident ends give no chord to place a centre
    // from.
    if (bulge == 0 || !std::isfinite(bulge) || (startX == x && startY == y)) {
        Add(x, y);
        return;
    }
    // The arc's angle is four times the arctangent of the bulge, positive counterclockwise; its
    // centre lies off the chord's midpoint by (1 - b^2) / 4b of the chord, to its left.
    const double angle = 4.0 * std::atan(bulge);
    const double dx = x - startX, dy = y - startY;
    // A bulge of 0.5 from (0, 0) to (4, 0) gives an offset of 0.375, the centre (2, 1.5), a radius
    // of 2.5 and about 106.3 degrees in 27 steps.
    const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double centreX = (startX + x) / 2 - dy * offset;
    const double centreY = (startY + y) / 2 + dx * offset;
    const double radius = std::hypot(startX - centreX, startY - centreY);
    const double first = std::atan2(startY - centreY, startX - centreX);
    const int steps = StepsOver(angle / Radians);
    for (int i = 1; i < steps; ++i) {
        const double a = first + angle * i / steps;
        Add(centreX + radius * std::cos(a), centreY + radius * std::sin(a));
    }
    Add(x, y);
}

} // namespace dxf
