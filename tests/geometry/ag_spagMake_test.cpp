// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagMake.h"

#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// Builds topologies from whole rings or link by link, and checks both the record kept while
// building and the topology that comes out. Links go in first, then polygons and islands that name
// them, and Finish turns the record into a topology; MakeFromRings does the whole chain in one
// call. AddLink returns an index from 0, but polygons and islands name links from 1, with a minus
// sign for a link run backwards.
TEST(TspagMake, MakeFromRingsGivesPolygonWithIslandsWhateverTheirTurn) {
    TspagMake make;
    // Outer ring anticlockwise, inner ring clockwise.
    auto topology = make.MakeFromRings(Chains("0 0, 10 0, 10 10, 0 10, 0 0; 2 2, 2 4, 4 4, 4 2, 2 2"), 77);
    ASSERT_EQ(make.Record().polygons.size(), 1u);
    // Minus one is the first link run backwards: the outer ring was given anticlockwise, and
    // polygon loops run clockwise.
    EXPECT_EQ(make.Record().polygons[0], (TiList{-1}));
    ASSERT_EQ(make.Record().islands.size(), 1u);
    EXPECT_EQ(make.Record().islands[0], (TiList{2}));
    EXPECT_EQ(make.Record().islandParents, (TiList{0}));
    // Run forwards, the link still goes anticlockwise, so its polygon lies on the left and no
    // polygon on the right.
    EXPECT_EQ(make.Record().links[0].leftPolygon, 0);
    EXPECT_EQ(make.Record().links[0].rightPolygon, -1);

    ASSERT_EQ(topology->PolygonCount(), 1);
    const Tloop& polygon = topology->Polygons[0];
    EXPECT_EQ(polygon.uid, 77);
    // 10 x 10 less the 2 x 2 island.
    EXPECT_DOUBLE_EQ(polygon.area, 96);
    ASSERT_EQ(polygon.chains.size(), 2u);
    EXPECT_GT(SharedTrig().SignedArea(polygon.chains[0]), 0);
    ASSERT_EQ(topology->Islands.size(), 1u);
    EXPECT_EQ(topology->Islands[0].parent, &polygon);
    EXPECT_EQ(topology->FindPolygon(3, 3), -1);
    EXPECT_EQ(topology->FindPolygon(7, 7), 0);
    EXPECT_DOUBLE_EQ(topology->MaxX, 10);
    // Link uids come from the shared counter: never 0, never the same.
    EXPECT_NE(topology->Links[0].uid, topology->Links[1].uid);
    EXPECT_EQ(topology->Links[0].leftLoop, &polygon);
}

TEST(TspagMake, LinksShareNodesAndPolygonsSetTheirSides) {
    TspagMake make;
    EXPECT_EQ(make.AddLink(Chain("0 0, 0 10, 10 10"), 5), 0);
    EXPECT_EQ(make.AddLink(Chain("10 10, 10 0, 0 0"), 6), 1);
    EXPECT_EQ(make.AddLink(Chain("10 10, 0 0"), 7), 2);
    // Chain ends become nodes; the bend at 0 10 does not.
    EXPECT_EQ(make.Record().nodeCount, 2);
    EXPECT_EQ(make.FindNodeXY(10, 10), 1);
    EXPECT_EQ(make.FindNodeXY(10.5, 10), -1);
    // Link 1 goes from 0 0 to 10 10 and link 3 comes back, clockwise, so polygon 0 lies right of
    // link 3. Polygon 1 runs link 3 backwards and takes its left side.
    EXPECT_EQ(make.AddPolygon({1, 3}, 40), 0);
    EXPECT_EQ(make.AddPolygon({2, -3}, 41), 1);
    EXPECT_EQ(make.Record().links[2].rightPolygon, 0);
    EXPECT_EQ(make.Record().links[2].leftPolygon, 1);
    auto topology = make.Finish();
    ASSERT_EQ(topology->PolygonCount(), 2);
    EXPECT_DOUBLE_EQ(topology->Polygons[0].area, 50);
    EXPECT_DOUBLE_EQ(topology->Polygons[1].area, 50);
    EXPECT_EQ(topology->Nodes.size(), 2u);
    // One end of each of the three links meets at 10 10.
    EXPECT_EQ(topology->Nodes[1].LegCount(), 3);
    EXPECT_EQ(topology->Links[2].uid, 7);
    EXPECT_EQ(topology->Links[2].rightLoop, &topology->Polygons[0]);
    EXPECT_EQ(topology->Bounds(), 41);
    EXPECT_DOUBLE_EQ(topology->MinY, 0);

    make.Reset();
    EXPECT_EQ(make.Record().nodeCount, 0);
    EXPECT_EQ(make.FindNodeXY(0, 0), -1);
}

TEST(TspagMake, LoadGroupSkipsNumbersThatNameNothing) {
    TspagMake make;
    make.AddLink(Chain("0 0, 0 10, 10 10, 10 0, 0 0"), 1);
    make.AddPolygon({1}, 3);
    make.AddPolygon({4}, 4);
    make.AddIsland({-7}, 9);
    auto topology = make.Finish();
    ASSERT_EQ(topology->PolygonCount(), 2);
    EXPECT_DOUBLE_EQ(topology->Polygons[0].area, 100);
    // The polygon keeps its place with no chains, so the index of a polygon does not depend on
    // whether its links were found.
    EXPECT_TRUE(topology->Polygons[1].chains.empty());
    EXPECT_TRUE(topology->Polygons[0].islands.empty());
}

} // namespace
