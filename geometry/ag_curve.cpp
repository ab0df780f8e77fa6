// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_curve.h"

#include <cmath>

// An index outside 0..3 is ignored and leaves the points and the flag alone. Like the other
// setters it marks the controls stale, and the next PointAt computes them once from the complete
// set.
void Tbezier::SetPoint(int index, double x, double y) {
    if (index < 0 || index > 3)
        return;
    m_x[index] = x;
    m_y[index] = y;
    m_needsComputing = true;
}

void Tbezier::SetXs(double x0, double x1, double x2, double x3) {
    m_x[0] = x0;
    m_x[1] = x1;
    m_x[2] = x2;
    m_x[3] = x3;
    m_needsComputing = true;
}

void Tbezier::SetYs(double y0, double y1, double y2, double y3) {
    m_y[0] = y0;
    m_y[1] = y1;
    m_y[2] = y2;
    m_y[3] = y3;
    m_needsComputing = true;
}

void Tbezier::ComputeControls() {
    const double d01 = std::hypot(m_x[1] - m_x[0], m_y[1] - m_y[0]);
    const double d12 = std::hypot(m_x[2] - m_x[1], m_y[2] - m_y[1]);
    const double d23 = std::hypot(m_x[3] - m_x[2], m_y[3] - m_y[2]);
    // Both controls start on their end points, which stay the answer when P1 and P2 coincide; the
    // divisions by d12 below need that early return.
    m_c1x = m_x[1];
    m_c1y = m_y[1];
    m_c2x = m_x[2];
    m_c2y = m_y[2];
    m_needsComputing = false;
    if (d12 == 0)
        return;
    // M continues the chord P1 P2 from P1 by the length of the chord before it; the control
    // point leaves P1 parallel to P0 -> M, a third of the chord long.
    const double mx = m_x[1] + d01 / d12 * (m_x[2] - m_x[1]);
    const double my = m_y[1] + d01 / d12 * (m_y[2] - m_y[1]);
    const double mp0 = std::hypot(mx - m_x[0], my - m_y[0]);
    if (mp0 > 0) {
        // With P0..P3 at x = 0, 1, 2, 3 on one line, M is at 2 and mp0 is 2, so the control lands
        // at 1 + 2 * 1 / 6 = 1.333.
        m_c1x = m_x[1] + (mx - m_x[0]) * d12 / (3 * mp0);
        m_c1y = m_y[1] + (my - m_y[0]) * d12 / (3 * mp0);
    }
    // The mirror of M: N runs back from P2 by the length of the chord after it. In the same
    // example N is at 1 and the control at 1.667.
    const double nx = m_x[2] - d23 / d12 * (m_x[2] - m_x[1]);
    const double ny = m_y[2] - d23 / d12 * (m_y[2] - m_y[1]);
    const double np3 = std::hypot(nx - m_x[3], ny - m_y[3]);
    if (np3 > 0) {
        m_c2x = m_x[2] + (nx - m_x[3]) * d12 / (3 * np3);
        m_c2y = m_y[2] + (ny - m_y[3]) * d12 / (3 * np3);
    }
}

bool Tbezier::PointAt(double t, double& x, double& y) {
    if (m_needsComputing)
        ComputeControls();
    // The cubic in power form: a + b + c equals p2 - p1, so t = 1 gives p2. A t outside 0..1 is
    // still evaluated, and the result merely says so.
    const auto along = [t](double p1, double c1, double c2, double p2) {
        const double a = 3 * (c1 - p1);
        const double b = 3 * (c2 - c1) - a;
        const double c = p2 - p1 - a - b;
        return p1 + a * t + b * t * t + c * t * t * t;
    };
    x = along(m_x[1], m_c1x, m_c2x, m_x[2]);
    y = along(m_y[1], m_c1y, m_c2y, m_y[2]);
    return t >= 0 && t <= 1;
}
