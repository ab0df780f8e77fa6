// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npSubtract.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/EscapeAfterPolls.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/geometry/NestedRings.h"
#include "tests/geometry/NetShapes.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Runs Tsubtract on drawings of nested rings and checks that each ring is written with its direct
// children cut out as islands. A test writes the source, names it with SetSource, sets the options
// and calls Run with a target, which may be the source itself. Exact vertex text is compared for
// small cases, and areas against GEOS for random ones. The abort and fault tests check what is
// left in the target, the temporary folder and the log.
class SubtractTest : public LineToolTest {
protected:
    std::string source = files.file("source.dra");
    std::string target = files.file("target.dra");
    // Reads the subtitle of the progress window, so it is called between ProgressStart and
    // ProgressClose.
    std::string Stage() const { return ProgressWindow()->Subtitle->text().toStdString(); }
};

// With these defaults levels are not counted and written rings get style 0, whatever style the
// source had.
struct Settings {
    bool countLevels = false;
    int32_t evenStyle = 0;
    int32_t oddStyle = 0;
    bool outerRingsOnly = false;
};

// The shape holds every vertex in order, with a semicolon between parts, so start vertex and
// direction are compared too.
struct Result {
    std::string shape;
    std::string name;
    std::string id;
    int style;
};

// Compares in file order, so the expected list must follow the order of writing.
void ExpectResults(const std::string& path, const std::vector<Result>& expected) {
    const std::vector<gobRecPtr> polygons = ReadDrawing(path);
    // A failed assertion leaves only this helper, before its loop could index past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(polygons.size(), expected.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        SCOPED_TRACE("polygon " + std::to_string(i));
        EXPECT_EQ(VertexText(*polygons[i]), expected[i].shape);
        EXPECT_EQ(GetObjectString(polygons[i]->name), expected[i].name);
        EXPECT_EQ(GetObjectString(polygons[i]->id), expected[i].id);
        EXPECT_EQ(polygons[i]->styleNumber, expected[i].style);
    }
}

// Runs clockwise, as does the small square; a cut-out island of either runs anticlockwise.
const char* const Square = "0 0, 0 10, 10 10, 10 0, 0 0";
const char* const SmallSquare = "2 2, 2 4, 4 4, 4 2, 2 2";
// The semicolon separates two parts, with areas of 100 and 25.
const char* const TwoParts = "0 0, 0 10, 10 10, 10 0, 0 0; 20 0, 20 5, 25 5, 25 0, 20 0";
// Its keep bit in the middle makes it a ring of two links, joined through the node network.
const char* const TwoLinkSquare = "2 2, 2 4*, 4 4, 4 2, 2 2";
// Large enough to hold both parts of the two-part polygon, which therefore become its children.
const char* const Around = "-10 -10, -10 30, 30 30, 30 -10, -10 -10";

} // namespace

