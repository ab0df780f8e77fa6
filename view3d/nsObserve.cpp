// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsObserve.h"

#include "surface/nSurface.h"
#include "surface/nTriangle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Keeps a viewer's position, target, angles and lens settings in step, and computes normals for
// surfaces, walls and triangles. Setting the two points derives the angles and distance; setting
// an angle goes the other way and moves one point through MovePoint. Both directions share the
// stored sines and cosines, so code that assigns bearing or elevation directly leaves these out of
// date.
constexpr double kPi = std::numbers::pi;
constexpr double kHalfFrameWidth = 18; // millimetres, of a 36 mm wide frame

// Differences below a tenth of a millimetre count as none, so nearly coincident points give
// distance 0.
double SquareOrZero(double difference) {
    return std::fabs(difference) < 1e-4 ? 0 : difference * difference;
}

} // namespace

TsObserve::TsObserve() {
    SetFieldOfView(50);
}

void TsObserve::SetFromTo(double fromXValue, double fromYValue, double fromZValue, double toXValue,
                          double toYValue, double toZValue) {
    fromX = fromXValue;
    fromY = fromYValue;
    fromZ = fromZValue;
    toX = toXValue;
    toY = toYValue;
    toZ = toZValue;
    RecomputeAngles();
}

void TsObserve::RecomputeAngles() {
    // Passing east before north makes the angle run clockwise from north: a target due east gives
    // pi / 2.
    bearing = std::atan2(toX - fromX, toY - fromY);
    const double root =
        std::sqrt(SquareOrZero(toX - fromX) + SquareOrZero(toY - fromY) + SquareOrZero(toZ - fromZ));
    distance = root < 1e-7 ? 0 : root;
    // An eye 30 m up and 40 m away horizontally has distance 50 and elevation asin(0.6), about
    // 0.64. The clamp keeps rounding from pushing the ratio past 1, where asin gives NaN.
    elevation = distance == 0 ? 1 : std::asin(std::clamp((fromZ - toZ) / distance, -1.0, 1.0));
    sinBearing = std::sin(static_cast<long double>(bearing));
    cosBearing = std::cos(static_cast<long double>(bearing));
    sinElevation = std::sin(static_cast<long double>(elevation));
    cosElevation = std::cos(static_cast<long double>(elevation));
}

// Uses the stored sines and cosines, so setters refresh them first. With distance 50 and sine 0.6,
// the target lies 40 m off horizontally and 30 m below the eye.
void TsObserve::MovePoint() {
    const double dx = static_cast<double>(distance * sinBearing * cosElevation);
    const double dy = static_cast<double>(distance * cosBearing * cosElevation);
    const double dz = static_cast<double>(-distance * sinElevation);
    if (targetFollowsEye) {
        toX = fromX + dx;
        toY = fromY + dy;
        toZ = fromZ + dz;
    } else {
        fromX = toX - dx;
        fromY = toY - dy;
        fromZ = toZ - dz;
    }
}

void TsObserve::SetBearing(double radians) {
    bearing = radians;
    sinBearing = std::sin(static_cast<long double>(radians));
    cosBearing = std::cos(static_cast<long double>(radians));
    MovePoint();
}

void TsObserve::SetElevation(double radians) {
    elevation = radians;
    sinElevation = std::sin(static_cast<long double>(radians));
    cosElevation = std::cos(static_cast<long double>(radians));
    MovePoint();
}

void TsObserve::SetFieldOfView(double degrees) {
    fieldOfView = degrees;
    // Dividing by 360 gives half the angle in radians: 50 degrees yields 18 / tan(25°), about 38.6
    // mm.
    focalLength = kHalfFrameWidth / std::tan(degrees * kPi / 360);
}

void TsObserve::SetFocalLength(double millimetres) {
    focalLength = millimetres;
    fieldOfView = 2 * std::atan2(kHalfFrameWidth, millimetres) * 180 / kPi;
}

Tnormal NodeNormal(Tsurface& surface, int32_t column, int32_t row) {
    const double x = column * surface.CellWidth() + surface.XMin();
    const double y = row * surface.CellHeight() + surface.YMin();
    double gradient = 0, aspect = 0;
    // Without a slope at this node, the default normal points straight up.
    if (!surface.CellSlope(gradient, aspect, x, y))
        return {};
    const double slope = std::atan(gradient);
    return {std::sin(slope) * std::sin(aspect + kPi), std::sin(slope) * std::cos(aspect + kPi),
            std::cos(slope)};
}

Tnormal HorizontalNormal(double bearing) {
    return {std::sin(bearing), std::cos(bearing), 0};
}

Tnormal FacetNormalUp(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                      double z3) {
    double slope = 0, aspect = 0;
    TriangleSlope(slope, aspect, x1, y1, z1, x2, y2, z2, x3, y3, z3);
    // The minus signs and the half turn cancel, so the horizontal part points along aspect.
    return {-std::sin(slope) * std::sin(aspect + kPi), -std::sin(slope) * std::cos(aspect + kPi),
            std::cos(slope)};
}

Tnormal FacetNormalDown(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                        double y3, double z3) {
    const Tnormal up = FacetNormalUp(x1, y1, z1, x2, y2, z2, x3, y3, z3);
    return {-up.x, -up.y, -up.z};
}
