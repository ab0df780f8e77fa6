// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/VertexListBuilder.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// `RealsDiffer` answers true without its extended comparison when the decoded values lie
// further apart than this (its merging tolerance 1e-10, doubled, in double).
const double SurelyApart = 2 * static_cast<double>(1e-10L);

bool SameBytes(const Real48& a, const Real48& b) {
    return std::memcmp(a.Bytes().data(), b.Bytes().data(), 6) == 0;
}

// A coordinate as an extent holds it: any 6-byte real of exponent byte 0 as the plain zero it
// reads as.
Real48 ExtentOf(const Real48& value) {
    return value.Bytes()[0] == 0 ? Real48() : value;
}

} // namespace

void TvertexListBuilder::SyncExtents() {
    if (m_synced && SameBytes(m_seen[0], m_obj.xmin) && SameBytes(m_seen[1], m_obj.ymin) &&
        SameBytes(m_seen[2], m_obj.xmax) && SameBytes(m_seen[3], m_obj.ymax))
        return;
    m_seen = {m_obj.xmin, m_obj.ymin, m_obj.xmax, m_obj.ymax};
    m_minX = m_obj.xmin.ToDouble();
    m_minY = m_obj.ymin.ToDouble();
    m_maxX = m_obj.xmax.ToDouble();
    m_maxY = m_obj.ymax.ToDouble();
    m_synced = true;
}

bool TvertexListBuilder::Add(uint8_t flag, const Real48& x, const Real48& y) {
    const double valueX = x.ToDouble();
    gobNodeRec* last = m_obj.last;
    if (last != nullptr && (last->flag & NodePenUp) == 0 &&
        !(std::fabs(valueX - last->x.ToDouble()) > SurelyApart) && !RealsDiffer(last->x, x) &&
        !RealsDiffer(last->y, y)) {
        last->flag = flag;
        return false;
    }
    gobNodeRec* vertex = m_spare != nullptr ? m_spare->Take().release() : nullptr;
    if (vertex == nullptr) {
        vertex = new (std::nothrow) gobNodeRec;
        if (vertex == nullptr)
            return false;
    }
    vertex->x = x;
    vertex->y = y;
    vertex->flag = flag;
    vertex->next.reset();
    vertex->previous = last;
    if (!(m_obj.kind == ObjectPoint && m_obj.count > 0)) {
        SyncExtents();
        const double valueY = y.ToDouble();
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
    (last != nullptr ? last->next : m_obj.first).reset(vertex);
    m_obj.last = vertex;
    ++m_obj.count;
    return true;
}
