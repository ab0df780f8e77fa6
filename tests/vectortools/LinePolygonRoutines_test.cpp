// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/LinePolygonRoutines.h"

#include "base/bbase.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/PolygonChecks.h"

#include <algorithm>

namespace {

using livetest::MakeObject;
using vectortest::GeosPolygonArea;
using vectortest::Ids;
using vectortest::PolygonsOf;
using vectortest::ReadObjects;
using vectortest::Rings;
using vectortest::WriteObjects;

// Line work is turned into polygons, joined, pruned and tidied here by routines that read one
// vector file and write another. Each test writes a handful of lines through Write, runs a routine
// on them and reads the target back. The layouts are small enough that the number of objects in
// the target, together with their areas or extents, shows which lines were split, joined or
// dropped.
class SharedRoutines : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // The source always has the same path, so a second call in one test would replace the lines of
    // the first.
    std::string Write(const std::vector<gobRecPtr>& objects) {
        WriteObjects(File("source.dra"), objects);
        return File("source.dra");
    }
};

TEST_F(SharedRoutines, ARingWithAHoleGivesAnIslandOnlyWhenIslandsAreSubtracted) {
    std::vector<gobRecPtr> lines;
    // The outer ring encloses 900 and the inner one 100. The spur hangs on the corner at 30 30 and
    // ends free at 40 40, so it bounds no area.
    lines.push_back(MakeObject(ObjectLine, "outer", "0 0, 30 0, 30 30, 0 30, 0 0"));
    lines.push_back(MakeObject(ObjectLine, "inner", "10 10, 20 10, 20 20, 10 20, 10 10"));
    lines.push_back(MakeObject(ObjectLine, "spur", "30 30, 40 40"));
    const std::string source = Write(lines);

    // The import paths' settings: islands subtracted, unused lines not saved.
    ASSERT_TRUE(LinesToPolygons(source, File("islands.dra"), ImportPolygonSettings()));
    const std::vector<gobRecPtr> withIslands = ReadObjects(File("islands.dra"));
    // The two are the frame with its hole and the inner square. The spur would make a third object
    // if unused lines were saved.
    ASSERT_EQ(withIslands.size(), 2u);
    std::vector<double> areas;
    for (const gobRecPtr& polygon : withIslands) {
        ASSERT_EQ(polygon->kind, ObjectPolygon);
        bool valid = false;
        areas.push_back(GeosPolygonArea(*polygon, &valid));
        EXPECT_TRUE(valid);
    }
    std::sort(areas.begin(), areas.end());
    // After sorting, the inner square of 100 comes first and the frame, 900 - 100 = 800, second.
    EXPECT_NEAR(areas[0], 100, 1e-6);
    EXPECT_NEAR(areas[1], 800, 1e-6);

    // The same source with both settings turned round: holes are no longer cut, and leftover lines
    // go into the target.
    TlinesToPolygonsSettings single;
    single.islands = false;
    single.saveUnusedLines = true;
    ASSERT_TRUE(LinesToPolygons(source, File("single.dra"), single));
    // PolygonsOf leaves out the saved spur, so the count covers polygons alone. With no hole cut,
    // the frame has a single ring as well.
    const std::vector<gobRecPtr> rings = PolygonsOf(File("single.dra"));
    ASSERT_EQ(rings.size(), 2u);
    for (const gobRecPtr& polygon : rings)
        EXPECT_EQ(Rings(*polygon).size(), 1u);
    // The spur comes along as a line when unused lines are saved.
    EXPECT_EQ(ReadObjects(File("single.dra")).size(), 3u);
}

TEST_F(SharedRoutines, LinesThatCloseNoAreaWriteNoTarget) {
    std::vector<gobRecPtr> lines;
    // The two lines meet at 10 0 but their other ends stay open, so there is no ring to build. The
    // call must then return false without creating the file.
    lines.push_back(MakeObject(ObjectLine, "a", "0 0, 10 0"));
    lines.push_back(MakeObject(ObjectLine, "b", "10 0, 10 10"));
    EXPECT_FALSE(LinesToPolygons(Write(lines), File("none.dra"), TlinesToPolygonsSettings{}));
    EXPECT_FALSE(FileIsThere(File("none.dra")));
}

