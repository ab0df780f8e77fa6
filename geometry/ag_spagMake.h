// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Chain.h"
#include "geometry/ag_spag2.h"

#include <cstdint>
#include <memory>

// Fills a topology record from ready parts and hands it to `Tspag2::LoadGroup`, so that a
// topology whose nodes, links and loops are known needs no noding: links are chains whose end
// points become shared nodes (equal within the shared `Ttrig` tolerance), polygons and islands
// lists of signed 1-based link numbers. `MakeFromRings` turns the closed rings of one object
// into a polygon with islands.
//
// The builders answer a new `Tspag2` that the caller owns. Numbers handed in are not checked
// here: `LoadGroup` skips links and loops that name what does not exist.
class TspagMake {
public:
    TspagMake();

    Tgrouprec& Record() { return *m_record; }

    void Reset();
    // The first node equal to the point within the `Ttrig` tolerance; -1.
    int32_t FindNodeXY(double x, double y) const;
    int32_t AddNode(double x, double y);
    int32_t AddLink(const Txyvalues& chain, int32_t uid);
    int32_t AddPolygon(const TiList& links, int32_t uid);
    int32_t AddIsland(const TiList& links, int32_t parent);
    std::unique_ptr<Tspag2> Finish();
    // Ring 0 becomes polygon 0 with the value as its uid, every later ring an island of it.
    std::unique_ptr<Tspag2> MakeFromRings(const TpolyXyValues& rings, int32_t value);

private:
    std::unique_ptr<Tgrouprec> m_record;
    Txyvalues m_nodes;
    // Exact look-up of the nodes, used while the tolerance is 0 (a file load).
    TpointGrid m_nodeGrid;
    Txy m_xy;
};
