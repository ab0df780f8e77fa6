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

constexpr double Degree = std::numbers::pi / 180;

gobNodeRec* VertexAt(gobRec& obj, int index) {
    gobNodeRec* vertex = obj.first.get();
    while (index-- > 0)
        vertex = vertex->next.get();
    return vertex;
}

// Distance of the point from the line through a and b.
double OffLine(const gobNodeRec& p, double ax, double ay, double bx, double by) {
    const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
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
        EXPECT_EQ(tidy.current, obj.get());
        EXPECT_EQ(VertexText(*obj), row.tidied);
        EXPECT_EQ(VertexFlags(*obj), row.flags);
        EXPECT_EQ(obj->count, static_cast<int>(row.flags.size()));
    }
}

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
        tidy.TidyObject(obj.get());
        tidy.minSegmentLength = row.minSegmentLength;
        tidy.MarkCorners(row.keepMarks, row.toleranceDegrees * Degree);
        EXPECT_EQ(VertexFlags(*obj), row.flags);
    }
}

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

TEST(SmoothObject, StraightLinesStayAndZigzagsWithinTheToleranceFlatten) {
    auto straight = ObjectFromText(ObjectLine, "0 0, 1 0, 2 0, 3 0, 10 0");
    TtidyPoly tidy;
    tidy.TidyObject(straight.get());
    tidy.SmoothObject(true, true, 0.5);
    EXPECT_EQ(ShapeMismatch(*straight, "0 0, 1 0, 2 0, 3 0, 10 0", 1e-12), "");
    EXPECT_EQ(VertexFlags(*straight), (std::vector<int>{16, 0, 0, 0, 16}));

    // Swings of 0.4 across a run along x: each inner vertex keeps 30% of its distance from the
    // chord between the ends, on its own side; the flattened turns are no corners any more.
    const char* zigzag = "0 0, 1 0.4, 2 -0.4, 3 0.4, 4 -0.4, 5 0";
    auto before = ObjectFromText(ObjectLine, zigzag);
    auto line = ObjectFromText(ObjectLine, zigzag);
    tidy.TidyObject(line.get());
    tidy.SmoothObject(true, true, 1);
    ASSERT_EQ(line->count, 6);
    EXPECT_EQ(static_cast<long double>(line->first->x), 0);
    EXPECT_EQ(static_cast<long double>(line->first->y), 0);
    EXPECT_EQ(static_cast<long double>(line->last->x), 5);
    EXPECT_EQ(static_cast<long double>(line->last->y), 0);
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(OffLine(*VertexAt(*line, i), 0, 0, 5, 0),
                    0.3 * OffLine(*VertexAt(*before, i), 0, 0, 5, 0), 1e-9);
    }
    EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, 0, 0, 0, 16}));
}

TEST(SmoothObject, ANorthSouthZigzagFlattensAcrossAndKeepsItsOrder) {
    const char* zigzag = "0 0, 0.4 1, -0.4 2, 0.4 3, -0.4 4, 0 5";
    auto before = ObjectFromText(ObjectLine, zigzag);
    auto line = ObjectFromText(ObjectLine, zigzag);
    TtidyPoly tidy;
    tidy.TidyObject(line.get());
    tidy.SmoothObject(true, true, 1);
    ASSERT_EQ(line->count, 6);
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        const gobNodeRec& moved = *VertexAt(*line, i);
        EXPECT_NEAR(OffLine(moved, 0, 0, 0, 5), 0.3 * OffLine(*VertexAt(*before, i), 0, 0, 0, 5), 1e-9);
        // Along the run the vertices move little and stay in order.
        EXPECT_NEAR(static_cast<double>(moved.y), static_cast<double>(VertexAt(*before, i)->y), 0.02);
        EXPECT_GT(static_cast<long double>(moved.y), static_cast<long double>(moved.previous->y));
    }
}

TEST(SmoothObject, ASharpBendBecomesABreakThatStaysAndIsMarked) {
    auto line = ObjectFromText(ObjectLine, "0 0, 5 0.1, 10 0, 10.1 5, 10 10");
    TtidyPoly tidy;
    tidy.TidyObject(line.get());
    tidy.SmoothObject(true, true, 1);
    // Each side of the bend is its own run, flattened towards its own chord.
    EXPECT_EQ(ShapeMismatch(*line, "0 0, 5 0.03, 10 0, 10.03 5, 10 10", 1e-9), "");
    EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, 16, 0, 16}));
}

TEST(SmoothObject, KeepsPartsAndTheObjectsOwnFlags) {
    auto line = ObjectFromText(ObjectLine, "0 0, 5 0.5, 10 0; 20 0, 25 0.5, 30 0");
    line->flags |= 0x40;
    TtidyPoly tidy;
    tidy.TidyObject(line.get());
    tidy.SmoothObject(true, true, 2);
    EXPECT_EQ(ShapeMismatch(*line, "0 0, 5 0.15, 10 0; 20 0, 25 0.15, 30 0", 1e-9), "");
    EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, 144, 16, 0, 16}));
    EXPECT_EQ(line->flags, 0x40 | ObjectSeveralParts);

    auto two = ObjectFromText(ObjectLine, "0 0, 5 5");
    tidy.TidyObject(two.get());
    tidy.SmoothObject(true, true, 1);
    EXPECT_EQ(VertexText(*two), "0 0, 5 5");
}

namespace {

class TidyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ReleaseAllKeys();
        SetTempFolder(m_temp.path());
        path = m_files.file("every kind.dra");
        ASSERT_TRUE(WriteDrawing(path, EveryKindObjects()));
        before = ReadDrawing(path);
        bytesBefore = m_files.read("every kind.dra");
    }
    void TearDown() override {
        platform::ReleaseAllKeys();
        while (ProgressWindow())
            ProgressClose();
        SetTempFolder("");
    }
    std::string Bytes() const { return m_files.read("every kind.dra"); }

    testsupport::TempFolder m_temp;
    testsupport::TempFolder m_files;
    std::string path;
    std::vector<gobRecPtr> before;
    std::string bytesBefore;
};

} // namespace

