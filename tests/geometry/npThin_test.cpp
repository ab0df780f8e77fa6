// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npThin.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/KeyState.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/EscapeAfterPolls.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Both shapes use the text form that ObjectFromText reads: vertices separated by commas, and a
// semicolon where one part ends and the next begins.
struct ShapeRow {
    const char* label;
    uint8_t kind;
    const char* shape;
    double distance;
    const char* expected;
};

// The change works in place on a fresh object per row, so rows can't influence one another.
// Thinning, densifying and resampling share this signature, which lets one runner serve all three
// tables.
void ExpectRows(const std::vector<ShapeRow>& rows, void (*change)(gobRec*, double)) {
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.label);
        auto obj = ObjectFromText(row.kind, row.shape);
        change(obj.get(), row.distance);
        EXPECT_EQ(ShapeMismatch(*obj, row.expected, 1e-7), ""); // the text holds 9 digits
        // Operations that insert or unlink vertices must also maintain the stored count. Walking
        // the chain catches a count that has drifted although the shape is right.
        int count = 0;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get())
            ++count;
        EXPECT_EQ(obj->count, count);
    }
}

} // namespace

// Distance is measured from the last kept vertex, not from the neighbour. In the first row with 5,
// the vertices at 1 and 2 are too near 0 and go, 6 stays, 7 is only 1 from 6 and goes, and 12
// stays. The ends of a part are exempt: in the ring row the closing 0 0 lies 1 from 0 1, under the
// distance of 2, yet it must stay or the ring would open.
TEST(ThinByDistance, DropsVerticesTooNearTheOneKeptBefore) {
    ExpectRows(
        {
            {"the example", ObjectLine, "0 0, 1 0, 2 0, 6 0, 7 0, 12 0", 5, "0 0, 6 0, 12 0"},
            {"a line keeps its end however near", ObjectLine, "0 0, 6 0, 7 0", 5, "0 0, 6 0, 7 0"},
            {"a ring keeps its closing vertex", ObjectPolygon, "0 0, 10 0, 10 10, 0 1, 0 0", 2,
             "0 0, 10 0, 10 10, 0 1, 0 0"},
            {"nothing is measured across a jump between parts", ObjectLine,
             "0 0, 1 0, 10 0; 11 0, 12 0, 20 0", 5, "0 0, 10 0; 11 0, 20 0"},
            {"exactly the distance apart is far enough", ObjectLine, "0 0, 5 0, 10 0", 5, "0 0, 5 0, 10 0"},
            {"a distance of zero keeps everything", ObjectLine, "0 0, 0 0.5, 1 1", 0, "0 0, 0 0.5, 1 1"},
        },
        ThinByDistance);
}

// A segment is split only when it is longer than the gap, and then into one piece more than the
// whole gaps it holds. So 12 at 5 gives 2 + 1 = 3 pieces of 4, and 10 at 5 also gives 3, while a
// segment of exactly 5 stays whole. The jump from 5 to 20 is 15 long but belongs to no part, so it
// gets no vertices.
TEST(DensifyObject, SplitsSegmentsLongerThanTheGapEvenly) {
    ExpectRows(
        {
            {"12 long: three pieces", ObjectLine, "0 0, 12 0", 5, "0 0, 4 0, 8 0, 12 0"},
            {"10 long: three pieces too", ObjectLine, "0 0, 10 0", 5,
             "0 0, 3.33333333 0, 6.66666667 0, 10 0"},
            {"exactly the gap: left alone", ObjectLine, "0 0, 5 0", 5, "0 0, 5 0"},
            {"twice the gap: three pieces", ObjectLine, "0 0, 0 10", 5,
             "0 0, 0 3.33333333, 0 6.66666667, 0 10"},
            {"the jump between parts stays one step", ObjectLine, "0 0, 5 0; 20 0, 25 0", 2,
             "0 0, 1.66666667 0, 3.33333333 0, 5 0; 20 0, 21.6666667 0, 23.3333333 0, 25 0"},
            {"a gap of zero changes nothing", ObjectLine, "0 0, 5 0", 0, "0 0, 5 0"},
        },
        DensifyObject);
}

