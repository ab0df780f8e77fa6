// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsTurbine.h"

#include "view3d/nsObserve.h"

#include <cmath>
#include <numbers>

namespace {

// Turns one turbine's position, size and wind direction into triangles for the renderer. Draw sets
// the shading modes, then sends the tower, the nacelle and the blades, and puts the saved modes
// back. Each triangle goes through the one shared face record: SetNormals fills its normals, then
// Triangle fills its corners and submits it. Values not refilled carry over from the triangle
// before, so the order of these calls matters.
constexpr double kPi = std::numbers::pi;
constexpr int kSides = 16;
// Two degrees to each side of the blade's centre line, so a blade spans four degrees. At radius 12
// its tip is about 0.84 m wide.
constexpr double kBladeHalfWidth = kPi / 90;

void SetNormals(Face3DRec& face, const Tnormal& a, const Tnormal& b, const Tnormal& c) {
    face.n1x = a.x;
    face.n1y = a.y;
    face.n1z = a.z;
    face.n2x = b.x;
    face.n2y = b.y;
    face.n2z = b.z;
    face.n3x = c.x;
    face.n3y = c.y;
    face.n3z = c.z;
}

} // namespace

Tturbine::Tturbine(Tbuf3D& renderer) : m_renderer(renderer) {
    face.colour = 0xFFFFFF;
    face.material = -1;
}

// Sets the corners only; normals, colour and material must already be in face.
void Tturbine::Triangle(double ax, double ay, double az, double bx, double by, double bz, double cx,
                        double cy, double cz) {
    face.x1 = ax;
    face.y1 = ay;
    face.z1 = az;
    face.x2 = bx;
    face.y2 = by;
    face.z2 = bz;
    face.x3 = cx;
    face.y3 = cy;
    face.z3 = cz;
    m_renderer.DrawTriangle(face);
}

double Tturbine::RotorAngle() const {
    // The golden-ratio sequence spreads the phases of neighbouring object numbers evenly.
    const double spread = std::fmod(static_cast<double>(objectNumber) * 0.6180339887498949, 1.0);
    // fmod keeps the sign of its input, so a negative object number needs 1 added: -1 gives
    // -0.618, then 0.382. The phase therefore lies between 0 and pi.
    const double phase = (spread < 0 ? spread + 1 : spread) * kPi;
    // Dividing by 60 turns revolutions per minute into revolutions per second: at speed 6, ten
    // seconds add one full turn.
    return phase + rotationSpeed / 60 * m_renderer.animationTime * 2 * kPi;
}