TEST_F(SubtractTest, CutsEachRingsDirectChildrenOutAsIslands) {
    struct Row {
        const char* label;
        // Order in the source need not follow the nesting: in the row with three rings the
        // innermost comes before the middle one.
        std::vector<NetShape> shapes;
        // With counted levels A is level 0, B level 1 and C level 2. Even style 4 and odd style -1
        // write A and C and leave B out, yet B is still cut out of A.
        Settings settings;
        // Larger rings come first: areas 100, 4 and 0.25 give A, B, C even where C precedes B in
        // the source. The two touching children have an equal area of 8, and there the later one
        // is written first.
        std::vector<Result> expected;
    };
    // Islands run against their clockwise parent, so a clockwise child is turned and an
    // anticlockwise one is kept as it is. For touching children the shared edge from 4 2 to 4 6
    // disappears, and one 4 x 4 island remains. A ring whose extent meets the parent's edge, such
    // as x = 0, is no child and is not cut.
    const std::vector<Row> rows = {
        {"a lone ring comes out as it was, with the even style",
         {{ObjectPolygon, "0 0, 0 10, 2 10, 2 2, 10 2, 10 0, 0 0", "a", "A", 5}},
         {},
         {{"0 0, 0 10, 2 10, 2 2, 10 2, 10 0, 0 0", "a", "A", 0}}},
        {"B inside A",
         {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, SmallSquare, "b", "B", 2}},
         {},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 0}, {SmallSquare, "b", "B", 0}}},
        {"an anticlockwise child is cut out anticlockwise too",
         {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, "2 2, 4 2, 4 4, 2 4, 2 2", "b", "B", 2}},
         {},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 0},
          {"2 2, 4 2, 4 4, 2 4, 2 2", "b", "B", 0}}},
        {"a child of several links is the same island, written once",
         {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, TwoLinkSquare, "b", "B", 2}},
         {},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 0}, {SmallSquare, "b", "B", 0}}},
        {"C in B in A",
         {{ObjectPolygon, Square, "a", "A", 1},
          {ObjectPolygon, "3 3, 3 3.5, 3.5 3.5, 3.5 3, 3 3", "c", "C", 3},
          {ObjectPolygon, SmallSquare, "b", "B", 2}},
         {},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 0},
          {"2 2, 2 4, 4 4, 4 2, 2 2; 3 3, 3.5 3, 3.5 3.5, 3 3.5, 3 3", "b", "B", 0},
          {"3 3, 3 3.5, 3.5 3.5, 3.5 3, 3 3", "c", "C", 0}}},
        {"counted levels with odd style -1 leave B out",
         {{ObjectPolygon, Square, "a", "A", 1},
          {ObjectPolygon, "3 3, 3 3.5, 3.5 3.5, 3.5 3, 3 3", "c", "C", 3},
          {ObjectPolygon, SmallSquare, "b", "B", 2}},
         {true, 4, -1, false},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 4},
          {"3 3, 3 3.5, 3.5 3.5, 3.5 3, 3 3", "c", "C", 4}}},
        {"children touching along a shared edge are one island, cut once",
         {{ObjectPolygon, Square, "a", "A", 1},
          {ObjectPolygon, "4 2, 2 2, 2 6, 4 6*, 4 2", "b1", "B1", 2},
          {ObjectPolygon, "4 6, 6 6, 6 2, 4 2*, 4 6", "b2", "B2", 2}},
         {},
         {{"0 0, 0 10, 10 10, 10 0, 0 0; 4 6, 2 6, 2 2, 4 2, 6 2, 6 6, 4 6", "a", "A", 0},
          {"4 6, 6 6, 6 2, 4 2, 4 6", "b2", "B2", 0},
          {"4 2, 2 2, 2 6, 4 6, 4 2", "b1", "B1", 0}}},
        {"extents touching on one side hold no child",
         {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, "0 2, 0 4, 2 4, 2 2, 0 2", "b", "B", 2}},
         {},
         {{Square, "a", "A", 0}, {"0 2, 0 4, 2 4, 2 2, 0 2", "b", "B", 0}}},
        {"a multi-part polygon gives one ring per part, without name or id",
         {{ObjectPolygon, TwoParts, "m", "M", 3}},
         {},
         {{Square, "", "", 0}, {"20 0, 20 5, 25 5, 25 0, 20 0", "", "", 0}}},
        {"outer rings only: its first part",
         {{ObjectPolygon, TwoParts, "m", "M", 3}},
         {false, 0, 0, true},
         {{Square, "", "", 0}}},
        {"the parts of a multi-part polygon are cut out of the ring round them",
         {{ObjectPolygon, Around, "p", "P", 1}, {ObjectPolygon, TwoParts, "m", "M", 3}},
         {},
         {{"-10 -10, -10 30, 30 30, 30 -10, -10 -10; 0 0, 10 0, 10 10, 0 10, 0 0; 20 0, 25 0, 25 5, 20 5, 20 "
           "0",
           "p", "P", 0},
          {Square, "", "", 0},
          {"20 0, 20 5, 25 5, 25 0, 20 0", "", "", 0}}},
        {"outer rings only cuts the first part alone",
         {{ObjectPolygon, Around, "p", "P", 1}, {ObjectPolygon, TwoParts, "m", "M", 3}},
         {false, 0, 0, true},
         {{"-10 -10, -10 30, 30 30, 30 -10, -10 -10; 0 0, 10 0, 10 10, 0 10, 0 0", "p", "P", 0},
          {Square, "", "", 0}}},
        {"lines, points and texts stay behind",
         {{ObjectLine, "0 0, 5 5", "l", "L", 1},
          {ObjectPolygon, Square, "a", "A", 1},
          {ObjectPoint, "3 3", "p", "P", 1},
          {ObjectText, "4 4", "t", "T", 1}},
         {},
         {{Square, "a", "A", 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(WriteNetShapes(source, row.shapes));
        {
            // The inner block ends the object's life before the result and the temporary folder
            // are looked at.
            Tsubtract subtract;
            subtract.countLevels = row.settings.countLevels;
            subtract.evenStyle = row.settings.evenStyle;
            subtract.oddStyle = row.settings.oddStyle;
            subtract.outerRingsOnly = row.settings.outerRingsOnly;
            subtract.SetSource(source);
            // Source and target are the same file, so the result replaces the input.
            ASSERT_TRUE(subtract.Run(source));
            // In the rows with a two-part polygon it is the last shape, so looking for a semicolon
            // there is enough.
            const bool multiPart = row.shapes.back().text.find(';') != std::string::npos;
            EXPECT_EQ(subtract.multiPartSeen, multiPart);
        }
        ExpectResults(source, row.expected);
        // The intermediate files of a successful run must be gone, also when the target was the
        // source.
        EXPECT_TRUE(platform::FolderEntries(temp.path()).empty());
        EXPECT_TRUE(LineToolLogLines().empty());
    }
}

TEST_F(SubtractTest, PutsTheLabelOnTheMiddleLineAndCountsIslandsOffTheArea) {
    ASSERT_TRUE(WriteNetShapes(source, {{ObjectPolygon, "1 1, 1 9, 3 9, 3 3, 9 3, 9 1, 1 1", "a", "A", 5},
                                        {ObjectPolygon, Square, "", "", 0},
                                        {ObjectPolygon, "20 20, 20 25, 25 25, 25 20, 20 20", "", "", 0}}));
    Tsubtract subtract;
    subtract.SetSource(source);
    subtract.minimumAreaOn = true;
    // Lies between the areas: 28 for the L-shape and 25 for the small square fall below it, the 72
    // left of the large square does not.
    subtract.minimumArea = 30;
    ASSERT_TRUE(subtract.Run(target));
    const std::vector<gobRecPtr> polygons = ReadDrawing(target);
    // The square less the L-shape (100 - 28) is written, the L-shape is not, nor the small square.
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NEAR(static_cast<double>(PolygonArea(polygons[0].get())), 72, 1e-9);
    EXPECT_FALSE(subtract.loops.empty());
    // The L-shape's label: halfway across its middle line, inside its upright stroke.
    const TloopRec& shape = subtract.loops[1];
    // The extent runs from y = 1 to 9, so the middle line is y = 5. It crosses the upright stroke
    // from x = 1 to 3, and halfway is 2.
    EXPECT_NEAR(static_cast<double>(shape.labelX), 2, 1e-9);
    EXPECT_NEAR(static_cast<double>(shape.labelY), 5, 1e-9);
    // Loops are numbered from 1 in source order here: the L-shape is 1 and the square round it is
    // 2.
    EXPECT_EQ(shape.parent, 2);
}

TEST_F(SubtractTest, AnAbortLeavesASourceUsedAsTargetWhole) {
    ASSERT_TRUE(WriteNetShapes(
        source, {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, TwoLinkSquare, "b", "B", 2}}));
    // Kept as raw bytes, so even a rewrite with equal content but another layout would show.
    const std::string before = files.read("source.dra");
    struct Row {
        // The poll at which Escape is seen. Two reads and one parent search use polls 1 to 3, ring
        // A takes 4, joining B takes 5 to 13, and 14 falls on ring B. The subtitle then still
        // shows the last step of the join.
        int polls;
        const char* stage;
    };
    // Two objects read, one ring searched for its parent, then the two rings from the largest;
    // joining B polls 9 times (once per object, twice per link, twice per node).
    for (const Row& row : {Row{1, "1: Forming loops ..."}, Row{3, "2: Forming heirarchy ..."},
                           Row{4, "3: Subtracting islands ..."}, Row{14, "3c: Releasing network ..."}}) {
        SCOPED_TRACE(row.stage);
        // The window must be open before Run, because the stage is read from its subtitle after
        // the abort.
        ASSERT_TRUE(ProgressStart(nullptr, "islands", 0));
        {
            EscapeAfterPolls escape(row.polls);
            Tsubtract subtract;
            subtract.SetSource(source);
            EXPECT_FALSE(subtract.Run(source));
            EXPECT_EQ(Stage(), row.stage);
        }
        ProgressClose();
        // Lets go of the simulated Escape, which would otherwise carry over into the next row.
        platform::ReleaseAllKeys();
        // Even at poll 14, with ring A already done, nothing of the result may reach the source.
        EXPECT_EQ(files.read("source.dra"), before);
        EXPECT_TRUE(platform::FolderEntries(temp.path()).empty());
    }
}

