// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bPoly.h"

#include "tests/support/GeosReference.h"
#include "tests/vector/ObjectText.h"
#include "tests/vector/RingObjects.h"
#include "vector/bgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using testsupport::Geos;

// Checks the routines on polygon, line and point objects: containment, orientation, closing,
// extents, copying, measures, label places and the relations between objects, boxes and points.
// Objects are built from vertex texts or rings and compared first with results worked out by hand,
// then with GEOS on seeded random shapes. Coordinates are stored as 6-byte reals, so most computed
// values are compared within a tolerance, and cases too close to a boundary are left out. Some
// routines leave a second result in shared state, the boundary answer or the last point, which has
// to be read before the next call replaces it.
const char* const Square = "0 0, 0 10, 10 10, 10 0, 0 0";
// The semicolon starts a new ring. The outline runs clockwise and the island counterclockwise, as
// ClosePolygon leaves them, and the area is 100 - 4 = 96.
const char* const SquareWithIsland = "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2";

TEST(WindingTest, SquareAndIsland) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(PointInObjectWinding(square.get(), 5, 5));
    EXPECT_FALSE(PointInObjectWinding(square.get(), 15, 5));
    auto island = ObjectFromText(ObjectPolygon, SquareWithIsland);
    // 3,3 lies within both rings and so counts as outside the polygon, while PointInFirstRing
    // looks at the outline alone and finds it inside.
    EXPECT_FALSE(PointInObjectWinding(island.get(), 3, 3));
    EXPECT_TRUE(PointInObjectWinding(island.get(), 5, 5));
    EXPECT_TRUE(PointInFirstRing(island.get(), 3, 3));
    // A second outline beside the first: a point in it is inside.
    auto two = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0; 20 0, 20 10, 30 10, 30 0, 20 0");
    EXPECT_TRUE(PointInObjectWinding(two.get(), 25, 5));
    EXPECT_FALSE(PointInObjectWinding(two.get(), 15, 5));
    EXPECT_FALSE(PointInFirstRing(two.get(), 25, 5));
    EXPECT_TRUE(PointInRing(square.get(), 5, 5));
}

TEST(WindingTest, MarginAndBoundary) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    // The point is outside by 0.5, less than the margin of 1, so it is accepted and the boundary
    // answer tells how. At 5,5 the nearest side is 5 away, and the same result comes with a false
    // boundary answer.
    EXPECT_TRUE(PointInObjectMargin(square.get(), 10.5, 5, 1));
    EXPECT_TRUE(LastTestOnBoundary());
    EXPECT_TRUE(PointInObjectMargin(square.get(), 5, 5, 1));
    EXPECT_FALSE(LastTestOnBoundary());
    EXPECT_FALSE(PointInObjectMargin(square.get(), 12, 5, 1));
    // Close to the island's edge counts as the boundary too.
    auto island = ObjectFromText(ObjectPolygon, SquareWithIsland);
    // 4.2 is only 0.2 above the island's top edge at y = 4.
    EXPECT_TRUE(PointInObjectMargin(island.get(), 3, 4.2, 0.5));
    EXPECT_TRUE(LastTestOnBoundary());
    auto three = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10");
    // 2,5 is within this triangle, but three vertices are too few to count as a polygon: a closed
    // triangle takes four.
    EXPECT_FALSE(PointInObjectWinding(three.get(), 2, 5));
    EXPECT_FALSE(PointInObjectMargin(three.get(), 2, 5, 1));
    EXPECT_FALSE(PointInFirstRing(three.get(), 2, 5));
    EXPECT_FALSE(PointInObjectWinding(nullptr, 0, 0));
}

// The outline's first vertex closes its own ring: the margin is measured to the outline's last
// segment, not to a line from the first vertex to a vertex of the last island, which here runs
// through the first island and near the outline's corner.
TEST(WindingTest, MarginOfEachRingClosesOnItsOwnFirstVertex) {
    auto holed = ObjectFromText(ObjectPolygon, "0 0, 0 100, 100 100, 100 0, 0 0;"
                                               "20 20, 20 40, 40 40, 40 20, 20 20;"
                                               "60 80, 80 80, 80 60, 60 60, 60 80");
    EXPECT_FALSE(PointInObjectMargin(holed.get(), 30, 30, 0.1)) << "inside the first island";
    EXPECT_FALSE(LastTestOnBoundary());
    // The nearest side of the outline is 0.5 away, more than the margin of 0.2. The diagonal from
    // 0,0 to 80,80 passes at about 0.07, so measuring to it would wrongly report the boundary.
    EXPECT_TRUE(PointInObjectMargin(holed.get(), 0.5, 0.6, 0.2)) << "inside the outline near its corner";
    EXPECT_FALSE(LastTestOnBoundary());
    EXPECT_TRUE(PointInObjectMargin(holed.get(), 0.1, 50, 0.2)) << "within the margin of the outline";
    EXPECT_TRUE(LastTestOnBoundary());
}

