// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsColour.h"

#include "surface/nGradient.h"
#include "surface/nsBase.h"
#include "surface/nsDrapeTriangle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Projects ground points of a surface to the screen and back, and paints the projected cells. Tiso
// holds the view: SetAngle and SetRotation store derived radians, sines and cosines that both
// projection directions read, so the angles must be changed through them. TsurfaceColour paints
// one cell at a time from the screen corners and colours its caller has put into its public
// fields; HeightColour supplies colours on the AltitudeColour scale.
constexpr double kDegreesToRadians = std::numbers::pi / 180;

int RoundedScreen(long double value) {
    if (!std::isfinite(static_cast<double>(value)))
        return 0;
    // Half the int range leaves room for the flip in WorldToScreen, which subtracts the rounded
    // value from the screen height.
    constexpr long double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::llround(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

Tiso::Tiso() {
    SetAngle(30);
}

// Both coefficient pairs get the same angle; ScreenToWorld relies on this, as it divides by the
// first pair only.
void Tiso::SetAngle(double degrees) {
    m_angle = m_viewAngle = degrees * kDegreesToRadians;
    m_sinA = m_sinB = std::sin(static_cast<long double>(m_angle));
    m_cosA = m_cosB = std::cos(static_cast<long double>(m_angle));
}

void Tiso::SetRotation(double degrees) {
    m_rotationDegrees = degrees;
    m_rotation = degrees * kDegreesToRadians;
}

void Tiso::WorldToScreen(int& sx, int& sy, double x, double y, double z) const {
    long double dx = x - originX;
    long double dy = y - originY;
    if (m_rotation != 0 && (dx != 0 || dy != 0)) {
        // With x as the first argument, atan2 measures from the y axis clockwise, so adding the
        // rotation turns the point clockwise.
        const long double bearing = std::atan2(dx, dy) + m_rotation;
        const long double distance = std::hypot(dx, dy);
        dx = distance * std::sin(bearing);
        dy = distance * std::cos(bearing);
    }
    dx /= unitsPerScreen;
    dy /= unitsPerScreen;
    const long double dz = (z - baseZ) / unitsPerScreen;
    // At 30 degrees, scale 1, no rotation and a 200 x 100 screen, a point 10 along x from the
    // origin at base height lands at 100 + 8.66 = 109 and 50 + 5 = 55.
    sx = RoundedScreen(m_cosA * dx - m_cosB * dy + screenWidth / 2.0L);
    sy = RoundedScreen(m_sinA * dx + m_sinB * dy + screenHeight / 2.0L + dz * exaggeration);
    if (flip)
        sy = screenHeight - sy;
}

bool Tiso::ScreenToWorld(int sx, int sy, double& x, double& y, double z) const {
    // A tolerance is needed because the computed sine of 180 degrees is tiny but not exactly zero.
    if (std::fabs(static_cast<double>(m_sinA)) < 1e-12 || std::fabs(static_cast<double>(m_cosA)) < 1e-12 ||
        !(unitsPerScreen != 0))
        return false;
    const long double screenY = flip ? screenHeight - sy : sy;
    const long double dz = (z - baseZ) / unitsPerScreen;
    const long double across = (sx - screenWidth / 2.0L) / m_cosA;                          // dx - dy
    const long double down = (screenY - screenHeight / 2.0L - dz * exaggeration) / m_sinA; // dx + dy
    // The sum of the two terms is twice dx and their difference twice dy. Whole screen units limit
    // the precision: 109, 55 from the example in WorldToScreen comes back as about 10.2, -0.2
    // instead of 10, 0.
    long double dx = (across + down) / 2 * unitsPerScreen;
    long double dy = (down - across) / 2 * unitsPerScreen;
    if (m_rotation != 0 && (dx != 0 || dy != 0)) {
        const long double bearing = std::atan2(dx, dy) - m_rotation;
        const long double distance = std::hypot(dx, dy);
        dx = distance * std::sin(bearing);
        dy = distance * std::cos(bearing);
    }
    x = static_cast<double>(originX + dx);
    y = static_cast<double>(originY + dy);
    return true;
}

platform::ColourRef TsurfaceColour::HeightColour(double height) const {
    // With a top of 3000, a height of 1500 is looked up as 3000.1, midway between sand and brown.
    // The 0.1 keeps a height a hair below 0 on the land side of the colour jump there.
    if (topHeight >= 1)
        return AltitudeColour(height * 6000 / topHeight + 0.1);
    return AltitudeColour(height + 0.1);
}

void TsurfaceColour::Paint(platform::DeviceContext& canvas) {
    // Draped mode without a drape leaves here, which lets the last branch below use the pointer
    // unchecked.
    if (paintMode != kShaded && paintMode != kPlain && !(paintMode == kDraped && drape != nullptr))
        return;
    // Handled before the brush is replaced, since this mode fills with the brush the caller
    // selected.
    if (paintMode == kPlain) {
        canvas.Polygon(corners, 4);
        return;
    }
    // With a null brush the outline polygon draws only its border and does not cover the painted
    // cell.
    const platform::BrushSpec saved = canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null});
    if (paintMode == kShaded) {
        // The cell is split along the diagonal from corner 0 to corner 2, which both triangles
        // share.
        GradientTriangle(canvas, corners[0].x, corners[0].y, colours[0], corners[1].x, corners[1].y, colours[1],
                         corners[2].x, corners[2].y, colours[2]);
        GradientTriangle(canvas, corners[0].x, corners[0].y, colours[0], corners[2].x, corners[2].y, colours[2],
                         corners[3].x, corners[3].y, colours[3]);
    } else {
        std::copy(corners, corners + 4, drape->screen);
        drape->DrawCell(canvas);
    }
    if (outline)
        canvas.Polygon(corners, 4);
    canvas.SelectBrush(saved);
}
