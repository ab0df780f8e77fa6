// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <array>
#include <cstdint>

// Appends vertices to one object with the result of `AddObjectNodeFlagged`, vertex for vertex:
// a point equal to the last vertex (as `RealsDiffer` decides) that does not end a part only
// gives that vertex its flag and answers false; any other point becomes a new vertex, and the
// object's extents grow to hold it (a point symbol keeps those of its first vertex). It is
// meant for the topology tools that rebuild thousands of vertices at a time: the extents stay
// decoded between calls (they are checked against the object's own, so that a change made to
// the object meanwhile is seen), a point far from the last vertex is told apart without the
// extended comparison, and new vertices come from the given spares first.
//
// The builder holds no vertex itself; the object owns all of them at every moment. False, and
// nothing added, when memory runs out.
class TvertexListBuilder {
public:
    explicit TvertexListBuilder(gobRec& obj, TspareVertices* spare = nullptr) : m_obj(obj), m_spare(spare) {}
    TvertexListBuilder(const TvertexListBuilder&) = delete;
    TvertexListBuilder& operator=(const TvertexListBuilder&) = delete;

    bool Add(uint8_t flag, const Real48& x, const Real48& y);

private:
    // The object's extents as decoded last, and the bytes they were decoded from.
    void SyncExtents();

    gobRec& m_obj;
    TspareVertices* m_spare;
    std::array<Real48, 4> m_seen{}; // xmin, ymin, xmax, ymax
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    bool m_synced = false;
};
