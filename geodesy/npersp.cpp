// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/npersp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Projects scene points to a flat screen by measuring triangles instead of multiplying matrices.
// `UpdateView` derives the length and angles of the viewing axis from viewer and target, and has
// to run again after either moves. `Perspective` then finds how far a point lies off the axis and
// in which direction around it, and turns that pair into X and Y; `Angular` maps azimuth and
// elevation directly. `ProjectPoint` chooses between them by mode. Results stay in members that
// the next point overwrites, so they must be read between calls.
constexpr long double kPi = std::numbers::pi_v<long double>;
// 72° in radians.
constexpr long double kBeyondAngle = 1.2566370614359172L;
// Wider than the 500 of the view edge, so points slightly outside the view angle still count as
// visible.
constexpr long double kScreenLimit = 600.0L;
constexpr long double kViewEdgeRadius = 500.0L;

long double SquaredDistance(const Tpersp::Point& a, const Tpersp::Point& b) {
    const long double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Rounding can push the cosine rule's quotient just past ±1 for points on or near the axis;
// acos would answer NaN there.
long double ClampedAcos(long double cosine) {
    return std::acos(std::clamp(cosine, -1.0L, 1.0L));
}

} // namespace

Tpersp::Tpersp() {
    // π/8 is 22.5°. Going through the setter also fills the tangent, by which `Perspective`
    // divides.
    SetViewAngle(kPi / 8);
}

void Tpersp::SetScale(long double value) {
    scale = value;
}

void Tpersp::SetViewAngle(long double angle) {
    // 30 is read as degrees and becomes 0.5236, but 3 is below π and stays 3 radians.
    if (angle > kPi)
        angle = angle * kPi / 180.0L;
    viewAngle = angle;
    sinViewAngle = std::sin(angle);
    tanViewAngle = std::tan(angle);
}

void Tpersp::UpdateView() {
    const long double dx = target.x - viewer.x, dy = target.y - viewer.y, dz = target.z - viewer.z;
    const long double horizontal = std::sqrt(dx * dx + dz * dz);
    heading = std::atan2(dx, dz);
    // Measured from the +y axis: 0 looks straight up along it, π/2 is level.
    tilt = std::atan2(horizontal, dy);

    const long double ux = up.x - viewer.x, uy = up.y - viewer.y, uz = up.z - viewer.z;
    const long double upDistance = std::sqrt(ux * ux + uz * uz);
    // The up point is turned into the frame of the heading, giving a part across the line of sight
    // and a part along it. The tilt can then be subtracted as a plain angle in the vertical plane.
    const long double upAzimuth = std::atan2(ux, uz) - heading;
    const long double across = upDistance * std::sin(upAzimuth);
    const long double along = upDistance * std::cos(upAzimuth);
    upAngle = std::atan2(along, uy) - tilt;
    upRoll = std::atan2(across, std::sqrt(uy * uy + along * along) * std::sin(upAngle));

    axisLengthSquared = dx * dx + dy * dy + dz * dz;
    axisLength = std::sqrt(axisLengthSquared);
    // Positive when the viewer is higher in z than the target: 30 higher on an axis of length 50
    // gives asin 0.6, about 36.9°. An axis of length 0 gives 0 instead of dividing by it.
    depression = axisLength > 0 ? std::asin(std::clamp((viewer.z - target.z) / axisLength, -1.0L, 1.0L)) : 0;
    sinDepression = std::sin(depression);
    cosDepression = std::cos(depression);
    // Taken in the x–y plane with z vertical, unlike the heading above, so the two are not
    // interchangeable.
    targetAzimuth = std::atan2(dx, dy);
}

void Tpersp::ProjectPoint(double& X, double& Y, double x, double y, double z) {
    switch (mode) {
    case ModePerspective:
        Perspective(x, y, z);
        break;
    case ModeAngular:
        Angular(x, y, z);
        break;
    case ModeDistance:
        // Leaves before the copy below. Apart from the distance, the results of the previous point
        // remain.
        distance = static_cast<double>(
            std::hypot(static_cast<long double>(x) - viewer.x, static_cast<long double>(y) - viewer.y));
        return;
    }
    // Copied for points that are not visible too, so callers must test `visible` before drawing.
    X = screenX;
    Y = screenY;
}

