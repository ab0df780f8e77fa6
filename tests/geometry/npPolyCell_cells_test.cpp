// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npPolyCell.h"

#include "tests/geometry/PolyCellTest.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Checks the cells that Tpolycell builds from lines: closed walks over the links, stored as rings
// in PolyFile and as runs of steps in memory. A clockwise cell is a face and a counter-clockwise
// one the outline around a connected group of links. The tests load lines, form the cells and then
// look at what builds on them: parents and islands, colouring, and dissolving, which acts on the
// links before the cells are formed. Cells, links and steps refer to each other by index, with -1
// for no cell.
class PolyCellCells : public PolyCellTest {
protected:
    // The index of the clockwise (face) or counter-clockwise (outline) cell of the given area.
    static int CellOf(const Tpolycell& cells, bool clockwise, double area) {
        // Areas are stored without a sign, so a square's face and its outline have the same one
        // and only the direction tells them apart. The first match wins; -1 means there is none,
        // which callers check before indexing.
        for (size_t c = 0; c < cells.Cells.size(); ++c)
            if ((cells.Cells[c].clockwise != 0) == clockwise && std::fabs(cells.Cells[c].area - area) < 1e-6)
                return static_cast<int>(c);
        return -1;
    }
    // Reads the stored ring from the cell's position in PolyFile. A function that returns a value
    // cannot use ASSERT, so a failed read is only recorded and the ring is returned anyway.
    gobRecPtr CellRing(Tpolycell& cells, int cell) {
        auto ring = NewObjectRecord();
        cells.PolyFile->Seek(cells.Cells[static_cast<size_t>(cell)].position);
        EXPECT_TRUE(cells.PolyFile->ReadObject(ring.get()));
        return ring;
    }
    // A square of side 10 with a square ring of side 2 inside it.
    std::string RingInSquare() {
        // The four sides are loaded first as links 0 to 3, so the inner ring is link 4 in the
        // tests that use this file.
        std::vector<gobRecPtr> lines = SquareLines(10);
        lines.push_back(Line("4 4, 4 6, 6 6, 6 4, 4 4"));
        return Write("ring.dra", std::move(lines));
    }
};

} // namespace

TEST_F(PolyCellCells, AUnitSquareGivesAFaceAndAnOutline) {
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(1))));
    cells.CreatePolygons();
    EXPECT_TRUE(cells.PolygonsFormed);
    ASSERT_EQ(cells.Cells.size(), 2u);
    const int face = CellOf(cells, true, 1);
    const int outline = CellOf(cells, false, 1);
    ASSERT_GE(face, 0);
    ASSERT_GE(outline, 0);
    // A link belongs to one walk in each direction. Here these are the face and the outline, so
    // its two sides must name different cells.
    for (const cellLinkRec& link : cells.Links) {
        EXPECT_EQ(link.walkedForward, 1);
        EXPECT_EQ(link.walkedBackward, 1);
        EXPECT_NE(link.leftCell, link.rightCell);
    }
    // The ring is stored clockwise and closed, its label inside.
    auto ring = CellRing(cells, face);
    EXPECT_EQ(ring->count, 5);
    EXPECT_TRUE(IsClockwise(ring.get()));
    EXPECT_TRUE(PointInObject(ring.get(), cells.Cells[static_cast<size_t>(face)].labelX,
                              cells.Cells[static_cast<size_t>(face)].labelY));
    const cellRec& faceCell = cells.Cells[static_cast<size_t>(face)];
    EXPECT_EQ(faceCell.xmin, 0);
    EXPECT_EQ(faceCell.xmax, 1);
    // lastStep is the index of the last step, not one past it, hence the + 1: four sides make four
    // steps.
    EXPECT_EQ(faceCell.lastStep - faceCell.firstStep + 1, 4);
}

