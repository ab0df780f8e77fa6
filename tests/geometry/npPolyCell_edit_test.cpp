// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npPolyCell.h"

#include "platform/FileSystem.h"
#include "tests/geometry/PolyCellTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Checks the edits a builder makes to a loaded network: pruning dangles, writing them out as
// chains, joining two links at a node and merging nodes that lie close together. Each test writes
// a small drawing through the fixture, loads it with LoadLines and then calls the edit under test.
// Here links are numbered in the order the lines were added, and nodes in the order their first
// link end was met. The expected indices rest on that numbering, so reordering or inserting lines
// changes what is tested. A killed link keeps its slot in Links with active at 0, which is why
// indices still hold after an edit.
class PolyCellEdit : public PolyCellTest {};

} // namespace

// One pass goes through the nodes by index, seven links in all. Drawn outwards, the dangle's nodes
// are 15 15, 20 20, 25 25: the first two still have two arms when visited, so one link goes and 6
// stay. Drawn inwards, the free end comes first, each kill frees the next node in time for its
// visit, and 4 stay.
TEST_F(PolyCellEdit, PruningOnceDependsOnNodeOrderRepeatedPruningTakesWholeDangles) {
    struct Row {
        const char* label;
        bool outwards; // the dangle's lines drawn from the square outwards
        bool once;
        int linksLeft;
    };
    // A square with a dangle of three links at its corner 10 10.
    const Row rows[] = {
        {"once, free end made last: the outermost link", true, true, 6},
        {"once, free end made first: the whole dangle in one pass", false, true, 4},
        {"repeated, free end made last", true, false, 4},
        {"repeated, free end made first", false, false, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines = SquareLines(10);
        if (row.outwards) {
            lines.push_back(Line("10 10, 15 15"));
            lines.push_back(Line("15 15, 20 20"));
            lines.push_back(Line("20 20, 25 25"));
        } else {
            lines.push_back(Line("25 25, 20 20"));
            lines.push_back(Line("20 20, 15 15"));
            lines.push_back(Line("15 15, 10 10"));
        }
        const std::string path = Write("dangle.dra", std::move(lines));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        // Set by hand, as no cells were formed here; the check after the call then shows that
        // pruning clears the flag, because cells formed earlier no longer match the links.
        cells.PolygonsFormed = true;
        cells.PruneLinks(row.once);
        EXPECT_EQ(ActiveLinks(cells), row.linksLeft);
        EXPECT_FALSE(cells.PolygonsFormed);
        for (size_t link = 0; link < 4; ++link)
            EXPECT_EQ(cells.Links[link].active, 1) << link;
        // The dangle's links start at index 4, after the four sides. A killed one must also read
        // as used and as walked in both directions, not just as inactive.
        for (size_t link = 4; link < cells.Links.size(); ++link)
            if (cells.Links[link].active == 0) {
                EXPECT_EQ(cells.Links[link].used, 1);
                EXPECT_EQ(cells.Links[link].walkedForward, 1);
                EXPECT_EQ(cells.Links[link].walkedBackward, 1);
            }
    }
}

TEST_F(PolyCellEdit, PruningKillsTheLaterOfTwoArmsWithOneBearing) {
    std::vector<gobRecPtr> lines = SquareLines(10);
    // Leaves 0 0 along the square's first side, exactly.
    lines.push_back(Line("0 0, 0 5"));
    const std::string path = Write("overlap.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    // The arms at 0 0 arrive as link 0 (north), link 3 (east) and link 4 (north again). The last
    // re-sort puts 4 ahead of 0, and the later arm of the equal pair is the one that dies.
    cells.PruneLinks(true);
    // The arms of equal bearing are in reverse order of adding, so the side is killed, the
    // short line becomes a dangle and goes with it: nothing closes the square any more.
    EXPECT_EQ(cells.Links[0].active, 0);
    EXPECT_EQ(cells.Links[4].active, 0);
}

TEST_F(PolyCellEdit, PruneDanglesLeavesRingsAndTheLinksBetweenThem) {
    // Two squares joined by a bridge from 10 5 to 30 5, and a dangle hanging off 10 5.
    std::vector<gobRecPtr> lines;
    // The facing sides are drawn in two halves so that 10 5 and 30 5 are link ends; lines are not
    // cut where another line merely touches them. The bridge is link 10 and the dangle link 11.
    for (const char* text :
         {"0 0, 0 10", "0 10, 10 10", "10 10, 10 5", "10 5, 10 0", "10 0, 0 0", "30 0, 30 5", "30 5, 30 10",
          "30 10, 40 10", "40 10, 40 0", "40 0, 30 0", "10 5, 30 5", "10 5, 15 -5, 20 -20"})
        lines.push_back(Line(text));
    const std::string path = Write("rings.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    // The bridge closes no ring, yet it has other live links at both ends, so it is no dangle. Of
    // 12 links just the last goes, and 11 stay.
    cells.PruneDangles();
    EXPECT_EQ(ActiveLinks(cells), 11);
    EXPECT_EQ(cells.Links[11].active, 0);
}

// A chain walked the way its links were drawn takes the id part after the bar, and one walked
// against them takes the part before it. So "-1|P" gives P from 50 0 onwards, and "Q|R" gives Q,
// since the walk starts at the free end 20 20.
TEST_F(PolyCellEdit, WriteDanglesWritesEachChainOnceWithItsOwnId) {
    std::vector<gobRecPtr> objects = SquareLines(10);
    // A chain of two links free at both ends, and a dangle off the square.
    objects.push_back(Shape(ObjectLine, "50 0, 55 0", "", "-1|P"));
    objects.push_back(Shape(ObjectLine, "55 0, 60 5", "", "-1|P"));
    // Walked from its end: the chain takes the part before the bar.
    objects.push_back(Shape(ObjectLine, "10 10, 20 20", "", "Q|R"));
    const std::string path = Write("dangles.dra", std::move(objects));
    Tpolycell cells;
    cells.PairIds = true;
    ASSERT_TRUE(cells.LoadLines(path));
    const std::string out = files.file("chains.dra");
    ASSERT_TRUE(cells.WriteDangles(out));
    const auto chains = ReadDrawing(out);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(ShapeMismatch(*chains[0], "50 0, 55 0, 60 5", 1e-9), "");
    EXPECT_EQ(GetObjectString(chains[0]->id), "P");
    EXPECT_EQ(ShapeMismatch(*chains[1], "20 20, 10 10", 1e-9), "");
    EXPECT_EQ(GetObjectString(chains[1]->id), "Q");

    // Without a dangle there is nothing to write: the call returns false, and the chains file left
    // at the same path by the first builder is gone afterwards.
    Tpolycell closed;
    ASSERT_TRUE(closed.LoadLines(Write("square.dra", SquareLines(10))));
    EXPECT_FALSE(closed.WriteDangles(out));
    EXPECT_FALSE(platform::StatPath(out).exists);
}

// The link whose arm comes first at the node is kept and sets the direction of the result; the
// other is turned round if need be and put before or after it. In the third row the kept link
// starts at 10 0, so the other one is reversed and goes in front.
TEST_F(PolyCellEdit, MergeAtNodeJoinsBothLinksWhicheverWayTheyRun) {
    struct Row {
        const char* label;
        const char* first;
        const char* second;
        const char* joined;
    };
    // The node to join at is 10 0; the first link's arm comes first at it (bearing 45 degrees
    // against the second's 225).
    const Row rows[] = {
        {"first ends, second starts", "20 10, 15 5, 10 0", "10 0, 5 -5, 0 -10",
         "20 10, 15 5, 10 0, 5 -5, 0 -10"},
        {"first ends, second ends", "20 10, 15 5, 10 0", "0 -10, 5 -5, 10 0",
         "20 10, 15 5, 10 0, 5 -5, 0 -10"},
        {"first starts, second starts", "10 0, 15 5, 20 10", "10 0, 5 -5, 0 -10",
         "0 -10, 5 -5, 10 0, 15 5, 20 10"},
        {"first starts, second ends", "10 0, 15 5, 20 10", "0 -10, 5 -5, 10 0",
         "0 -10, 5 -5, 10 0, 15 5, 20 10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        // The second line is loaded first, as link 0, so that finding link 1 at the head of the
        // arms proves the choice follows bearing and not loading order.
        lines.push_back(Shape(ObjectLine, row.second, "second"));
        lines.push_back(Shape(ObjectLine, row.first, "first"));
        const std::string path = Write("join.dra", std::move(lines));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        // The node's index differs between rows, for it depends on which end of link 0 lies at 10
        // 0: index 0 when that link starts there, 1 when it ends there. Hence the search by place.
        int32_t node = -1;
        for (size_t n = 0; n < cells.Nodes.size(); ++n)
            if (cells.Nodes[n].x == 10 && cells.Nodes[n].y == 0)
                node = static_cast<int32_t>(n);
        ASSERT_GE(node, 0);
        const int32_t kept = cells.Nodes[static_cast<size_t>(node)].arms->link;
        EXPECT_EQ(kept, 1);
        ASSERT_TRUE(cells.MergeAtNode(node));
        EXPECT_EQ(ActiveLinks(cells), 1);
        EXPECT_EQ(cells.Links[static_cast<size_t>(1 - kept)].used, 1);
        EXPECT_EQ(cells.Nodes[static_cast<size_t>(node)].arms, nullptr);
        auto record = NewObjectRecord();
        ASSERT_TRUE(cells.LinkToObject(kept, record.get()));
        EXPECT_EQ(ShapeMismatch(*record, row.joined, 1e-9), "");
        const cellLinkRec& link = cells.Links[static_cast<size_t>(kept)];
        EXPECT_EQ(cells.Nodes[static_cast<size_t>(link.startNode)].x, static_cast<double>(record->first->x));
        EXPECT_EQ(cells.Nodes[static_cast<size_t>(link.endNode)].x, static_cast<double>(record->last->x));
        // The kept link must own an arm at each new end, with end 0 for its start and 1 for its
        // end; a stale arm would still lead to the emptied node.
        ASSERT_NE(link.startArm, nullptr);
        ASSERT_NE(link.endArm, nullptr);
        EXPECT_EQ(link.startArm->link, kept);
        EXPECT_EQ(link.startArm->end, 0);
        EXPECT_EQ(link.endArm->link, kept);
        EXPECT_EQ(link.endArm->end, 1);
        // The junction is no longer a place to cut; the new end is.
        EXPECT_EQ(VertexFlags(*record)[2], 0);
        EXPECT_EQ(VertexFlags(*record).back(), NodeKeep);
    }
}

// Joining needs exactly two arms that belong to two different links. Node 0 has two arms, but both
// are ends of the closed link 0; the node at 30 0 has three. Both calls must refuse and leave the
// network as it was.
TEST_F(PolyCellEdit, MergeAtNodeLeavesASelfClosingLinkAndBusyNodesAlone) {
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 10 0, 10 10, 0 0"));
    lines.push_back(Line("20 0, 30 0"));
    lines.push_back(Line("30 0, 40 0"));
    lines.push_back(Line("30 0, 30 10"));
    const std::string path = Write("loops.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_EQ(cells.NodeDegree(0), 2);
    EXPECT_FALSE(cells.MergeAtNode(0));
    EXPECT_EQ(ArmLinks(cells, 0).size(), 2u);
    EXPECT_FALSE(cells.MergeAtNode(cells.Links[1].endNode));
    EXPECT_EQ(ActiveLinks(cells), 4);
}

// Joining goes on until the ring is a single link that starts and ends on one node. That link
// still bounds an area on both of its sides, hence two cells of 100 each.
TEST_F(PolyCellEdit, RemovingRedundantNodesLeavesASquareAsOneLinkThatStillFormsCells) {
    const std::string path = Write("square.dra", SquareLines(10));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    cells.RemoveRedundantNodes();
    EXPECT_EQ(ActiveLinks(cells), 1);
    cells.CreatePolygons();
    ASSERT_EQ(cells.Cells.size(), 2u);
    EXPECT_NEAR(cells.Cells[0].area, 100, 1e-9);
    EXPECT_NEAR(cells.Cells[1].area, 100, 1e-9);
}

TEST_F(PolyCellEdit, MergingNearNodesMovesLinksOntoTheKeptNode) {
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 0 10"));
    lines.push_back(Line("0 10.003, 10 10"));
    lines.push_back(Line("10 10, 10 0"));
    lines.push_back(Line("10 0, 0 0"));
    // A tiny link between the two corners at 0 10, shorter than three tolerances.
    lines.push_back(Line("0 10, 0.001 10.0015, 0 10.003"));
    const std::string path = Write("near.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_EQ(cells.Nodes.size(), 5u);
    // Raised after loading on purpose: the automatic value of about 0.0001 keeps the corners 0.003
    // apart as nodes 1 and 2, and 0.01 then brings them together. The tiny link is about 0.0036
    // long, under the limit of 0.03.
    cells.Tolerance = 0.01;
    cells.MergeNearNodes();
    EXPECT_EQ(cells.Nodes[2].kind, NodeMergedAway);
    EXPECT_EQ(cells.Nodes[2].arms, nullptr);
    EXPECT_EQ(cells.Links[4].active, 0);
    EXPECT_EQ(cells.Links[1].startNode, 1);
    auto record = NewObjectRecord();
    // The stored vertices must move along with the node number, or the link would still be drawn
    // from 0 10.003.
    ASSERT_TRUE(cells.LinkToObject(1, record.get()));
    EXPECT_EQ(ShapeMismatch(*record, "0 10, 10 10", 1e-9), "");
    ASSERT_TRUE(cells.WritePolygons(files.file("out.dra"), 1));
    EXPECT_EQ(cells.PolygonCount, 1);
}

// The first argument is the node to keep and the second the one to move onto it. A fixed node
// cannot be moved, so the first call changes nothing, while the swapped call brings link 0's end
// over to node 2.
TEST_F(PolyCellEdit, MergeNodesLeavesAFixedNodeInPlace) {
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 10 0"));
    auto fixed = Line("10.003 0, 20 0");
    fixed->first->flag |= NodeFixed;
    lines.push_back(std::move(fixed));
    const std::string path = Write("fixed.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_EQ(cells.Nodes.size(), 4u);
    EXPECT_EQ(cells.Nodes[2].kind, NodeFixedKind);
    cells.Tolerance = 0.01;
    cells.MergeNodes(1, 2);
    EXPECT_EQ(cells.Nodes[2].kind, NodeFixedKind);
    EXPECT_EQ(cells.Links[1].startNode, 2);
    EXPECT_EQ(ArmLinks(cells, 2), (std::vector<int32_t>{1}));
    // The other way round the ordinary node is moved onto the fixed one.
    cells.MergeNodes(2, 1);
    EXPECT_EQ(cells.Nodes[1].kind, NodeMergedAway);
    EXPECT_EQ(cells.Links[0].endNode, 2);
    EXPECT_EQ(ArmLinks(cells, 2).size(), 2u);
}