TEST_F(SubtractTest, AnAbortLeavesTheRingsWrittenSoFarInAnotherTarget) {
    ASSERT_TRUE(WriteNetShapes(
        source, {{ObjectPolygon, Square, "a", "A", 1}, {ObjectPolygon, TwoLinkSquare, "b", "B", 2}}));
    ASSERT_TRUE(ProgressStart(nullptr, "islands", 0));
    {
        // Poll 14 comes after the large ring is finished and before the small one is written.
        EscapeAfterPolls escape(14);
        Tsubtract subtract;
        subtract.SetSource(source);
        EXPECT_FALSE(subtract.Run(target));
    }
    // With a separate target the partial result stays: A with its island is there, B is not.
    ExpectResults(target, {{"0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2", "a", "A", 0}});
}

TEST_F(SubtractTest, FaultsAreLoggedAndLeaveTheTarget) {
    // Marker text that shows at the end whether either failed run touched the target.
    files.write("target.dra", "old target");
    {
        Tsubtract subtract;
        subtract.SetSource(files.file("missing.dra"));
        EXPECT_FALSE(subtract.Run(target));
    }
    EXPECT_EQ(LineToolLogLines().size(), 1u);
    ASSERT_TRUE(WriteNetShapes(source, {{ObjectPolygon, Square, "a", "A", 1}}));
    // Cleared so that the next count covers the second fault alone.
    ClearLineToolLogLines();
    // The source is now readable, so this run fails on the temporary folder instead.
    SetTempFolder(files.file("missing/"));
    {
        Tsubtract subtract;
        subtract.SetSource(source);
        EXPECT_FALSE(subtract.Run(target));
    }
    EXPECT_EQ(LineToolLogLines().size(), 1u);
    EXPECT_EQ(files.read("target.dra"), "old target");
}