// Both segments are 6 long, so a gap of 4 puts one new vertex in the middle of each. The marked
// corner thereby moves from index 1 to index 2 and takes its flag along.
TEST(DensifyObject, NewVerticesHaveNoFlagsAndOldOnesKeepTheirs) {
    auto line = ObjectFromText(ObjectLine, "0 0, 6 0, 6 6");
    line->first->next->flag = NodeFixed;
    DensifyObject(line.get(), 4);
    EXPECT_EQ(VertexFlags(*line), (std::vector<int>{0, 0, NodeFixed, 0, 0}));
}

// The step count is the part's length over the interval, rounded, and at least one; the step is
// then stretched to fit. The bend is 4 + 6 = 10 long, giving four steps of 2.5: the second lands
// at 4 1, past the corner, so the corner itself disappears. The short part gives 1 / 10, which
// rounds to zero, and is raised to one step so that both ends survive.
TEST(ResampleObject, PlacesVerticesAtEqualStepsAlongEachPart) {
    ExpectRows(
        {
            {"10 long at 3: three steps of 10/3", ObjectLine, "0 0, 10 0", 3,
             "0 0, 3.33333333 0, 6.66666667 0, 10 0"},
            {"round a bend", ObjectLine, "0 0, 4 0, 4 6", 2.5, "0 0, 2.5 0, 4 1, 4 3.5, 4 6"},
            {"2.5 steps round half to even: two", ObjectLine, "0 0, 10 0", 4, "0 0, 5 0, 10 0"},
            {"3.5 steps round to four", ObjectLine, "0 0, 7 0", 2, "0 0, 1.75 0, 3.5 0, 5.25 0, 7 0"},
            {"a part shorter than the interval keeps its ends", ObjectLine, "0 0, 0.5 0, 1 0", 10,
             "0 0, 1 0"},
            {"each part on its own", ObjectLine, "0 0, 4 0; 10 0, 10 3", 2,
             "0 0, 2 0, 4 0; 10 0, 10 1.5, 10 3"},
        },
        ResampleObject);
    // Resampled ends carry the keep bit, 16, although the source line had no flags. The samples
    // between them carry none.
    auto line = ObjectFromText(ObjectLine, "0 0, 10 0");
    ResampleObject(line.get(), 3);
    EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, 0, 16}));
}

// With a negative second value the marked corner is added to the samples rather than restarting
// them. They still fall at 2.5, 5 and 7.5 along the whole line, so 4 1 lies only 1 beyond the kept
// corner 4 0. With a positive value the same marks are ignored and the corner is lost.
TEST(ResampleObject, ANegativeSecondValueKeepsMarkedVertices) {
    for (double second : {-1.0, 10.0}) {
        SCOPED_TRACE(second);
        auto line = ObjectFromText(ObjectLine, "0 0, 4 0, 4 6");
        line->first->next->flag = NodeKeep | NodeFixed;
        ResampleObjectEx(line.get(), 2.5, second);
        if (second < 0) {
            EXPECT_EQ(ShapeMismatch(*line, "0 0, 2.5 0, 4 0, 4 1, 4 3.5, 4 6", 1e-9), "");
            EXPECT_EQ(VertexFlags(*line), (std::vector<int>{16, 0, NodeKeep | NodeFixed, 0, 0, 16}));
        } else {
            EXPECT_EQ(ShapeMismatch(*line, "0 0, 2.5 0, 4 1, 4 3.5, 4 6", 1e-9), "");
        }
    }
}

