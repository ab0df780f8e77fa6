// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "view3d/nsBuf3D.h"

#include <cstdint>

// One wind turbine of a wind-farm layer, drawn as triangles into the renderer: a 16-sided
// tower, a 16-sided nacelle pointing into the wind and blades turning at the rotation speed for
// the renderer's animation time. Lengths are metres, the wind direction a bearing in degrees.
// The rotor's starting angle comes from the turbine's object number, so a scene drawn twice
// gives the same picture and the frames of a film follow on smoothly.
class Tturbine {
public:
    explicit Tturbine(Tbuf3D& renderer);

    // Draws the turbine at x, y, ground z for the renderer's animation time; the renderer's
    // shading settings are as they were afterwards, with the outline off.
    void Draw();

    // The rotor angle (radians) at the renderer's animation time.
    double RotorAngle() const;

    double x = 0, y = 0, groundZ = 0;
    double height = 20;
    double radius = 12;
    double windDirection = 180;
    double rotationSpeed = 6; // revolutions per minute
    int32_t numberOfBlades = 3;
    int64_t objectNumber = 0; // the turbine point's object number, which fixes its rotor phase
    Face3DRec face;

private:
    void Triangle(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
                  double cz);

    Tbuf3D& m_renderer;
};
