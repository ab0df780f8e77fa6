// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npCorner.h"

#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Checks junction marking on drawing files and the marks drawn for it on a canvas. The file tests,
// built on this fixture, write shapes into its working files, run one of the marking calls and
// read the target back, comparing shapes, vertex flags or raw bytes. Several pass one path as both
// source and target, so a failed or aborted run must leave that file as it was. The drawing tests
// need no files: they hand one object to a recording canvas and look at the polygons or rectangles
// it collected.
class JunctionTest : public LineToolTest {};

} // namespace

TEST_F(JunctionTest, MarksVerticesOnKeepVerticesAndInsertsEndsOnSegments) {
    struct Row {
        const char* label;
        std::vector<ShapeRow> source;
        // The third and fourth rows differ in the mode alone: the end at (5, 0.001) gains the
        // other line a vertex at its foot (5, 0) when inserting, and nothing when marking only.
        int32_t mode;
        // With 0 the tolerance comes from the file's extent: 1000 / 100000 = 0.01 in the second
        // row, where the end lies hypot(0.004, 0.003) = 0.005 from the vertex and so still counts
        // as touching. In the fifth row the end is about 0.0051 from (10, 0), within 0.01, so that
        // vertex is taken instead of a new one at x = 10.005.
        double tolerance;
        // One text per object, in file order. The touching line keeps its own coordinates, such as
        // "5 0.001": it is not snapped onto the line it meets.
        std::vector<std::string> expected;
        // One list per object, one flag per vertex; 16 is NodeKeep. Line ends carry it whether or
        // not anything touches them, so the inner vertices are the telling ones.
        std::vector<std::vector<int>> flags;
    };
    const std::vector<Row> rows = {
        {"a line ending on another line's inner vertex marks it",
         {{ObjectLine, "0 0, 5 0, 10 0"}, {ObjectLine, "5 0, 5 5"}},
         JunctionsMarkOnly,
         0,
         {"0 0, 5 0, 10 0", "5 0, 5 5"},
         {{16, 16, 16}, {16, 16}}},
        {"the reader's own tolerance is 1/100000 of the file's extent",
         {{ObjectLine, "0 0, 500 0, 1000 0"}, {ObjectLine, "500.004 0.003, 500 1000"}},
         JunctionsMarkOnly,
         0,
         {"0 0, 500 0, 1000 0", "500.004 0.003, 500 1000"},
         {{16, 16, 16}, {16, 16}}},
        {"an end beside a segment's middle gains it a vertex at the foot",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 0.001, 5 5"}},
         JunctionsInsertOnSegments,
         0.01,
         {"0 0, 5 0, 10 0", "5 0.001, 5 5"},
         {{16, 16, 16}, {16, 16}}},
        {"marking only inserts nothing",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 0.001, 5 5"}},
         JunctionsMarkOnly,
         0.01,
         {"0 0, 10 0", "5 0.001, 5 5"},
         {{16, 16}, {16, 16}}},
        {"an end near a segment's end marks that end and inserts nothing",
         {{ObjectLine, "0 0, 10 0, 20 0"}, {ObjectLine, "10.005 0.001, 10.005 5"}},
         JunctionsInsertOnSegments,
         0.01,
         {"0 0, 10 0, 20 0", "10.005 0.001, 10.005 5"},
         {{16, 16, 16}, {16, 16}}},
        {"two ends on one segment go in nearer first",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "7 0.001, 7 5"}, {ObjectLine, "3 -0.001, 3 -5"}},
         JunctionsInsertOnSegments,
         0.01,
         {"0 0, 3 0, 7 0, 10 0", "7 0.001, 7 5", "3 -0.001, 3 -5"},
         {{16, 16, 16, 16}, {16, 16}, {16, 16}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string source = files.file("source.dra");
        const std::string target = files.file("target.dra");
        ASSERT_TRUE(WriteShapes(source, row.source));
        ASSERT_TRUE(MarkJunctions(source, target, row.mode, row.tolerance));
        const std::vector<gobRecPtr> marked = ReadDrawing(target);
        // Must stop the row on a mismatch, as the loop below indexes the expected texts by the
        // object's position.
        ASSERT_EQ(marked.size(), row.expected.size());
        for (size_t i = 0; i < marked.size(); ++i)
            EXPECT_EQ(ShapeMismatch(*marked[i], row.expected[i], 1e-9), "") << i;
        EXPECT_EQ(FileFlags(target), row.flags);
    }
}

