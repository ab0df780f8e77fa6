// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagMake.h"

#include "geometry/ag_uid.h"

#include <algorithm>
#include <cstdlib>

// Builds a topology record from chains and signed link numbers. Links come first, since their end
// points become the shared nodes and a polygon can only mark links already in the record; islands
// name their parent polygon. All of it gathers in one record until `Finish` adds the bounds and
// loads it into a new `Tspag2`. The record is not emptied by that, so another build starts with
// `Reset`.
TspagMake::TspagMake() : m_record(std::make_unique<Tgrouprec>()) {}

void TspagMake::Reset() {
    m_nodes.clear();
    m_nodeGrid.Clear();
    m_record = std::make_unique<Tgrouprec>();
}

int32_t TspagMake::FindNodeXY(double x, double y) const {
    const Ttrig& trig = SharedTrig();
    // The grid answers the first node within a distance: the same as the scan below.
    if (trig.Tolerance >= 0 && trig.Tolerance < 1e-3)
        return m_nodeGrid.FindFirst(x, y, trig.Tolerance);
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (trig.SameValue(m_nodes[i].x, x) && trig.SameValue(m_nodes[i].y, y))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t TspagMake::AddNode(double x, double y) {
    const int32_t found = FindNodeXY(x, y);
    if (found >= 0)
        return found;
    // `m_nodes`, the grid and the record's node count and uids grow together; a node missing from
    // the grid would not be found at a small tolerance.
    m_nodes.push_back({x, y});
    m_nodeGrid.Add(x, y);
    m_record->nodeCount = static_cast<int32_t>(m_nodes.size());
    m_record->nodeUids.resize(m_nodes.size(), 0);
    return m_record->nodeCount - 1;
}

int32_t TspagMake::AddLink(const Txyvalues& chain, int32_t uid) {
    TgroupLinkRec link;
    // An empty chain still takes a link slot, so the numbers of later links do not shift. A closed
    // chain gets the same node at both ends.
    if (!chain.empty()) {
        link.startNode = AddNode(chain.front().x, chain.front().y);
        link.endNode = AddNode(chain.back().x, chain.back().y);
    }
    link.leftPolygon = -1;
    link.rightPolygon = -1;
    link.valid = 1;
    link.uid = uid;
    m_record->links.push_back(link);
    m_record->linkChains.push_back(chain);
    return static_cast<int32_t>(m_record->links.size()) - 1;
}

int32_t TspagMake::AddPolygon(const TiList& links, int32_t uid) {
    const int32_t index = static_cast<int32_t>(m_record->polygons.size());
    m_record->polygons.push_back(links);
    m_record->polygonUids.push_back(uid);
    for (const int32_t number : links) {
        // Number 3 means link index 2 with the polygon on its right, -3 the same link with it on
        // its left. Widening to 64 bits lets `llabs` take the lowest 32-bit value, and 0 would
        // give index -1.
        const int64_t link = std::llabs(static_cast<int64_t>(number)) - 1;
        if (number == 0 || link >= static_cast<int64_t>(m_record->links.size()))
            continue;
        TgroupLinkRec& record = m_record->links[static_cast<size_t>(link)];
        if (number > 0)
            record.rightPolygon = index;
        else
            record.leftPolygon = index;
    }
    return index;
}

int32_t TspagMake::AddIsland(const TiList& links, int32_t parent) {
    m_record->islands.push_back(links);
    m_record->islandParents.push_back(parent);
    return static_cast<int32_t>(m_record->islands.size()) - 1;
}

std::unique_ptr<Tspag2> TspagMake::Finish() {
    Tgrouprec& record = *m_record;
    // The measure of all chains gives the first chain's bounds; the point locations widen them.
    m_xy.SetChains(&record.linkChains);
    record.minX = m_xy.MinX;
    record.minY = m_xy.MinY;
    record.maxX = m_xy.MaxX;
    record.maxY = m_xy.MaxY;
    m_xy.Clear();
    for (const TgroupPointRec& point : record.pointLocations) {
        record.minX = std::min(record.minX, point.x);
        record.minY = std::min(record.minY, point.y);
        record.maxX = std::max(record.maxX, point.x);
        record.maxY = std::max(record.maxY, point.y);
    }
    auto topology = std::make_unique<Tspag2>();
    topology->LoadGroup(record);
    return topology;
}

std::unique_ptr<Tspag2> TspagMake::MakeFromRings(const TpolyXyValues& rings, int32_t value) {
    Reset();
    for (size_t i = 0; i < rings.size(); ++i) {
        Txyvalues ring = rings[i];
        AddLink(ring, SharedUid().NewId());
        m_xy.SetChain(&ring);
        // After `Reset` ring i is link i, so its number is i + 1: a third ring that runs
        // counter-clockwise gives -3.
        const int32_t number = m_xy.Clockwise ? static_cast<int32_t>(i) + 1 : -(static_cast<int32_t>(i) + 1);
        m_xy.Clear();
        if (i == 0)
            AddPolygon({number}, value);
        else
            AddIsland({number}, 0);
    }
    return Finish();
}
