// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nTriangle.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

struct Corner {
    double x, y, z;
};

} // namespace

bool TriangleSlope(double& slope, double& aspect, double x1, double y1, double z1, double x2, double y2,
                   double z2, double x3, double y3, double z3) {
    slope = 0;
    aspect = 0;
    if (z1 == z2 && z2 == z3)
        return false;
    Corner a{x1, y1, z1}, b{x2, y2, z2}, c{x3, y3, z3};
    if (b.z > c.z)
        std::swap(b, c);
    if (b.z < a.z)
        std::swap(a, b);
    if (c.z < b.z)
        std::swap(b, c);
    // With the two upper corners level the contour through b would be the top edge itself; b
    // moved half-way down keeps a contour inside the triangle with the same direction.
    if (b.z == c.z)
        b = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    const double f = (b.z - a.z) / (c.z - a.z);
    const double qx = a.x + f * (c.x - a.x);
    const double qy = a.y + f * (c.y - a.y);
    const double beta = std::atan2(qx - b.x, qy - b.y);
    const double delta = std::atan2(c.x - b.x, c.y - b.y);
    const double distance = std::hypot(c.x - b.x, c.y - b.y);
    const double along = distance * std::cos(delta - beta);
    const double fx = b.x + along * std::sin(beta);
    const double fy = b.y + along * std::cos(beta);
    const double pi = std::numbers::pi;
    aspect = std::atan2(fx - c.x, fy - c.y);
    if (aspect > pi)
        aspect -= 2 * pi;
    else if (aspect < -pi)
        aspect += 2 * pi;
    slope = std::atan2(c.z - b.z, std::hypot(c.x - fx, c.y - fy));
    return true;
}
