// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npIntersect.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"
#include "platform/MessageService.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/geometry/EscapeAfterPolls.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/support/GeosReference.h"
#include "tests/vector/ObjectText.h"
#include "vector/bReadDRA.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// While set, every rename of the program fails as on a full disk.
bool g_renamesFail = false;

} // namespace

// The test program's own rename: the file layer replaces files through it.
extern "C" int rename(const char* from, const char* to) noexcept {
    // errno is set before returning because a caller of rename learns the cause of a -1 from it;
    // ENOSPC is the full-disk code.
    if (g_renamesFail) {
        errno = ENOSPC;
        return -1;
    }
    // Calling rename here would call this very function again without end, so the work goes to
    // renameat. With AT_FDCWD on both sides, relative paths resolve against the current directory,
    // just as rename resolves them.
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// Holds the failure switch for one scope. The destructor clears it even when a failing ASSERT
// returns from the test early, so later tests can replace files again. Two of these must not be
// nested: the inner one would switch renames back on while the outer one is still alive.
struct RenamesFail {
    RenamesFail() { g_renamesFail = true; }
    ~RenamesFail() { g_renamesFail = false; }
};

// Used as the failure text when the number of crossings is wrong. std::to_string prints six
// decimals, so points that differ by less than that look alike here.
std::string PointsText(const std::vector<TxyRec>& points) {
    std::string text;
    for (const TxyRec& p : points)
        text += "(" + std::to_string(p.x) + " " + std::to_string(p.y) + ")";
    return text;
}

// Adds nothing to the fixture it derives from; it only gives these tests a suite name of their
// own.
class IntersectFileTest : public LineToolTest {};

} // namespace