TEST(Orientation, ClockwiseReverseAndClose) {
    auto square = ObjectFromText(ObjectPolygon, Square);
    EXPECT_TRUE(IsClockwise(square.get()));
    ReverseNodes(square.get());
    EXPECT_FALSE(IsClockwise(square.get()));
    const auto reversed = VerticesOf(*square);
    EXPECT_EQ(reversed[1].x, 10);
    EXPECT_EQ(reversed[1].y, 0);
    // Vertices form a list linked both ways, in which next owns the following vertex and previous
    // only points back. A reversal has to turn both links, so both ends and the last pair are
    // checked.
    EXPECT_EQ(square->first->previous, nullptr);
    EXPECT_EQ(square->last->next, nullptr);
    EXPECT_EQ(square->last->previous->next.get(), square->last);

    // Counterclockwise and open, so closing has to do two things: append a copy of 0 0, then
    // reverse the ring into 0 0, 0 10, 10 10, 10 0, 0 0.
    auto open = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10");
    EXPECT_TRUE(ClosePolygon(open.get()));
    const auto closed = VerticesOf(*open);
    ASSERT_EQ(closed.size(), 5u);
    // The closing copy had flag 16 and, reversed, stands first.
    EXPECT_EQ(closed.front().flag, 16);
    EXPECT_EQ(closed.front().x, 0);
    EXPECT_EQ(closed[1].x, 0);
    EXPECT_EQ(closed[1].y, 10);
    EXPECT_TRUE(IsClockwise(open.get()));
    EXPECT_FALSE(ClosePolygon(open.get())); // already closed and clockwise
    // The second call added no vertex: four corners and the one closing copy.
    EXPECT_EQ(open->count, 5);
}

TEST(Orientation, ClosingSeveralPartsOrientsOutlinesAndIslands) {
    // Outline counterclockwise, island clockwise, second outline counterclockwise.
    auto obj = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10, 0 10, 0 0; 2 2, 2 4, 4 4, 4 2, 2 2; "
                                             "20 0, 30 0, 30 10, 20 10, 20 0");
    EXPECT_TRUE(ClosePolygon(obj.get()));
    EXPECT_EQ(obj->flags & 0x82, 0x82);
    const auto vertices = VerticesOf(*obj);
    // Each part has five vertices: 0 to 4 are the outline, 5 to 9 the island and 10 to 14 the
    // second outline.
    ASSERT_EQ(vertices.size(), 15u);
    // The end mark moved to the new last vertex of each reversed part.
    EXPECT_EQ(vertices[4].flag & NodePenUp, NodePenUp);
    EXPECT_EQ(vertices[0].flag & NodePenUp, 0);
    EXPECT_EQ(vertices[9].flag & NodePenUp, NodePenUp);
    // Only a part followed by another carries the mark, so the last vertex of the object has none.
    EXPECT_EQ(vertices[14].flag & NodePenUp, 0);
    EXPECT_EQ(vertices[1].x, 0); // outline now runs up the left side first: clockwise
    EXPECT_EQ(vertices[1].y, 10);
    EXPECT_EQ(vertices[6].x, 4); // island stays counterclockwise
    EXPECT_EQ(vertices[6].y, 2);
    EXPECT_EQ(vertices[11].x, 20); // second outline made clockwise
    EXPECT_EQ(vertices[11].y, 10);
    // 100 for the first outline, less 4 for the island, plus 100 for the second outline. The sum
    // only comes out if the rings have the right directions or are told apart in some other way.
    EXPECT_EQ(static_cast<long double>(PolygonArea(obj.get())), 196);
}

TEST(Extents, RecalcSetsEndMarksAndPartsBit) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 3 4; 10 10, 10 13, 12 13");
    obj->flags = 0;
    // A wrong starting value, larger than the true minimum of 0: it would survive if the old
    // extents were merged with the new ones and not replaced.
    obj->xmin = 100;
    // The fourth vertex is the middle one of the second part. Its flag must stay as it is, while
    // the first and last vertex of each part receive 16.
    obj->first->next->next->next->flag = 32;
    RecalcObjectExtents(obj.get());
    const auto vertices = VerticesOf(*obj);
    EXPECT_EQ(vertices[0].flag, 16);
    EXPECT_EQ(vertices[1].flag, 16 | 128);
    EXPECT_EQ(vertices[2].flag, 16);
    EXPECT_EQ(vertices[3].flag, 32);
    EXPECT_EQ(vertices[4].flag, 16);
    // The flags were cleared above, so the bit for several parts can only come from the mark still
    // standing on vertex 1.
    EXPECT_EQ(obj->flags, ObjectSeveralParts);
    EXPECT_EQ(static_cast<long double>(obj->xmin), 0);
    EXPECT_EQ(static_cast<long double>(obj->ymax), 13);

    auto empty = NewObjectRecord();
    empty->flags = 0x80;
    RecalcObjectExtents(empty.get());
    // Without vertices the extents stay inside out, the minimum far above the maximum, so they
    // overlap no box. A 6-byte real keeps about 12 digits, hence a tolerance of 1e21 on 9.9e32.
    EXPECT_NEAR(static_cast<double>(empty->xmin), 9.9e32, 1e21);
    EXPECT_NEAR(static_cast<double>(empty->xmax), -9.9e32, 1e21);
    EXPECT_EQ(empty->flags, 0);
}

