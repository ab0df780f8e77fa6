// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tedge.h"

#include "live/nUndo.h"
#include "tests/vectortools/VectorFiles.h"
#include "vectortools/Tsnap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using livetest::Bytes;
using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// The vertices as "x y" with one decimal, joined by ",".
std::string Shape(const gobRec& object) {
    std::string text;
    char buffer[64];
    for (const PointXYF& vertex : VerticesOf(object)) {
        // The first vertex gets no comma because the text is still empty, giving "0.0 0.0,10.0
        // 4.0". The casts provide the double that %f requires in a variadic call.
        std::snprintf(buffer, sizeof buffer, "%s%.1f %.1f", text.empty() ? "" : ",",
                      static_cast<double>(vertex.x), static_cast<double>(vertex.y));
        text += buffer;
    }
    return text;
}

// Marks the vertices at the given positions as kept and hands the object back, so it can wrap
// MakeObject in place. Positions count from 0 and must lie within the object, since the walk
// follows next without checking for the end. The flag is or-ed in, leaving the other bits as they
// are.
gobRecPtr Kept(gobRecPtr object, std::initializer_list<int> indexes) {
    for (const int index : indexes) {
        gobNodeRec* vertex = object->first.get();
        for (int i = 0; i < index; ++i)
            vertex = vertex->next.get();
        vertex->flag |= 16;
    }
    return object;
}

// Each test writes one drawing, picks a place in it with EdgeEditBegin and finishes with
// EdgeEditEnd or EdgeEditDelete, then reads the file back. The edit in progress is global state
// reached through CurrentEdgeEdit, so Begin has to succeed before a test looks at its hits.
class EdgeEditing : public livetest::LiveTest {
protected:
    std::string Drawing() const { return TempFolder() + "live.dra"; }
    void Write(std::vector<gobRecPtr> objects) { WriteObjects(Drawing(), objects); }
    // Lists the objects in file order with their ids in front, so the comparison also covers which
    // records were rewritten and where they ended up.
    std::vector<std::string> Shapes() {
        std::vector<std::string> shapes;
        for (const gobRecPtr& object : ReadObjects(Drawing()))
            shapes.push_back(GetObjectString(object->id) + ":" + Shape(*object));
        return shapes;
    }
};

TEST_F(EdgeEditing, AVertexSharedByThreePolygonsMovesInAllAsOneUndoEntry) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPolygon, "a", "0 0, 0 10, 10 10, 10 0, 0 0"));
    objects.push_back(MakeObject(ObjectPolygon, "b", "10 0, 10 10, 20 10, 20 0, 10 0"));
    objects.push_back(MakeObject(ObjectPolygon, "c", "0 10, 0 20, 10 20, 10 10, 0 10"));
    objects.push_back(MakeObject(ObjectPolygon, "far", "50 50, 50 60, 60 60, 50 50"));
    Write(std::move(objects));
    const std::string before = Bytes(Drawing());

    // The pick is about 0.22 away from the shared vertex 10 10, inside the reach of 0.5.
    ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, false, nullptr, 0.5, 10.2, 9.9));
    EXPECT_EQ(CurrentEdgeEdit()->hits.size(), 3u);
    EXPECT_TRUE(CurrentEdgeEdit()->vertexMode);
    // The end point is the new position of the vertex and not an offset: 10 10 becomes 11 12 in
    // all three polygons.
    EdgeEditEnd(11, 12);
    EXPECT_FALSE(EdgeEditActive());
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"far:50.0 50.0,50.0 60.0,60.0 60.0,50.0 50.0",
                                                  "a:0.0 0.0,0.0 10.0,11.0 12.0,10.0 0.0,0.0 0.0",
                                                  "b:10.0 0.0,11.0 12.0,20.0 10.0,20.0 0.0,10.0 0.0",
                                                  "c:0.0 10.0,0.0 20.0,10.0 20.0,11.0 12.0,0.0 10.0"}))
        << "the old records blanked, the new ones appended";
    // Three objects changed, but a single undo must take back the whole edit, or the polygons
    // would come apart at the shared corner.
    EXPECT_EQ(UndoEntryCount(), 1);
    EXPECT_EQ(UndoLastType(), 7);
    ASSERT_TRUE(UndoLast(Drawing()));
    EXPECT_TRUE(Bytes(Drawing()) == before) << "undone byte for byte";
}