// The builder walks the cells from the link vertices it keeps in memory; read back from the
// link file instead they give the same rings, byte for byte. The square's sides hold vertices
// closer together than twice the merging tolerance (yet not merged) and a vertex that merges
// into the node its line's end was snapped onto.
TEST_F(PolyCellCells, RingsAreTheSameFromKeptAndFromReadLinkVertices) {
    // The lines have six inner vertices. One merges into the node at 0 10; the other five remain,
    // and with four corners and the closing vertex the ring has 10.
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 0 4, 0.00000000015 4, 0 10"));
    lines.push_back(Line("0.00005 10, 0.00000000003 10.00000000002, 5 10, 10 10"));
    lines.push_back(Line("10 10, 10 0"));
    lines.push_back(Line("10 0, 6 0, 6.00000000015 0.00000000012, 0 0"));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("close.dra", std::move(lines))));
    // Each call forms the cells and copies all rings out of PolyFile into records of their own, so
    // the first set can still be compared after the second build.
    const auto rings = [&] {
        cells.CreatePolygons();
        std::vector<gobRecPtr> all;
        for (size_t c = 0; c < cells.Cells.size(); ++c)
            all.push_back(CellRing(cells, static_cast<int>(c)));
        return all;
    };
    const std::vector<gobRecPtr> fromKept = rings();
    // Drops the vertices kept in memory, so that the next build has to take them from the link
    // file.
    cells.ForgetLinkGeometry();
    const std::vector<gobRecPtr> fromFile = rings();
    ASSERT_EQ(fromKept.size(), 2u);
    ASSERT_EQ(fromFile.size(), fromKept.size());
    // Comparing the stored bytes of a Real48 lets not even a difference in the last bit pass.
    const auto bytes = [](const Real48& value) { return value.Bytes(); };
    for (size_t c = 0; c < fromKept.size(); ++c) {
        SCOPED_TRACE(c);
        const gobRec& a = *fromKept[c];
        const gobRec& b = *fromFile[c];
        ASSERT_EQ(a.count, b.count);
        EXPECT_EQ(bytes(a.xmin), bytes(b.xmin));
        EXPECT_EQ(bytes(a.ymax), bytes(b.ymax));
        EXPECT_EQ(bytes(a.labelDx), bytes(b.labelDx));
        // Both vertex lists are walked in step. The counts were asserted equal before, so neither
        // list ends early and hides a difference.
        for (const gobNodeRec *v = a.first.get(), *w = b.first.get(); v != nullptr && w != nullptr;
             v = v->next.get(), w = w->next.get()) {
            EXPECT_EQ(bytes(v->x), bytes(w->x));
            EXPECT_EQ(bytes(v->y), bytes(w->y));
            EXPECT_EQ(v->flag, w->flag);
        }
    }
    // Corners, closing vertex and the five inner vertices but the one merged into the node.
    EXPECT_EQ(fromKept[0]->count, 10);
}

TEST_F(PolyCellCells, ADangleInsideAFaceGoesUnlessSelfContactIsAllowed) {
    struct Row {
        bool allowSelfContact;
        int ringVertices;
        bool dangleActive;
    };
    // Walked out and back, the dangle adds its tip 5 5 and a second visit to the corner 0 0, so
    // the ring grows from 5 to 7 vertices. Without self-contact the link is switched off and the
    // plain square remains.
    const Row rows[] = {{false, 5, false}, {true, 7, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.allowSelfContact);
        std::vector<gobRecPtr> lines = SquareLines(10);
        lines.push_back(Line("0 0, 5 5"));
        Tpolycell cells;
        cells.AllowSelfContact = row.allowSelfContact;
        ASSERT_TRUE(cells.LoadLines(Write("dangle.dra", std::move(lines))));
        cells.CreatePolygons();
        ASSERT_EQ(cells.Cells.size(), 2u);
        const int face = CellOf(cells, true, 100);
        ASSERT_GE(face, 0);
        EXPECT_EQ(CellRing(cells, face)->count, row.ringVertices);
        EXPECT_EQ(cells.Links[4].active != 0, row.dangleActive);
        EXPECT_EQ(cells.Links[4].used, 0);
    }
}

// Self-contact is allowed here, so the link is not removed as a dangle; the walk along it and back
// encloses nothing and is dropped all the same.
TEST_F(PolyCellCells, AWalkOutAndBackIsNeverStored) {
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 10 0"));
    Tpolycell cells;
    cells.AllowSelfContact = true;
    ASSERT_TRUE(cells.LoadLines(Write("line.dra", std::move(lines))));
    cells.CreatePolygons();
    EXPECT_TRUE(cells.Cells.empty());
    // A dropped walk must leave no trace: its steps are gone and the link names no cell on either
    // side.
    EXPECT_TRUE(cells.Steps.empty());
    EXPECT_EQ(cells.Links[0].leftCell, -1);
    EXPECT_EQ(cells.Links[0].rightCell, -1);
}

