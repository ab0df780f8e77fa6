// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The slope and facing of one triangle of terrain given by its three corners, for the shading of
// the 3D view. The slope is the angle of steepest descent and the aspect the bearing of the
// downhill direction, clockwise from +y, in -π..π (radians). False, with both 0, when the three
// heights are equal.
bool TriangleSlope(double& slope, double& aspect, double x1, double y1, double z1, double x2, double y2,
                   double z2, double x3, double y3, double z3);