TEST_F(TidyFileTest, TidiesLinesAndPolygonsAndPassesEveryOtherKindThrough) {
    TtidyPoly tidy;
    tidy.angleTolerance = 75 * Degree;
    ASSERT_TRUE(tidy.TidyFile(path, TidyCloseRings | TidyMarkCorners));
    auto after = ReadDrawing(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetObjectString(after[i]->name), GetObjectString(before[i]->name));
        EXPECT_EQ(GetObjectString(after[i]->id), GetObjectString(before[i]->id));
        EXPECT_EQ(after[i]->styleNumber, before[i]->styleNumber);
        if (after[i]->kind != ObjectLine && after[i]->kind != ObjectPolygon) {
            EXPECT_EQ(ObjectDifference(*after[i], *before[i]), "");
        }
    }
    // The zigzag's only corner is the right angle before its end.
    EXPECT_EQ(VertexFlags(*after[0]), (std::vector<int>{16, 0, 0, 0, 16, 16}));
    // The open anticlockwise ring is closed and turned clockwise; its corners are marked.
    EXPECT_EQ(VertexText(*after[1]), "0 0, 0 20, 20 20, 20 0, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 16, 16, 16, 16}));
    EXPECT_EQ(VertexText(*after[5]), "0 0, 0 50, 50 50, 50 0, 0 0; 10 10, 20 10, 20 20, 10 10");
}

TEST_F(TidyFileTest, ClosingRingsAloneMarksNoCorners) {
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.CloseRingsInFile(path));
    auto after = ReadDrawing(path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(VertexText(*after[1]), "0 0, 0 20, 20 20, 20 0, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 0, 0, 0, 16}));
    EXPECT_EQ(ObjectDifference(*after[0], *before[0]), "");
}

TEST_F(TidyFileTest, MarkingCornersUsesTheCallersSettings) {
    TtidyPoly tidy;
    tidy.minSegmentLength = 15; // the zigzag's segments are about 10 long, its last one 30
    ASSERT_TRUE(tidy.MarkCornersInFile(path, 1 * Degree));
    EXPECT_EQ(tidy.angleTolerance, 1 * Degree);
    auto after = ReadDrawing(path);
    EXPECT_EQ(VertexFlags(*after[0]), (std::vector<int>{16, 0, 0, 0, 0, 16}));
    // Tidying closes the ring; not asked to, it stays anticlockwise.
    EXPECT_EQ(VertexText(*after[1]), "0 0, 20 0, 20 20, 0 20, 0 0");
    EXPECT_EQ(VertexFlags(*after[1]), (std::vector<int>{16, 16, 16, 16, 16}));
}

TEST_F(TidyFileTest, SmoothingGoesThroughEveryKind) {
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.SmoothRoughLines(path, 3));
    auto after = ReadDrawing(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->kind, before[i]->kind);
        EXPECT_EQ(GetObjectString(after[i]->id), GetObjectString(before[i]->id));
    }
    EXPECT_EQ(ShapeMismatch(*after[0], "0 0, 10 0.12, 20 0, 30 0.12, 40 0, 40 30", 1e-9), "");
    // The arrow's zigzag lies within the band as well.
    EXPECT_NE(VertexText(*after[4]), VertexText(*before[4]));
    EXPECT_EQ(VertexText(*after[2]), VertexText(*before[2]));
}

TEST_F(TidyFileTest, AnAbortedPassLeavesTheFileAsItWas) {
    ASSERT_TRUE(ProgressStart(nullptr, "tidy", 0));
    {
        EscapeAfterPolls escape(3);
        TtidyPoly tidy;
        EXPECT_FALSE(tidy.TidyFile(path, TidyCloseRings));
        EXPECT_TRUE(platform::IsKeyDown(platform::KeyEscape)); // the abort came part way through
        EXPECT_FALSE(tidy.SmoothRoughLines(path, 1));
    }
    EXPECT_EQ(Bytes(), bytesBefore);
}

TEST_F(TidyFileTest, ADamagedFileIsNotRewritten) {
    const std::string truncated = bytesBefore.substr(0, bytesBefore.size() - 5);
    m_files.write("every kind.dra", truncated);
    TtidyPoly tidy;
    EXPECT_FALSE(tidy.TidyFile(path, TidyCloseRings));
    EXPECT_NE(LastDrawingFileError().find("every kind.dra"), std::string::npos);
    EXPECT_EQ(Bytes(), truncated);
    EXPECT_FALSE(tidy.TidyFile(m_files.file("missing.dra"), 0));
}

TEST_F(TidyFileTest, WorkFilesStayInTheTidiersOwnFolder) {
    // Work files of another tool under the same names in the temporary folder itself.
    m_temp.write("xxx.dra", "another tool's work");
    m_temp.write("straight.dra", "another tool's work too");
    TtidyPoly tidy;
    ASSERT_TRUE(tidy.TidyFile(path, TidyCloseRings));
    ASSERT_TRUE(tidy.SmoothRoughLines(path, 1));
    EXPECT_EQ(m_temp.read("xxx.dra"), "another tool's work");
    EXPECT_EQ(m_temp.read("straight.dra"), "another tool's work too");
    EXPECT_TRUE(IsFolder(m_temp.path() + "tidy"));
    EXPECT_FALSE(FileIsThere(m_temp.path() + "tidy/xxx.dra"));
    EXPECT_FALSE(FileIsThere(m_temp.path() + "tidy/straight.dra"));
}