// The two lines meet end to end at (10, 0), and neither has an inner vertex or segment touched by
// the other, so there is no mark to add.
TEST_F(JunctionTest, NothingToMarkCopiesTheSourceOrLeavesItAlone) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "10 0, 20 5"}}));
    const std::string bytes = files.read("lines.dra");
    const platform::FileStatus before = platform::StatPath(source);

    // The extra "./" makes the target a different string for the same file, so comparing the two
    // path texts would not be enough to notice that they are one.
    ASSERT_TRUE(MarkLineJunctions(source, files.path() + "./lines.dra"));
    const platform::FileStatus after = platform::StatPath(source);
    // Equal bytes alone would not show a file replaced by an identical new one; the inode does.
    EXPECT_EQ(after.inode, before.inode) << "the source was rewritten";
    EXPECT_EQ(files.read("lines.dra"), bytes);

    ASSERT_TRUE(MarkLineJunctions(source, files.file("copy.dra")));
    EXPECT_EQ(files.read("copy.dra"), bytes);
}

TEST_F(JunctionTest, ADamagedSourceReplacesNothing) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 5 0, 10 0"}, {ObjectLine, "5 0, 5 5"}}));
    const std::string bytes = files.read("lines.dra");
    // Cutting the last 10 bytes leaves a file that starts correctly and fails only once reading is
    // under way.
    const std::string damaged = files.write("damaged.dra", bytes.substr(0, bytes.size() - 10));
    files.write("target.dra", "old");
    EXPECT_FALSE(MarkLineJunctions(damaged, files.file("target.dra")));
    EXPECT_FALSE(MarkPolygonJunctions(damaged, files.file("target.dra")));
    EXPECT_EQ(files.read("target.dra"), "old");
    EXPECT_FALSE(LineToolLogLines().empty());
}

// The source is intact and does hold a junction at (5, 0), so the refusal comes from the key, held
// down before the call.
TEST_F(JunctionTest, EscapeWhileReadingReplacesNothing) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 5 0, 10 0"}, {ObjectLine, "5 0, 5 5"}}));
    files.write("target.dra", "old");
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(MarkLineJunctions(source, files.file("target.dra")));
    EXPECT_EQ(files.read("target.dra"), "old");
}

// The first two polygons share the edge from (10, 10) to (10, 0). Its two ends keep their mark,
// since the neighbour changes there, while (10, 5) has the same neighbour on both sides and loses
// it. The third polygon touches nothing and keeps just its first and closing vertex.
TEST_F(JunctionTest, PolygonsAreMarkedWhereTheirNeighbourChanges) {
    const std::string source = files.file("polygons.dra");
    std::vector<gobRecPtr> polygons;
    polygons.push_back(ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 5, 10 0, 0 0"));
    polygons.push_back(ObjectFromText(ObjectPolygon, "10 0, 10 5, 10 10, 20 10, 20 0, 10 0"));
    polygons.push_back(ObjectFromText(ObjectPolygon, "30 0, 30 5, 35 5, 30 0"));
    // A line lying along the shared edge: it passes through the polygon pass with its flags
    // unchanged.
    polygons.push_back(ObjectFromText(ObjectLine, "10 0, 10 10"));
    // Inner marks that are no junction are taken off.
    for (gobRecPtr& obj : polygons)
        for (gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get())
            v->flag = NodeKeep;
    ASSERT_TRUE(WriteDrawing(source, polygons));
    ASSERT_TRUE(MarkPolygonJunctions(source, source));
    EXPECT_EQ(FileFlags(source),
              (std::vector<std::vector<int>>{
                  {16, 0, 16, 0, 16, 16}, {16, 0, 16, 0, 0, 16}, {16, 0, 0, 16}, {16, 16}}));
    EXPECT_EQ(FileShapes(source)[0], "0 0, 0 10, 10 10, 10 5, 10 0, 0 0");
}

TEST_F(JunctionTest, AnAbortedPolygonPassReplacesNothing) {
    const std::string source = files.file("polygons.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectPolygon, "0 0, 0 10, 10 10, 10 5, 10 0, 0 0"},
                                     {ObjectPolygon, "10 0, 10 5, 10 10, 20 10, 20 0, 10 0"}}));
    const std::string bytes = files.read("polygons.dra");
    ASSERT_TRUE(ProgressStart(nullptr, "junctions", 0));
    ASSERT_NE(ProgressWindow(), nullptr);
    // Abort is pressed before the pass begins, so the pass has to notice a request that is already
    // waiting.
    ProgressWindow()->AbortButtonClick();
    EXPECT_FALSE(MarkPolygonJunctions(source, source));
    EXPECT_EQ(files.read("polygons.dra"), bytes);
}

