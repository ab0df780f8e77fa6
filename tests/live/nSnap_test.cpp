// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nSnap.h"

#include "tests/live/LiveFixture.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a clicked point is drawn onto existing geometry and how the vertices between two
// clicks are copied. Shapes given as text become objects through Make, and WriteShapes puts them
// into a drawing file for the tests that search a file or a selection. The snapping calls move the
// point they are given and describe the hit in the global SnapResult; the infill calls insert
// vertices into the list of clicks. Record positions returned by WriteShapes tell which object was
// hit.
struct Shape {
    uint8_t kind;
    std::string coordinates;
    // Indices, counted from 0, of the vertices that carry the key bit 0x10.
    std::vector<int> keyVertices = {};
};

// The extents have to be recounted before the bits are set: the recount sets key bits itself and
// would undo the choice made here.
gobRecPtr Make(const Shape& shape) {
    gobRecPtr object = ObjectFromText(shape.kind, shape.coordinates);
    // The extents' recount marks the ends to keep; only the listed vertices stay key vertices.
    RecalcObjectExtents(object.get());
    int index = 0;
    for (gobNodeRec* v = object->first.get(); v; v = v->next.get(), ++index) {
        // Clears bit 0x10 alone; the other flags of the vertex stay as they were.
        v->flag &= static_cast<uint8_t>(~0x10);
        for (int key : shape.keyVertices)
            if (key == index)
                v->flag |= 0x10;
    }
    return object;
}

// Writes the shapes into a drawing file; answers the record position of each.
std::vector<int64_t> WriteShapes(const std::string& file, const std::vector<Shape>& shapes) {
    std::vector<int64_t> positions;
    draFileRecPtr out;
    EXPECT_TRUE(CreateDrawingFile(out, file));
    for (const Shape& shape : shapes) {
        gobRecPtr object = Make(shape);
        // Read before the write, while it is still the place where this object will begin.
        positions.push_back(out->position);
        EXPECT_TRUE(WriteDrawingObject(out.get(), object.get()));
    }
    CloseDrawingFile(out);
    return positions;
}

// The x and y before the tolerance are the click; expectX and expectY are the point after the
// call, equal to the click where nothing is near enough.
struct ObjectCase {
    const char* label;
    Shape shape;
    double x, y, tolerance;
    bool verticesOnly;
    bool snaps;
    double expectX, expectY;
    // -1 stands for a hit on a segment instead of a vertex. For other values only bit 0x10 is
    // compared.
    int expectFlags;
};

// The tolerance is half the side of a square round the click, with its border left out: at a
// tolerance of 2, a vertex exactly 2 away in x or y is missed. On the sloping segment the click
// (6, 4) has its foot halfway along, at (5, 5), about 1.41 away. The click (15, 5) lies right on
// the jump from (10, 0) to (20, 10), which is no segment.
TEST(SnapToObject, FindsKeyVerticesFirstThenVerticesThenSegments) {
    // In the first case the plain vertex (1, 1) is 0.2 from the click and the key vertex (2.5, 1)
    // is 1.3 away; both are within 2, and the key vertex wins. In the second no vertex is a key,
    // so the first in the list within reach is taken: (0, 0) at 0.9, not (1, 0) at 0.1.
    const ObjectCase cases[] = {
        {"a key vertex beats a nearer plain vertex earlier in the list",
         {ObjectLine, "1 1, 2.5 1, 9 9", {1}},
         1.2,
         1,
         2,
         true,
         true,
         2.5,
         1,
         0x10},
        {"the nearest plain vertex is not preferred over an earlier one",
         {ObjectLine, "0 0, 1 0, 9 9"},
         0.9,
         0,
         2,
         true,
         true,
         0,
         0,
         0},
        {"exactly t away in x is outside the square",
         {ObjectLine, "0 0, 10 10"},
         2,
         0,
         2,
         true,
         false,
         2,
         0,
         0},
        {"exactly t away in y is outside the square",
         {ObjectLine, "0 0, 10 10"},
         0,
         -2,
         2,
         true,
         false,
         0,
         -2,
         0},
        {"vertices only leaves a point beside a segment",
         {ObjectLine, "0 0, 10 0"},
         5,
         1,
         2,
         true,
         false,
         5,
         1,
         0},
        {"beside a horizontal segment the point goes onto it",
         {ObjectLine, "0 0, 10 0"},
         5,
         1,
         2,
         false,
         true,
         5,
         0,
         -1},
        {"beside a vertical segment the point goes onto it",
         {ObjectPolygon, "0 0, 0 10, 10 10, 0 0"},
         -1,
         5,
         2,
         false,
         true,
         0,
         5,
         -1},
        {"the foot on a sloping segment", {ObjectLine, "0 0, 10 10"}, 6, 4, 2, false, true, 5, 5, -1},
        {"the jump between parts is never snapped to",
         {ObjectLine, "0 0, 10 0; 20 10, 30 10"},
         15,
         5,
         1,
         false,
         false,
         15,
         5,
         0},
        {"a vertex after a pen-up is found",
         {ObjectLine, "0 0, 10 0; 20 10, 30 10"},
         20.5,
         9.5,
         1,
         true,
         true,
         20,
         10,
         0},
        {"a symbol moves the point onto its position",
         {ObjectPoint, "50 60"},
         50.5,
         59.5,
         1,
         false,
         true,
         50,
         60,
         0},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.label);
        gobRecPtr object = Make(c.shape);
        // Copies, because SnapToObject moves the point through its arguments.
        double x = c.x, y = c.y;
        // The result is global, so it is emptied to keep one case's hit from passing for the next
        // one's.
        SnapResult = {};
        EXPECT_EQ(SnapToObject(*object, 99, x, y, c.tolerance, c.verticesOnly), c.snaps);
        EXPECT_NEAR(x, c.expectX, 1e-9);
        EXPECT_NEAR(y, c.expectY, 1e-9);
        if (c.snaps) {
            EXPECT_EQ(SnapResult.flags & 0x10, c.expectFlags & 0x10);
            // -1 has all bits set, so the check of bit 0x10 alone would also accept a key vertex.
            // The exact value is needed to tell a segment hit apart.
            if (c.expectFlags == -1) {
                EXPECT_EQ(SnapResult.flags, -1);
            }
            // 99 is only a number handed in as the object's position; it has to come back
            // unchanged.
            EXPECT_EQ(SnapResult.position, 99);
        }
    }
}