void Tturbine::Draw() {
    // These three settings are restored at the end, so a return added in between would leave the
    // renderer changed for whatever is drawn next.
    const bool savedInterpolate = m_renderer.interpolateNormals;
    const bool savedFacet = m_renderer.facetSlope;
    const int32_t savedChoice = m_renderer.shadowChoice;
    m_renderer.interpolateNormals = true;
    m_renderer.outline = true;
    m_renderer.facetSlope = true;
    m_renderer.shadowChoice = 3;
    face.colour = 0xFFFFFF;
    face.material = -1;

    // All thicknesses follow from the height. A height of 20 gives tower radii of 0.5 at the top
    // and 1 at the base, and a nacelle reaching 1.3 forward and 2.6 back.
    const double topRadius = height / 40, baseRadius = height / 20;
    const double nacelleFront = 1.3 * baseRadius, nacelleRadius = 1.3 * topRadius;
    const double nacelleRear = 2 * nacelleFront, rearRadius = 0.6 * nacelleRadius;
    const double direction = windDirection * kPi / 180;
    const double sinD = std::sin(direction), cosD = std::cos(direction);

    // Tower.
    for (int i = 1; i <= kSides; ++i) {
        // The step of pi / 8 closes the circle only with 16 sides, so change it together with
        // kSides.
        const double a = i * kPi / 8, previous = (i - 1) * kPi / 8;
        const Tnormal na = HorizontalNormal(a), np = HorizontalNormal(previous);
        const double bax = x + baseRadius * std::sin(a), bay = y + baseRadius * std::cos(a);
        const double bpx = x + baseRadius * std::sin(previous), bpy = y + baseRadius * std::cos(previous);
        const double tax = x + topRadius * std::sin(a), tay = y + topRadius * std::cos(a);
        const double tpx = x + topRadius * std::sin(previous), tpy = y + topRadius * std::cos(previous);
        // Each side is a quadrilateral split into two triangles. Every corner carries the normal
        // of its own edge, which neighbouring sides share, so shading can run smoothly round the
        // tower.
        SetNormals(face, np, na, na);
        Triangle(bpx, bpy, groundZ, bax, bay, groundZ, tax, tay, groundZ + height);
        SetNormals(face, np, na, np);
        Triangle(bpx, bpy, groundZ, tax, tay, groundZ + height, tpx, tpy, groundZ + height);
    }

    // Nacelle: rings along the wind direction w at hub height, p perpendicular to it.
    const double wx = sinD, wy = cosD, perpX = cosD, perpY = -sinD;
    struct Point {
        double x, y, z;
    };
    // t is the angle round the axis from the top, k the distance along the wind direction
    // (negative is to the rear) and r the radius. At t = 0 the point lies r above the axis.
    const auto ring = [&](double t, double k, double r) {
        return Point{x + k * wx + r * std::sin(t) * perpX, y + k * wy + r * std::sin(t) * perpY,
                     groundZ + height + r * std::cos(t)};
    };
    const Point nose{x + (nacelleFront + nacelleRadius) * wx, y + (nacelleFront + nacelleRadius) * wy,
                     groundZ + height};
    for (int i = 1; i <= kSides; ++i) {
        // remainder brings the angle into -pi to pi, so its size tells upper from lower facets: i
        // = 14 gives -pi / 4, above the axis, and i = 10 gives -3 pi / 4, below it.
        const double t = std::remainder(i * kPi / 8, 2 * kPi);
        const double previous = std::remainder((i - 1) * kPi / 8, 2 * kPi);
        const Point rearPrevious = ring(previous, -nacelleRear, rearRadius);
        const Point rearNow = ring(t, -nacelleRear, rearRadius);
        const Point frontPrevious = ring(previous, nacelleFront, nacelleRadius);
        const Point frontNow = ring(t, nacelleFront, nacelleRadius);
        const auto flat = [&](const Point& a, const Point& b, const Point& c) {
            // FacetNormalUp gives an upward normal however the corners are ordered, so facets on
            // the underside need the reversed one to face outwards.
            const Tnormal n = std::fabs(t) <= kPi / 2
                                  ? FacetNormalUp(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z)
                                  : FacetNormalDown(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
            SetNormals(face, n, n, n);
            Triangle(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
        };
        flat(rearPrevious, frontPrevious, frontNow);
        flat(rearPrevious, frontNow, rearNow);
        flat(nose, frontNow, frontPrevious);
    }

    // Blades, each drawn both ways round so that it shows from either side.
    const double hubX = x + 0.8 * nacelleFront * sinD, hubY = y + 0.8 * nacelleFront * cosD;
    m_renderer.facetSlope = false;
    // The blades lie in one vertical plane, so slope, aspect and normals are set once and serve
    // all of them.
    face.facetSlope = kPi / 2;
    face.facetAspect = -direction;
    const Tnormal bladeNormal{std::sin(-direction), std::cos(-direction), 0};
    SetNormals(face, bladeNormal, bladeNormal, bladeNormal);
    const double rotor = RotorAngle();
    // A negative count is treated as 0, and the loop that divides by it then does not run.
    const int blades = numberOfBlades > 0 ? numberOfBlades : 0;
    for (int c = 0; c < blades; ++c) {
        // Blades are spaced evenly from the rotor angle: three of them stand 120 degrees apart.
        const double g = 2 * kPi / blades * c + rotor;
        const Point first{hubX + radius * std::sin(g - kBladeHalfWidth) * perpX,
                          hubY + radius * std::sin(g - kBladeHalfWidth) * perpY,
                          groundZ + height + radius * std::cos(g - kBladeHalfWidth)};
        const Point second{hubX + radius * std::sin(g + kBladeHalfWidth) * perpX,
                           hubY + radius * std::sin(g + kBladeHalfWidth) * perpY,
                           groundZ + height + radius * std::cos(g + kBladeHalfWidth)};
        Triangle(first.x, first.y, first.z, second.x, second.y, second.z, hubX, hubY, groundZ + height);
        Triangle(second.x, second.y, second.z, first.x, first.y, first.z, hubX, hubY, groundZ + height);
    }

    m_renderer.interpolateNormals = savedInterpolate;
    m_renderer.facetSlope = savedFacet;
    m_renderer.shadowChoice = savedChoice;
    // No earlier outline value is kept, so a caller that wants it on must set it again.
    m_renderer.outline = false;
}
