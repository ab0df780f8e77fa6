// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyTidy.h"

#include "base/bbase.h"
#include "tests/support/GeosReference.h"
#include "tests/vectortools/VectorFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using livetest::MakeObject;
using vectortest::Ids;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Checks the clean-up of polygon boundaries that nearly coincide: a side digitised twice becomes
// one, near-identical links are dropped, and a polygon around another gets a hole or not. The
// whole-run tests write a source file, set source and tolerance, run the tidy and read the result
// back from the temporary folder; the duplicate test instead loads links into the cells member and
// calls that step alone. GEOS serves as an independent judge of validity and area.
class PolygonTidying : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    testsupport::Geos geos;
};

// Counts rings from the pen-up flags: the count starts at 1 and grows for a flagged vertex that
// has a successor. The last vertex is left out, so a flag there adds no ring. A polygon without
// vertices also gives 1.
size_t RingCount(const gobRec& polygon) {
    size_t rings = 1;
    for (const gobNodeRec* vertex = polygon.first.get(); vertex != nullptr && vertex->next;
         vertex = vertex->next.get())
        if ((vertex->flag & NodePenUp) != 0)
            ++rings;
    return rings;
}

TEST_F(PolygonTidying, ABoundaryDigitisedTwiceBecomesOneSharedBoundary) {
    std::vector<gobRecPtr> source;
    // B's left side runs 0.05 off A's right side, with a vertex of its own in the middle.
    source.push_back(MakeObject(ObjectPolygon, "A", "0 0, 0 10, 10 10, 10 5, 10 0, 0 0", 3));
    // The two middle vertices are 0.05 apart across and 0.02 along, about 0.054 in all, well
    // inside the tolerance of 0.2 set below.
    source.push_back(
        MakeObject(ObjectPolygon, "B", "10.05 0, 10.05 5.02, 10.05 10, 20 10, 20 0, 10.05 0", 4));
    source.push_back(MakeObject(ObjectPoint, "P", "5 5"));
    WriteObjects(File("src.dra"), source);

    TpolyTidy tidy;
    tidy.SetSource(File("src.dra"));
    tidy.SetTolerance(0.2);
    tidy.MakePolygonsFromSource(File("out.dra"));

    const std::vector<gobRecPtr> out = ReadObjects(File("out.dra"));
    std::vector<std::string> ids = Ids(out);
    // Sorted so that the test does not depend on the order in which the polygons are written.
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids, (std::vector<std::string>{"A", "B"})) << "no sliver, no left-over line";
    double total = 0;
    for (const gobRecPtr& polygon : out) {
        EXPECT_EQ(polygon->kind, ObjectPolygon);
        const testsupport::Geos::Ptr shape = geos.Polygon({VerticesOf(*polygon)});
        ASSERT_TRUE(geos.Valid(shape.get()));
        // B as digitised covers 9.95 by 10, or 99.5. An area of 100 for both shows that A's side
        // at x = 10 is the one kept and B is stretched to it; a side averaged to 10.025 would give
        // 100.25 and 99.75.
        EXPECT_NEAR(geos.Area(shape.get()), 100, 1e-6) << GetObjectString(polygon->id);
        EXPECT_EQ(polygon->styleNumber, GetObjectString(polygon->id) == "A" ? 3 : 4);
        total += geos.Area(shape.get());
    }
    EXPECT_NEAR(total, 200, 1e-6);

    for (const char* stage : {"stage0.dra", "stage1.dra", "stage2.dra"})
        EXPECT_FALSE(FileIsThere(File(stage))) << stage;
    EXPECT_TRUE(tidy.othersPresent);
    EXPECT_EQ(Ids(ReadObjects(File("others.dra"))), (std::vector<std::string>{"P"}))
        << "the point stays behind in the temporary folder";
}

TEST_F(PolygonTidying, LinksWithDifferentVertexCountsAreNeverDuplicates) {
    struct Row {
        const char* label;
        const char* second;
        bool duplicate;
    };
    // The second line of the first row runs backwards, from 10 to 0, so direction plays no part.
    // Its middle vertex is 0.05 off, under the tolerance of 0.2, while the next row's 0.5 is over
    // it. The third row stays within 0.01 but has four vertices against three.
    const Row rows[] = {
        {"same count, within the tolerance", "10 0, 5 0.05, 0 0", true},
        {"same count, too far", "10 0, 5 0.5, 0 0", false},
        {"one vertex more, however close", "10 0, 6 0.01, 4 0.01, 0 0", false},
        {"leaving the nodes at another angle", "0 0, 5 4, 10 0", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        gobRecPtr first = MakeObject(ObjectLine, "i", "0 0, 5 0, 10 0");
        gobRecPtr second = MakeObject(ObjectLine, "j", row.second);
        // The bit is added to the flags already there, and before the moves below leave first and
        // second empty.
        for (gobRec* line : {first.get(), second.get()}) {
            line->first->flag |= 16;
            line->last->flag |= 16;
        }
        lines.push_back(std::move(first));
        lines.push_back(std::move(second));
        WriteObjects(File("links.dra"), lines);
        TpolyTidy tidy;
        tidy.SetTolerance(0.2);
        ASSERT_TRUE(tidy.cells.LoadLines(File("links.dra")));
        ASSERT_EQ(tidy.cells.Links.size(), 2u);
        tidy.RemoveDuplicateLinks();
        // The earlier link of the pair survives. A duplicate keeps its place in Links and is
        // switched off and marked as used.
        EXPECT_EQ(tidy.cells.Links[0].active, 1);
        EXPECT_EQ(tidy.cells.Links[1].active == 0, row.duplicate);
        EXPECT_EQ(tidy.cells.Links[1].used == 1, row.duplicate);
    }
}

TEST_F(PolygonTidying, WithoutIslandsAPolygonAroundAnotherKeepsOnlyItsOuterRing) {
    for (const bool islands : {true, false}) {
        SCOPED_TRACE(islands ? "islands" : "no islands");
        std::vector<gobRecPtr> source;
        source.push_back(MakeObject(ObjectPolygon, "outer", "0 0, 0 30, 30 30, 30 0, 0 0"));
        source.push_back(MakeObject(ObjectPolygon, "inner", "10 10, 10 20, 20 20, 20 10, 10 10"));
        WriteObjects(File("src.dra"), source);
        TpolyTidy tidy;
        tidy.SetSource(File("src.dra"));
        tidy.islands = islands;
        tidy.SetTolerance(0.1);
        tidy.MakePolygons(File("out.dra"));
        const std::vector<gobRecPtr> out = ReadObjects(File("out.dra"));
        // The inner square is written as a polygon either way; the setting decides whether the
        // outer one carries a second ring for the hole.
        ASSERT_EQ(out.size(), 2u);
        size_t mostRings = 0;
        for (const gobRecPtr& polygon : out) {
            EXPECT_FALSE(GetObjectString(polygon->id).empty()) << "a new id";
            mostRings = std::max(mostRings, RingCount(*polygon));
        }
        EXPECT_EQ(mostRings, islands ? 2u : 1u);
    }
}

} // namespace