// The outer ring is 40 round, so an interval of 5 gives eight steps and nine vertices. The name,
// style number and several-parts flag have to survive the replacement of the vertices.
TEST(ResampleObject, APolygonOfTwoPartsStaysTwoClosedRings) {
    auto polygon = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 8 2, 8 8, 2 2");
    SetObjectString(polygon->name, "lake");
    polygon->styleNumber = 12;
    ResampleObject(polygon.get(), 5);
    EXPECT_EQ(GetObjectString(polygon->name), "lake");
    EXPECT_EQ(polygon->styleNumber, 12);
    EXPECT_NE(polygon->flags & ObjectSeveralParts, 0);
    const std::string text = VertexText(*polygon);
    ASSERT_NE(text.find(';'), std::string::npos);
    EXPECT_EQ(text.substr(0, text.find(';')), "0 0, 0 5, 0 10, 5 10, 10 10, 10 5, 10 0, 5 0, 0 0");
    // The island, about 20.5 round, in four steps, closed and still anticlockwise.
    auto island = ObjectFromText(ObjectPolygon, text.substr(text.find(';') + 1));
    EXPECT_EQ(island->count, 5);
    // Exact equality is meant: a ring whose last vertex is merely close to its first is not
    // closed.
    EXPECT_EQ(static_cast<long double>(island->first->x), island->last->x);
    EXPECT_EQ(static_cast<long double>(island->first->y), island->last->y);
    EXPECT_FALSE(IsClockwise(island.get()));
    // Index 8 is the outer ring's closing vertex, the last of its nine. The pen-up bit must sit
    // there, or the step to the island would count as a segment.
    EXPECT_EQ((VertexFlags(*polygon)[8] & NodePenUp), NodePenUp);
}

TEST(ResampleObject, LeavesOtherKindsAlone) {
    // A second, independent set serves as the reference, because resampling changes the objects in
    // place.
    const std::vector<gobRecPtr> untouched = EveryKindObjects();
    std::vector<gobRecPtr> objects = EveryKindObjects();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->kind == ObjectLine || objects[i]->kind == ObjectPolygon)
            continue;
        SCOPED_TRACE(int(objects[i]->kind));
        ResampleObject(objects[i].get(), 0.1);
        EXPECT_EQ(ObjectDifference(*objects[i], *untouched[i]), "");
    }
}

// GEOS's interpolation along the same line (its vertices as 6-byte reals) gives the samples.
TEST(ResampleObject, SamplesAreWhereGeosInterpolatesTheLine) {
    // The fixed seed makes a failing trial come up again on the next run.
    std::mt19937 random(163);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        auto line = NewObjectRecord();
        line->kind = ObjectLine;
        // Gives 2 to 9 vertices, since the draw stays below 1; a line needs at least two.
        const int vertices = 2 + static_cast<int>(8 * unit(random));
        for (int i = 0; i < vertices; ++i)
            AddObjectNode(line.get(), 1000 * unit(random), 1000 * unit(random));
        // The vertices are read back from the object instead of being kept from the draws. Storing
        // them as 6-byte reals rounds them, and both the length and the reference must rest on the
        // rounded values.
        const Txyvalues original = VertexChain(*line);
        double length = 0;
        for (size_t i = 1; i < original.size(); ++i)
            length += std::hypot(original[i].x - original[i - 1].x, original[i].y - original[i - 1].y);
        // The divisor runs from 1 to just under 41, so the trials cover lines left with a single
        // step as well as finely divided ones.
        const double interval = length / (1 + 40 * unit(random));
        ResampleObject(line.get(), interval);
        const Txyvalues samples = VertexChain(*line);
        // This repeats the rounding rule under test: halves go to the even number in the default
        // rounding mode, and a line has at least one step.
        const double steps = std::max(1.0, std::nearbyint(length / interval));
        ASSERT_EQ(samples.size(), static_cast<size_t>(steps) + 1);
        for (size_t k = 0; k < samples.size(); ++k) {
            const TxyRec reference = GeosInterpolate(original, static_cast<double>(k) * length / steps);
            // A few units in the last place of a 6-byte real of coordinates up to 1000.
            EXPECT_NEAR(samples[k].x, reference.x, 1e-8) << k;
            EXPECT_NEAR(samples[k].y, reference.y, 1e-8) << k;
        }
    }
}