TEST_F(PolyCellCells, ARingInASquareIsItsChildAndIsland) {
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(RingInSquare()));
    // AssignCells is called straight after loading and forms the cells itself. With true it also
    // writes the parent into the outer side of a child's links.
    cells.AssignCells(true);
    ASSERT_EQ(cells.Cells.size(), 4u);
    const int square = CellOf(cells, true, 100);
    const int squareOutline = CellOf(cells, false, 100);
    const int ringFace = CellOf(cells, true, 4);
    const int ringOutline = CellOf(cells, false, 4);
    ASSERT_GE(square, 0);
    ASSERT_GE(ringFace, 0);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(square)].innerNode, 1);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(ringFace)].innerNode, 0);
    // Face and outline of the ring both get the square's face as parent; the square's own two
    // cells lie in nothing and keep -1.
    EXPECT_EQ(cells.Cells[static_cast<size_t>(ringFace)].parent, square);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(ringOutline)].parent, square);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(square)].parent, -1);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(squareOutline)].parent, -1);
    // A cell without a parent has depth 1, so the square is odd and the ring inside it even.
    EXPECT_TRUE(cells.DepthIsOdd(square));
    EXPECT_FALSE(cells.DepthIsOdd(ringFace));
    // The ring's outer side now names the square.
    EXPECT_EQ(cells.Links[4].rightCell == square || cells.Links[4].leftCell == square, true);

    // AddIslands appends to a polygon that already holds the cell's outer ring, so that ring is
    // read from the file first.
    auto polygon = CellRing(cells, square);
    EXPECT_EQ(cells.AddIslands(square, polygon.get()), NoLinkValue);
    EXPECT_NE(polygon->flags & ObjectSeveralParts, 0);
    // The island is added counter-clockwise, against the outer ring, so its area is subtracted:
    // 100 - 4 = 96.
    EXPECT_EQ(ShapeMismatch(*polygon, "0 10, 10 10, 10 0, 0 0, 0 10; 4 4, 6 4, 6 6, 4 6, 4 4", 1e-9), "");
    EXPECT_NEAR(static_cast<double>(PolygonArea(polygon.get())), 96, 1e-9);
    // The island's link is marked as used, which tells later steps that it already forms part of a
    // polygon.
    EXPECT_EQ(cells.Links[4].used, 1);
}

TEST_F(PolyCellCells, NestedChildrenBelongToTheInnermostParent) {
    std::vector<gobRecPtr> lines = SquareLines(30);
    lines.push_back(Line("5 5, 5 25, 25 25, 25 5, 5 5"));
    lines.push_back(Line("10 10, 10 20, 20 20, 20 10, 10 10"));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("nested.dra", std::move(lines))));
    cells.AssignCells(false);
    const int outer = CellOf(cells, true, 900);
    const int middle = CellOf(cells, true, 400);
    const int inner = CellOf(cells, true, 100);
    const int middleOutline = CellOf(cells, false, 400);
    const int innerOutline = CellOf(cells, false, 100);
    ASSERT_EQ(cells.Cells.size(), 6u);
    ASSERT_GE(outer, 0);
    ASSERT_GE(middle, 0);
    ASSERT_GE(inner, 0);
    // The outer square contains the inner one as well, but each cell takes the smallest face
    // around it: 100 goes to 400, and 400 to 900.
    EXPECT_EQ(cells.Cells[static_cast<size_t>(middle)].parent, outer);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(middleOutline)].parent, outer);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(inner)].parent, middle);
    EXPECT_EQ(cells.Cells[static_cast<size_t>(innerOutline)].parent, middle);
    // The depths are 1, 2 and 3 from the outside in, so the inner square is odd again.
    EXPECT_TRUE(cells.DepthIsOdd(inner));
    EXPECT_FALSE(cells.DepthIsOdd(middle));
    // Without parents on the links an outline's links name no cell on its outer side.
    for (int32_t s = cells.Cells[static_cast<size_t>(middleOutline)].firstStep;
         s <= cells.Cells[static_cast<size_t>(middleOutline)].lastStep; ++s) {
        // A step holds the index of its link and the direction it was walked in. The same side of
        // the walk is the link's left for direction 1 and its right otherwise.
        const cellStepRec& step = cells.Steps[static_cast<size_t>(s)];
        const cellLinkRec& link = cells.Links[static_cast<size_t>(step.link)];
        EXPECT_EQ(step.direction == 1 ? link.leftCell : link.rightCell, -1);
    }
}