TEST_F(SharedRoutines, LinesThroughANodeOfTwoBecomeOneWithTheOldAttributes) {
    std::vector<gobRecPtr> lines;
    // The lines meet at 10 0 and nothing else does, so the node there is redundant. The joined
    // line has three vertices because the shared one is kept once.
    lines.push_back(MakeObject(ObjectLine, "west", "0 0, 10 0", 3));
    lines.push_back(MakeObject(ObjectLine, "east", "10 0, 20 5", 4));
    const std::string source = Write(lines);
    ASSERT_TRUE(RemoveRedundantJunctions(source, File("joined.dra")));
    const std::vector<gobRecPtr> joined = ReadObjects(File("joined.dra"));
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]->count, 3);
    // The old line that starts or ends where the new one starts gives its attributes.
    const bool fromWest = joined[0]->first->x.ToDouble() == 0;
    // The direction of the joined line is left open. If it starts at 0 0 the attributes must be
    // those of "west", and if it starts at 20 5 those of "east".
    EXPECT_EQ(GetObjectString(joined[0]->id), fromWest ? "west" : "east");
    EXPECT_EQ(joined[0]->styleNumber, fromWest ? 3 : 4);
    EXPECT_FALSE(FileIsThere(File("oldlines.dra")));
}

TEST_F(SharedRoutines, OneGenerationOfDanglesGoes) {
    std::vector<gobRecPtr> lines;
    // The spur ties the ring to the node at -5 -5, where both twigs begin. The twigs end free at
    // -10 -5 and -5 -10, so they alone are dangles at the start.
    lines.push_back(MakeObject(ObjectLine, "ring", "0 0, 10 0, 10 10, 0 10, 0 0"));
    lines.push_back(MakeObject(ObjectLine, "spur", "0 0, -5 -5"));
    lines.push_back(MakeObject(ObjectLine, "twig", "-5 -5, -10 -5"));
    lines.push_back(MakeObject(ObjectLine, "twig2", "-5 -5, -5 -10"));
    const std::string source = Write(lines);
    // A single pass is expected: once the twigs are gone the spur has a free end too, but it must
    // not be removed in the same call.
    ASSERT_TRUE(RemoveFirstDangles(source, File("pruned.dra")));
    // The twigs go; the spur was no dangle before them, and the ring stays.
    const std::vector<gobRecPtr> kept = ReadObjects(File("pruned.dra"));
    ASSERT_EQ(kept.size(), 2u);
    // Each twig reaches -10 in x or y, while the spur goes no lower than -5 and the ring stays at
    // 0 or above, so the smaller minimum tells them apart.
    for (const gobRecPtr& line : kept)
        EXPECT_GE(std::min(line->xmin.ToDouble(), line->ymin.ToDouble()), -5) << GetObjectString(line->id);
}

TEST_F(SharedRoutines, TidyingJunctionsSplitsAtCrossingsAndClosesGaps) {
    std::vector<gobRecPtr> lines;
    lines.push_back(MakeObject(ObjectLine, "a", "0 0, 20 0"));
    lines.push_back(MakeObject(ObjectLine, "b", "10 -10, 10 10"));
    lines.push_back(MakeObject(ObjectLine, "c", "22 0, 30 0"));
    const std::string source = Write(lines);
    // Lines a and b cross at 10 0 and fall into two pieces each, which with c makes five. With 0
    // as the last argument the gap before c stays open.
    ASSERT_TRUE(TidyLineJunctions(source, File("tidy.dra"), false, 0.3, 0));
    EXPECT_EQ(ReadObjects(File("tidy.dra")).size(), 5u);
    // The gap is 2 wide, within the 2.5 given here, so it is bridged by a sixth line.
    ASSERT_TRUE(TidyLineJunctions(source, File("closed.dra"), false, 0.3, 2.5));
    // The gap between 20 0 and 22 0 is a line of its own now.
    EXPECT_EQ(ReadObjects(File("closed.dra")).size(), 6u);
}

} // namespace