// Calls the pair test directly, without files, so a failing row here points at the arithmetic
// rather than at banding or writing. The parallel limit lies near 0.001: a rise of 0.0999 over 100
// gives 0.000999 and no crossing, 0.11 over 100 gives 0.0011 and a crossing at 50 0. Bearings are
// not compared across the wrap at pi: the two steep lines differ by only 0.00002 as undirected
// lines, yet they must cross at 0.00005 5.
TEST(SegmentCrossing, FindsCrossingsOfSegmentsAsThePairTestDefinesThem) {
    struct Row {
        const char* label;
        // Each segment is x1, y1, x2, y2.
        double a[4], b[4];
        // Goes to touchAllowed; the two shared-end rows differ only in this value and so fix its
        // meaning.
        bool touch;
        bool crosses;
        // Read only for rows that expect a crossing; the zeros in the other rows are fillers.
        double x, y;
    };
    const Row rows[] = {
        {"an X", {0, 0, 10, 10}, {0, 10, 10, 0}, false, true, 5, 5},
        {"boxes apart", {0, 0, 1, 1}, {5, 5, 6, 4}, false, false, 0, 0},
        {"a shared end does not count", {0, 0, 10, 10}, {10, 10, 20, 0}, false, false, 0, 0},
        {"a shared end counts when touching is allowed", {0, 0, 10, 10}, {10, 10, 20, 0}, true, true, 10, 10},
        {"horizontal and vertical", {0, 5, 10, 5}, {3, 0, 3, 10}, false, true, 3, 5},
        {"a vertical and a slanted one", {5, 0, 5, 10}, {0, 0, 10, 10}, false, true, 5, 5},
        {"collinear overlap", {0, 0, 10, 0}, {5, 0, 15, 0}, false, false, 0, 0},
        {"bearings 0.000999 apart are parallel", {0, 0, 100, 0}, {0, -0.05, 100, 0.0499}, false, false, 0, 0},
        {"bearings 0.0011 apart cross", {0, 0, 100, 0}, {0, -0.055, 100, 0.055}, false, true, 50, 0},
        {"a bearing just above 0 and one just below pi are not parallel",
         {0, 0, 0.0001, 10},
         {0, 10, 0.0001, 0},
         false,
         true,
         0.00005,
         5},
        {"lines crossing beyond the segments", {0, 0, 10, 10}, {20, 0, 30, -5}, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        // A new engine for each row, so neither the touch setting nor anything kept from an
        // earlier pair can affect the next one.
        Tintersect engine;
        engine.touchAllowed = row.touch;
        double x = -1, y = -1;
        const bool crosses = engine.SegmentCrossing(x, y, row.a[0], row.a[1], row.a[2], row.a[3], row.b[0],
                                                    row.b[1], row.b[2], row.b[3]);
        EXPECT_EQ(crosses, row.crosses) << row.label;
        // Both must hold: without an expected crossing the row has no point to compare, and
        // without a found one x and y are still the starting -1.
        if (crosses && row.crosses) {
            EXPECT_NEAR(x, row.x, 1e-8) << row.label;
            EXPECT_NEAR(y, row.y, 1e-8) << row.label;
        }
    }
}

// Feeds an infinite and then a NaN coordinate. Both calls must return false and report it through
// the message service, not by an exception.
TEST(SegmentCrossing, NonFiniteValuesShowIntersectFailedAndGiveNoPoint) {
    // The counts below start from zero, so messages recorded by earlier tests have to go first.
    platform::ClearRecordedMessages();
    Tintersect engine;
    double x = 7, y = 7;
    const long double huge = std::numeric_limits<long double>::infinity();
    EXPECT_FALSE(engine.SegmentCrossing(x, y, 0, 0, huge, 10, 0, 10, 10, 0));
    // x still holds the 7 it was given: a failed call does not write a half-computed result to its
    // output.
    EXPECT_EQ(x, 7);
    // ASSERT rather than EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "intersect failed");
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_FALSE(engine.SegmentCrossing(x, y, 0, 0, 10, 10, 0, nan, 10, 0));
    // The count rises from 1 to 2, so the engine repeats the message for each failing call instead
    // of showing it once.
    EXPECT_EQ(platform::RecordedMessages().size(), 2u);
}

// Runs whole files through IntersectFile and compares the written shapes, the vertex flags and the
// recorded crossings. Each row is a small drawing that isolates one rule.
TEST_F(IntersectFileTest, PutsAKeepVertexAtEveryCrossing) {
    struct Row {
        const char* label;
        std::vector<ShapeRow> source;
        std::vector<std::string> expected;
        // One list per object and one number per vertex. In these rows 16 sits on line ends and on
        // crossings, and 0 on ordinary vertices between them.
        std::vector<std::vector<int>> flags; // not checked when empty
        // Compared index by index, so the order matters as well as the points. Vertices gained by
        // joining loose ends are not listed here: the row that gains 5 0 as a foot expects no
        // crossing.
        std::vector<TxyRec> crossings;
        bool touch = false;
        double extension = 0;
        // Combined into the flag of inserted crossings only: with 32 the crossing reads 48, which
        // is 16 + 32, while the line ends stay 16.
        uint8_t insert = 0;
        int32_t looseEnds = 0;
    };
    // Some rows change coordinates even without a crossing. Output is rounded to five decimals, so
    // 0.123456 becomes 0.12346 and 0.000004 becomes 0, and a ring gets its first point again as
    // its last. In the figure of eight the first and third segments meet at 5 5, so the one line
    // gains that vertex twice while the crossing is recorded once.
    const std::vector<Row> rows = {
        {"an X: each line gains the crossing",
         {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}},
         {"0 0, 5 5, 10 10", "0 10, 5 5, 10 0"},
         {{16, 16, 16}, {16, 16, 16}},
         {{5, 5}}},
        {"the crossing flag carries the insert bits",
         {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}},
         {"0 0, 5 5, 10 10", "0 10, 5 5, 10 0"},
         {{16, 48, 16}, {16, 48, 16}},
         {{5, 5}},
         false,
         0,
         32},
        {"a T: the line ended on gains the end",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 0, 5 5"}},
         {"0 0, 5 0, 10 0", "5 0, 5 5"},
         {{16, 16, 16}, {16, 16}},
         {{5, 0}}},
        {"an end on another line's vertex: nothing inserted, the vertex keep-marked",
         {{ObjectLine, "0 0, 5 0, 10 0"}, {ObjectLine, "5 0, 5 5"}},
         {"0 0, 5 0, 10 0", "5 0, 5 5"},
         {{16, 16, 16}, {16, 16}},
         {}},
        {"a figure of eight gets the crossing on both passes",
         {{ObjectLine, "0 0, 10 10, 10 0, 0 10"}},
         {"0 0, 5 5, 10 10, 10 0, 5 5, 0 10"},
         {{16, 16, 0, 0, 16, 16}},
         {{5, 5}}},
        {"a ring's closing segment is not tested against its first, even touching",
         {{ObjectPolygon, "0 0, 0 10, 10 10, 10 0"}},
         {"0 0, 0 10, 10 10, 10 0, 0 0"},
         {{16, 0, 0, 0, 16}},
         {},
         true},
        {"collinear overlapping lines do not cross",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 0, 15 0"}},
         {"0 0, 10 0", "5 0, 15 0"},
         {},
         {}},
        {"bearings within 0.001 are parallel",
         {{ObjectLine, "0 0, 100 0"}, {ObjectLine, "0 -0.05, 100 0.0499"}},
         {"0 0, 100 0", "0 -0.05, 100 0.0499"},
         {},
         {}},
        {"bearings 0.0011 apart cross",
         {{ObjectLine, "0 0, 100 0"}, {ObjectLine, "0 -0.055, 100 0.055"}},
         {"0 0, 50 0, 100 0", "0 -0.055, 50 0, 100 0.055"},
         {},
         {{50, 0}}},
        {"points pass through", {{ObjectPoint, "1 1"}, {ObjectPoint, "2 2"}}, {"1 1", "2 2"}, {}, {}},
        {"line work without crossings is rounded, marked and closed",
         {{ObjectLine, "0.123456 0, 5 3, 10 0.000004"}, {ObjectPolygon, "20 0, 20 10, 30 10, 30 0"}},
         {"0.12346 0, 5 3, 10 0", "20 0, 20 10, 30 10, 30 0, 20 0"},
         {{16, 0, 16}, {16, 0, 0, 0, 16}},
         {}},
        {"all segments at one height",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 0, 15 0"}, {ObjectLine, "20 0, 30 0"}},
         {"0 0, 10 0", "5 0, 15 0", "20 0, 30 0"},
         {},
         {}},
        {"an overshoot shorter than the extension is cut off",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 -1, 5 0.3"}},
         {"0 0, 5 0, 10 0", "5 -1, 5 0"},
         {{16, 16, 16}, {16, 16}},
         {{5, 0}},
         false,
         0.5},
        {"a gap shorter than the extension is closed",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 -1, 5 -0.3"}},
         {"0 0, 5 0, 10 0", "5 -1, 5 0"},
         {},
         {{5, 0}},
         false,
         0.5},
        {"a line shorter than twice the extension keeps two vertices",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 -0.4, 5 0.4"}},
         {"0 0, 5 0, 10 0", "5 0, 5 0.4"},
         {},
         {{5, 0}},
         false,
         0.5},
        {"a loose end near another line's vertex is joined to it",
         {{ObjectLine, "0 0, 10 0, 10 10"}, {ObjectLine, "10.3 -0.3, 15 -0.3"}},
         {"0 0, 10 0, 10 10", "10 0, 10.3 -0.3, 15 -0.3"},
         {{16, 16, 16}, {16, 0, 16}},
         {},
         false,
         0.5,
         0,
         2},
        {"a loose end near a segment's middle is joined to the foot, which the segment gains",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 -0.3, 9 -3"}},
         {"0 0, 5 0, 10 0", "5 0, 5 -0.3, 9 -3"},
         {},
         {},
         false,
         0.5,
         0,
         2},
        {"each loose end of a line is joined to its own nearest line",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "0 5, 10 5"}, {ObjectLine, "3 0.3, 1 1, 1 4, 3 4.7"}},
         {"0 0, 3 0, 10 0", "0 5, 3 5, 10 5", "3 0, 3 0.3, 1 1, 1 4, 3 4.7, 3 5"},
         {},
         {},
         false,
         0.5,
         0,
         2},
        {"a loose end with no outline within reach stays in its place",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "20 5, 30 5"}},
         {"0 0, 10 0", "20 5, 30 5"},
         {},
         {},
         false,
         0.5,
         0,
         2},
        {"without loose-end handling an end that met nothing stays in its place",
         {{ObjectLine, "0 0, 10 0"}, {ObjectLine, "5 -0.3, 9 -3"}},
         {"0 0, 10 0", "5 -0.3, 9 -3"},
         {},
         {},
         false,
         0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string source = files.file("source.dra");
        const std::string target = files.file("target.dra");
        ASSERT_TRUE(WriteShapes(source, row.source));
        Tintersect engine;
        engine.touchAllowed = row.touch;
        // With 0.5, an end at 5 0.3 is cut back to 5 0 and one at 5 -0.3 is drawn out to it. The
        // line from 5 -0.4 to 5 0.4 has both ends within reach of the crossing; only its first end
        // moves, or it would shrink to a single point.
        engine.lineExtension = row.extension;
        engine.insertFlag = row.insert;
        // With mode 2 an end that met nothing gets an extra vertex on the nearest outline, and its
        // old place stays in the line. The end 10.3 -0.3 is about 0.42 from the vertex 10 0,
        // inside the reach of 0.5, and so joins it. With mode 0 the end 5 -0.3 of the line to 9 -3
        // stays: 0.5 further along its own slope climbs only about 0.28, short of the line at
        // height 0.
        engine.looseEndMode = row.looseEnds;
        // ASSERT, because the checks below read the target, and after a failed run that could be
        // the file of the row before.
        ASSERT_TRUE(engine.IntersectFile(source, target));
        ExpectFileShapes(target, row.expected);
        // An empty list means the row makes no statement about flags, not that the flags must be
        // zero.
        if (!row.flags.empty()) {
            EXPECT_EQ(FileFlags(target), row.flags);
        }
        // The sizes must agree before the loop indexes both lists; on a mismatch the found points
        // are printed.
        ASSERT_EQ(engine.crossPoints.size(), row.crossings.size()) << PointsText(engine.crossPoints);
        for (size_t i = 0; i < row.crossings.size(); ++i) {
            EXPECT_NEAR(engine.crossPoints[i].x, row.crossings[i].x, 1e-9);
            EXPECT_NEAR(engine.crossPoints[i].y, row.crossings[i].y, 1e-9);
        }
        // Holds for every row, with or without loose-end handling: the loose-end mark must not
        // reach the written file.
        EXPECT_FALSE(AnyVertexFlagged(target, NodeLooseEnd));
        EXPECT_TRUE(platform::RecordedMessages().empty());
    }
}

