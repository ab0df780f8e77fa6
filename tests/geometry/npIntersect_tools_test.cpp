// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npIntersect.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Runs the tools of Tintersect and checks the objects they leave: closing loose ends, splitting
// against a second file, collecting crossing points and adding vertices where an object crosses
// itself. For the first three a test builds objects from coordinate text, writes them to a source
// file, calls the tool and reads the target back. The self-crossing tool changes an object in
// memory, yet it too depends on the temporary folder for its work files. Splitting and crossing
// points are also run with one path as both source and target.
class IntersectToolTest : public LineToolTest {};

} // namespace

// The second line starts exactly on the vertex 10 0, so there is nothing to insert. Its other end
// lies about 5.8 away, well beyond the 0.5 given to the tool, and has to stay where it is too.
TEST_F(IntersectToolTest, ALooseEndOnAVertexGainsNoVertexAndKeepsItsMark) {
    std::vector<gobRecPtr> objects;
    objects.push_back(ObjectFromText(ObjectLine, "0 0, 10 0, 10 10"));
    objects.push_back(ObjectFromText(ObjectLine, "10 0, 15 -3"));
    objects.back()->first->flag = NodeKeep | NodeLooseEnd;
    objects.back()->last->flag = NodeKeep | NodeLooseEnd;
    const std::string source = files.file("loose.dra");
    ASSERT_TRUE(WriteDrawing(source, objects));
    Tintersect engine;
    engine.looseEndMode = 2;
    ASSERT_TRUE(engine.CloseLooseEnds(source, files.file("closed.dra"), 0.5));
    const std::vector<gobRecPtr> closed = ReadDrawing(files.file("closed.dra"));
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(VertexText(*closed[1]), "10 0, 15 -3");
    EXPECT_EQ(VertexFlags(*closed[1]), (std::vector<int>{16, 16}));
}

TEST_F(IntersectToolTest, AnAbortWhileClosingLooseEndsWritesTheRestUnjoined) {
    std::vector<gobRecPtr> objects;
    objects.push_back(ObjectFromText(ObjectLine, "0 0, 10 0"));
    for (int i = 0; i < 5; ++i) {
        objects.push_back(
            ObjectFromText(ObjectLine, std::to_string(i + 2) + " -0.3, " + std::to_string(i + 2) + " -5"));
        // The mark is or-ed in so that the flags set from the text survive. These ends stop 0.3
        // short of the first line, within the 0.5 allowed, so they are candidates for joining
        // until the abort.
        objects.back()->first->flag |= NodeLooseEnd;
    }
    const std::string source = files.file("loose.dra");
    const std::string target = files.file("closed.dra");
    ASSERT_TRUE(WriteDrawing(source, objects));
    ASSERT_TRUE(ProgressStart(nullptr, "closing", 0));
    platform::SetKeyDown(platform::KeyEscape, true);
    Tintersect engine;
    engine.looseEndMode = 2;
    EXPECT_TRUE(engine.CloseLooseEnds(source, target, 0.5));
    // The held key belongs to the platform layer, not to the engine, so it is released before an
    // ASSERT can leave the test.
    platform::ReleaseAllKeys();
    const std::vector<gobRecPtr> closed = ReadDrawing(target);
    ASSERT_EQ(closed.size(), objects.size());
    for (size_t i = 1; i < closed.size(); ++i)
        EXPECT_EQ(closed[i]->count, 2) << "line " << i << " was joined after the abort";
    EXPECT_FALSE(AnyVertexFlagged(target, NodeLooseEnd));
}

TEST_F(IntersectToolTest, SplittingAgainstACutterKeepsTheSourcesObjectsOnly) {
    const std::string source = files.file("lines.dra");
    const std::string cutter = files.file("cutter.dra");
    const std::string target = files.file("split.dra");
    std::vector<gobRecPtr> lines;
    lines.push_back(Named(ObjectFromText(ObjectLine, "0 0, 10 10"), "a", "A", 3));
    lines.push_back(Named(ObjectFromText(ObjectLine, "20 0, 30 0"), "b", "B", 4));
    // This line has the same style number, 200, as the cutter's objects, so it would go missing
    // from the target if cutters were told apart by style.
    lines.push_back(Named(ObjectFromText(ObjectLine, "0 10, 10 0"), "c", "C", 200));
    lines.push_back(Named(ObjectFromText(ObjectPoint, "5 5"), "p", "P", 5));
    ASSERT_TRUE(WriteDrawing(source, lines));
    ASSERT_TRUE(
        WriteShapes(cutter, {{ObjectLine, "0 2, 10 2"}, {ObjectPolygon, "40 -1, 40 1, 41 1, 41 -1"}}));

    Tintersect engine;
    // The cutter y = 2 meets the first diagonal at 2 2 and the falling one, x + y = 10, at 8 2.
    // The line from 20 0 to 30 0 ends before the polygon at 40 and stays whole.
    ASSERT_TRUE(engine.SplitAgainstFile(source, cutter, target));
    // Crossings of the source's lines among themselves are not sought.
    ExpectFileShapes(target, {"0 0, 2 2, 10 10", "20 0, 30 0", "0 10, 8 2, 10 0", "5 5"});
    const std::vector<gobRecPtr> split = ReadDrawing(target);
    EXPECT_EQ(GetObjectString(split[0]->name), "a");
    EXPECT_EQ(split[2]->styleNumber, 200);
    for (const gobRecPtr& obj : ReadDrawing(cutter))
        EXPECT_EQ(obj->styleNumber, 200);

    // With the source as target the input must be fully read before it is replaced; the result
    // equals that of the separate target.
    ASSERT_TRUE(engine.SplitAgainstFile(source, cutter, source));
    ExpectFileShapes(source, {"0 0, 2 2, 10 10", "20 0, 30 0", "0 10, 8 2, 10 0", "5 5"});
}