// In these cases m is the mean of the two bearings, less pi when a1 is smaller than a2: pi/4 - pi
// = -3pi/4 in the first row, plain pi/4 in the second. Either way the wedge lies to the right of
// the line's course.
TEST(JunctionMarks, WedgesPointAlongABisectorOfTheTwoSegments) {
    struct Row {
        const char* label;
        const char* shape;
        // A closed outline: tip on the vertex, two far corners, tip again. The corners fit a
        // length of 6 at 15 degrees either side of m: 6 * sin(30) = 3 and 6 * cos(30) = 5.2,
        // rounded to 5.
        std::vector<platform::CanvasPoint> middleWedge;
    };
    // The middle vertex (0, 0): a1 = 0 (north) and a2 = pi/2 (east) give m = -3pi/4, south-west;
    // the other way round m = pi/4, north-east.
    const Row rows[] = {
        {"previous due north, next due east", "0 10, 0 0, 10 0", {{0, 0}, {-3, -5}, {-5, -3}, {0, 0}}},
        {"previous due east, next due north", "10 0, 0 0, 0 10", {{0, 0}, {3, 5}, {5, 3}, {0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        gobRecPtr line = ObjectFromText(ObjectLine, row.shape);
        line->first->next->flag = NodeKeep;
        testsupport::RecordingCanvas canvas;
        DrawJunctionMarks(canvas, line.get(), 0, 0, 1);
        const auto wedges = canvas.OfKind("polygon");
        ASSERT_EQ(wedges.size(), 3u);
        EXPECT_EQ(wedges[1].points, row.middleWedge);
        EXPECT_EQ(wedges[1].brush.colour, platform::RgbColour(255, 0, 0));
        EXPECT_EQ(wedges[1].pen.colour, platform::RgbColour(0, 0, 0));
        // The line's ends are part boundaries: yellow, and keep-marked on the way.
        EXPECT_EQ(wedges[0].brush.colour, platform::RgbColour(255, 255, 0));
        EXPECT_EQ(wedges[2].brush.colour, platform::RgbColour(255, 255, 0));
        EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 16, 16}));
    }
}

TEST(JunctionMarks, APolygonsClosingVertexGetsNoWedgeAndScaleMapsToTheCanvas) {
    gobRecPtr square = ObjectFromText(ObjectPolygon, "100 100, 100 120, 120 120, 120 100, 100 100");
    square->first->next->next->flag = NodeKeep; // (120, 120)
    testsupport::RecordingCanvas canvas;
    DrawJunctionMarks(canvas, square.get(), 100, 100, 2);
    const auto wedges = canvas.OfKind("polygon");
    // The first vertex (a part boundary) and (120, 120); not the closing copy.
    ASSERT_EQ(wedges.size(), 2u);
    // Origin first, then division by the scale: (120 - 100) / 2 = 10 on both axes.
    EXPECT_EQ(wedges[1].points.front(), (platform::CanvasPoint{10, 10}));
    // Previous (100, 120) lies west (3pi/2), next (120, 100) south (pi): m = 5pi/4, south-west.
    EXPECT_EQ(wedges[1].points[1], (platform::CanvasPoint{7, 5}));
    // The corners are 3 and 5 units from the tip, just as at scale 1 above: the scale moves a
    // wedge but does not resize it.
    EXPECT_EQ(wedges[1].points[2], (platform::CanvasPoint{5, 7}));
}

TEST(JunctionMarks, VertexMarksAreTwoUnitSquares) {
    gobRecPtr line = ObjectFromText(ObjectLine, "0 0, 10 4");
    testsupport::RecordingCanvas canvas;
    DrawVertexMarks(canvas, line.get(), 0, 0, 2);
    const auto squares = canvas.OfKind("rectangle");
    ASSERT_EQ(squares.size(), 2u);
    // The vertex (10, 4) maps to (5, 2) at scale 2, and the square reaches 1 canvas unit to each
    // side of it.
    EXPECT_EQ(squares[1].points, (std::vector<platform::CanvasPoint>{{4, 1}, {6, 3}}));
    EXPECT_EQ(squares[1].brush.colour, platform::RgbColour(255, 0, 0));
    EXPECT_EQ(squares[1].pen.style, platform::PenStyle::Null);
}

// The linked polygon borders the main drawing's polygon along x = 10, yet marking must neither
// pull it into the main file nor write to its own file.
TEST_F(JunctionTest, PolygonJunctionsKeepLinksToOtherDrawings) {
    const std::string linked = files.file("linked.dra");
    ASSERT_TRUE(WriteShapes(linked, {{ObjectPolygon, "10 0, 10 5, 10 10, 20 10, 20 0, 10 0"}}));
    std::vector<gobRecPtr> objects;
    objects.push_back(ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 5, 10 0, 0 0"));
    objects.push_back(NewObjectRecord());
    objects.back()->kind = ObjectLinkedDrawing;
    SetObjectString(objects.back()->name, linked);
    const std::string source = files.file("main.dra");
    ASSERT_TRUE(WriteDrawing(source, objects));
    const std::string linkedBytes = files.read("linked.dra");
    ASSERT_TRUE(MarkPolygonJunctions(source, source));
    const std::vector<gobRecPtr> marked = ReadDrawing(source);
    ASSERT_EQ(marked.size(), 2u);
    // The count cannot show this: the linked drawing holds a single polygon, so putting it in
    // place of the link would also leave two objects.
    EXPECT_EQ(marked[1]->kind, ObjectLinkedDrawing);
    EXPECT_EQ(GetObjectString(marked[1]->name), linked);
    EXPECT_EQ(files.read("linked.dra"), linkedBytes);
}