TEST(Copies, AttributesAndCloneWithMergedVertices) {
    auto obj = ObjectFromText(ObjectLine, "0 0, 5 5, 10 0");
    obj->last->flag = 16;
    // Longer than a copy keeps: the clone's name ends after 255 characters.
    SetObjectString(obj->name, std::string(300, 'n'));
    SetObjectString(obj->id, "id-7");
    obj->styleNumber = 42;
    obj->placement = 3;
    obj->size = 80;
    obj->angle = -450;
    obj->params[12] = 9;
    // The label offset, the own style and the extra text are set so that the copy can be seen to
    // leave them behind: it has 0, null and empty in their place.
    obj->labelDx = 4;
    obj->ownStyle = std::make_unique<StyleRecordBytes>();
    SetObjectString(obj->extra, "sym");
    auto copy = CloneObject(obj.get());
    EXPECT_EQ(copy->kind, ObjectLine);
    EXPECT_EQ(GetObjectLongString(copy->name), std::string(255, 'n'));
    EXPECT_EQ(GetObjectString(copy->id), "id-7");
    EXPECT_EQ(copy->styleNumber, 42);
    EXPECT_EQ(copy->placement, 3);
    EXPECT_EQ(copy->size, 80);
    EXPECT_EQ(copy->angle, -450);
    EXPECT_EQ(copy->params[12], 9);
    EXPECT_EQ(static_cast<long double>(copy->labelDx), 0);
    EXPECT_EQ(copy->ownStyle, nullptr);
    EXPECT_TRUE(copy->extra.empty());
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->last->flag, 16);
    EXPECT_EQ(static_cast<long double>(copy->xmax), 10);
    EXPECT_EQ(CloneObject(nullptr), nullptr);

    // An embedded file's data travels whole, so its size in the parameters stays true.
    auto file = NewObjectRecord();
    file->kind = ObjectEmbeddedFile;
    // The name holds raw bytes here, beginning with zeros, and params[0] counts the three data
    // bytes after the first four. Cutting the name or treating it as text that ends at a zero
    // would make that count wrong.
    file->name = {0, 0, 0, 0, 1, 2, 3};
    file->params[0] = 3;
    auto fileCopy = CloneObject(file.get());
    EXPECT_EQ(fileCopy->name, file->name);
}

TEST(Measures, AreaLengthAndMeasuringLeavesTheObject) {
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectPolygon, Square).get())), 100);
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectPolygon, SquareWithIsland).get())),
              96);
    // The same closed ring has no area as a line: the kind decides, not the shape.
    EXPECT_EQ(static_cast<long double>(PolygonArea(ObjectFromText(ObjectLine, Square).get())), 0);
    EXPECT_EQ(static_cast<long double>(PolygonArea(nullptr)), 0);

    // A ring that is not closed is measured as if its last vertex were joined to its first: every
    // vertex is a corner, none is moved.
    struct Row {
        const char* rings;
        long double area;
    };
    // In the second row the corner 1 1 takes the triangle 0 0, 10 0, 1 1 with area 5 off the
    // square, leaving 95; moving that vertex onto the first would give 100. In the third row both
    // rings are open, and 100 - 4 is left.
    const Row rows[] = {
        {"0 0, 0 10, 10 10, 10 0", 100},
        {"0 0, 0 10, 10 10, 10 0, 1 1", 95},
        {"0 0, 0 10, 10 10, 10 0; 2 2, 4 2, 4 4, 2 4", 96},
    };
    for (const Row& row : rows) {
        auto open = ObjectFromText(ObjectPolygon, row.rings);
        // Taken before measuring, so that a closing vertex added or moved on the way would show in
        // the count or in the last vertex.
        const auto before = VerticesOf(*open);
        EXPECT_EQ(static_cast<long double>(PolygonArea(open.get())), row.area) << row.rings;
        const auto after = VerticesOf(*open);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.back().x, before.back().x) << row.rings;
        EXPECT_EQ(after.back().y, before.back().y) << row.rings;
    }

    auto line = ObjectFromText(ObjectLine, "0 0, 3 4; 10 10, 10 13");
    // The parts measure 5 and 3; the jump from 3 4 to 10 10 is not counted.
    EXPECT_EQ(static_cast<long double>(ObjectLength(line.get())), 8);
    line->kind = ObjectPoint;
    EXPECT_EQ(static_cast<long double>(ObjectLength(line.get())), 0);
}

TEST(Labels, AnchorsByKind) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* vertices;
        bool withOffset;
        bool result;
        long double x, y;
    };
    // The line's label sits halfway along its second segment, from 2 0 to 4 2, which is 3 1; the
    // offset 1,2 set below moves it to 4 3. The square's centre 5 5 moves to 6 7 in the same way.
    // Rows with a false result expect 0 0.
    const Row rows[] = {
        {"line of five vertices: segment 1 to 2", ObjectLine, "0 0, 2 0, 4 2, 6 0, 8 0", false, true, 3, 1},
        {"line with offset", ObjectLine, "0 0, 2 0, 4 2, 6 0, 8 0", true, true, 4, 3},
        {"line of one vertex", ObjectLine, "1 1", true, false, 0, 0},
        {"polygon: centre of extents", ObjectPolygon, Square, false, true, 5, 5},
        {"polygon with offset", ObjectPolygon, Square, true, true, 6, 7},
        {"point never takes the offset", ObjectPoint, "3 4", true, true, 3, 4},
        {"note never takes the offset", ObjectNote, "3 4", true, true, 3, 4},
        {"text takes the offset anyway", ObjectText, "3 4", false, true, 4, 6},
        {"arrow needs two vertices", ObjectArrow, "3 4", true, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.vertices);
        obj->labelDx = 1;
        obj->labelDy = 2;
        // Starting from -1 shows that a failing call sets both values to 0 and does not leave them
        // alone.
        long double x = -1, y = -1;
        EXPECT_EQ(LabelPoint(obj.get(), x, y, row.withOffset), row.result);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
    long double x = 1, y = 1;
    EXPECT_FALSE(ObjectLabelPoint(nullptr, x, y));
    EXPECT_EQ(x, 0);
}

