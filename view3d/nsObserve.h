// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class Tsurface;

// The observer of the 3D view: the eye, the target it looks at and the camera's field of view,
// kept consistent whichever the user changes. Ground coordinates are metres (x east, y north,
// z up); bearings are radians clockwise from grid north; the elevation is the angle below the
// horizontal at which the eye looks down (positive = looking down). An eye on the target gives
// distance 0 and elevation 1.
class TsObserve {
public:
    TsObserve();

    void SetFromTo(double fromX, double fromY, double fromZ, double toX, double toY, double toZ);
    void RecomputeAngles();
    // Store the angle, then move the target round the eye (target follows eye) or the eye round
    // the target, keeping the distance.
    void SetBearing(double radians);
    void SetElevation(double radians);
    // Degrees; the focal length of a 36 mm wide frame follows.
    void SetFieldOfView(double degrees);
    // Millimetres; the field of view follows.
    void SetFocalLength(double millimetres);

    double bearing = 0;
    double elevation = 0;
    double distance = 100;
    double fieldOfView = 50;
    double focalLength = 0;
    long double sinBearing = 0, cosBearing = 1, sinElevation = 0, cosElevation = 1;
    double fromX = 0, fromY = 0, fromZ = 0;
    double toX = 0, toY = 100, toZ = 0;
    bool targetFollowsEye = true;

private:
    void MovePoint();
};

// Unit normals (nx, ny, nz) that triangles carry to the renderer.
struct Tnormal {
    double x = 0, y = 0, z = 1;
};

// The normal at grid node (column, row) of the surface, from its slope there.
Tnormal NodeNormal(Tsurface& surface, int32_t column, int32_t row);
// The normal of a vertical wall facing the bearing.
Tnormal HorizontalNormal(double bearing);
// The upward and downward normals of a triangle.
Tnormal FacetNormalUp(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                      double z3);
Tnormal FacetNormalDown(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                        double y3, double z3);