void Tpersp::Perspective(long double x, long double y, long double z) {
    const Point point{x, y, z};
    const long double toTarget = SquaredDistance(target, point);
    const long double fromViewerSquared = SquaredDistance(point, viewer);
    const long double fromViewer = std::sqrt(fromViewerSquared);
    distance = static_cast<double>(fromViewer);

    if (fromViewer == 0 || axisLength == 0) {
        // The viewer's own position, or a camera without an axis: no direction to project along.
        screenX = screenY = unscaledX = unscaledY = 0;
        screenRadius = screenDirection = 0;
        beyond72 = behind = true;
        visible = false;
        return;
    }

    // Cosine rule in the triangle viewer, target, point. With the viewer at (0, 0, 0), the target
    // at (0, 100, 0) and the point at (30, 40, 0): (2500 + 10000 - 4500) / (2 × 50 × 100) = 0.8,
    // so about 36.9° off axis.
    const long double offAxis =
        ClampedAcos((fromViewerSquared + axisLengthSquared - toTarget) / (2 * fromViewer * axisLength));
    beyond72 = offAxis > kBeyondAngle;
    behind = offAxis >= kPi / 2;

    const long double along = fromViewer * std::cos(offAxis);
    // Share of the axis at which the perpendicular from the point meets it, 40 / 100 = 0.4 in the
    // example, so the foot is (0, 40, 0).
    const long double footShare = along / axisLength;
    // Moving on along the axis by the sine of the depression cancels the axis part of the vertical
    // step added in `upFoot`. The line from `foot` to `upFoot` is thus square to the axis and
    // points to screen up. It shrinks to nothing when looking straight up or down, and the
    // direction then stays 0.
    const long double upShare = (along + axisLength * sinDepression) / axisLength;
    const Point foot{viewer.x + footShare * (target.x - viewer.x),
                     viewer.y + footShare * (target.y - viewer.y),
                     viewer.z + footShare * (target.z - viewer.z)};
    const Point upFoot{viewer.x + upShare * (target.x - viewer.x), viewer.y + upShare * (target.y - viewer.y),
                       viewer.z + upShare * (target.z - viewer.z) + axisLength};

    const long double pointToFootSquared = SquaredDistance(point, foot);
    const long double footToUpSquared = SquaredDistance(foot, upFoot);
    const long double pointToFoot = std::sqrt(pointToFootSquared);
    const long double footToUp = std::sqrt(footToUpSquared);
    // A point on the axis has no direction around it; its screen radius is 0 in any case.
    long double around = 0;
    if (pointToFoot > 0 && footToUp > 0)
        around = ClampedAcos((pointToFootSquared + footToUpSquared - SquaredDistance(point, upFoot)) /
                             (2 * pointToFoot * footToUp));
    // The arc cosine gives only 0 to π, so the azimuth difference supplies left or right. It is
    // wrapped because azimuths jump at ±180°: a target at 170° and a point at -170° differ by
    // -340°, which becomes +20°, to the right.
    const long double side = std::remainder(std::atan2(x - viewer.x, y - viewer.y) - targetAzimuth, 2 * kPi);
    if (side < 0)
        around = -around;
    around += roll;

    const long double tangent = std::tan(offAxis);
    // A point exactly at the view angle lands at radius 500. The example point has tangent 0.75,
    // so a view angle of 45° puts it at X = 375, Y = 0. From 90° off axis the tangent turns
    // negative and mirrors the point through the centre, which is why visibility also tests
    // `behind`.
    const long double radius = kViewEdgeRadius * tangent / tanViewAngle;
    long double X = radius * std::sin(around);
    long double Y = radius * std::cos(around);
    unscaledX = static_cast<double>(tangent * std::sin(around));
    unscaledY = static_cast<double>(tangent * std::cos(around));
    screenRadius = static_cast<double>(std::hypot(X, Y));
    screenDirection = static_cast<double>(std::atan2(X, Y));

    // A scale of 2 halves the vertical limit to 300. The scale must be positive, or the bounds
    // passed to the clamp below would be out of order.
    const long double verticalLimit = kScreenLimit / scale;
    // Decided before clamping, so a point pulled back to the border still reports that it is not
    // visible.
    visible = std::fabs(tangent) < kScreenLimit && std::fabs(X) <= kScreenLimit &&
              std::fabs(Y) <= verticalLimit && !behind;
    if (clamp) {
        X = std::clamp(X, -kScreenLimit, kScreenLimit);
        Y = std::clamp(Y, -verticalLimit, verticalLimit);
    }
    screenX = static_cast<double>(X);
    screenY = static_cast<double>(Y);
}

void Tpersp::PerspectiveD(double x, double y, double z) {
    Perspective(x, y, z);
}

void Tpersp::Angular(long double x, long double y, long double z) {
    const long double offAzimuth =
        std::atan2(x - viewer.x, y - viewer.y) - std::atan2(target.x - viewer.x, target.y - viewer.y);
    visible = offAzimuth <= viewAngle;
    const long double plan = std::hypot(x - viewer.x, y - viewer.y);
    distance = static_cast<double>(plan);
    // Linear in the angle, with the view angle at 1000 and not at 500: for 22.5°, a point 11.25°
    // to the right gives 500. The height below uses the same factor.
    screenX = static_cast<double>(1000.0L * offAzimuth / viewAngle);
    screenY = static_cast<double>(1000.0L * std::atan2(z - viewer.z, plan) / viewAngle);
}