TEST(Labels, SlideIntoPolygon) {
    // A U shape: the centre of the extents lies in the notch.
    auto shape = ObjectFromText(ObjectPolygon, "0 0, 0 10, 4 10, 4 2, 6 2, 6 10, 10 10, 10 0, 0 0");
    // The precondition of the test: the notch runs from x = 4 to 6 above y = 2, so the centre 5,5
    // is outside and the label has to move.
    ASSERT_FALSE(PointInObjectWinding(shape.get(), 5, 5));
    EXPECT_TRUE(FitLabelInPolygon(shape.get()));
    // The offset is kept relative to the centre of the extents, so the label's place is 5 plus
    // labelDx. It moves sideways only, into the left arm below x = 4.
    const long double labelX = 5 + static_cast<long double>(shape->labelDx);
    EXPECT_TRUE(PointInObjectWinding(shape.get(), labelX, 5));
    EXPECT_LT(labelX, 4);
    EXPECT_EQ(static_cast<long double>(shape->labelDy), 0);

    auto inside = ObjectFromText(ObjectPolygon, Square);
    inside->labelDx = 1;
    EXPECT_TRUE(SlideLabelIntoPolygon(inside.get(), 20));
    EXPECT_EQ(static_cast<long double>(inside->labelDx), 1); // already inside: unchanged

    auto three = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10");
    // The offset of 3 is there to be cleared: with too few vertices the call fails and leaves 0
    // behind.
    three->labelDx = 3;
    EXPECT_FALSE(SlideLabelIntoPolygon(three.get(), 20));
    EXPECT_EQ(static_cast<long double>(three->labelDx), 0);
    // No object at all counts as success, unlike an object with too few vertices.
    EXPECT_TRUE(SlideLabelIntoPolygon(nullptr, 20));
    EXPECT_FALSE(SlideLabelIntoPolygon(three.get(), -5)); // ends whatever the step count
}

// ---- agreement with GEOS on seeded rings

std::vector<std::vector<PointXYF>> RingsOf(const gobRec& obj) {
    // Begins with one ring, so an object without vertices gives a single empty ring and not an
    // empty list.
    std::vector<std::vector<PointXYF>> rings(1);
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        rings.back().push_back({v->x, v->y, v->flag});
        // A mark on the very last vertex opens no further ring, which would stay empty.
        if ((v->flag & NodePenUp) != 0 && v->next != nullptr)
            rings.emplace_back();
    }
    return rings;
}

TEST(AgreesWithGeos, OrientationAreaClosingAndContainment) {
    Geos geos;
    // The fixed seed repeats the same polygons on each run, so the polygon number in a failure
    // message is enough to find the case again.
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> vertexCount(5, 40);
    std::uniform_real_distribution<double> centre(-1000, 1000);
    std::bernoulli_distribution coin(0.5);
    std::uniform_real_distribution<double> offset(-1, 1);
    int pointsCompared = 0;
    for (int polygon = 0; polygon < 300; ++polygon) {
        SCOPED_TRACE(polygon);
        const double cx = centre(random), cy = centre(random);
        std::vector<std::vector<PointXYF>> rings;
        rings.push_back(StarRing(random, cx, cy, 50, 100, vertexCount(random), coin(random)));
        const bool withIsland = coin(random);
        if (withIsland)
            rings.push_back(StarRing(random, cx, cy, 10, 40, vertexCount(random), coin(random)));

        // Orientation of each ring alone.
        for (const auto& ring : rings) {
            std::vector<std::vector<PointXYF>> alone{ring};
            EXPECT_EQ(IsClockwise(ObjectFromRings(alone).get()), !geos.IsCounterclockwise(ring));
        }

        auto obj = ObjectFromRings(rings);
        const Geos::Ptr reference = geos.Polygon(rings);
        const double area = geos.Area(reference.get());
        // The tolerance grows with the area, since rounding the vertices to 6-byte reals shifts
        // larger areas by more.
        EXPECT_NEAR(static_cast<double>(PolygonArea(obj.get())), area, area * 1e-9);

        // Containment away from the boundary.
        for (int probe = 0; probe < 20; ++probe) {
            // Probes reach 110 from the centre on each axis, past the outline's bound of 100, so
            // they fall on both sides of it.
            const double x = cx + 110 * offset(random), y = cy + 110 * offset(random);
            double boundaryDistance = 0;
            const bool inside = geos.Contains(reference.get(), x, y, boundaryDistance);
            // This close to an edge, rounding the probe to a 6-byte real could put it on the other
            // side, and the two answers could differ without an error.
            if (boundaryDistance < 1e-6)
                continue;
            ++pointsCompared;
            EXPECT_EQ(PointInObjectWinding(obj.get(), Real48(x), Real48(y)), inside) << x << " " << y;
        }

        // Closing orients the outline clockwise and the island counterclockwise, area kept.
        // The rings lose their closing vertex first, to be closed again.
        std::vector<std::vector<PointXYF>> open = rings;
        // Only a lone outline is opened. With an island the rings go in closed, and the call has
        // just their directions to set.
        if (!withIsland)
            open[0].pop_back();
        auto toClose = ObjectFromRings(open);
        // The answer is not checked, because it tells whether anything was changed, and rings that
        // are already closed and rightly directed need no change.
        ClosePolygon(toClose.get());
        const auto closed = RingsOf(*toClose);
        ASSERT_EQ(closed.size(), rings.size());
        EXPECT_FALSE(geos.IsCounterclockwise(closed[0]));
        if (withIsland) {
            EXPECT_TRUE(geos.IsCounterclockwise(closed[1]));
        }
        for (const auto& ring : closed) {
            // Compared exactly: the closing vertex is a copy of the first, not a computed point.
            EXPECT_EQ(ring.front().x, ring.back().x);
            EXPECT_EQ(ring.front().y, ring.back().y);
        }
        EXPECT_NEAR(geos.Area(geos.Polygon(closed).get()), area, area * 1e-9);
    }
    // At most 300 * 20 = 6000 probes are possible, so this fails if too many were skipped near
    // boundaries.
    EXPECT_GT(pointsCompared, 5000);
}