TEST_F(EdgeEditing, APickInsideASharedEdgeInsertsOneVertexInEachObject) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPolygon, "a", "0 0, 0 10, 10 10, 10 0, 0 0"));
    objects.push_back(MakeObject(ObjectPolygon, "b", "10 0, 10 10, 20 10, 20 0, 10 0"));
    Write(std::move(objects));
    // The pick is 0.1 from the edge x = 10 but about 5 from both its ends, so no vertex is within
    // reach and the edge itself is hit.
    ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, false, nullptr, 0.5, 10.1, 5));
    EXPECT_FALSE(CurrentEdgeEdit()->vertexMode);
    // The two polygons run along the shared edge in opposite directions, so the new vertex goes
    // between 10 10 and 10 0 in one and between 10 0 and 10 10 in the other.
    EdgeEditEnd(12, 5);
    EXPECT_EQ(Shapes(),
              (std::vector<std::string>{"a:0.0 0.0,0.0 10.0,10.0 10.0,12.0 5.0,10.0 0.0,0.0 0.0",
                                        "b:10.0 0.0,12.0 5.0,10.0 10.0,20.0 10.0,20.0 0.0,10.0 0.0"}));
}

TEST_F(EdgeEditing, InMoveModeNeighboursFollowByDistanceUpToTheNode) {
    std::vector<gobRecPtr> objects;
    // Both ends are kept vertices, which act as the fixed nodes that limit how far a move spreads.
    objects.push_back(Kept(MakeObject(ObjectLine, "l", "0 0, 10 0, 15 0, 20 0"), {0, 3}));
    Write(std::move(objects));
    ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, true, nullptr, 0.5, 10, 0.1));
    // The picked vertex rises by 4. The one at 15 lies half way between it and the node at 20, so
    // it rises by 4 * 0.5 = 2, and the node itself by 0.
    EdgeEditEnd(10, 4);
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"l:0.0 0.0,10.0 4.0,15.0 2.0,20.0 0.0"}))
        << "half way to the node: half the offset; the nodes stay";
}

TEST_F(EdgeEditing, TheKeptFirstVertexOfARingTakesItsClosingVertexAlong) {
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move mode" : "plain");
        std::vector<gobRecPtr> ring;
        // Positions 0 and 4 are the same corner, once as the start and once as the closing vertex,
        // so both carry the flag.
        ring.push_back(Kept(MakeObject(ObjectPolygon, "p", "0 0, 0 10, 10 10, 10 0, 0 0"), {0, 4}));
        Write(std::move(ring));
        ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, move, nullptr, 0.5, 0.1, 0.1));
        // The hit records the closing vertex along with the first one; this is what lets the end
        // of the edit move both.
        EXPECT_EQ(CurrentEdgeEdit()->hits[0].lastIndex, 4);
        EdgeEditEnd(-1, -2);
        const std::vector<gobRecPtr> out = ReadObjects(Drawing());
        ASSERT_EQ(out.size(), 1u);
        const std::string shape = Shape(*out[0]);
        // Only the two ends are compared in both modes, because in move mode the vertices between
        // them may follow; the full outline is checked for the plain mode alone.
        EXPECT_EQ(shape.substr(0, 10), "-1.0 -2.0,");
        EXPECT_EQ(shape.substr(shape.size() - 10), ",-1.0 -2.0") << "the ring stays closed";
        if (!move)
            EXPECT_EQ(shape, "-1.0 -2.0,0.0 10.0,10.0 10.0,10.0 0.0,-1.0 -2.0");
    }
}

TEST_F(EdgeEditing, DeletingANodeOrInMoveModeIsRefusedAndAnOrdinaryVertexGoesEverywhere) {
    std::vector<gobRecPtr> objects;
    // The lines meet at 5 5, which is an ordinary vertex in both, while their ends are kept.
    objects.push_back(Kept(MakeObject(ObjectLine, "l", "0 0, 5 5, 10 0"), {0, 2}));
    objects.push_back(Kept(MakeObject(ObjectLine, "m", "10 10, 5 5, 0 10"), {0, 2}));
    Write(std::move(objects));
    const std::string before = Bytes(Drawing());
    struct Row {
        const char* label;
        double x, y;
        bool move;
    };
    // The first row picks a kept end and the second an ordinary vertex with move mode on, so each
    // row has just one reason to be refused.
    for (const Row& row : {Row{"a node", 0, 0, false}, Row{"move mode", 5, 5, true}}) {
        SCOPED_TRACE(row.label);
        // In the second row the refused edit of the first is still open, and a new Begin must
        // succeed regardless.
        ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, row.move, nullptr, 0.5, row.x, row.y));
        EXPECT_FALSE(EdgeEditDelete());
        EXPECT_TRUE(EdgeEditActive()) << "the edit stays open";
        EXPECT_TRUE(Bytes(Drawing()) == before);
        EXPECT_EQ(UndoEntryCount(), 0);
    }
    ASSERT_TRUE(EdgeEditBegin(Drawing(), 0, false, nullptr, 0.5, 5.1, 5));
    EXPECT_TRUE(EdgeEditDelete());
    EXPECT_FALSE(EdgeEditActive());
    // One delete takes 5 5 out of both lines; removing it from one alone would leave them no
    // longer meeting in a shared vertex.
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"l:0.0 0.0,10.0 0.0", "m:10.0 10.0,0.0 10.0"}));
}

