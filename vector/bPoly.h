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