TEST_F(PolyCellCells, AWalkTurnsFromTheArmItArrivesByWhateverItsBearing) {
    // Three links leave 0 0 north, east and south.
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 0 10"));
    lines.push_back(Line("0 0, 10 0"));
    lines.push_back(Line("0 0, 0 -10"));
    Tpolycell cells;
    // Every link of the star is a dangle and would be removed without self-contact.
    cells.AllowSelfContact = true;
    ASSERT_TRUE(cells.LoadLines(Write("star.dra", std::move(lines))));
    // The arms at node 0 must be in the order north, east, south before the bearing is changed,
    // because the walk turns by this order.
    ASSERT_EQ(ArmLinks(cells, 0), (std::vector<int32_t>{0, 1, 2}));
    // The east arm claims the north bearing. Found by its bearing, the arrival from the east
    // would be the north arm, and the walk would run east again, round and round; the walk
    // turns from the east arm itself and goes once round the star.
    cells.Links[1].startArm->bearing = cells.Links[0].startArm->bearing;
    cells.CreatePolygons();
    EXPECT_TRUE(cells.PolygonsFormed);
    ASSERT_EQ(cells.Cells.size(), 1u);
    // One walk covers all three links out and back, which makes 6 steps.
    EXPECT_EQ(cells.Cells[0].lastStep - cells.Cells[0].firstStep + 1, 6);
    for (const cellLinkRec& link : cells.Links) {
        EXPECT_EQ(link.walkedForward, 1);
        EXPECT_EQ(link.walkedBackward, 1);
    }

    // A freed arm ends the walk where it is met.
    cells.Links[0].endArm = nullptr;
    // Cleared so that the check after the second call can only pass if that call has set it again.
    cells.PolygonsFormed = false;
    cells.CreatePolygons();
    EXPECT_TRUE(cells.PolygonsFormed);
}

// Two links leave one node with bearings closer than the arrival match (5e-5 rad apart): the
// thin sliver between them, as an overlay of nearly parallel edges makes, is a face of its own
// and every walk closes where it started.
TEST_F(PolyCellCells, ArmsOfAlmostOneBearingStillGiveEveryFaceOnce) {
    std::vector<gobRecPtr> lines;
    lines.push_back(Line("0 0, 0 10"));
    lines.push_back(Line("0 10, 10 10"));
    lines.push_back(Line("10 10, 10 0.0005"));
    lines.push_back(Line("10 0.0005, 10 0"));
    lines.push_back(Line("10 0, 0 0"));
    lines.push_back(Line("0 0, 10 0.0005"));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("sliver.dra", std::move(lines))));
    // The two ends at x = 10 are 0.0005 apart and must stay separate nodes; if they were snapped
    // together there would be no sliver.
    ASSERT_EQ(cells.Nodes.size(), 5u);
    cells.CreatePolygons();
    EXPECT_TRUE(cells.PolygonsFormed);
    // The sliver is a triangle 10 long and 0.0005 high, 0.0025 in area. This is far above the 1e-6
    // by which CellOf matches, so the rest, 99.9975, cannot be mistaken for the outline's 100.
    const double sliver = 0.5 * 10 * 0.0005;
    EXPECT_EQ(cells.Cells.size(), 3u);
    EXPECT_GE(CellOf(cells, true, sliver), 0);
    EXPECT_GE(CellOf(cells, true, 100 - sliver), 0);
    EXPECT_GE(CellOf(cells, false, 100), 0);
    for (const cellLinkRec& link : cells.Links) {
        EXPECT_EQ(link.walkedForward, 1);
        EXPECT_EQ(link.walkedBackward, 1);
        EXPECT_NE(link.leftCell, link.rightCell);
    }
}

