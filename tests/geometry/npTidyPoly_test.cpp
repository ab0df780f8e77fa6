// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npTidyPoly.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/KeyState.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/EscapeAfterPolls.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// The tidier takes its angles in radians, while the tables below give them in degrees.
constexpr double Degree = std::numbers::pi / 180;

// Counts from zero. The index must be below the number of vertices, because the walk does not test
// for the end of the chain. The object keeps ownership of the vertex returned.
gobNodeRec* VertexAt(gobRec& obj, int index) {
    gobNodeRec* vertex = obj.first.get();
    while (index-- > 0)
        vertex = vertex->next.get();
    return vertex;
}

// Distance of the point from the line through a and b.
double OffLine(const gobNodeRec& p, double ax, double ay, double bx, double by) {
    const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
    // The cross product over the length of a-b gives a signed distance, positive to the left of
    // the direction from a to b. For the point 5 2 and the line from 0 0 to 10 0 it is 10 * 2 / 10
    // = 2. The two points must differ, or the length is zero.
    return ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / std::hypot(bx - ax, by - ay);
}

} // namespace

TEST(TidyObject, MarksPartEndsAndClosesEachRing) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* shape;
        const char* tidied;
        std::vector<int> flags;
    };
    // In the flags, 16 is the keep bit and 144 is keep plus pen-up, which marks the last vertex
    // before another part. Closing an open ring appends a copy of its start, so the former last
    // vertex becomes an inner one with flag 0. In a two-ring polygon the pen-up bit has to move on
    // to that copy, otherwise the closing vertex would fall into the next ring.
    const Row rows[] = {
        {"an open ring is closed after its last vertex, which loses its flags",
         ObjectPolygon,
         "0 0, 10 0, 10 10, 0 10",
         "0 0, 10 0, 10 10, 0 10, 0 0",
         {16, 0, 0, 0, 16}},
        {"a closed ring gains nothing",
         ObjectPolygon,
         "0 0, 10 0, 10 10, 0 0",
         "0 0, 10 0, 10 10, 0 0",
         {16, 0, 0, 16}},
        {"each of two rings is closed, the pen-up bit moving to the first ring's closing vertex",
         ObjectPolygon,
         "0 0, 10 0, 10 10; 2 2, 4 2, 4 4",
         "0 0, 10 0, 10 10, 0 0; 2 2, 4 2, 4 4, 2 2",
         {16, 0, 0, 144, 16, 0, 0, 16}},
        {"a ring closing on the point where the next ring starts still gets its own closing vertex",
         ObjectPolygon,
         "0 0, 10 0, 10 10; 0 0, -5 0, -5 -5",
         "0 0, 10 0, 10 10, 0 0; 0 0, -5 0, -5 -5, 0 0",
         {16, 0, 0, 144, 16, 0, 0, 16}},
        {"a line only gains the keep bit at its ends",
         ObjectLine,
         "0 0, 5 5, 10 0",
         "0 0, 5 5, 10 0",
         {16, 0, 16}},
        {"a line of two parts keeps them apart",
         ObjectLine,
         "0 0, 5 0; 7 0, 9 0, 9 5",
         "0 0, 5 0; 7 0, 9 0, 9 5",
         {16, 144, 16, 0, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.shape);
        TtidyPoly tidy;
        tidy.TidyObject(obj.get());
        // MarkCorners takes no object of its own and works on this pointer, which is why the tests
        // below tidy first.
        EXPECT_EQ(tidy.current, obj.get());
        EXPECT_EQ(VertexText(*obj), row.tidied);
        EXPECT_EQ(VertexFlags(*obj), row.flags);
        EXPECT_EQ(obj->count, static_cast<int>(row.flags.size()));
    }
}

// The second part reaches to -5 -5, outside the first, so the extents have to cover both parts.
// The stale -100 would survive if the old values were merely widened instead of being computed
// afresh.
TEST(TidyObject, ExtentsFollowTheVertices) {
    auto obj = ObjectFromText(ObjectPolygon, "0 0, 10 0, 10 10; 0 0, -5 0, -5 -5");
    obj->xmin = -100; // stale extents as a caller may leave them
    TtidyPoly tidy;
    tidy.TidyObject(obj.get());
    EXPECT_EQ(static_cast<long double>(obj->xmin), -5);
    EXPECT_EQ(static_cast<long double>(obj->ymin), -5);
    EXPECT_EQ(static_cast<long double>(obj->xmax), 10);
    EXPECT_EQ(static_cast<long double>(obj->ymax), 10);
    EXPECT_NE(obj->flags & ObjectSeveralParts, 0);
}

