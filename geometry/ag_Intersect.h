// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Intersects one pair of segments at a time. Callers that test many pairs keep one object, load
// the ends through the setters (all eight, or only those that changed) and call `Intersect`,
// then read the crossing from the fields. The object has its own fixed tolerance of 1e-7 and does
// not use the shared `Ttrig` tolerance.
class TlinesIntersect {
public:
    static constexpr double Tolerance = 1e-7;

    // Crossing of the two infinite lines found by the last non-parallel call.
    double CrossX = 0;
    double CrossY = 0;
    // (y4 - y3)(x2 - x1) - (x4 - x3)(y2 - y1) of the last call.
    double Denominator = 0;
    // Position of the crossing along the first and the second segment (0 start, 1 end).
    double ParamA = 0;
    double ParamB = 0;
    // Set for pairs on one line (cleared on every call): `Identical` when both ends are equal
    // within the tolerance in either order, `Overlap` when the segments share a stretch longer
    // than the tolerance.
    bool Identical = false;
    bool Overlap = false;

    void SetX1(double value) { m_x1 = value; }
    void SetY1(double value) { m_y1 = value; }
    void SetX2(double value) { m_x2 = value; }
    void SetY2(double value) { m_y2 = value; }
    void SetX3(double value) { m_x3 = value; }
    void SetY3(double value) { m_y3 = value; }
    void SetX4(double value) { m_x4 = value; }
    void SetY4(double value) { m_y4 = value; }
    // All eight ends at once: the first segment from a1 to a2, the second from b1 to b2.
    template <typename Point>
    void SetSegments(const Point& a1, const Point& a2, const Point& b1, const Point& b2) {
        m_x1 = a1.x;
        m_y1 = a1.y;
        m_x2 = a2.x;
        m_y2 = a2.y;
        m_x3 = b1.x;
        m_y3 = b1.y;
        m_x4 = b2.x;
        m_y4 = b2.y;
    }

    // True when the segments cross or touch, with both parameters in -1e-7..1+1e-7. Parallel
    // pairs (|Denominator| < 1e-7) give false and keep the previous crossing and parameters. A
    // calculation that overflows beeps and gives false, also keeping the previous results.
    bool Intersect();

private:
    void TestCollinear();

    double m_x1 = 0;
    double m_y1 = 0;
    double m_x2 = 0;
    double m_y2 = 0;
    double m_x3 = 0;
    double m_y3 = 0;
    double m_x4 = 0;
    double m_y4 = 0;
};
