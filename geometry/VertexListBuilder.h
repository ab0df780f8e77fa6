// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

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

    bool Add(uint8_t flag, const Real48& x, const Real48& y) {
        const double valueX = x.ToDouble();
        gobNodeRec* last = m_obj.last;
        if (last != nullptr && (last->flag & NodePenUp) == 0 &&
            !(std::fabs(valueX - last->x.ToDouble()) > SurelyApart) && !RealsDiffer(last->x, x) &&
            !RealsDiffer(last->y, y)) {
            last->flag = flag;
            return false;
        }
        gobNodeRec* vertex = NewVertex(flag, x, y);
        if (vertex == nullptr)
            return false;
        if (!(m_obj.kind == ObjectPoint && m_obj.count > 0))
            GrowExtents(x, valueX, y, y.ToDouble());
        Link(vertex);
        return true;
    }

    // A stretch of vertices that `Add` would take one by one without merging any: none ends a
    // part, each differs from the one before it (by more than twice the merging tolerance in x
    // or y), and the first differs in the same way from the object's last vertex or follows one
    // that ends a part. `Vertex` has x and y (6-byte reals) and flag; the stretch runs from
    // `first` over `count` vertices `step` apart. Its extents are given (`extents`: the least x
    // and y, then the greatest, of the whole stretch), so that the vertices need no decoding.
    template <typename Vertex>
    bool AddDistinct(const Vertex* first, size_t count, std::ptrdiff_t step,
                     const std::array<Real48, 4>& extents) {
        if (count == 0)
            return true;
        for (const Vertex* v = first; count > 0; --count, v += step) {
            gobNodeRec* vertex = NewVertex(v->flag, v->x, v->y);
            if (vertex == nullptr)
                return false;
            Link(vertex);
        }
        if (!(m_obj.kind == ObjectPoint && m_obj.count > 0)) {
            GrowExtents(extents[0], extents[0].ToDouble(), extents[1], extents[1].ToDouble());
            GrowExtents(extents[2], extents[2].ToDouble(), extents[3], extents[3].ToDouble());
        }
        return true;
    }

    // `RealsDiffer` answers true without its extended comparison when the decoded values lie
    // further apart than this (its merging tolerance 1e-10, doubled, in double).
    static constexpr double SurelyApart = 2 * static_cast<double>(1e-10L);

private:
    gobNodeRec* NewVertex(uint8_t flag, const Real48& x, const Real48& y) {
        gobNodeRec* vertex = m_spare != nullptr ? m_spare->Take().release() : nullptr;
        if (vertex == nullptr) {
            vertex = new (std::nothrow) gobNodeRec;
            if (vertex == nullptr)
                return nullptr;
        }
        vertex->x = x;
        vertex->y = y;
        vertex->flag = flag;
        vertex->next.reset();
        return vertex;
    }
    void Link(gobNodeRec* vertex) {
        gobNodeRec* last = m_obj.last;
        vertex->previous = last;
        (last != nullptr ? last->next : m_obj.first).reset(vertex);
        m_obj.last = vertex;
        ++m_obj.count;
    }
    // The extents grown to hold the point, as `AddObjectNodeFlagged` grows them.
    void GrowExtents(const Real48& x, double valueX, const Real48& y, double valueY) {
        SyncExtents();
        if (valueX < m_minX) {
            m_minX = valueX;
            m_seen[0] = m_obj.xmin = ExtentOf(x);
        }
        if (valueX > m_maxX) {
            m_maxX = valueX;
            m_seen[2] = m_obj.xmax = ExtentOf(x);
        }
        if (valueY < m_minY) {
            m_minY = valueY;
            m_seen[1] = m_obj.ymin = ExtentOf(y);
        }
        if (valueY > m_maxY) {
            m_maxY = valueY;
            m_seen[3] = m_obj.ymax = ExtentOf(y);
        }
    }
    // A coordinate as an extent holds it: any 6-byte real of exponent byte 0 as the plain zero
    // it reads as.
    static Real48 ExtentOf(const Real48& value) { return value.Bytes()[0] == 0 ? Real48() : value; }
    static bool SameBytes(const Real48& a, const Real48& b) {
        return std::memcmp(a.Bytes().data(), b.Bytes().data(), 6) == 0;
    }
    // The object's extents as decoded last, unless they changed since.
    void SyncExtents() {
        if (m_synced && SameBytes(m_seen[0], m_obj.xmin) && SameBytes(m_seen[1], m_obj.ymin) &&
            SameBytes(m_seen[2], m_obj.xmax) && SameBytes(m_seen[3], m_obj.ymax))
            return;
        DecodeExtents();
    }
    void DecodeExtents();

    gobRec& m_obj;
    TspareVertices* m_spare;
    std::array<Real48, 4> m_seen{}; // xmin, ymin, xmax, ymax
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    bool m_synced = false;
};