TEST_F(EveryKindFileTest, IntersectingKeepsEveryObjectAndItsAttributes) {
    Tintersect engine;
    // Source and target are the same path, so the run has to finish reading a drawing that it then
    // replaces, and the check below reads the result back from that one file.
    ASSERT_TRUE(engine.IntersectFile(source, source));
    ExpectOtherKindsAsBefore(ReadDrawing(source));
    // The road's vertices on the lake's bottom edge are crossings.
    EXPECT_FALSE(engine.crossPoints.empty());
}

// The first file holds an X of its own that meets at 5 5. That point must stay out of the result,
// since both of its lines come from the same file.
TEST_F(IntersectFileTest, ATwoFileRunSeeksOnlyCrossingsBetweenTheFiles) {
    const std::string first = files.file("first.dra");
    const std::string second = files.file("second.dra");
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(WriteShapes(first, {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}}));
    ASSERT_TRUE(WriteShapes(second, {{ObjectLine, "0 2, 10 2"}}));
    Tintersect engine;
    ASSERT_TRUE(engine.IntersectTwoFiles(first, second, target));
    // The level line at height 2 meets y = x at x = 2 and y = 10 - x at x = 8. It gains both
    // points, each diagonal gains one, and the objects of the first file come before those of the
    // second.
    ExpectFileShapes(target, {"0 0, 2 2, 10 10", "0 10, 8 2, 10 0", "0 2, 2 2, 8 2, 10 2"});
    ASSERT_EQ(engine.crossPoints.size(), 2u);
    // The crossings are expected in order from left to right along the level line.
    EXPECT_NEAR(engine.crossPoints[0].x, 2, 1e-9);
    EXPECT_NEAR(engine.crossPoints[1].x, 8, 1e-9);
}

