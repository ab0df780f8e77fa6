// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"

#include <vector>

// Plane geometry of the older generation on loose coordinates. Map coordinates have y up;
// angles are radians counterclockwise from the x axis unless a routine says otherwise. All
// arithmetic is in extended precision (long double); routines that change a caller's point take
// 6-byte reals.
//
// Unit state: one set for the whole program, read by callers right after the call that set
// it, before any other geometry call. The nearest-point routine sets the two flags; the hit
// tests and other tools read them and may clear `FootOnSegment` before a call.
extern long double LastPointX;
extern long double LastPointY;
extern long double LastDistanceValue;
extern bool FootOnSegment;     // the nearest point is the foot of the perpendicular on the segment
extern bool NearestIsFirstEnd; // the nearest point is the first end: the point lies behind or on it

// Angles and elementary functions.
long double ArcTanYX(long double y, long double x); // in [−π, π]
long double ArcCos(long double x);
long double ArcSin(long double x);
long double ArcCosRatio(long double a, long double b); // exactly 1 when b = 0
long double ArcSinRatio(long double a, long double b); // exactly 1 when b = 0
long double TanOf(long double angle);
void SinCos(long double angle, long double& sine, long double& cosine);
double NormalizeAngle(double angle); // into [−π, π]
// Angle of P1 seen from C minus that of P2, in (−π, π]; positive when P1 lies counterclockwise.
long double AngleBetween(long double x1, long double y1, long double cx, long double cy, long double x2,
                         long double y2);

// Distances and points.
long double Hypot(long double a, long double b);
long double Distance(long double x1, long double y1, long double x2, long double y2); // kept as last distance
long double LastDistance();
void GetLastPoint(Real48& x, Real48& y);
void GetLastPointExt(long double& x, long double& y);
long double DistanceToSegment(long double px, long double py, long double ax, long double ay, long double bx,
                              long double by);
bool PointNearSegment(long double x, long double y, long double tol, long double x1, long double y1,
                      long double x2, long double y2);
bool PointNearPoint(double tol, double x1, double y1, double x2, double y2);       // strict
bool PointWithinTolerance(double tol, double x1, double y1, double x2, double y2); // inclusive
bool SegmentsNear(double tol, double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy);
// Moves the point onto the segment (an end, or the foot of the perpendicular on the segment's
// line) when it lies within tol; the foot may lie up to tol beyond an end.
bool SnapPointToSegment(Real48& x, Real48& y, long double tol, long double x1, long double y1, long double x2,
                        long double y2);
// Signed area, positive when P0, P1, P2 run clockwise.
long double TriangleArea(long double x0, long double y0, long double x1, long double y1, long double x2,
                         long double y2);
bool PointInTriangle(long double x, long double y, long double x1, long double y1, long double x2,
                     long double y2, long double x3, long double y3);
void BezierPoint(Real48& x, Real48& y, long double t, long double x0, long double y0, long double x1,
                 long double y1, long double x2, long double y2, long double x3, long double y3);
void BezierPointDouble(double& x, double& y, long double t, long double x0, long double y0, long double x1,
                       long double y1, long double x2, long double y2, long double x3, long double y3);

// Boxes (lower corner, then upper corner) and segments.
void OrderPair(long double& a, long double& b);
void OrderPairDouble(double& a, double& b);
void OrderPairReal48(Real48& a, Real48& b);
bool PointInBox(long double x, long double y, long double minx, long double miny, long double maxx,
                long double maxy); // strict
bool PointInBoxAnyCorners(long double x, long double y, long double ax, long double ay, long double bx,
                          long double by);
bool BoxesOverlap(long double minx1, long double miny1, long double maxx1, long double maxy1,
                  long double minx2, long double miny2, long double maxx2, long double maxy2); // strict
bool BoxesOverlapInclusive(long double minx1, long double miny1, long double maxx1, long double maxy1,
                           long double minx2, long double miny2, long double maxx2, long double maxy2);
bool BoxesOverlapAnyCorners(long double ax1, long double ay1, long double bx1, long double by1,
                            long double ax2, long double ay2, long double bx2, long double by2);
// True when segment 1–2 crosses segment 3–4; the crossing, truncated to 8 decimals, becomes the
// last point (also when the result is false, once it was computed). Segments within 0.001 rad of
// each other count as parallel and do not cross.
bool SegmentIntersection(long double x1, long double y1, long double x2, long double y2, long double x3,
                         long double y3, long double x4, long double y4);

// Statistics.
long double SumOfValues(const std::vector<double>& values);
// Mean and sample standard deviation; one value has deviation 0; no values give 0 and 0.
void MeanAndStdDev(const std::vector<double>& values, long double& mean, long double& deviation);