TEST_F(EdgeEditing, APickOnNothingChangesNothing) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectLine, "l", "0 0, 10 0"));
    Write(std::move(objects));
    const std::string before = Bytes(Drawing());
    // The pick is 5 away from the line with a reach of 0.5.
    EXPECT_FALSE(EdgeEditBegin(Drawing(), 0, false, nullptr, 0.5, 5, 5));
    // Ending without an open edit must do nothing, since a caller may send the release of the
    // mouse after a pick that failed.
    EdgeEditEnd(7, 7);
    EXPECT_TRUE(Bytes(Drawing()) == before);
    EXPECT_EQ(UndoEntryCount(), 0);
}

TEST_F(EdgeEditing, RepairAfterSnappingDropsSharedVerticesOnStraightStretchesAndKeepsCorners) {
    struct Row {
        const char* label;
        const char* first;
        const char* second;
        const char* firstAfter;
        const char* secondAfter;
    };
    // Both lines share the stretch from 0 0 to 10 0 and part after it. A middle vertex at 5 0 lies
    // on the straight and goes, whereas 5 3 shapes the line and stays; the last row repeats the
    // first with one line reversed.
    const Row rows[] = {
        {"straight", "0 0, 5 0, 10 0, 10 10", "0 0, 5 0, 10 0, 10 -5", "0.0 0.0,10.0 0.0,10.0 10.0",
         "0.0 0.0,10.0 0.0,10.0 -5.0"},
        {"a corner", "0 0, 5 3, 10 0, 10 10", "0 0, 5 3, 10 0, 10 -5", "0.0 0.0,5.0 3.0,10.0 0.0,10.0 10.0",
         "0.0 0.0,5.0 3.0,10.0 0.0,10.0 -5.0"},
        {"run the other way", "10 0, 5 0, 0 0, 0 10", "0 0, 5 0, 10 0, 10 -5", "10.0 0.0,0.0 0.0,0.0 10.0",
         "0.0 0.0,10.0 0.0,10.0 -5.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // RepairVertices changes its objects in place, so each row builds a fresh pair.
        gobRecPtr first = MakeObject(ObjectLine, "f", row.first);
        gobRecPtr second = MakeObject(ObjectLine, "s", row.second);
        Tedge edge;
        edge.RepairVertices(first.get(), second.get());
        EXPECT_EQ(Shape(*first), row.firstAfter);
        EXPECT_EQ(Shape(*second), row.secondAfter);
    }
    // The ends of the shared stretch become kept vertices.
    gobRecPtr first = MakeObject(ObjectLine, "f", "-5 5, 0 0, 5 3, 10 0, 10 10");
    gobRecPtr second = MakeObject(ObjectLine, "s", "-5 -5, 0 0, 5 3, 10 0, 10 -5");
    // All flags are cleared first, so any kept mark found afterwards was set by the repair.
    for (gobRec* line : {first.get(), second.get()})
        for (gobNodeRec* vertex = line->first.get(); vertex != nullptr; vertex = vertex->next.get())
            vertex->flag = 0;
    Tedge edge;
    edge.RepairVertices(first.get(), second.get());
    for (const gobRec* line : {first.get(), second.get()}) {
        const std::vector<PointXYF> vertices = VerticesOf(*line);
        // Vertex 1 is 0 0 and vertex 3 is 10 0, the places where the lines join and part. The
        // corner 5 3 between them survives without being marked.
        EXPECT_NE(vertices[1].flag & 16, 0) << "the stretch's start";
        EXPECT_EQ(vertices[2].flag & 16, 0);
        EXPECT_NE(vertices[3].flag & 16, 0) << "the stretch's end";
    }
}

TEST_F(EdgeEditing, SnappingRepairsTheVerticesTheTwoObjectsNowShare) {
    gobRecPtr reference = MakeObject(ObjectLine, "r", "0 0, 10 0, 10 10");
    // The vertex 5 0.2 is 0.2 from the reference and within the snapping reach of 0.5. Snapping
    // gives the reference a matching vertex on its straight edge, and the repair then removes that
    // vertex from both lines.
    gobRecPtr object = MakeObject(ObjectLine, "o", "0 -5, 0 0, 5 0.2, 10 0, 12 -3");
    EXPECT_TRUE(SnapObjectToObject(object.get(), reference.get(), 0.5));
    EXPECT_EQ(Shape(*reference), "0.0 0.0,10.0 0.0,10.0 10.0") << "the inserted straight vertex went again";
    EXPECT_EQ(Shape(*object), "0.0 -5.0,0.0 0.0,10.0 0.0,12.0 -3.0");
}

} // namespace