TEST_F(PolyCellCells, ColouringGivesFiveWhenAllFourAreTaken) {
    // Five cells that all touch each other: links between every pair, written by hand.
    Tpolycell cells;
    cells.FirstStyle = 10;
    cells.Cells.resize(5);
    std::vector<std::vector<int32_t>> stepsOf(5);
    for (int32_t a = 0; a < 5; ++a)
        for (int32_t b = a + 1; b < 5; ++b) {
            // One link stands for one shared border. Five cells give 10 pairs, and each link is
            // entered in the step list of both its cells.
            cellLinkRec link;
            link.leftCell = a;
            link.rightCell = b;
            cells.Links.push_back(link);
            stepsOf[static_cast<size_t>(a)].push_back(static_cast<int32_t>(cells.Links.size() - 1));
            stepsOf[static_cast<size_t>(b)].push_back(static_cast<int32_t>(cells.Links.size() - 1));
        }
    for (size_t c = 0; c < 5; ++c) {
        // The steps of a cell must lie together in Steps, as the cell only knows its first and
        // last index, both included.
        cells.Cells[c].firstStep = static_cast<int32_t>(cells.Steps.size());
        for (const int32_t link : stepsOf[c])
            cells.Steps.push_back({link, 1});
        cells.Cells[c].lastStep = static_cast<int32_t>(cells.Steps.size()) - 1;
    }
    cells.ColourCells();
    std::vector<int32_t> styles;
    for (const cellRec& cell : cells.Cells)
        styles.push_back(cell.source);
    // Cells are coloured in index order and the style goes into source. The first four take 10 to
    // 13; the fifth touches all of them and gets 10 + 5 = 15, so 14 is skipped.
    EXPECT_EQ(styles, (std::vector<int32_t>{10, 11, 12, 13, 15}));
}

TEST_F(PolyCellCells, ColouringCountsOutlinesAndGivesLoneCellsTheFirstColour) {
    Tpolycell cells;
    cells.FirstStyle = 1;
    ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(10))));
    cells.CreatePolygons();
    cells.ColourCells();
    ASSERT_EQ(cells.Cells.size(), 2u);
    // The face and the outline share all four links, so they count as neighbours and need
    // different colours although only one of them is a real area.
    EXPECT_NE(cells.Cells[0].source, cells.Cells[1].source);
    EXPECT_EQ(cells.Cells[0].source, 1);

    // A cell without links has no neighbours to avoid and takes FirstStyle.
    Tpolycell lone;
    lone.FirstStyle = 1;
    lone.Cells.resize(1);
    lone.ColourCells();
    EXPECT_EQ(lone.Cells[0].source, 1);
}

TEST_F(PolyCellCells, DissolvingRemovesSharedEdgesByRule) {
    struct Row {
        const char* label;
        int rule;
        bool sources;
        int styleB;
        const char* idB;
        const char* nameB;
        bool dissolved;
    };
    // Polygon A: style 3, id "a", name "field"; B as the row says.
    const Row rows[] = {
        {"0 same style", 0, true, 3, "b", "wood", true},
        {"0 other style", 0, true, 4, "a", "field", false},
        {"1 same id", 1, true, 4, "a", "wood", true},
        {"1 other id", 1, true, 3, "b", "field", false},
        {"2 always", 2, true, 4, "b", "wood", true},
        {"3 same name", 3, true, 4, "b", "field", true},
        {"3 other name", 3, true, 3, "a", "wood", false},
        {"4 no sources on either side", 4, false, 4, "b", "wood", true},
        {"4 different sources", 4, true, 3, "a", "field", false},
        {"5 always", 5, true, 4, "b", "wood", true},
        {"6 never", 6, true, 3, "a", "field", false},
    };
    // The attributes a rule must ignore are set against the expected result where they can be: the
    // same-style row differs in id and name, the other-style row agrees in both. A rule reading
    // the wrong attribute fails its row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> polygons;
        polygons.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "field", "a", 3)));
        polygons.push_back(
            Kept(Shape(ObjectPolygon, "10 0, 10 10, 20 10, 20 0, 10 0", row.nameB, row.idB, row.styleB)));
        Tpolycell cells;
        // Without collected sources both sides of the edge have none; rule 4 takes that as equal
        // and dissolves.
        cells.CollectSources = row.sources;
        ASSERT_TRUE(cells.LoadLines(Write("pair.dra", std::move(polygons))));
        // The result tells whether a boundary was removed. Dissolving works on the links alone, so
        // the cells still have to be formed afterwards.
        EXPECT_EQ(cells.DissolveBoundaries(row.rule), row.dissolved);
        EXPECT_FALSE(cells.PolygonsFormed);
        cells.CreatePolygons();
        // Two squares of 100 merge into one face of 200. If the edge stays, no face has that area
        // and CellOf gives -1.
        EXPECT_EQ(CellOf(cells, true, 200) >= 0, row.dissolved);
    }
}
