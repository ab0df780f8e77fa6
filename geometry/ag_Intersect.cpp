// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Intersect.h"

#include "base/aError.h"

#include <algorithm>
#include <cmath>

// Finds where the infinite lines through two segments meet and whether that point lies on both.
// Positions are solved from cross products in long double; pairs whose cross product is nearly
// zero go to a separate test that only sets the two coincidence flags. New results reach the
// fields only after every value proved finite, so a parallel or overflowing pair leaves the
// previous crossing there, and callers must check the return value first.
bool TlinesIntersect::Intersect() {
    Identical = false;
    Overlap = false;
    const long double dx1 = static_cast<long double>(m_x2) - m_x1;
    const long double dy1 = static_cast<long double>(m_y2) - m_y1;
    const long double dx2 = static_cast<long double>(m_x4) - m_x3;
    const long double dy2 = static_cast<long double>(m_y4) - m_y3;
    const long double denominator = dy2 * dx1 - dx2 * dy1;
    Denominator = static_cast<double>(denominator);
    if (!std::isfinite(Denominator)) {
        ErrorBeep();
        return false;
    }
    // The cross product grows with both lengths, so very short segments can land here as well as
    // parallel ones.
    if (std::fabs(denominator) < Tolerance) {
        TestCollinear();
        return false;
    }
    const long double e1 = static_cast<long double>(m_x1) - m_x3;
    const long double e2 = static_cast<long double>(m_y1) - m_y3;
    // For (0,0)-(10,0) and (5,-5)-(5,5) the denominator is 100, e1 is -5 and e2 is 5; both
    // parameters come to 0.5 and the crossing is (5,0).
    const double paramA = static_cast<double>((dx2 * e2 - dy2 * e1) / denominator);
    const double paramB = static_cast<double>((dx1 * e2 - dy1 * e1) / denominator);
    const double crossX = static_cast<double>(m_x1 + dx1 * paramA);
    const double crossY = static_cast<double>(m_y1 + dy1 * paramA);
    if (!std::isfinite(paramA) || !std::isfinite(paramB) || !std::isfinite(crossX) ||
        !std::isfinite(crossY)) {
        ErrorBeep();
        return false;
    }
    ParamA = paramA;
    ParamB = paramB;
    CrossX = crossX;
    CrossY = crossY;
    // The slack is a fraction of each segment's length: on a segment 1000 long it admits points up
    // to 0.0001 beyond an end.
    return ParamA >= -Tolerance && ParamA <= 1 + Tolerance && ParamB >= -Tolerance && ParamB <= 1 + Tolerance;
}

// For a parallel pair: whether both segments lie on one line, and if so whether they are the
// same segment or share a stretch. The line is the longer segment's; each end of the other must
// lie within the tolerance of it.
void TlinesIntersect::TestCollinear() {
    const long double length1 =
        std::hypot(static_cast<long double>(m_x2) - m_x1, static_cast<long double>(m_y2) - m_y1);
    const long double length2 =
        std::hypot(static_cast<long double>(m_x4) - m_x3, static_cast<long double>(m_y4) - m_y3);
    auto near = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= Tolerance && std::fabs(ay - by) <= Tolerance;
    };
    Identical = (near(m_x1, m_y1, m_x3, m_y3) && near(m_x2, m_y2, m_x4, m_y4)) ||
                (near(m_x1, m_y1, m_x4, m_y4) && near(m_x2, m_y2, m_x3, m_y3));
    if (Identical) {
        // Two coinciding points are identical but share no stretch.
        Overlap = length1 > Tolerance;
        return;
    }
    // Base line (a -> b) and the other segment's ends (c, d).
    double ax = m_x1, ay = m_y1, bx = m_x2, by = m_y2;
    double cx = m_x3, cy = m_y3, ex = m_x4, ey = m_y4;
    long double base = length1;
    if (length2 > length1) {
        std::swap(ax, cx);
        std::swap(ay, cy);
        std::swap(bx, ex);
        std::swap(by, ey);
        base = length2;
    }
    // Both segments are then mere points, with no direction to divide out.
    if (base <= Tolerance)
        return;
    const long double ux = (static_cast<long double>(bx) - ax) / base;
    const long double uy = (static_cast<long double>(by) - ay) / base;
    // (ux, uy) has length 1, so this cross product is the perpendicular distance from the base
    // line.
    auto offset = [&](double px, double py) {
        return std::fabs(ux * (static_cast<long double>(py) - ay) - uy * (static_cast<long double>(px) - ax));
    };
    if (offset(cx, cy) > Tolerance || offset(ex, ey) > Tolerance)
        return;
    auto along = [&](double px, double py) {
        return ux * (static_cast<long double>(px) - ax) + uy * (static_cast<long double>(py) - ay);
    };
    const long double s1 = along(cx, cy);
    const long double s2 = along(ex, ey);
    // With a base 0..10 and ends at 14 and 6, this gives 10 - 6 = 4. Segments meeting end to end
    // give 0, and separate ones a negative value, so neither overlaps.
    const long double shared = std::min(base, std::max(s1, s2)) - std::max(0.0L, std::min(s1, s2));
    Overlap = shared > Tolerance;
}
