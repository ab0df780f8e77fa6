// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

// Whole-object geometry of the older generation: the winding point-in-polygon test with its
// island rule, ring orientation and reversal, closing and orienting polygons, extents and end
// marks, copies, area, length and label anchors.
//
// A part (ring) runs from a vertex to the next vertex carrying the pen-up bit (bit 7), or to the
// last vertex. Clockwise is meant with y up; `ClosePolygon` makes outer rings clockwise and
// islands counterclockwise. The measuring routines never change the object.
//
// Unit state: whether the last winding test ended on the boundary (`LastTestOnBoundary`).

// Winding test of the point against the object: with `firstRingOnly` only the first ring
// counts; otherwise a point inside the outline but inside a later part (an island) is outside,
// and a point outside the outline but inside a later part (a second outline) is inside. With
// tol > 0 a point within tol of an edge counts as inside and on the boundary. False for objects
// of fewer than 4 vertices.
bool WindingPointTest(const gobRec* obj, bool firstRingOnly, Real48 x, Real48 y, Real48 tol);
bool PointInObjectWinding(const gobRec* obj, Real48 x, Real48 y);
bool PointInFirstRing(const gobRec* obj, Real48 x, Real48 y);
bool PointInObjectMargin(const gobRec* obj, Real48 x, Real48 y, Real48 tol);
bool LastTestOnBoundary();
// Winding sum over all vertices, part ends ignored, closed back to the first vertex.
bool PointInRing(const gobRec* obj, Real48 x, Real48 y);

bool IsClockwise(const gobRec* obj);
void ReverseNodes(gobRec* obj);
// Closes the rings and orients them; true when the (first) ring was reversed.
bool ClosePolygon(gobRec* obj);
// Extents from the vertices (±9.9e32 without vertices), end marks (bit 4) on the first and last
// vertex and around every pen-up, and the object's several-parts bit.
void RecalcObjectExtents(gobRec* obj);

// Kind, name and id (their first 255 characters), style number, flags, placement, size, angle
// and the parameter bytes. The data block of an embedded file or style set is copied whole.
void CopyObjectAttributes(const gobRec* from, gobRec* to);
gobRecPtr CloneObject(const gobRec* obj);

// Area of a polygon (kind 2) with its islands subtracted; 0 for nil, other kinds and fewer than
// 3 vertices. Each ring counts as closed onto its first vertex.
Real48 PolygonArea(const gobRec* obj);
// Length of a line, polygon or kind 21 object, jumps between parts left out.
Real48 ObjectLength(const gobRec* obj);
bool LabelPoint(const gobRec* obj, long double& x, long double& y, bool withOffset);
bool ObjectLabelPoint(const gobRec* obj, long double& x, long double& y);
// Moves the label of a polygon sideways, in `steps` steps across its extents, to the middle of
// the first stretch that lies inside; true when one was found.
bool SlideLabelIntoPolygon(gobRec* obj, int steps);
bool FitLabelInPolygon(gobRec* obj);

// Relations of an object to a box, a point or another object, and distances between them.
// None changes the objects. Boxes are given by their lower corner, then their upper corner.
// Routines that do not say otherwise take every consecutive pair of vertices as a segment,
// the jump from a part's end (bit 7) to the next part included. A nil object meets nothing.

// The object touches the box: the extents overlap strictly, and the box's first corner lies
// inside the object (winding test), or one of the vertices of the first part (up to and with the
// first pen-up vertex) lies strictly inside the box, or a segment from one of them crosses a side
// of the box.
bool ObjectMeetsBox(const gobRec* obj, Real48 x1, Real48 y1, Real48 x2, Real48 y2);
// The extents overlap strictly, and a vertex lies strictly inside the box or a segment crosses a
// side of it. A box wholly inside a polygon, clear of its outline, does not touch it.
bool ObjectTouchesBox(const gobRec* obj, double x1, double y1, double x2, double y2);
// The segment crosses a side of the box (left, top, right, bottom, tried in this order).
bool SegmentCrossesBox(double x1, double y1, double x2, double y2, double bx1, double by1, double bx2,
                       double by2);
// Inclusive overlap: boxes that only touch overlap.
bool BoxesOverlapReal48(Real48 minx1, Real48 miny1, Real48 maxx1, Real48 maxy1, Real48 minx2, Real48 miny2,
                        Real48 maxx2, Real48 maxy2);
// Some segment of a crosses some segment of b; the crossing stays as the last point of bgeom.
bool ObjectsCross(const gobRec* a, const gobRec* b);
// Neither touches nor overlaps: the extents do not overlap (inclusive), or no vertex of a lies
// within 0.5 ground units of a vertex of b on both axes and no vertex of a lies inside b (winding
// test). Only a's vertices are tried against b; edges that cross without a vertex inside do not
// count here.
bool ObjectsApart(const gobRec* a, const gobRec* b);
// −1 when the objects touch or overlap: two polygons of which either is not apart from the other
// (`ObjectsApart` both ways), or two lines, polygons or node lines whose segments cross.
// Otherwise the shortest distance: between the first vertices of two points, else from every
// vertex of either object to every segment of the other; 1e32 when neither has a segment.
Real48 ObjectDistance(const gobRec* a, const gobRec* b);
// Every vertex of inner lies inside outer (winding test); true when inner has no vertices.
bool AllVerticesInside(const gobRec* outer, const gobRec* inner);
// A segment (jumps left out) lies within tol of the point; the point it snaps to is left as the
// last point of bgeom (`GetLastPoint`). The caller's point is not moved.
bool FindSegmentAtPoint(const gobRec* obj, Real48 x, Real48 y, Real48 tol);
// Lines and polygons: no segment (jumps left out) comes nearer than tol. Other kinds: the first
// vertex lies further than tol away. An object without vertices is clear of every point.
bool PointClearOfObject(const gobRec* obj, double x, double y, double tol);
// Shortest distance from the point to a line's or polygon's segments (jumps left out), 9.9e32
// when there are none; for other kinds the distance to the first vertex (9.9e32 without one).
double DistanceToObject(const gobRec* obj, double x, double y);
