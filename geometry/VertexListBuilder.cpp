// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/VertexListBuilder.h"

// Snapshots the object's extents as bytes and as doubles together; SyncExtents skips this call
// while the bytes still match.
void TvertexListBuilder::DecodeExtents() {
    m_seen = {m_obj.xmin, m_obj.ymin, m_obj.xmax, m_obj.ymax};
    m_minX = m_obj.xmin.ToDouble();
    m_minY = m_obj.ymin.ToDouble();
    m_maxX = m_obj.xmax.ToDouble();
    m_maxY = m_obj.ymax.ToDouble();
    m_synced = true;
}