TEST(SnapToObject, TellsWhetherALineWasMetAtItsFirstOrLastVertex) {
    gobRecPtr line = Make({ObjectLine, "0 0, 5 0, 10 0"});
    double x = 10.2, y = 0.1;
    ASSERT_TRUE(SnapToObject(*line, 24, x, y, 1, true));
    EXPECT_FALSE(SnapResult.atFirstVertex);
    EXPECT_TRUE(SnapResult.atLastVertex);
    // Only x is set again, since the first snap has already moved y to 0. The click is now 0.1
    // from the first vertex.
    x = 0.1;
    ASSERT_TRUE(SnapToObject(*line, 24, x, y, 1, true));
    EXPECT_TRUE(SnapResult.atFirstVertex);
    EXPECT_FALSE(SnapResult.atLastVertex);
}

class SnapFiles : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    // Members are initialised in the order they are declared, so folder must stay above file.
    std::string file = folder.file("snap.dra");
};

TEST_F(SnapFiles, TheFirstObjectInFileOrderWinsAndFarObjectsAreNotRead) {
    const auto positions = WriteShapes(
        file, {{ObjectLine, "100 100, 200 200"}, {ObjectLine, "0 0, 9 0"}, {ObjectLine, "10 0, 20 0"}});
    double x = 9.6, y = 0;
    ASSERT_TRUE(SnapToFile(file, x, y, true, 1));
    // The second line's end lies 0.6 away, the third's start only 0.4: file order wins.
    EXPECT_EQ(x, 9);
    EXPECT_EQ(SnapResult.position, positions[1]);

    // No vertex or segment lies within 1 of this point, so it must come back unmoved.
    x = 50, y = 50;
    EXPECT_FALSE(SnapToFile(file, x, y, false, 1));
    EXPECT_EQ(x, 50);
    EXPECT_FALSE(SnapToFile(folder.file("missing.dra"), x, y, false, 1));
}

TEST_F(SnapFiles, TheSearchFollowsTheFileAsItChanges) {
    // Many small lines and one polygon round all of them: the index keeps such wide objects
    // apart from its cells.
    std::vector<Shape> shapes;
    for (int i = 0; i < 200; ++i)
        shapes.push_back({ObjectLine, std::to_string(i * 10) + " 0, " + std::to_string(i * 10 + 5) + " 3"});
    shapes.push_back({ObjectPolygon, "-50 -50, 2050 -50, 2050 50, -50 50, -50 -50"});
    WriteShapes(file, shapes);
    double x = 1005.5, y = 3.5;
    ASSERT_TRUE(SnapToFile(file, x, y, true, 1));
    EXPECT_EQ(x, 1005);
    x = 2049.5, y = 49.5;
    ASSERT_TRUE(SnapToFile(file, x, y, true, 1));
    EXPECT_EQ(x, 2050);

    // The same number of objects, moved: the same size of file, a new time of change.
    shapes.back() = {ObjectPolygon, "9950 9950, 12050 9950, 12050 10050, 9950 10050, 9950 9950"};
    WriteShapes(file, shapes);
    // The polygon was moved by 10000 both ways. Its old corner at (2050, 50) must no longer
    // answer, and the new one at (12050, 10050) must.
    x = 2049.5, y = 49.5;
    EXPECT_FALSE(SnapToFile(file, x, y, true, 1));
    x = 12049.5, y = 10049.5;
    EXPECT_TRUE(SnapToFile(file, x, y, true, 1));

    // Now the file shrinks to a single line. Anything still remembered of the longer file would
    // find the old end at x = 1005.
    WriteShapes(file, {{ObjectLine, "5000 5000, 5010 5000"}});
    x = 1005.5, y = 3.5;
    EXPECT_FALSE(SnapToFile(file, x, y, true, 1));
    x = 5009.5, y = 5000.5;
    EXPECT_TRUE(SnapToFile(file, x, y, true, 1));
    EXPECT_EQ(x, 5010);
}

