// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/bSlope.h"

#include <cmath>
#include <numbers>

// Splits height differences into gradient, bearing and slope angle; the wrapper leaves the two
// angles here, where each call overwrites them.
double SlopeAspect = 0;
double SlopeAngle = 0;

// Both steps must be non-zero.
TslopeAspect SlopeAndAspectOf(double xStep, double yStep, double xDifference, double yDifference) {
    const double pi = std::numbers::pi;
    const double gx = xDifference / xStep;
    const double gy = yDifference / yStep;
    TslopeAspect result;
    double gradient = 0;
    if (gx == 0 && gy == 0) {
        gradient = 0;
    } else if (gx == 0) {
        gradient = gy;
        result.aspect = gy > 0 ? 0 : pi;
    } else if (gy == 0) {
        gradient = gx;
        result.aspect = gx > 0 ? pi / 2 : pi / 2 + pi;
    } else {
        // For gx = 1, gy = -1, theta is 3π/4 and the gradient comes out as -√2, made positive
        // below. The bearing is π/2 - 3π/4 + π = 3π/4, uphill to the south-east.
        const double theta = std::atan2(1.0, gx / gy);
        gradient = gx / std::cos(theta);
        result.aspect = pi / 2 - theta + (gy < 0 ? pi : 0);
    }
    result.gradient = std::fabs(gradient);
    result.slope = std::atan(result.gradient);
    return result;
}

double SlopeAndAspect(double xStep, double yStep, double xDifference, double yDifference) {
    const TslopeAspect result = SlopeAndAspectOf(xStep, yStep, xDifference, yDifference);
    SlopeAspect = result.aspect;
    SlopeAngle = result.slope;
    return result.gradient;
}
