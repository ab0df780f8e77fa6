// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One cubic Bezier segment through the middle two of four points P0..P3, its inner control
// points placed from the distances between neighbours so that consecutive segments of a run of
// points meet smoothly. The densifying interpolator of the contour tracer evaluates it along
// rows and columns of heights (x the position, y the height).
//
// The segment needs P1 and P2 apart; with P1 on P2, or P0 or P3 on the point it would aim
// through, the control point concerned falls on its end point.
class Tbezier {
public:
    void SetPoint(int index, double x, double y);
    void SetXs(double x0, double x1, double x2, double x3);
    void SetYs(double y0, double y1, double y2, double y3);
    // The point at parameter t (0 at P1, 1 at P2); true when 0 <= t <= 1.
    bool PointAt(double t, double& x, double& y);

private:
    void ComputeControls();

    double m_c1x = 0, m_c1y = 0, m_c2x = 0, m_c2y = 0;
    bool m_needsComputing = true;
    double m_x[4] = {0, 0, 0, 0};
    double m_y[4] = {0, 0, 0, 0};
};