TEST_F(SubtractTest, AreasMatchGeosRingLessUnionOfChildren) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each ring comes with its points, the index of its parent and the positions of the
        // vertices to keep.
        const std::vector<nestedrings::Ring> rings = nestedrings::MakeRings(seed, 90);
        std::vector<gobRecPtr> objects;
        for (const nestedrings::Ring& ring : rings) {
            gobRecPtr object = ObjectOfChain(ObjectPolygon, ring.points);
            size_t i = 0;
            // Walks the vertices with their position and sets NodeKeep where the ring lists it, so
            // that rings of several links are covered as well.
            for (gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get(), ++i)
                if (std::find(ring.keep.begin(), ring.keep.end(), i) != ring.keep.end())
                    v->flag |= NodeKeep;
            objects.push_back(std::move(object));
        }
        ASSERT_TRUE(WriteDrawing(source, objects));
        // The rings as stored, each with its direct children.
        std::vector<Txyvalues> stored;
        // A written polygon starts at the first vertex of its ring, which makes that vertex a key
        // back to the ring. The keys are exact doubles taken from the stored drawing, so no
        // tolerance is needed.
        std::map<std::pair<double, double>, size_t> byFirstVertex;
        for (const gobRecPtr& object : ReadDrawing(source)) {
            // The size is taken before the ring is appended, so it is the index the ring is about
            // to get.
            byFirstVertex[{static_cast<double>(object->first->x), static_cast<double>(object->first->y)}] =
                stored.size();
            stored.push_back(VertexChain(*object));
        }
        std::vector<TpolyXyValues> children(rings.size());
        // Uses one index for generated and stored rings, which relies on the drawing keeping their
        // order. A negative parent marks an outermost ring.
        for (size_t i = 0; i < rings.size(); ++i)
            if (rings[i].parent >= 0)
                children[rings[i].parent].push_back(stored[i]);

        Tsubtract subtract;
        subtract.SetSource(source);
        // Overwrites the source, so the stored rings had to be read before this call.
        ASSERT_TRUE(subtract.Run(source));
        const std::vector<gobRecPtr> written = ReadDrawing(source);
        // No levels are left out and no minimum area is set, so there is one polygon for each
        // ring.
        ASSERT_EQ(written.size(), rings.size());
        for (const gobRecPtr& polygon : written) {
            const auto found = byFirstVertex.find(
                {static_cast<double>(polygon->first->x), static_cast<double>(polygon->first->y)});
            ASSERT_NE(found, byFirstVertex.end());
            const size_t ring = found->second;
            // Subtracting the union counts ground shared by children once, matching the rule that
            // touching children form one island.
            const double expected = GeosAreaLessUnion(stored[ring], children[ring]);
            // The tolerance grows with the area, so large and small rings are held to the same
            // relative precision.
            EXPECT_NEAR(static_cast<double>(PolygonArea(polygon.get())), expected, 1e-6 * expected)
                << "ring " << ring;
        }
    }
}