TEST_F(SnapFiles, TheSelectionSearchReadsOnlySelectedObjects) {
    const auto positions = WriteShapes(file, {{ObjectLine, "0 0, 9 0"}, {ObjectLine, "10 0, 20 0"}});
    // With the whole file searched, this click would go to the first line's end at x = 9. Only the
    // second line is selected, so the point goes to x = 10.
    double x = 9.6, y = 0;
    EXPECT_FALSE(SnapToSelection(file, {}, x, y, true, 1));
    ThitRec second;
    second.position = static_cast<int32_t>(positions[1]);
    ASSERT_TRUE(SnapToSelection(file, {second}, x, y, true, 1));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(SnapResult.position, positions[1]);
}

// copies is the answer expected from the infill. expected is the whole list afterwards, the two
// clicks included, so it equals the clicks where nothing is copied.
struct InfillCase {
    const char* label;
    std::vector<Shape> shapes;
    TliveList clicks;
    bool copies;
    std::vector<std::pair<double, double>> expected;
};

TEST_F(SnapFiles, InfillCopiesTheVerticesBetweenTwoClicksInTheOrderOfTravel) {
    // On the closed ring (1, 1) is vertex 6 and (0, 0) is both vertex 0 and vertex 8. Going on
    // past 7 takes two steps and inserts (0, 1); going back would take six. In the polygon of two
    // parts the clicks lie on the second part, and (1, 0) is inserted while (2, 2), on the other
    // side of the ring, is not.
    const InfillCase cases[] = {
        {"forwards along a line",
         {{ObjectLine, "0 0, 1 0, 2 0, 3 0, 4 0, 5 0"}},
         {{1, 0, 0}, {4, 0, 0}},
         true,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"backwards along a line",
         {{ObjectLine, "0 0, 1 0, 2 0, 3 0, 4 0, 5 0"}},
         {{4, 0, 0}, {1, 0, 0}},
         true,
         {{4, 0}, {3, 0}, {2, 0}, {1, 0}}},
        {"clicks on two different objects copy nothing",
         {{ObjectLine, "0 0, 1 0, 2 0"}, {ObjectLine, "0 5, 1 5, 2 5"}},
         {{0, 0, 0}, {2, 5, 0}},
         false,
         {{0, 0}, {2, 5}}},
        {"a click off the vertices copies nothing",
         {{ObjectLine, "0 0, 1 0, 2 0, 3 0"}},
         {{0, 0, 0}, {2.5, 0, 0}},
         false,
         {{0, 0}, {2.5, 0}}},
        {"across the start of a closed ring the shorter way round",
         {{ObjectPolygon, "0 0, 1 0, 2 0, 3 0, 3 1, 2 1, 1 1, 0 1, 0 0"}},
         {{1, 1, 0}, {0, 0, 0}},
         true,
         {{1, 1}, {0, 1}, {0, 0}}},
        {"one part of a polygon of several parts",
         {{ObjectPolygon, "100 100, 101 100, 101 101, 100 100; 0 0, 1 0, 2 0, 2 2, 0 0"}},
         {{0, 0, 0}, {2, 0, 0}},
         true,
         {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const InfillCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteShapes(file, c.shapes);
        // A copy, because the infill inserts into the list it is given.
        TliveList points = c.clicks;
        EXPECT_EQ(InfillFromFile(points, file), c.copies);
        // Stops the case on a wrong length, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.expected[i].first) << i;
            EXPECT_EQ(points[i].y, c.expected[i].second) << i;
        }
    }
}

TEST_F(SnapFiles, InfillFromTheSelectionNeedsTheObjectSelected) {
    const auto positions = WriteShapes(file, {{ObjectLine, "0 0, 1 0, 2 0, 3 0"}});
    TliveList points = {{0, 0, 0}, {3, 0, 0}};
    // The clicks lie exactly on vertices 0 and 3 of the line, yet an empty selection copies
    // nothing and leaves the list alone.
    EXPECT_FALSE(InfillFromSelection(points, file, {}));
    EXPECT_EQ(points.size(), 2u);
    ThitRec entry;
    entry.position = static_cast<int32_t>(positions[0]);
    // Besides the position, the entry carries a box round the line in which both clicks lie.
    entry.minX = 0, entry.minY = -1, entry.maxX = 3, entry.maxY = 1;
    ASSERT_TRUE(InfillFromSelection(points, file, {entry}));
    ASSERT_EQ(points.size(), 4u);
    // Vertices 1 and 2 now stand between the clicks, in the order of travel.
    EXPECT_EQ(points[1].x, 1);
    EXPECT_EQ(points[2].x, 2);
}

} // namespace