// ---- relations to boxes, points and other objects

TEST(BoxTest, MeetsAndTouches) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* object;
        double x1, y1, x2, y2;
        bool meets;
        bool touches;
    };
    const char* const big = "0 0, 0 100, 100 100, 100 0, 0 0";
    // The two questions differ for a polygon round the box: meeting counts the area and says yes,
    // touching needs a vertex in the box or a segment through it. A box from x = 100 has only the
    // polygon's right edge in common and gives no for both.
    const Row rows[] = {
        {"box inside a polygon, clear of it: only the corner test meets it", ObjectPolygon, big, 40, 40, 60,
         60, true, false},
        {"line through the box, no vertex in it", ObjectLine, "0 50, 100 50", 40, 40, 60, 60, true, true},
        {"vertex inside the box", ObjectLine, "0 0, 50 50, 100 0", 40, 40, 60, 60, true, true},
        {"box round the whole polygon", ObjectPolygon, big, -10, -10, 110, 110, true, true},
        {"box sharing only an edge with the extents", ObjectPolygon, big, 100, 0, 120, 100, false, false},
        {"box beside the object", ObjectLine, "0 50, 100 50", 140, 40, 160, 60, false, false},
        {"box across a corner", ObjectPolygon, big, 90, 90, 110, 110, true, true},
        // Meeting looks at the first part only; touching at every vertex pair.
        {"second part in the box", ObjectLine, "0 0, 10 0; 50 0, 50 100", 40, 40, 60, 60, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.object);
        EXPECT_EQ(ObjectMeetsBox(obj.get(), row.x1, row.y1, row.x2, row.y2), row.meets);
        EXPECT_EQ(ObjectTouchesBox(obj.get(), row.x1, row.y1, row.x2, row.y2), row.touches);
    }
    EXPECT_FALSE(ObjectMeetsBox(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(ObjectTouchesBox(nullptr, 0, 0, 1, 1));

    EXPECT_TRUE(SegmentCrossesBox(-5, 5, 5, 5, 0, 0, 10, 10));
    EXPECT_TRUE(SegmentCrossesBox(5, 15, 5, -5, 0, 0, 10, 10));
    // Code that needs to know whether a segment is in a box has to test its vertices as well,
    // since this check alone misses a segment from 2,2 to 8,8.
    EXPECT_FALSE(SegmentCrossesBox(2, 2, 8, 8, 0, 0, 10, 10)); // wholly inside crosses no side
    EXPECT_FALSE(SegmentCrossesBox(12, -5, 12, 15, 0, 0, 10, 10));
    EXPECT_TRUE(BoxesOverlapReal48(0, 0, 10, 10, 10, 0, 20, 10)); // touching boxes overlap
    EXPECT_FALSE(BoxesOverlapReal48(0, 0, 10, 10, 10.5, 0, 20, 10));
}

TEST(ObjectRelationsTest, ApartCrossAndDistance) {
    // Apartness has one expected value for each order of the two objects because it depends on
    // which comes first. The distance has one value, and the loop asks for it in both orders.
    struct Row {
        const char* label;
        uint8_t kindA;
        const char* a;
        uint8_t kindB;
        const char* b;
        bool apart;
        bool apartReversed;
        bool cross;
        long double distance;
    };
    const char* const big = "0 0, 0 100, 100 100, 100 0, 0 0";
    const char* const inner = "10 10, 10 20, 20 20, 20 10, 10 10";
    // A distance of -1 means that the objects touch or overlap, and 1e32 that there was no segment
    // to measure. In the first row the vertices 10 10 and 10.4 10.4 are near enough to count as
    // touching. The line inside the polygon runs from x = 10 to 90 and is 10 from the outline on
    // three sides or more away, never -1.
    const Row rows[] = {
        {"vertices 0.4 apart on each axis", ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", ObjectPolygon,
         "10.4 10.4, 10.4 20, 20 20, 20 0, 9 -5, 10.4 10.4", false, false, true, -1},
        {"two points", ObjectPoint, "0 0", ObjectPoint, "3 4", true, true, false, 5},
        // Only the first object's vertices are tried for apartness; the distance asks both ways.
        {"inner and outer polygon", ObjectPolygon, inner, ObjectPolygon, big, false, true, false, -1},
        {"outer and inner polygon", ObjectPolygon, big, ObjectPolygon, inner, true, false, false, -1},
        {"crossing lines", ObjectLine, "0 0, 10 10", ObjectLine, "0 10, 10 0", true, true, true, -1},
        {"lines side by side", ObjectLine, "0 0, 10 0", ObjectLine, "2 3, 8 5", true, true, false, 3},
        {"line beside a polygon", ObjectLine, "-5 0, -5 100", ObjectPolygon, big, true, true, false, 5},
        // A line wholly inside a polygon is measured to the outline.
        {"line inside a polygon", ObjectLine, "10 50, 90 50", ObjectPolygon, big, false, true, false, 10},
        {"point and line", ObjectPoint, "5 7", ObjectLine, "0 0, 10 0", true, true, false, 7},
        {"no segments", ObjectLine, "5 7", ObjectLine, "5 9", true, true, false, 1e32L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto a = ObjectFromText(row.kindA, row.a);
        auto b = ObjectFromText(row.kindB, row.b);
        EXPECT_EQ(ObjectsApart(a.get(), b.get()), row.apart);
        EXPECT_EQ(ObjectsApart(b.get(), a.get()), row.apartReversed);
        EXPECT_EQ(ObjectsCross(a.get(), b.get()), row.cross);
        const long double distance = ObjectDistance(a.get(), b.get());
        // The relative part serves the 1e32 row, the fixed 1e-9 the small distances. For -1 the
        // relative part turns slightly negative, and the fixed one keeps the tolerance above zero.
        EXPECT_NEAR(static_cast<double>(distance), static_cast<double>(row.distance),
                    static_cast<double>(row.distance) * 1e-11 + 1e-9);
        EXPECT_NEAR(static_cast<double>(ObjectDistance(b.get(), a.get())), static_cast<double>(distance),
                    std::fabs(static_cast<double>(distance)) * 1e-11 + 1e-9);
    }
    // The crossing found stays as the last point.
    auto first = ObjectFromText(ObjectLine, "0 0, 10 10");
    auto second = ObjectFromText(ObjectLine, "0 10, 10 0");
    // ObjectsCross leaves the crossing in LastPointX and LastPointY, so they are read before
    // another call can set them.
    ASSERT_TRUE(ObjectsCross(first.get(), second.get()));
    EXPECT_NEAR(static_cast<double>(LastPointX), 5, 1e-7);
    EXPECT_NEAR(static_cast<double>(LastPointY), 5, 1e-7);

    auto outer = ObjectFromText(ObjectPolygon, big);
    auto inside = ObjectFromText(ObjectPolygon, inner);
    auto halfOut = ObjectFromText(ObjectPolygon, "50 50, 50 150, 150 150, 150 50, 50 50");
    // The container comes first, the object whose vertices are tested second. halfOut has its
    // vertex 50 50 inside and the others outside, and one outside is enough for false.
    EXPECT_TRUE(AllVerticesInside(outer.get(), inside.get()));
    EXPECT_FALSE(AllVerticesInside(inside.get(), outer.get()));
    EXPECT_FALSE(AllVerticesInside(outer.get(), halfOut.get()));
    auto empty = NewObjectRecord();
    // Without vertices there is none outside, so the answer is true; callers that need a real
    // object have to check for that themselves.
    EXPECT_TRUE(AllVerticesInside(outer.get(), empty.get()));
}

TEST(PointAndObjectTest, SegmentAtPointClearanceAndDistance) {
    auto line = ObjectFromText(ObjectLine, "0 0, 10 0; 20 0, 30 0");
    // Near the jump between the parts: no segment there.
    EXPECT_FALSE(FindSegmentAtPoint(line.get(), 15, 0.5, 1));
    const Real48 x = 5, y = 0.5;
    ASSERT_TRUE(FindSegmentAtPoint(line.get(), x, y, 1));
    Real48 snapX, snapY;
    // The last point is the nearest place on the segment found, here 5,0 straight below the tested
    // 5,0.5.
    GetLastPoint(snapX, snapY);
    EXPECT_NEAR(static_cast<double>(static_cast<long double>(snapX)), 5, 1e-9);
    EXPECT_NEAR(static_cast<double>(static_cast<long double>(snapY)), 0, 1e-9);
    ASSERT_TRUE(FindSegmentAtPoint(line.get(), 25, -0.5, 1));
    GetLastPoint(snapX, snapY);
    EXPECT_NEAR(static_cast<double>(static_cast<long double>(snapX)), 25, 1e-9);
    EXPECT_FALSE(FindSegmentAtPoint(line.get(), 5, 3, 1));

    struct Row {
        const char* label;
        uint8_t kind;
        const char* object;
        double x, y;
        double distance;
    };
    // From 13,4 the nearest place is the line's end at 10,0, with legs of 3 and 4, hence 5. From
    // 15,1 it is an end beside the jump, 5 across and 1 up. Inside a polygon the distance is that
    // to the outline, 3 from the side x = 0, and not zero.
    const Row rows[] = {
        {"beside a line", ObjectLine, "0 0, 10 0", 5, 2, 2},
        {"beyond a line's end", ObjectLine, "0 0, 10 0", 13, 4, 5},
        {"over the jump of a line", ObjectLine, "0 0, 10 0; 20 0, 30 0", 15, 1, std::hypot(5.0, 1.0)},
        {"inside a polygon", ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", 3, 5, 3},
        {"from a point symbol", ObjectPoint, "1 1", 4, 5, 5},
        {"polygon without segments", ObjectPolygon, "4 4", 0, 0, 9.9e32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.object);
        EXPECT_NEAR(DistanceToObject(obj.get(), row.x, row.y), row.distance, row.distance * 1e-12);
        EXPECT_TRUE(PointClearOfObject(obj.get(), row.x, row.y, row.distance * 0.99));
        // With a tolerance just above the distance the point is no longer clear. The row without
        // segments is the exception: its 9.9e32 stands for nothing to measure, and the point stays
        // clear at any tolerance.
        EXPECT_EQ(PointClearOfObject(obj.get(), row.x, row.y, row.distance * 1.01), row.distance > 1e30);
    }
    auto empty = NewObjectRecord();
    empty->kind = ObjectPolygon;
    EXPECT_EQ(DistanceToObject(empty.get(), 1, 1), 9.9e32);
    EXPECT_TRUE(PointClearOfObject(empty.get(), 1, 1, 5));
}

// A line wandering from a start point in steps of 20 to 80 units, stored as 6-byte reals.
std::vector<PointXYF> RandomLine(std::mt19937& random, double x, double y) {
    std::uniform_int_distribution<int> vertexCount(2, 8);
    std::uniform_real_distribution<double> step(20, 80);
    std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi);
    std::vector<PointXYF> line;
    const int count = vertexCount(random);
    for (int index = 0; index < count; ++index) {
        // The vertex is rounded as the object will store it, so GEOS and the code under test work
        // on the same coordinates. The walk itself goes on from the unrounded values.
        line.push_back({static_cast<long double>(Real48(x)), static_cast<long double>(Real48(y)), 0});
        const double length = step(random), angle = turn(random);
        x += length * std::cos(angle);
        y += length * std::sin(angle);
    }
    return line;
}

// Two vertices within 0.5 ground units on both axes count as touching, once the extents overlap.
bool VerticesTouch(const std::vector<PointXYF>& a, const std::vector<PointXYF>& b) {
    for (const PointXYF& v : a)
        for (const PointXYF& w : b)
            if (std::fabs(v.x - w.x) <= 0.5L && std::fabs(v.y - w.y) <= 0.5L)
                return true;
    return false;
}

// One random shape in both forms: the object under test and the GEOS geometries, all built from
// the same vertices. Area questions go to geometry, questions about edges to linework; for a line
// the two are alike.
struct Shape {
    gobRecPtr obj;
    std::vector<PointXYF> vertices;
    Geos::Ptr geometry; // the area of a polygon, the line itself
    Geos::Ptr linework; // the outline of a polygon, the line itself
};

Shape RandomShape(const Geos& geos, std::mt19937& random, bool polygon, double x, double y) {
    std::uniform_int_distribution<int> vertexCount(5, 25);
    std::uniform_real_distribution<double> size(10, 90);
    std::bernoulli_distribution coin(0.5);
    Shape shape;
    if (polygon) {
        // One size sets both bounds handed to StarRing, the smaller being half the larger, so
        // shapes of different size keep similar proportions.
        const double outer = size(random);
        shape.vertices = StarRing(random, x, y, outer / 2, outer, vertexCount(random), coin(random));
        shape.obj = ObjectFromRings({shape.vertices});
        shape.geometry = geos.Polygon({shape.vertices});
        shape.linework = geos.Boundary(shape.geometry.get());
    } else {
        shape.vertices = RandomLine(random, x, y);
        shape.obj = ObjectFromRings({shape.vertices}, ObjectLine);
        shape.geometry = geos.Line(shape.vertices);
        shape.linework = geos.Line(shape.vertices);
    }
    return shape;
}

bool ExtentsOverlap(const gobRec& a, const gobRec& b) {
    return BoxesOverlapInclusive(a.xmin, a.ymin, a.xmax, a.ymax, b.xmin, b.ymin, b.xmax, b.ymax);
}

TEST(RelationsAgreeWithGeos, DistanceApartCrossAndBoxes) {
    Geos geos;
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> place(-300, 300);
    // The second shape starts within 120 of the first on each axis. With sizes from 10 to 90 this
    // yields overlapping pairs as well as separate ones.
    std::uniform_real_distribution<double> near(-120, 120);
    std::uniform_real_distribution<double> boxSize(5, 80);
    std::bernoulli_distribution coin(0.5);
    int touching = 0, measured = 0, boxesMet = 0, boxesMissed = 0;
    for (int pair = 0; pair < 600; ++pair) {
        SCOPED_TRACE(pair);
        const double x = place(random), y = place(random);
        const Shape a = RandomShape(geos, random, coin(random), x, y);
        const Shape b = RandomShape(geos, random, coin(random), x + near(random), y + near(random));
        const bool bothPolygons = a.obj->kind == ObjectPolygon && b.obj->kind == ObjectPolygon;
        const bool linesMeet = geos.Intersects(a.linework.get(), b.linework.get());
        const double lineworkDistance = geos.Distance(a.linework.get(), b.linework.get());
        // The skip comes before the counting, so pairs left out here do not help to reach the
        // totals asked for at the end.
        if (!linesMeet && lineworkDistance < 1e-6)
            continue; // all but touching: too close to call

        EXPECT_EQ(ObjectsCross(a.obj.get(), b.obj.get()), linesMeet);

        // Apartness: vertices of the first object within 0.5 of the second's, or inside it.
        if (bothPolygons) {
            const auto apart = [&](const Shape& first, const Shape& second) {
                // The extents have to be compared first: vertices within 0.5 of each other do not
                // count as touching when the extents do not overlap.
                if (!ExtentsOverlap(*first.obj, *second.obj))
                    return true;
                if (VerticesTouch(first.vertices, second.vertices))
                    return false;
                // Only the first shape's vertices are tried, as in ObjectsApart, so a small
                // polygon inside a large one is not apart from it while the large one is apart
                // from the small. That is why both orders are checked.
                for (const PointXYF& v : first.vertices) {
                    double unused = 0;
                    if (geos.Contains(second.geometry.get(), static_cast<double>(v.x),
                                      static_cast<double>(v.y), unused))
                        return false;
                }
                return true;
            };
            EXPECT_EQ(ObjectsApart(a.obj.get(), b.obj.get()), apart(a, b));
            EXPECT_EQ(ObjectsApart(b.obj.get(), a.obj.get()), apart(b, a));
        }

        // Distance: −1 for objects that touch or overlap (polygons as areas, lines as lines, a
        // line and a polygon by the outline), else the shortest distance.
        const bool vertexTouch =
            bothPolygons && ExtentsOverlap(*a.obj, *b.obj) && VerticesTouch(a.vertices, b.vertices);
        const bool overlap = bothPolygons ? geos.Intersects(a.geometry.get(), b.geometry.get()) : linesMeet;
        // Vertices within 0.5 give -1 even where GEOS finds a small gap, but only between two
        // polygons.
        const double expected = overlap || vertexTouch ? -1
                                : bothPolygons         ? geos.Distance(a.geometry.get(), b.geometry.get())
                                                       : lineworkDistance;
        EXPECT_NEAR(static_cast<double>(static_cast<long double>(ObjectDistance(a.obj.get(), b.obj.get()))),
                    expected, 1e-7);
        EXPECT_NEAR(static_cast<double>(static_cast<long double>(ObjectDistance(b.obj.get(), a.obj.get()))),
                    expected, 1e-7);
        (expected < 0 ? touching : measured) += 1;

        // Distance and clearance of a point.
        const double px = x + near(random), py = y + near(random);
        // Measured to the linework, so a point inside a polygon has a distance above zero too.
        const double pointDistance = geos.Distance(a.linework.get(), geos.Point(px, py).get());
        EXPECT_NEAR(DistanceToObject(a.obj.get(), px, py), pointDistance, 1e-7);
        const double tol = boxSize(random);
        // Where distance and tolerance nearly agree, rounding alone would decide, so the
        // comparison is left out. At exact equality the point would count as clear.
        if (std::fabs(pointDistance - tol) > 1e-6) {
            EXPECT_EQ(PointClearOfObject(a.obj.get(), px, py, tol), pointDistance >= tol);
        }

        // A box near the object: touching asks for the linework inside or across the box,
        // meeting (tried on polygons) for any part of the area.
        const Real48 x1 = x + near(random), y1 = y + near(random);
        // The far corner is reckoned from the rounded near corner and rounded again, so GEOS is
        // given exactly the box the routines see. The sizes are at least 5, which keeps x1 below
        // x2 and y1 below y2.
        const Real48 x2 = static_cast<long double>(x1) + boxSize(random);
        const Real48 y2 = static_cast<long double>(y1) + boxSize(random);
        const Geos::Ptr box = geos.Box(static_cast<double>(static_cast<long double>(x1)),
                                       static_cast<double>(static_cast<long double>(y1)),
                                       static_cast<double>(static_cast<long double>(x2)),
                                       static_cast<double>(static_cast<long double>(y2)));
        const Geos::Ptr boxOutline = geos.Boundary(box.get());
        // A near miss between box and linework is too close to call. The continue drops only the
        // box checks, which therefore have to stay last in the loop.
        if (geos.Distance(boxOutline.get(), a.linework.get()) < 1e-6 &&
            !geos.Intersects(boxOutline.get(), a.linework.get()))
            continue;
        const bool touchesBox = geos.Intersects(box.get(), a.linework.get());
        EXPECT_EQ(ObjectTouchesBox(a.obj.get(), static_cast<double>(static_cast<long double>(x1)),
                                   static_cast<double>(static_cast<long double>(y1)),
                                   static_cast<double>(static_cast<long double>(x2)),
                                   static_cast<double>(static_cast<long double>(y2))),
                  touchesBox);
        if (a.obj->kind == ObjectPolygon) {
            // Asks for the area and not the linework, so a box lying wholly inside the polygon
            // meets it although it touches nothing.
            const bool meetsBox = geos.Intersects(box.get(), a.geometry.get());
            EXPECT_EQ(ObjectMeetsBox(a.obj.get(), x1, y1, x2, y2), meetsBox);
            (meetsBox ? boxesMet : boxesMissed) += 1;
        }
    }
    // These totals make sure that the random pairs reached both outcomes often enough; a loop that
    // skipped nearly everything would otherwise pass.
    EXPECT_GT(touching, 100);
    EXPECT_GT(measured, 100);
    EXPECT_GT(boxesMet, 50);
    EXPECT_GT(boxesMissed, 50);
}

} // namespace
