// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Steepness and facing of terrain from the height differences over a step in x and in y.
// Angles are radians, bearings clockwise from the +y direction (north).

// The steepness and facing of one gradient.
struct TslopeAspect {
    double gradient = 0; // the length of the gradient vector, rise over run
    double aspect = 0;   // the bearing of the uphill direction, -π/2 .. 3π/2 (0 on level ground)
    double slope = 0;    // the slope angle, atan(gradient)
};

TslopeAspect SlopeAndAspectOf(double xStep, double yStep, double xDifference, double yDifference);

// `SlopeAndAspectOf` as the surface code calls it: answers the gradient and leaves the aspect
// and the slope angle in `SlopeAspect` and `SlopeAngle` (user-interface thread only).
double SlopeAndAspect(double xStep, double yStep, double xDifference, double yDifference);
extern double SlopeAspect;
extern double SlopeAngle;