// Reuses one engine for two runs. The box found in the first run stays in force, so in the second
// run only objects that reach into it are intersected; a fresh engine would also put 105 105 into
// the far X.
TEST_F(IntersectFileTest, ALaterRunKeepsTheBoxAndCopiesObjectsOutsideIt) {
    const std::string near = files.file("near.dra");
    const std::string far = files.file("far.dra");
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(WriteShapes(near, {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}}));
    ASSERT_TRUE(WriteShapes(far, {{ObjectLine, "100 100, 110 110"},
                                  {ObjectLine, "100 110, 110 100"},
                                  {ObjectLine, "0 0, 10 10"},
                                  {ObjectLine, "0 10, 10 0"}}));
    Tintersect engine;
    ASSERT_TRUE(engine.IntersectFile(near, target));
    // Taken between the runs, because the second run changes ymin even though it keeps the box.
    const double boxMinY = engine.ymin;
    ASSERT_TRUE(engine.IntersectFile(far, target));
    EXPECT_LT(engine.ymin, boxMinY); // lowered by a further half band
    ExpectFileShapes(target, {"100 100, 110 110", "100 110, 110 100", "0 0, 5 5, 10 10", "0 10, 5 5, 10 0"});
    // Only 5 5 is listed; the X around 105 105 contributes nothing because it was copied, not
    // intersected.
    EXPECT_EQ(engine.crossPoints.size(), 1u);
}

// The target names the source through an extra "./", so comparing the two strings would take them
// for different files. The run must still replace the source properly and leave no merged.dra in
// the work folder.
TEST_F(IntersectFileTest, TheSameFileIsReplacedWhateverItsSpelling) {
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}}));
    Tintersect engine;
    ASSERT_TRUE(engine.IntersectFile(source, files.path() + "./lines.dra"));
    ExpectFileShapes(source, {"0 0, 5 5, 10 10", "0 10, 5 5, 10 0"});
    EXPECT_FALSE(FileIsThere(temp.path() + "intersect/merged.dra"));
}

TEST_F(IntersectFileTest, ACrossingIsRecordedOnceThoughItsPairSharesSeveralBands) {
    // The steep line's segment spans every band; the other line meets it in many of them.
    const std::string source = files.file("steep.dra");
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "5 0, 5 100"}, {ObjectLine, "0 0, 10 100"}}));
    Tintersect engine;
    ASSERT_TRUE(engine.IntersectFile(source, target));
    // The second line follows y = 10x, so it passes x = 5 at height 50. Finding the pair again in
    // another band must add neither a second vertex nor a second record.
    ExpectFileShapes(target, {"5 0, 5 50, 5 100", "0 0, 5 50, 10 100"});
    EXPECT_EQ(engine.crossPoints.size(), 1u);
}

