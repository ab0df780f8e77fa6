// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A perspective camera: turns points of a three-dimensional scene into screen coordinates as
// seen from a viewer V looking at a target T. The screen is an abstract square in which the
// edge of the view angle lies 500 units from the centre; screen X grows to the right and Y
// upwards, and the limits are ±600 across and ±600 / scale up and down.
//
// The scene's vertical axis is z and its azimuths run from +y towards +x, except for the
// heading, tilt and up-point values of `UpdateView`, which the 3D view reads with x–z
// horizontal and y vertical.
//
// Callers set the viewer, target and up point, call `UpdateView`, then project points one at a
// time and read the per-point results. Angles are radians. A point at the viewer itself has no
// direction: it gives (0, 0) and is neither visible nor in front.
class Tpersp {
public:
    struct Point {
        long double x = 0, y = 0, z = 0;
    };

    enum Mode : uint8_t { ModePerspective = 0, ModeAngular = 1, ModeDistance = 2 };

    Tpersp();

    void SetScale(long double scale);
    // A value above π is taken as degrees.
    void SetViewAngle(long double angle);
    // Recomputes the derived values from the viewer, target and up point.
    void UpdateView();

    // By mode: the perspective or angular projection of the point into X and Y, or (distance
    // mode) only the plan distance from the viewer to (x, y), leaving X and Y as they are.
    void ProjectPoint(double& X, double& Y, double x, double y, double z);
    void Perspective(long double x, long double y, long double z);
    // The same for coordinates held as doubles.
    void PerspectiveD(double x, double y, double z);
    void Angular(long double x, long double y, long double z);

    // Settings.
    long double scale = 1.0L;
    long double viewAngle = 0;
    long double sinViewAngle = 0, tanViewAngle = 0;
    long double roll = 0; // added to every screen direction
    Mode mode = ModePerspective;
    bool clamp = false; // clamp outputs to the screen limits

    Point viewer, target, up;

    // Derived by `UpdateView`.
    long double heading = 0, tilt = 0, upAngle = 0, upRoll = 0;
    long double axisLength = 0, axisLengthSquared = 0;
    long double depression = 0, sinDepression = 0, cosDepression = 1;
    long double targetAzimuth = 0;

    // Results of the last projected point.
    double distance = 0;        // from the viewer (the plan distance in the angular and distance modes)
    double screenRadius = 0;    // distance of (X, Y) from the screen centre
    double screenDirection = 0; // atan2(X, Y)
    double screenX = 0, screenY = 0;
    double unscaledX = 0, unscaledY = 0; // tan of the off-axis angle, split along the direction
    bool visible = false;
    bool beyond72 = false; // more than 72° off axis
    bool behind = false;   // 90° or more off axis
};
