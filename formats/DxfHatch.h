// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>

// The boundary paths of a HATCH entity, for both DXF readers: drawing programs write a filled
// polygon as a HATCH whose paths are its rings. The reader hands over the groups of the entity
// in their order, after its group 0 and up to the next one; each path becomes one closed ring.
//   polyline path     its vertices, a bulge (group 42) drawn as an arc of its vertices
//   edge path         its edges joined: lines, circular and elliptic arcs as points at most 4
//                     degrees apart, splines through their control points
// Counts of the file are never used to allocate: a ring grows a point at a time as its groups
// come, so a count larger than the groups that follow ends the path where the groups end.
// Seed points, pattern lines and the groups behind the paths are not read.
namespace dxf {

class ThatchBoundary {
public:
    // One group of the entity: its code, the value as a number (0 for a text) and as an integer.
    void Take(int code, double real, int32_t integer);
    // The rings of the paths read, each closed on its first point; rings of fewer than three
    // points are left out.
    TpolyXyValues Rings() const;

private:
    enum class State { BeforePaths, PathStart, PolylineHeader, PolylineVertices, Edges, Done };
    enum class Edge { None, Line, Arc, Ellipse, Spline };

    void StartPath(int32_t flags);
    void EndPath();
    void EndEdge();
    void TakePolylineVertex(int code, double real);
    void TakeEdge(int code, double real, int32_t integer);
    void Add(double x, double y);
    // An arc from the last point to (x, y) for a bulge (tan of a quarter of its angle).
    void AddBulge(double x, double y, double bulge);

    State m_state = State::BeforePaths;
    // The vertex of a polyline path held until its bulge is known, and the path's first.
    bool m_havePending = false;
    double m_pendingX = 0, m_pendingY = 0, m_pendingBulge = 0;
    bool m_haveFirst = false;
    double m_firstX = 0, m_firstY = 0;
    double m_x = 0; // the last group 10 of a vertex or control point
    // The edge being read: its groups 10 20 11 21 40 50 51, and its direction (group 73).
    Edge m_edge = Edge::None;
    double m_values[7] = {};
    bool m_counterClockwise = true;
    bool m_splineFit = false; // group 97 of a spline: its fit points follow, not read
    Txyvalues m_ring;
    TpolyXyValues m_rings;
};

} // namespace dxf