// Goes through failures at both ends of a run, at the final rename and while loading, and checks
// that the files concerned keep their former bytes.
TEST_F(IntersectFileTest, AFailedRunReplacesNothing) {
    const std::string source = files.file("lines.dra");
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 10 10"}, {ObjectLine, "0 10, 10 0"}}));
    const std::string targetBytes = files.write("target.dra", "the old target");
    // Kept for comparing the source after the in-place run, and as the base for the damaged copy
    // further down.
    const std::string sourceBytes = files.read("lines.dra");

    {
        SCOPED_TRACE("a full disk at the rename");
        // Lives only in this block, so the later cases fail for their own reasons and not because
        // of the rename.
        const RenamesFail full;
        Tintersect engine;
        EXPECT_FALSE(engine.IntersectFile(source, target));
        // The in-place run goes through a second engine, so it does not start from whatever state
        // the failed run left behind.
        Tintersect sameFile;
        EXPECT_FALSE(sameFile.IntersectFile(source, source));
    }
    EXPECT_EQ(files.read("target.dra"), "the old target");
    EXPECT_EQ(files.read("lines.dra"), sourceBytes);
    // The two entries are lines.dra and target.dra.
    EXPECT_EQ(platform::FolderEntries(files.path()).size(), 2u) << "no temporary file is left";
    // back() needs a non-empty log, hence the ASSERT ahead of it.
    ASSERT_FALSE(LineToolLogLines().empty());
    EXPECT_NE(LineToolLogLines().back().find("replacing the target"), std::string::npos);

    {
        SCOPED_TRACE("a damaged source");
        // Dropping the last 20 bytes leaves a file that begins like a proper drawing but ends too
        // early.
        const std::string damaged =
            files.write("damaged.dra", sourceBytes.substr(0, sourceBytes.size() - 20));
        Tintersect engine;
        EXPECT_FALSE(engine.IntersectFile(damaged, target));
        EXPECT_FALSE(engine.IntersectFile(damaged, damaged));
        // Even as its own target, a file that cannot be loaded keeps its bytes; writing out
        // whatever could be read would lose the rest for good.
        EXPECT_EQ(files.read("damaged.dra"), sourceBytes.substr(0, sourceBytes.size() - 20));
        EXPECT_EQ(platform::RecordedMessages().back().request.text, "load source failed: " + damaged);
    }
    {
        SCOPED_TRACE("a missing source or second file");
        Tintersect engine;
        EXPECT_FALSE(engine.IntersectFile(files.file("missing.dra"), target));
        Tintersect twoFiles;
        EXPECT_FALSE(twoFiles.IntersectTwoFiles(source, files.file("missing.dra"), target));
    }
    EXPECT_EQ(files.read("target.dra"), "the old target");
}

// Builds 41 level lines at heights 0.5 to 40.5 and one nearly upright line through all of them,
// giving 41 crossings spread evenly over the height. Skipping bands therefore shows directly as a
// smaller number of crossings.
TEST_F(IntersectFileTest, AnAbortSkipsTheRemainingBandsAndStillWritesEveryObject) {
    std::vector<ShapeRow> grid;
    for (int row = 0; row <= 40; ++row)
        grid.push_back({ObjectLine, "-1 " + std::to_string(row) + ".5, 11 " + std::to_string(row) + ".5"});
    grid.push_back({ObjectLine, "5 0, 5.1 41"});
    const std::string source = files.file("grid.dra");
    const std::string target = files.file("target.dra");
    ASSERT_TRUE(WriteShapes(source, grid));
    // The uninterrupted run proves that the grid really has 41 crossings; without it, a low count
    // after the abort could simply come from the drawing.
    Tintersect whole;
    ASSERT_TRUE(whole.IntersectFile(source, files.file("whole.dra")));
    ASSERT_EQ(whole.crossPoints.size(), 41u);

    ASSERT_TRUE(ProgressStart(nullptr, "intersect", 0));
    Tintersect engine;
    {
        EscapeAfterPolls escape(5);
        // An aborted run still returns true, so a caller cannot tell from the result alone that
        // crossings were left out.
        EXPECT_TRUE(engine.IntersectFile(source, target));
    }
    // Fewer than 41 shows that the abort took effect, and more than none that it came after some
    // bands were done.
    EXPECT_LT(engine.crossPoints.size(), 41u);
    EXPECT_GT(engine.crossPoints.size(), 0u);
    // All 42 lines are written, including those in the bands that were skipped.
    EXPECT_EQ(ReadDrawing(target).size(), grid.size());
}

namespace {

// Runs a redraw of an object of its own (`SelfIntersectObject` on a second engine) each time the
// progress window handles pending messages, but never inside itself.
class RedrawDuringRun : public QObject {
public:
    // Puts the first event in the queue; from then on each handled event posts its successor.
    RedrawDuringRun() { Post(); }
    std::vector<std::string> results;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // The redraw may itself handle pending messages and arrive here again. The nested call
        // then does no redraw and only posts the next event, which keeps the chain alive without
        // recursion.
        if (!m_busy) {
            m_busy = true;
            // The object is built anew each time, because the intersection changes it in place and
            // a second pass would start from the crossed version.
            gobRecPtr eight = ObjectFromText(ObjectLine, "0 0, 10 10, 10 0, 0 10");
            Tintersect redraw;
            redraw.SelfIntersectObject(eight.get());
            results.push_back(VertexText(*eight));
            m_busy = false;
        }
        Post();
        return true;
    }

private:
    // postEvent takes ownership of the event, so nothing here deletes it. An event still waiting
    // when this object is destroyed is dropped by Qt, which ends the chain.
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool m_busy = false;
};

} // namespace