namespace {

// Adds a second path to the source drawing set up by the base. It is only a path: tests that need
// an older file there write one themselves.
class ProcessLineFileTest : public EveryKindFileTest {
protected:
    void SetUp() override {
        EveryKindFileTest::SetUp();
        target = files.file("target.dra");
    }
    std::string target;
};

} // namespace

// At 15 the zigzag loses its vertices at 10 and 30, each about 10 from the one kept before. In the
// last object the island's 20 10 goes, while 20 20, only 14.1 from 10 10, stays because it ends
// its part.
TEST_F(ProcessLineFileTest, ThinsLinesAndPolygonsAndKeepsEverythingElse) {
    ASSERT_TRUE(ProcessLineFile(source, target, LineThin, 15, 0));
    const auto after = ReadDrawing(target);
    ExpectOtherKindsAsBefore(after);
    EXPECT_EQ(VertexText(*after[0]), "0 0, 20 0, 40 0, 40 30");
    EXPECT_EQ(VertexText(*after[1]), "0 0, 20 0, 20 20, 0 20");
    EXPECT_EQ(VertexText(*after[5]), "0 0, 0 50, 50 50, 50 0, 0 0; 10 10, 20 20");
    EXPECT_EQ(files.read("source.dra"), sourceBytes);
}

// Densifying at 20 touches only the last leg, 30 long, which gets 40 15. The extended resampling
// matches the plain one since this line has no marked inner vertices to keep. Mode 99 stands for
// an unknown mode: the call still succeeds and the objects come through unchanged.
TEST_F(ProcessLineFileTest, EveryModeReachesTheLines) {
    struct Row {
        int mode;
        double distance, second;
        const char* line;
    };
    const Row rows[] = {
        // 70.032 long: four steps of 17.508.
        {LineResample, 17.5, 0, "0 0, 17.494 0.1002, 34.988 0.2005, 40 12.492, 40 30"},
        {LineDensify, 20, 0, "0 0, 10 0.4, 20 0, 30 0.4, 40 0, 40 15, 40 30"},
        {LineResampleEx, 17.5, -1, "0 0, 17.494 0.1002, 34.988 0.2005, 40 12.492, 40 30"},
        {99, 17.5, 0, "0 0, 10 0.4, 20 0, 30 0.4, 40 0, 40 30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(ProcessLineFile(source, target, row.mode, row.distance, row.second));
        const auto after = ReadDrawing(target);
        ExpectOtherKindsAsBefore(after);
        EXPECT_EQ(ShapeMismatch(*after[0], row.line, 0.001), "");
        if (row.mode == 99) {
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(ObjectDifference(*after[i], *before[i]), "") << i;
        }
    }
}

// With nothing to do, the target must still be replaced by the source's exact bytes. When both
// paths are the same file, it has to survive being its own copy.
TEST_F(ProcessLineFileTest, ADistanceOfZeroCopiesTheFileByteForByte) {
    files.write("target.dra", "an older target");
    ASSERT_TRUE(ProcessLineFile(source, target, LineThin, 0, 0));
    EXPECT_EQ(files.read("target.dra"), sourceBytes);
    EXPECT_TRUE(ProcessLineFile(source, source, LineThin, 0, 0));
    EXPECT_EQ(files.read("source.dra"), sourceBytes);
}

TEST_F(ProcessLineFileTest, TheSourceMayBeTheTarget) {
    ASSERT_TRUE(ProcessLineFile(source, source, LineDensify, 20, 0));
    const auto after = ReadDrawing(source);
    ExpectOtherKindsAsBefore(after);
    EXPECT_EQ(ShapeMismatch(*after[0], "0 0, 10 0.4, 20 0, 30 0.4, 40 0, 40 15, 40 30", 1e-9), "");
}

// The older target is replaced by the objects finished before Escape, so it ends up with some of
// them but not all.
TEST_F(ProcessLineFileTest, AnAbortKeepsTheObjectsDoneInAnotherTargetOnly) {
    files.write("target.dra", "an older target");
    ASSERT_TRUE(ProgressStart(nullptr, "lines", 0));
    {
        EscapeAfterPolls escape(3);
        EXPECT_FALSE(ProcessLineFile(source, target, LineThin, 15, 0));
        EXPECT_TRUE(platform::IsKeyDown(platform::KeyEscape));
    }
    const auto done = ReadDrawing(target);
    ASSERT_GT(done.size(), 0u);
    ASSERT_LT(done.size(), before.size());
    for (size_t i = 0; i < done.size(); ++i)
        EXPECT_EQ(done[i]->kind, before[i]->kind);

    // Run on itself, the file stays whole.
    EXPECT_FALSE(ProcessLineFile(source, source, LineThin, 15, 0));
    EXPECT_EQ(files.read("source.dra"), sourceBytes);
}

// Cutting five bytes leaves the last record incomplete. Unlike an abort, a read failure must not
// put the objects already read into the target.
TEST_F(ProcessLineFileTest, ADamagedSourceReplacesNothing) {
    files.write("source.dra", sourceBytes.substr(0, sourceBytes.size() - 5));
    files.write("target.dra", "an older target");
    EXPECT_FALSE(ProcessLineFile(source, target, LineDensify, 5, 0));
    EXPECT_EQ(files.read("target.dra"), "an older target");
    EXPECT_FALSE(ProcessLineFile(files.file("missing.dra"), target, LineDensify, 5, 0));
    EXPECT_EQ(files.read("target.dra"), "an older target");
}

// The decoy has the work file's name but lies one level higher, in the temporary folder itself.
// Afterwards the tool's subfolder remains and its work file is gone.
TEST_F(ProcessLineFileTest, WorkFilesStayInTheToolsOwnFolder) {
    temp.write("lines.dra", "another tool's work");
    ASSERT_TRUE(ProcessLineFile(source, target, LineResample, 5, 0));
    EXPECT_EQ(temp.read("lines.dra"), "another tool's work");
    EXPECT_TRUE(IsFolder(temp.path() + "lines"));
    EXPECT_FALSE(FileIsThere(temp.path() + "lines/lines.dra"));
}

TEST_F(ProcessLineFileTest, WhatThePassLeavesOutIsToldAndCounted) {
    // A deleted record and a record of a kind no reader takes, behind the objects.
    DeleteObjectInDrawingFile(source, 24);
    // Read after the deletion, so that the bytes include the deleted record. Appending to
    // sourceBytes instead would bring the object back.
    std::string bytes = files.read("source.dra");
    std::string bare(24, '\0');
    bare[0] = static_cast<char>(240);
    bare[1] = 7;
    bare[2] = 24;
    files.write("source.dra", bytes + bare);
    // Cleared so that the single line expected below can only come from this call.
    ClearLineToolLogLines();
    ASSERT_TRUE(ProcessLineFile(source, target, LineThin, 15, 0));
    // Records passed over do not fail the pass; they are reported through these counts and one log
    // line, which must agree.
    const TdrawingPassCounts counts = LastToolPassCounts();
    EXPECT_EQ(counts.deleted, 1);
    EXPECT_EQ(counts.unreadKinds, 1);
    EXPECT_EQ(counts.refused, 0);
    ASSERT_EQ(LineToolLogLines().size(), 1u);
    EXPECT_EQ(LineToolLogLines()[0],
              "source.dra: line processing: passed over 1 deleted record and 1 record of a kind not read");
}