// The angle compared is the change of direction, 90 degrees at a square's corner: 75 marks it and
// 95 does not. With a minimum length, both neighbouring segments must reach it. The 4 long middle
// segment of the third row touches both corners, so a minimum of 5 rules out both. A length of
// exactly the minimum is enough.
TEST(MarkCorners, MarksTurnsAboveTheToleranceAmongInnerVertices) {
    struct Row {
        const char* label;
        uint8_t kind;
        const char* shape;
        double toleranceDegrees;
        double minSegmentLength;
        bool keepMarks;
        std::vector<int> flags;
    };
    const Row rows[] = {
        {"square at 75 degrees: three inner corners",
         ObjectPolygon,
         "0 0, 0 10, 10 10, 10 0, 0 0",
         75,
         0,
         false,
         {16, 16, 16, 16, 16}},
        {"square at 95 degrees: no corner",
         ObjectPolygon,
         "0 0, 0 10, 10 10, 10 0, 0 0",
         95,
         0,
         false,
         {16, 0, 0, 0, 16}},
        {"a corner with a segment shorter than the minimum is no corner",
         ObjectLine,
         "0 0, 10 0, 10 4, 20 4",
         45,
         5,
         false,
         {16, 0, 0, 16}},
        {"the same corners without a minimum",
         ObjectLine,
         "0 0, 10 0, 10 4, 20 4",
         45,
         0,
         false,
         {16, 16, 16, 16}},
        {"segments of exactly the minimum count", ObjectLine, "0 0, 5 0, 5 5", 45, 5, false, {16, 16, 16}},
        {"a part boundary is kept whatever its angle",
         ObjectLine,
         "0 0, 5 0; 5 1, 10 1",
         170,
         0,
         false,
         {16, 144, 16, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.shape);
        TtidyPoly tidy;
        // Tidying comes first because it selects the object and marks the ends of its parts. The
        // marking that follows decides only about the vertices between them.
        tidy.TidyObject(obj.get());
        tidy.minSegmentLength = row.minSegmentLength;
        tidy.MarkCorners(row.keepMarks, row.toleranceDegrees * Degree);
        EXPECT_EQ(VertexFlags(*obj), row.flags);
    }
}

// The bend at 5 0.01 is about 0.2 degrees, far below 10, so that vertex is no corner: its flag
// survives with keepMarks and is cleared without it. The right angle at 10 0 is a corner in both
// cases and loses its NodeFixed bit.
TEST(MarkCorners, KeepMarksLeavesTheFlagsOfOtherVertices) {
    for (bool keepMarks : {false, true}) {
        SCOPED_TRACE(keepMarks);
        auto obj = ObjectFromText(ObjectLine, "0 0, 5 0.01, 10 0, 10 10");
        TtidyPoly tidy;
        tidy.TidyObject(obj.get());
        VertexAt(*obj, 1)->flag = NodeFixed;
        VertexAt(*obj, 2)->flag = NodeFixed | NodeKeep;
        tidy.MarkCorners(keepMarks, 10 * Degree);
        // The corner's flag becomes exactly the keep bit either way.
        EXPECT_EQ(VertexFlags(*obj), (std::vector<int>{16, keepMarks ? NodeFixed : 0, 16, 16}));
    }
}

// Bearings count clockwise from north, so east is 90 degrees. A run and its reverse must give the
// same axis, and the result lies above zero and up to a half turn. The centre is the plain mean of
// the vertices, not weighted by length: for the first row (0 + 1 + 2 + 6) / 4 = 2.25, where the
// middle of the run would be 3.
TEST(MeanBearing, PointsAcrossTheRunWhicheverWayItRuns) {
    struct Row {
        const char* label;
        const char* run;
        double axisDegrees; // bearing of the run's own direction
        double centreX, centreY;
    };
    const Row rows[] = {
        {"east", "0 0, 1 0, 2 0, 6 0", 90, 2.25, 0},
        {"west", "6 0, 2 0, 1 0, 0 0", 90, 2.25, 0},
        {"north", "0 0, 0 1, 0 2, 0 6", 0, 0, 2.25},
        {"south", "0 6, 0 2, 0 1, 0 0", 0, 0, 2.25},
        {"north-east", "0 0, 1 1, 2 2, 3 3", 45, 1.5, 1.5},
        {"north-south zigzag", "0 0, 0.4 1, -0.4 2, 0.4 3, -0.4 4, 0 5", 0, 0, 2.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto run = ObjectFromText(ObjectLine, row.run);
        TtidyPoly tidy;
        const double bearing = tidy.MeanBearing(run.get());
        EXPECT_GT(bearing, 0);
        EXPECT_LE(bearing, std::numbers::pi);
        // Across the run: a quarter turn from its axis, either way.
        EXPECT_NEAR(std::fabs(std::sin(bearing - row.axisDegrees * Degree)), 1,
                    row.axisDegrees == 0 ? 1e-3 : 1e-12);
        EXPECT_NEAR(tidy.centreX, row.centreX, 1e-12);
        EXPECT_NEAR(tidy.centreY, row.centreY, 1e-12);
    }
}

// With both ends kept, the chord is level at 0 and the middle vertex falls from 2 to 0.6. With
// neither kept, the chord lies at 2/3: the middle, 4/3 above it, ends at 2/3 + 0.4, and the ends,
// 2/3 below it, at 2/3 - 0.2. With one end kept the chord slants and passes the middle at height
// 1/3, giving 1/3 + 0.3 * 5/3 = 0.8333. The vertices still move straight up or down there, so x
// stays 5.
TEST(FlattenRun, KeepsThirtyPercentOfEachDistanceFromTheChord) {
    struct Row {
        const char* label;
        bool keepStart, keepEnd;
        const char* flattened;
    };
    // The run's centroid lies at height 2/3; an end that is not kept is taken at that height.
    const Row rows[] = {
        {"both ends kept: the chord through them", true, true, "0 0, 5 0.6, 10 0"},
        {"no end kept: the centroid's level", false, false, "0 0.466666667, 5 1.06666667, 10 0.466666667"},
        {"start kept", true, false, "0 0, 5 0.833333333, 10 0.466666667"},
        {"end kept", false, true, "0 0.466666667, 5 0.833333333, 10 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto run = ObjectFromText(ObjectLine, "0 0, 5 2, 10 0");
        TtidyPoly tidy;
        tidy.FlattenRun(run.get(), row.keepStart, row.keepEnd);
        EXPECT_EQ(ShapeMismatch(*run, row.flattened, 1e-8), "");
    }
}

// A break ends one run and starts the next, and it does not move. At the sharp bend the vertex 10
// 0 stays and gains the keep bit, while the bulges of 0.1 on both sides shrink to 0.03. Without
// the break, a single chord from 0 0 to 10 10 would pull the corner inwards. The jump between two
// parts separates runs in the same way.
TEST(SmoothObject, FlattensRunsBetweenBreaks) {
    struct Row {
        const char* label;
        const char* shape;
        double tolerance;
        const char* smoothed;
        std::vector<int> flags;
    };
    const Row rows[] = {
        {"a straight line stays",
         "0 0, 1 0, 2 0, 3 0, 10 0",
         0.5,
         "0 0, 1 0, 2 0, 3 0, 10 0",
         {16, 0, 0, 0, 16}},
        // Each side of the bend is its own run, flattened towards its own chord.
        {"a sharp bend becomes a break that stays and is marked",
         "0 0, 5 0.1, 10 0, 10.1 5, 10 10",
         1,
         "0 0, 5 0.03, 10 0, 10.03 5, 10 10",
         {16, 0, 16, 0, 16}},
        {"parts stay apart",
         "0 0, 5 0.5, 10 0; 20 0, 25 0.5, 30 0",
         2,
         "0 0, 5 0.15, 10 0; 20 0, 25 0.15, 30 0",
         {16, 0, 144, 16, 0, 16}},
        {"two vertices are left alone", "0 0, 5 5", 1, "0 0, 5 5", {16, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto line = ObjectFromText(ObjectLine, row.shape);
        // An extra bit set beforehand shows that smoothing alters only what it must in the
        // object's flags.
        line->flags |= 0x40;
        TtidyPoly tidy;
        tidy.TidyObject(line.get());
        tidy.SmoothObject(true, true, row.tolerance);
        EXPECT_EQ(ShapeMismatch(*line, row.smoothed, 1e-9), "");
        EXPECT_EQ(VertexFlags(*line), row.flags);
        // The object's own flag bits stay.
        EXPECT_EQ(line->flags & 0x40, 0x40);
    }
}

TEST(SmoothObject, AZigzagWithinTheToleranceKeepsThirtyPercentOfItsSwings) {
    struct Row {
        const char* label;
        const char* zigzag;
        double endX, endY; // the chord runs from 0 0 to here
    };
    // The second row is the first one turned. Taken within a half turn, its sides have bearings of
    // about 22, 141 and 39 degrees, whose plain average is near 73 although the run heads north.
    // Averaging them without regard to the wrap would flatten it in the wrong direction.
    const Row rows[] = {
        {"along x", "0 0, 1 0.4, 2 -0.4, 3 0.4, 4 -0.4, 5 0", 5, 0},
        {"north-south, across the half-turn cut of bearings", "0 0, 0.4 1, -0.4 2, 0.4 3, -0.4 4, 0 5", 0, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // An untouched copy is needed for comparison, as smoothing moves the vertices in place.
        auto before = ObjectFromText(ObjectLine, row.zigzag);
        auto line = ObjectFromText(ObjectLine, row.zigzag);
        TtidyPoly tidy;
        tidy.TidyObject(line.get());
        tidy.SmoothObject(true, true, 1);
        // Has to stop the test on failure, because the loop below walks to fixed positions in the
        // chain.
        ASSERT_EQ(line->count, 6);
        EXPECT_EQ(static_cast<long double>(line->first->x), 0);
        EXPECT_EQ(static_cast<long double>(line->first->y), 0);
        EXPECT_EQ(static_cast<long double>(line->last->x), row.endX);
        EXPECT_EQ(static_cast<long double>(line->last->y), row.endY);
        const double length = std::hypot(row.endX, row.endY);
        // Projects a vertex onto the chord: the dot product with the chord's end, divided by its
        // length, gives the distance travelled along it from 0 0.
        auto along = [&](const gobNodeRec& p) {
            return (static_cast<double>(p.x) * row.endX + static_cast<double>(p.y) * row.endY) / length;
        };
        for (int i = 1; i < 5; ++i) {
            SCOPED_TRACE(i);
            const gobNodeRec& moved = *VertexAt(*line, i);
            // Both distances are signed, so a vertex that changed sides would fail as well. A
            // swing of 0.4 has to end at 0.12.
            EXPECT_NEAR(OffLine(moved, 0, 0, row.endX, row.endY),
                        0.3 * OffLine(*VertexAt(*before, i), 0, 0, row.endX, row.endY), 1e-9);
            // Along the run the vertices move little and stay in order.
            EXPECT_NEAR(along(moved), along(*VertexAt(*before, i)), 0.02);
            EXPECT_GT(along(moved), along(*moved.previous));
        }
        // The flattened turns are no corners any more.
        EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, 0, 0, 0, 16}));
    }
}

using TidyFileTest = EveryKindFileTest;

// The zigzag's small turns are under 5 degrees and the one before its end is about 92, so a
// tolerance of 75 singles out that vertex.
TEST_F(TidyFileTest, TidiesLinesAndPolygonsAndPassesEveryOtherKindThrough) {
    TtidyPoly tidy;
    tidy.angleTolerance = 75 * Degree;
    ASSERT_TRUE(tidy.TidyFile(source, TidyCloseRings | TidyMarkCorners));
    auto after = ReadDrawing(source);
    ExpectOtherKindsAsBefore(after);
    // The zigzag's only corner is the right angle before its end.
    EXPECT_EQ(VertexFlags(*after[0]), (std::vector<int>{16, 0, 0, 0, 16, 16}));
    // The open anticlockwise ring is closed and turned clockwise; its corners are marked.
    EXPECT_EQ(VertexText(*after[1]), "0 0, 0 20, 20 20, 20 0, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 16, 16, 16, 16}));
    // The island is closed too but keeps its anticlockwise order, opposite to the clockwise outer
    // ring around it.
    EXPECT_EQ(VertexText(*after[5]), "0 0, 0 50, 50 50, 50 0, 0 0; 10 10, 20 10, 20 20, 10 10");
}

// Closing rings alone leaves lines completely untouched, so the zigzag doesn't even gain the keep
// bit at its ends. The polygon gets it at its start and closing vertex.
TEST_F(TidyFileTest, ClosingRingsAloneMarksNoCorners) {
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.CloseRingsInFile(source));
    auto after = ReadDrawing(source);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(VertexText(*after[1]), "0 0, 0 20, 20 20, 20 0, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 0, 0, 0, 16}));
    EXPECT_EQ(ObjectDifference(*after[0], *before[0]), "");
}

// The caller's minimum length must reach the marking. At 1 degree the zigzag's turns would all
// count as corners, but each has a neighbouring segment of about 10, below 15. The polygon's sides
// are 20 long, so its corners are still marked.
TEST_F(TidyFileTest, MarkingCornersUsesTheCallersSettings) {
    TtidyPoly tidy;
    tidy.minSegmentLength = 15; // the zigzag's segments are about 10 long, its last one 30
    ASSERT_TRUE(tidy.MarkCornersInFile(source, 1 * Degree));
    // The angle passed in is kept as the tidier's setting after the call.
    EXPECT_EQ(tidy.angleTolerance, 1 * Degree);
    auto after = ReadDrawing(source);
    EXPECT_EQ(VertexFlags(*after[0]), (std::vector<int>{16, 0, 0, 0, 0, 16}));
    // Tidying closes the ring; not asked to, it stays anticlockwise.
    EXPECT_EQ(VertexText(*after[1]), "0 0, 20 0, 20 20, 0 20, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 16, 16, 16, 16}));
}

// Smoothing also reaches objects that are neither lines nor polygons, so the usual check that
// other kinds are unchanged can't be used here. Number, order, kind and id must still match.
TEST_F(TidyFileTest, SmoothingGoesThroughEveryKind) {
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.SmoothRoughLines(source, 3));
    auto after = ReadDrawing(source);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->kind, before[i]->kind);
        EXPECT_EQ(GetObjectString(after[i]->id), GetObjectString(before[i]->id));
    }
    // The swings of 0.4 shrink to 0.12, and the right angle at 40 0 acts as a break and stays put.
    EXPECT_EQ(ShapeMismatch(*after[0], "0 0, 10 0.12, 20 0, 30 0.12, 40 0, 40 30", 1e-9), "");
    // The arrow's zigzag lies within the band as well.
    EXPECT_NE(VertexText(*after[4]), VertexText(*before[4]));
    EXPECT_EQ(VertexText(*after[2]), VertexText(*before[2]));
}

// The tidier rewrites its own source, so an interrupted pass must discard its partial result. The
// second call starts with the abort already in force and has to fail without touching the file
// either.
TEST_F(TidyFileTest, AnAbortedPassLeavesTheFileAsItWas) {
    ASSERT_TRUE(ProgressStart(nullptr, "tidy", 0));
    {
        EscapeAfterPolls escape(3);
        TtidyPoly tidy;
        EXPECT_FALSE(tidy.TidyFile(source, TidyCloseRings));
        EXPECT_TRUE(platform::IsKeyDown(platform::KeyEscape)); // the abort came part way through
        EXPECT_FALSE(tidy.SmoothRoughLines(source, 1));
    }
    EXPECT_EQ(SourceBytes(), sourceBytes);
}

// The truncated bytes are compared as they are: a failed pass must neither repair nor shorten the
// file. The error text names the file, so a user can tell which drawing could not be read.
TEST_F(TidyFileTest, ADamagedFileIsNotRewritten) {
    const std::string truncated = sourceBytes.substr(0, sourceBytes.size() - 5);
    files.write("source.dra", truncated);
    TtidyPoly tidy;
    EXPECT_FALSE(tidy.TidyFile(source, TidyCloseRings));
    EXPECT_NE(LastDrawingFileError().find("source.dra"), std::string::npos);
    EXPECT_EQ(SourceBytes(), truncated);
    EXPECT_FALSE(tidy.TidyFile(files.file("missing.dra"), 0));
}

// Both passes are run because they use different work files. The decoys of the same names lie one
// level above the tidier's subfolder and must survive; the subfolder remains, but its work files
// are removed.
TEST_F(TidyFileTest, WorkFilesStayInTheTidiersOwnFolder) {
    // Work files of another tool under the same names in the temporary folder itself.
    temp.write("xxx.dra", "another tool's work");
    temp.write("straight.dra", "another tool's work too");
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.TidyFile(source, TidyCloseRings));
    ASSERT_TRUE(tidy.SmoothRoughLines(source, 1));
    EXPECT_EQ(temp.read("xxx.dra"), "another tool's work");
    EXPECT_EQ(temp.read("straight.dra"), "another tool's work too");
    EXPECT_TRUE(IsFolder(temp.path() + "tidy"));
    EXPECT_FALSE(FileIsThere(temp.path() + "tidy/xxx.dra"));
    EXPECT_FALSE(FileIsThere(temp.path() + "tidy/straight.dra"));
}