TEST_F(IntersectFileTest, ARedrawInsideARunWorksInItsOwnFolders) {
    // A loose end joined to another line's edge makes the run close loose ends and intersect
    // again, with work files open while the redraws run.
    const std::string source = files.file("lines.dra");
    ASSERT_TRUE(WriteShapes(source, {{ObjectLine, "0 0, 10 0"},
                                     {ObjectLine, "5 -0.3, 9 -3"},
                                     {ObjectLine, "0 10, 10 20"},
                                     {ObjectLine, "0 20, 10 10"}}));
    // Both runs must have equal settings, or comparing their files would say nothing about the
    // redraws. The end 5 -0.3 lies 0.3 from the first line, within the reach of 0.5.
    auto settle = [](Tintersect& engine) {
        engine.lineExtension = 0.5;
        engine.looseEndMode = 2;
    };
    // The reference run: no redraw object exists yet, so nothing works alongside it.
    Tintersect quiet;
    settle(quiet);
    ASSERT_TRUE(quiet.IntersectFile(source, files.file("quiet.dra")));

    ASSERT_TRUE(ProgressStart(nullptr, "intersect", 0));
    // Created after the progress window has started and before the run, so its first event is
    // already waiting when the run handles messages.
    RedrawDuringRun redraws;
    Tintersect engine;
    settle(engine);
    ASSERT_TRUE(engine.IntersectFile(source, files.file("busy.dra")));
    ProgressClose();

    // Without at least one redraw the loop below would pass without checking anything.
    ASSERT_FALSE(redraws.results.empty());
    for (const std::string& result : redraws.results)
        EXPECT_EQ(result, "0 0, 5 5, 10 10, 10 0, 5 5, 0 10");
    // The files must agree byte for byte, so a redraw that touched the work files of the outer run
    // would show up here.
    EXPECT_EQ(files.read("busy.dra"), files.read("quiet.dra"));
    // The first line has gained the foot 5 0, which proves that loose-end closing took place and
    // that the two files are not equal merely because neither run did it.
    EXPECT_EQ(FileShapes(files.file("busy.dra"))[0], "0 0, 5 0, 10 0");
    EXPECT_TRUE(LineToolLogLines().empty());
}

namespace {

// Seeded line sets for the comparison with GEOS noding: lines of 2 to 5 vertices whose
// crossings are clear of near-parallel pairs, of segment ends (1e-3) and of the line itself.
struct Segment {
    double ax, ay, bx, by;
};

// Equals the product of both lengths and the sine of the angle from u to v: zero for parallel
// vectors, with a sign that depends on their order.
double Cross(double ux, double uy, double vx, double vy) {
    return ux * vy - uy * vx;
}

double PointSegmentDistance(double px, double py, const Segment& s) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double length2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular as a fraction of the segment. A segment of zero
    // length would divide by zero, so its start point is used instead.
    double t = length2 > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / length2 : 0;
    // Beyond an end the nearest point is the end itself. For the point 12 3 and the segment 0 0 to
    // 10 0, t is 1.2 and becomes 1, and the distance is that to 10 0, about 3.61.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.ax + t * dx), py - (s.ay + t * dy));
}

// False when the pair would be a case the engine's own tolerances decide.
bool ClearPair(const Segment& s, const Segment& t, bool mayCross) {
    const double ux = s.bx - s.ax, uy = s.by - s.ay, vx = t.bx - t.ax, vy = t.by - t.ay;
    const double denominator = Cross(ux, uy, vx, vy);
    // For two segments that do not cross, the shortest distance always starts at an end of one of
    // them, so these four values are enough.
    const double gap = std::min({PointSegmentDistance(s.ax, s.ay, t), PointSegmentDistance(s.bx, s.by, t),
                                 PointSegmentDistance(t.ax, t.ay, s), PointSegmentDistance(t.bx, t.by, s)});
    // Nearly parallel pairs skip the division and are judged by the gap alone; if they overlap,
    // the gap is 0 and the pair is refused.
    if (std::fabs(denominator) > 1e-12) {
        // along is the fraction of s, and across that of t, at which the two lines meet. For 0 0
        // to 10 10 and 0 10 to 10 0 the denominator is -200 and both numerators are -100, so both
        // fractions are 0.5.
        const double along = Cross(t.ax - s.ax, t.ay - s.ay, vx, vy) / denominator;
        const double across = Cross(t.ax - s.ax, t.ay - s.ay, ux, uy) / denominator;
        if (along > 0 && along < 1 && across > 0 && across < 1) {
            // The quotient is the sine of the angle; rounding can push it just past 1, where asin
            // would give NaN, hence the clamp.
            const double angle = std::fabs(
                std::asin(std::clamp(denominator / (std::hypot(ux, uy) * std::hypot(vx, vy)), -1.0, 1.0)));
            const double x = s.ax + along * ux, y = s.ay + along * uy;
            const double nearestEnd =
                std::min({std::hypot(x - s.ax, y - s.ay), std::hypot(x - s.bx, y - s.by),
                          std::hypot(x - t.ax, y - t.ay), std::hypot(x - t.bx, y - t.by)});
            // The angle limit of 0.01 is ten times the bearing difference of about 0.001 below
            // which the engine takes lines as parallel, so no accepted crossing depends on that
            // limit.
            return mayCross && angle > 0.01 && nearestEnd > 1e-3;
        }
    }
    return gap > 1e-3;
}