TEST_F(IntersectToolTest, CrossingPointsFollowTheSourceOrStandAlone) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(
        source, {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}, {ObjectLine, "0 8, 10 8"}}));
    Tintersect engine;
    ASSERT_TRUE(engine.WriteCrossingPoints(source, files.file("points.dra"), false));
    ExpectFileShapes(files.file("points.dra"), {"5 5", "8 8", "2 8"});
    for (const gobRecPtr& obj : ReadDrawing(files.file("points.dra")))
        EXPECT_EQ(obj->kind, ObjectPoint);

    // With true the source's own objects are written first and the points after them, here over
    // the source itself.
    ASSERT_TRUE(engine.WriteCrossingPoints(source, source, true));
    ExpectFileShapes(source, {"0 0, 10 10", "0 10, 10 0", "0 8, 10 8", "5 5", "8 8", "2 8"});
    EXPECT_FALSE(FileIsThere(temp.path() + "points/copy.dra"));
}

TEST_F(IntersectToolTest, CrossingPointsOfAFileWithoutCrossingsLeaveTheTargetAlone) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "0 5, 10 5"}}));
    files.write("old.dra", "not a drawing");
    Tintersect engine;
    // Finding nothing still counts as success. Even with true the source is not copied, so the old
    // bytes stay.
    ASSERT_TRUE(engine.WriteCrossingPoints(source, files.file("old.dra"), true));
    EXPECT_EQ(files.read("old.dra"), "not a drawing");
    ASSERT_TRUE(engine.WriteCrossingPoints(source, files.file("new.dra"), false));
    EXPECT_FALSE(FileIsThere(files.file("new.dra")));
}

TEST_F(IntersectToolTest, AnObjectGainsVerticesAtItsOwnCrossings) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* shape;
        const char* expected;
    };
    const Row rows[] = {
        {"a figure of eight, on both passes", ObjectLine, "0 0, 10 10, 10 0, 0 10",
         "0 0, 5 5, 10 10, 10 0, 5 5, 0 10"},
        {"a ring's closing segment meets its first only at the start", ObjectPolygon,
         "0 0, 0 10, 10 10, 10 0, 0 0", "0 0, 0 10, 10 10, 10 0, 0 0"},
        {"a bow tie ring", ObjectPolygon, "0 0, 10 10, 10 0, 0 10, 0 0",
         "0 0, 5 5, 10 10, 10 0, 5 5, 0 10, 0 0"},
        {"three vertices are left alone", ObjectLine, "0 0, 10 10, 10 0", "0 0, 10 10, 10 0"},
    };
    // In the figure of eight the first and third segments cross at 5 5, and the vertex goes into
    // both, turning four vertices into six. Three vertices make two segments that share only their
    // common vertex.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        gobRecPtr obj = Named(ObjectFromText(row.kind, row.shape), "eight", "E8", 12);
        Tintersect engine;
        engine.SelfIntersectObject(obj.get());
        EXPECT_EQ(ShapeMismatch(*obj, row.expected, 1e-7), "");
        EXPECT_EQ(GetObjectString(obj->name), "eight");
        EXPECT_EQ(obj->styleNumber, 12);
    }
    EXPECT_TRUE(platform::FolderEntries(temp.path() + "object").empty()) << "the work files are deleted";
}

TEST_F(IntersectToolTest, AnObjectThatCannotBeWorkedOnStaysAsItWas) {
    // The temporary folder is a file: no work folder can be made.
    const std::string blocked = files.write("blocked", "a file");
    SetTempFolder(blocked + "/");
    gobRecPtr obj = ObjectFromText(ObjectLine, "0 0, 10 10, 10 0, 0 10");
    // With this flag cleared the expected flags are four zeros, so a bit set before the work
    // folder fails would show.
    obj->first->flag = 0;
    Tintersect engine;
    engine.SelfIntersectObject(obj.get());
    EXPECT_EQ(VertexText(*obj), "0 0, 10 10, 10 0, 0 10");
    EXPECT_EQ(VertexFlags(*obj), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(obj->flags, 0);
}
