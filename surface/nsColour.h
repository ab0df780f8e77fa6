// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cstdint>

class TdrapeTriangle;

// An isometric view of a surface: ground points (x, y, z) onto the screen, the ground turned
// about the origin by the rotation (bearings grow clockwise), seen at the view angle, heights
// raised by the exaggeration. Screen y grows upwards unless `flip` is set.
class Tiso {
public:
    Tiso();

    // The view angle in degrees (30 unless set); sets the projection coefficients.
    void SetAngle(double degrees);
    // The rotation of the ground about the origin, in degrees.
    void SetRotation(double degrees);
    // The screen position of a ground point, rounded to whole screen units.
    void WorldToScreen(int& sx, int& sy, double x, double y, double z) const;
    // The ground point of a screen position for a point of height z: the inverse of
    // `WorldToScreen`. False, the outputs untouched, at view angles of a whole number of right
    // angles, where the projection flattens the ground onto a line.
    bool ScreenToWorld(int sx, int sy, double& x, double& y, double z) const;

    double Angle() const { return m_angle; }
    double RotationDegrees() const { return m_rotationDegrees; }

    bool flip = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    double originX = 0;
    double originY = 0;
    double baseZ = 0;
    double unitsPerScreen = 1; // ground units per screen unit
    double exaggeration = 1.0;

private:
    double m_angle = 0;
    double m_viewAngle = 0;
    double m_rotationDegrees = 0;
    double m_rotation = 0;
    long double m_sinA = 0, m_cosA = 0, m_sinB = 0, m_cosB = 0;
};

// The painter of one projected surface cell: shaded by its corners' colours (mode 1), draped
// with an image (mode 5, when a drape is set) or filled with the canvas's brush (mode 7); other
// modes draw nothing. The outline is drawn in modes 1 and 5 when asked; the canvas's brush is
// put back afterwards.
class TsurfaceColour {
public:
    static constexpr int32_t kShaded = 1;
    static constexpr int32_t kDraped = 5;
    static constexpr int32_t kPlain = 7;

    // The default colour of a height on the scale up to the top height (which takes the colour of
    // 6000 m) when the top is 1 or more, else of the height itself.
    platform::ColourRef HeightColour(double height) const;
    void Paint(platform::DeviceContext& canvas);

    double topHeight = 0;
    int32_t paintMode = kShaded;
    bool outline = false;
    TdrapeTriangle* drape = nullptr; // not owned
    platform::CanvasPoint corners[4];
    platform::ColourRef colours[4] = {0, 0, 0, 0};
};