// Draws random lines and keeps only those that ClearPair accepts against themselves and all
// earlier ones, until count is reached. A refused line is dropped whole and a new one drawn. The
// generator is fixed by the standard but the distributions are not, so another standard library
// may produce other lines from the same seed.
std::vector<Txyvalues> SeededLines(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(0, 1000), step(-300, 300);
    std::uniform_int_distribution<int> vertices(2, 5);
    std::vector<Txyvalues> lines;
    std::vector<std::vector<Segment>> accepted;
    while (static_cast<int>(lines.size()) < count) {
        // Coordinates are rounded to hundredths before any check, so the lines are judged exactly
        // as they are returned.
        Txyvalues line{{std::round(place(random) * 100) / 100, std::round(place(random) * 100) / 100}};
        const int n = vertices(random);
        for (int i = 1; i < n; ++i)
            line.push_back({std::round((line.back().x + step(random)) * 100) / 100,
                            std::round((line.back().y + step(random)) * 100) / 100});
        std::vector<Segment> own;
        for (size_t i = 0; i + 1 < line.size(); ++i)
            own.push_back({line[i].x, line[i].y, line[i + 1].x, line[i + 1].y});
        bool clear = true;
        // Segments of the same line are compared from i + 2 on, because neighbours share a vertex:
        // their gap is 0 and ClearPair would refuse every line with a bend.
        for (size_t i = 0; clear && i < own.size(); ++i) {
            for (size_t j = i + 2; clear && j < own.size(); ++j)
                clear = ClearPair(own[i], own[j], false);
            // A line folding back on itself would overlap its own segment.
            if (clear && i + 1 < own.size()) {
                const Segment& a = own[i];
                const Segment& b = own[i + 1];
                // The sine of the turn between neighbours, without its sign. It is near 0 both for
                // folding back and for running straight on, so both are refused. A segment of zero
                // length gives NaN, which fails the comparison too.
                const double turn =
                    std::fabs(Cross(a.bx - a.ax, a.by - a.ay, b.bx - b.ax, b.by - b.ay)) /
                    (std::hypot(a.bx - a.ax, a.by - a.ay) * std::hypot(b.bx - b.ax, b.by - b.ay));
                clear = turn > 0.01;
            }
            for (const auto& other : accepted)
                for (size_t k = 0; clear && k < other.size(); ++k)
                    clear = ClearPair(own[i], other[k], true);
        }
        if (clear) {
            lines.push_back(line);
            accepted.push_back(own);
        }
    }
    return lines;
}

// Adds the few GEOS operations the comparison needs. New geometries go through Own, so the
// returned Ptr holds them.
class GeosNoding : public testsupport::Geos {
public:
    Ptr Node(const GEOSGeometry* g) const { return Own(GEOSNode_r(Handle(), g)); }
    Ptr Intersection(const GEOSGeometry* a, const GEOSGeometry* b) const {
        return Own(GEOSIntersection_r(Handle(), a, b));
    }
    // Returns the distance along the line to its point nearest the given one, which serves as a
    // sort key for points on the line.
    double Project(const GEOSGeometry* line, const GEOSGeometry* point) const {
        return GEOSProject_r(Handle(), line, point);
    }
    // Every coordinate of the geometry's parts.
    std::vector<TxyRec> Coordinates(const GEOSGeometry* g) const {
        std::vector<TxyRec> points;
        for (int part = 0; part < GEOSGetNumGeometries_r(Handle(), g); ++part) {
            // The part still belongs to g, as does the sequence taken from it, so neither is
            // wrapped in Own; a second owner would free them twice.
            const GEOSGeometry* piece = GEOSGetGeometryN_r(Handle(), g, part);
            const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(Handle(), piece);
            unsigned size = 0;
            GEOSCoordSeq_getSize_r(Handle(), sequence, &size);
            for (unsigned i = 0; i < size; ++i) {
                TxyRec p;
                GEOSCoordSeq_getXY_r(Handle(), sequence, i, &p.x, &p.y);
                points.push_back(p);
            }
        }
        return points;
    }
};

// Compares each axis by itself and includes the limit, so the accepted region is a square rather
// than a circle.
bool Near(const TxyRec& a, const TxyRec& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

} // namespace

