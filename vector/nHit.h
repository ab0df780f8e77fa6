// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <cstdint>

// Hit and containment tests on drawing objects in double precision: even-odd point in polygon,
// vertex and outline hits within a tolerance, the nearest edge, overlap and containment of two
// objects, shared edges of two polygons, area and turning sense of the parts, and a label place
// on a polygon's middle line.
//
// A segment joins a vertex to its successor; the step from a vertex carrying the pen-up bit
// (bit 7) to its successor is a jump, which the routines here leave out. Coordinates are read
// from the 6-byte reals into extended precision; points and tolerances are doubles. A nil object
// hits nothing and contains nothing.
//
// Hit result: one set of unit state, zero at start, written by the hit routines and read by the
// caller right after the call, before any other geometry call.
extern int32_t HitNodeIndex;  // 0-based position of the hit vertex in the vertex list
extern gobNodeRec* HitNode;   // the hit vertex, or the first vertex of the hit edge; nil: none
extern bool HitNodeKept;      // bit 4 of the hit vertex's flag
extern bool HitNewPoint;      // the hit point lies on an edge and is not a vertex
extern long double HitPointX; // the hit point
extern long double HitPointY;
extern double HitBestDistance; // distance of the nearest edge found by `NearestEdgeHit`

// Even-odd test against the horizontal line through y. Every segment with
// min(y1, y2) <= y < max(y1, y2) crosses it once, so horizontal segments never count and a
// vertex on the line counts for each of its segments that rises above the line from it.
// The point must lie strictly inside the extents; fewer than two crossings give false.
bool PointInObject(const gobRec* obj, double x, double y);
// As `PointInObject` with inclusive extents; a crossing exactly at x makes the result true.
bool PointInOrOnObject(const gobRec* obj, double x, double y);
// Every vertex of a lies inside b (`PointInObject`); true when a has no vertices.
bool ObjectInsideObject(const gobRec* a, const gobRec* b);
// Some segment of a crosses some segment of b (`SegmentIntersection`).
bool ObjectEdgesCross(const gobRec* a, const gobRec* b);
// The extents overlap (inclusive) and a vertex of a lies inside b or the edges cross. Only a's
// vertices are tried: b lying wholly inside a does not count.
bool ObjectsOverlap(const gobRec* a, const gobRec* b);
// Two polygons share an edge: a vertex of a equals (exactly) a vertex of b and the vertices
// after them, or a's vertex before and b's vertex after, are equal too. With `anyVertex` one
// equal vertex is enough.
bool PolygonsShareEdge(const gobRec* a, const gobRec* b, bool anyVertex);

// The first vertex strictly inside the square of half-width tol round (x, y) and at most tol
// away. Sets the hit result; clears `FootOnSegment`.
bool HitObjectVertex(const gobRec* obj, double x, double y, double tol);
// A vertex within tol, else the first edge within tol (the hit point is then the foot of the
// perpendicular and `HitNewPoint` is set). The point must lie strictly inside the extents
// widened by tol.
bool HitObjectOutline(const gobRec* obj, double x, double y, double tol);
// The nearest edge within tol: a later edge must be strictly nearer, so of equal ones the first
// stays. `HitNode` is the edge's end nearest the hit point (its first vertex when the hit point
// is the foot). The hit result is not reset first.
bool NearestEdgeHit(const gobRec* obj, double x, double y, double tol);

// Σ (x_next − x)·(y + y_next)/2 over the segments of the run from `from` to `to`; positive for a
// clockwise run (y up); 0 when from = to. A `to` that does not follow `from` ends the run at the
// object's last vertex.
long double PartSignedArea(const gobNodeRec* from, const gobNodeRec* to);
// The area of the parts summed with their signs (islands drawn counterclockwise subtract) and
// whether the sum turns clockwise. Nothing closes the parts.
//
// The extents recomputation and the inclusive box overlap these callers also use are
// `RecalcObjectExtents` (bPoly) and `BoxesOverlapInclusive` (bgeom).
long double ObjectAreaAndSense(const gobRec* obj, bool& clockwise);
// Moves a polygon's label onto its middle line, halfway between the two leftmost crossings;
// nothing changes when the line crosses the outline at fewer than two places.
void CentreLabelInPolygon(gobRec* obj);