// Checks the engine against an independent implementation in three steps: the same set of
// crossings, the same stored vertex in the lines that meet there, and the same order of new
// vertices along each line.
TEST_F(IntersectFileTest, CrossingsAgreeWithGeosNoding) {
    constexpr double Agreement = 2e-5;
    for (const unsigned seed : {11u, 29u, 47u}) {
        SCOPED_TRACE(seed);
        const std::string source = files.file("seeded.dra");
        const std::string target = files.file("noded.dra");
        {
            std::vector<gobRecPtr> objects;
            for (const Txyvalues& line : SeededLines(seed, 60))
                objects.push_back(ObjectOfChain(ObjectLine, line));
            ASSERT_TRUE(WriteDrawing(source, objects));
        }
        // GEOS gets the coordinates as the file holds them.
        TpolyXyValues lines;
        for (const gobRecPtr& obj : ReadDrawing(source))
            lines.push_back(VertexChain(*obj));
        Tintersect engine;
        ASSERT_TRUE(engine.IntersectFile(source, target));

        GeosNoding geos;
        const auto all = geos.Read(LinesWkt(lines));
        const auto geosNoded = geos.Node(all.get());
        // The points that noding added to the input. Each crossing comes back from GEOS as the end
        // of several pieces, so repeats are filtered out as well as the lines' own vertices.
        std::vector<TxyRec> added;
        for (const TxyRec& p : geos.Coordinates(geosNoded.get())) {
            const bool original = std::any_of(lines.begin(), lines.end(), [&](const Txyvalues& line) {
                return std::any_of(line.begin(), line.end(),
                                   [&](const TxyRec& v) { return Near(v, p, 1e-9); });
            });
            const bool seen =
                std::any_of(added.begin(), added.end(), [&](const TxyRec& q) { return Near(q, p, 1e-9); });
            if (!original && !seen)
                added.push_back(p);
        }
        // Keeps the test meaningful: a seed that produced few crossings would pass without proving
        // much.
        ASSERT_GT(added.size(), 50u);
        ASSERT_EQ(engine.crossPoints.size(), added.size());
        // Each GEOS node can be claimed once. Together with the equal counts this makes the match
        // one to one, so neither an extra crossing nor an overlooked one can hide behind a close
        // neighbour.
        std::vector<bool> matched(added.size(), false);
        for (const TxyRec& ours : engine.crossPoints) {
            size_t k = 0;
            while (k < added.size() && (matched[k] || !Near(ours, added[k], Agreement)))
                ++k;
            ASSERT_LT(k, added.size()) << "no GEOS node at " << ours.x << " " << ours.y;
            matched[k] = true;
        }

        // The lines through a crossing share its vertex exactly.
        const std::vector<gobRecPtr> noded = ReadDrawing(target);
        for (const TxyRec& crossing : engine.crossPoints) {
            for (const gobRecPtr& obj : noded) {
                for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
                    const TxyRec p{static_cast<double>(v->x), static_cast<double>(v->y)};
                    // The window of 1e-4 is wider than the agreement with GEOS, so a vertex that
                    // is slightly off is still picked up and then fails the exact comparison. It
                    // stays below the 1e-3 that ClearPair keeps between a crossing and the ends of
                    // its two segments.
                    if (Near(p, crossing, 1e-4)) {
                        // The crossing goes through Real48 first, so both sides have lost the same
                        // digits and can be compared for equality.
                        EXPECT_EQ(p.x, static_cast<double>(Real48(crossing.x)));
                        EXPECT_EQ(p.y, static_cast<double>(Real48(crossing.y)));
                    }
                }
            }
        }

        // Each line's new vertices, in order, are GEOS's crossings with the other lines sorted
        // along it.
        const std::vector<gobRecPtr> result = ReadDrawing(target);
        // The loop pairs lines[i] with result[i], which relies on the engine keeping both the
        // number and the order of the objects.
        ASSERT_EQ(result.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            TpolyXyValues others = lines;
            // The line itself has to go: intersected with itself it would give back its whole
            // length instead of points.
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
            const auto line = geos.Read(LinesWkt({lines[i]}));
            const auto rest = geos.Read(LinesWkt(others));
            const auto crossings = geos.Intersection(line.get(), rest.get());
            std::vector<std::pair<double, TxyRec>> along;
            for (const TxyRec& p : geos.Coordinates(crossings.get())) {
                // The text form has only six decimals, which is enough to place the point along
                // the line; the comparison further down uses p in full precision.
                const auto point =
                    geos.Read("POINT (" + std::to_string(p.x) + " " + std::to_string(p.y) + ")");
                along.push_back({geos.Project(line.get(), point.get()), p});
            }
            // Sorts by distance alone, since GEOS does not return the points in the order in which
            // the line meets them.
            std::sort(along.begin(), along.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<TxyRec> inserted;
            // Starts at the second vertex and stops before the last, because line ends carry the
            // keep mark too and would be counted as crossings.
            for (const gobNodeRec* v = result[i]->first->next.get(); v != nullptr && v->next != nullptr;
                 v = v->next.get()) {
                // Among the inner vertices the mark separates inserted crossings from the line's
                // original bends, which carry no keep mark.
                if ((v->flag & NodeKeep) != 0)
                    inserted.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
            }
            ASSERT_EQ(inserted.size(), along.size()) << "line " << i;
            for (size_t k = 0; k < inserted.size(); ++k)
                EXPECT_TRUE(Near(inserted[k], along[k].second, Agreement))
                    << "line " << i << " vertex " << k << ": " << inserted[k].x << " " << inserted[k].y;
        }
    }
}
