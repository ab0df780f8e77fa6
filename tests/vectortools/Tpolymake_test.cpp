// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tpolymake.h"

#include "base/bbase.h"
#include "geometry/npPolyCell.h"
#include "platform/MessageService.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/PolygonChecks.h"
#include "vector/nVector.h"

#include <algorithm>
#include <numeric>

namespace {

using livetest::MakeObject;
using vectortest::GeosPolygonArea;
using vectortest::PolygonsOf;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Checks the path from loose lines to polygons, and the saving and trimming of the same kind of
// sources. A test writes objects to a drawing, hands it to a Tpolymake with AddLineFile, calls
// MakePolygons, SaveLines or one of the trims, and compares the file written with expected counts,
// areas or vertices. For the grid, GEOS polygonizes the same lines as a second opinion. The gap
// tests at the end go without Tpolymake: they load a Tpolycell directly and count its active
// links.
class LinesToPolygonsTest : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // Names the lines L1, L2 and so on, and returns the path for AddLineFile or LoadLines. The
    // file name is fixed, so a second call replaces the lines of the first; finish with one set
    // before writing the next.
    std::string Lines(const std::vector<std::string>& lines) {
        std::vector<gobRecPtr> objects;
        for (size_t i = 0; i < lines.size(); ++i)
            objects.push_back(MakeObject(ObjectLine, "L" + std::to_string(i + 1), lines[i]));
        WriteObjects(File("lines.dra"), objects);
        return File("lines.dra");
    }
    // Parses the same line texts into bare coordinates for GEOS, without going through a file. A
    // line is a single chain, so the first ring holds all of it.
    static TpolyXyValues Chains(const std::vector<std::string>& lines) {
        TpolyXyValues chains;
        for (const std::string& line : lines)
            chains.push_back(vectortest::Rings(*ObjectFromText(ObjectLine, line)).front());
        return chains;
    }
};

// Four lines each way crossing with overhangs.
const std::vector<std::string> kGrid = {
    "-5 0, 35 0", "-5 10, 35 10", "-5 20, 35 20", "-5 30, 35 30",
    "0 -5, 0 35", "10 -5, 10 35", "20 -5, 20 35", "30 -5, 30 35",
};

TEST_F(LinesToPolygonsTest, CrossingLinesGiveTheFacesGeosFinds) {
    Tpolymake maker;
    maker.AddLineFile(Lines(kGrid));
    ASSERT_TRUE(maker.MakePolygons(File("cells.dra")));
    const std::vector<gobRecPtr> polygons = PolygonsOf(File("cells.dra"));
    const std::vector<geometrytest::GeosFace> faces = geometrytest::GeosPolygonize(Chains(kGrid));
    // Four lines each way enclose 3 x 3 = 9 cells of 10 by 10. The counts are checked apart from
    // the areas, because equal totals alone would not show a cell that was split or merged.
    ASSERT_EQ(polygons.size(), 9u);
    ASSERT_EQ(faces.size(), polygons.size());
    double ours = 0, theirs = 0;
    for (const gobRecPtr& polygon : polygons) {
        bool valid = false;
        const double area = GeosPolygonArea(*polygon, &valid);
        EXPECT_TRUE(valid);
        EXPECT_NEAR(area, 100, 1e-6);
        ours += area;
    }
    for (const geometrytest::GeosFace& face : faces)
        theirs += face.area;
    // Both sums should come to 900, so the relative allowance is 0.0009 here.
    EXPECT_NEAR(ours, theirs, theirs * 1e-6);
    // The overhangs are no polygons and no lines in the target.
    EXPECT_EQ(ReadObjects(File("cells.dra")).size(), 9u);
}

TEST_F(LinesToPolygonsTest, AnEndThatFallsShortWithinTheSnapIsJoined) {
    // The last side stops at y = 0.2, short of the corner at 0 0. The default snap bridges that;
    // the 0.1 set further down does not.
    const std::vector<std::string> square = {"0 0, 10 0", "10 0, 10 10", "10 10, 0 10", "0 10, 0 0.2"};
    Tpolymake snapping;
    snapping.AddLineFile(Lines(square));
    ASSERT_TRUE(snapping.MakePolygons(File("snapped.dra")));
    const std::vector<gobRecPtr> polygons = PolygonsOf(File("snapped.dra"));
    ASSERT_EQ(polygons.size(), 1u);
    // The full 100 means the closed side reaches the corner itself and does not cut it off.
    EXPECT_NEAR(GeosPolygonArea(*polygons[0]), 100, 1e-6);

    Tpolymake strict;
    strict.snapTolerance = 0.1;
    strict.AddLineFile(Lines(square));
    // With the ring left open there is no polygon to write, so the call reports failure and no
    // target file appears.
    EXPECT_FALSE(strict.MakePolygons(File("open.dra")));
    EXPECT_FALSE(FileIsThere(File("open.dra")));
}

TEST_F(LinesToPolygonsTest, WithoutSourcesNothingIsWritten) {
    Tpolymake maker;
    // An inverted extent, xmin above xmax, is the state before a source has been added.
    EXPECT_GT(maker.xmin, maker.xmax);
    EXPECT_FALSE(maker.MakePolygons(File("polygons.dra")));
    EXPECT_FALSE(maker.SaveLines(File("lines_out.dra")));
    EXPECT_FALSE(FileIsThere(File("polygons.dra")));
    EXPECT_FALSE(FileIsThere(File("lines_out.dra")));
}

TEST_F(LinesToPolygonsTest, SavedLinesAreSplitAtTheirCrossings) {
    Tpolymake maker;
    maker.AddLineFile(Lines({"0 0, 20 0", "10 -10, 10 10"}));
    ASSERT_TRUE(maker.SaveLines(File("split.dra")));
    // The lines cross at 10 0, which cuts both in two: 2 x 2 = 4. They enclose nothing, so saving
    // lines does not depend on finding a polygon.
    EXPECT_EQ(ReadObjects(File("split.dra")).size(), 4u);
}

TEST_F(LinesToPolygonsTest, PreservingPolygonsKeepsSourcePolygonsAndDangles) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPolygon, "field", "0 0, 10 0, 10 10, 0 10, 0 0", 3));
    objects.push_back(MakeObject(ObjectLine, "track", "20 0, 30 5"));
    WriteObjects(File("mixed.dra"), objects);
    Tpolymake maker;
    maker.preservePolygons = true;
    maker.AddLineFile(File("mixed.dra"));
    ASSERT_TRUE(maker.SaveLines(File("kept.dra")));
    const std::vector<gobRecPtr> kept = ReadObjects(File("kept.dra"));
    // The track touches nothing at either end and is kept all the same. The polygon comes first
    // and is still one object with its id, not four loose sides.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->kind, ObjectPolygon);
    EXPECT_EQ(GetObjectString(kept[0]->id), "field");
    EXPECT_EQ(kept[1]->kind, ObjectLine);
}

TEST_F(LinesToPolygonsTest, TrimmingToACellRoundsTheCornerToTheNearestCell) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectLine, "road", "23.4 57.5, 45 80"));
    WriteObjects(File("road.dra"), objects);
    Tpolymake maker;
    maker.writeFrame = false;
    maker.AddLineFile(File("road.dra"));
    // The lower left corner of the sources, 23.4 57.5, is rounded to a multiple of the cell size:
    // 2.34 goes down to 2 and 5.75 up to 6, giving a cell of 20 to 30 by 60 to 70. Rounding up
    // leaves the start of the road, below y = 60, outside the cell.
    ASSERT_TRUE(maker.TrimToCell(File("cell.dra"), 10, 10));
    EXPECT_DOUBLE_EQ(maker.xmin, 20);
    EXPECT_DOUBLE_EQ(maker.ymin, 60);
    EXPECT_DOUBLE_EQ(maker.xmax, 30);
    EXPECT_DOUBLE_EQ(maker.ymax, 70);
    const std::vector<gobRecPtr> pieces = ReadObjects(File("cell.dra"));
    // The road enters the cell at about 25.8 60 and leaves it at about 30 64.4, so one piece
    // remains; with the frame switched off nothing else is written.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_GE(pieces[0]->xmin.ToDouble(), 20 - 1e-9);
    EXPECT_LE(pieces[0]->xmax.ToDouble(), 30 + 1e-9);
    EXPECT_GE(pieces[0]->ymin.ToDouble(), 60 - 1e-9);
    EXPECT_LE(pieces[0]->ymax.ToDouble(), 70 + 1e-9);
}

TEST_F(LinesToPolygonsTest, TrimmingKeepsPointsStrictlyInsideAndPutsTheFrameFirst) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPoint, "edge", "0 5"));
    objects.push_back(MakeObject(ObjectPoint, "inside", "5 5"));
    objects.push_back(MakeObject(ObjectLine, "across", "-5 5, 5 5, 15 5"));
    objects.push_back(MakeObject(ObjectPolygon, "lake", "8 8, 12 8, 12 12, 8 12, 8 8"));
    WriteObjects(File("mixed.dra"), objects);
    Tpolymake maker;
    maker.AddLineFile(File("mixed.dra"));
    maker.SetClipBox(0, 0, 10, 10);
    ASSERT_TRUE(maker.Trim(File("trimmed.dra")));
    const std::vector<gobRecPtr> trimmed = ReadObjects(File("trimmed.dra"));
    // These are the frame, "inside", "across" and "lake". The point "edge" lies on the box's left
    // side, x = 0, and is dropped.
    ASSERT_EQ(trimmed.size(), 4u);
    EXPECT_EQ(geometrytest::VertexText(*trimmed[0]), "0 0, 0 10, 10 10, 10 0, 0 0");
    EXPECT_EQ(geometrytest::VertexFlags(*trimmed[0]), (std::vector<int>{16, 0, 0, 0, 16}));
    EXPECT_EQ(GetObjectString(trimmed[1]->id), "inside");
    EXPECT_EQ(GetObjectString(trimmed[2]->id), "across");
    // The line is cut at x = 0 and x = 10, and its own middle vertex stays between the two new
    // ends.
    EXPECT_EQ(geometrytest::VertexText(*trimmed[2]), "0 5, 5 5, 10 5");
    EXPECT_EQ(GetObjectString(trimmed[3]->id), "lake");
    // The lake runs from 8 to 12 both ways, of which 8 to 10 is inside the box: 2 x 2 = 4.
    EXPECT_NEAR(GeosPolygonArea(*trimmed[3]), 4, 1e-6);
    EXPECT_TRUE(platform::RecordedMessages().empty());

    // A clip box of no width leaves the sources' own extent in force.
    Tpolymake whole;
    whole.writeFrame = false;
    whole.AddLineFile(File("mixed.dra"));
    whole.SetClipBox(3, 0, 3, 10);
    ASSERT_TRUE(whole.Trim(File("whole.dra")));
    // No frame is written this time, so all four objects come from the sources, including "edge",
    // which the first box left out.
    EXPECT_EQ(ReadObjects(File("whole.dra")).size(), 4u);
}

// The gap closer on a network loaded straight into a builder.
class GapClosing : public LinesToPolygonsTest {
protected:
    // Links that are switched off can remain in the list, so its size would count too many.
    int32_t ActiveLinks(const Tpolycell& cells) {
        return static_cast<int32_t>(std::count_if(cells.Links.begin(), cells.Links.end(),
                                                  [](const cellLinkRec& link) { return link.active != 0; }));
    }
};

TEST_F(GapClosing, EndsExactlyTheGapApartJoinButAnEndThatFarFromALineStays) {
    struct Row {
        const char* label;
        std::vector<std::string> lines;
        int32_t activeAfter;
    };
    // The limits differ when the distance is exactly the gap of 2: end to end it is closed, end to
    // line it is not. In the last row the two upright lines are 1 apart at their lower ends and
    // again at their upper ends, so 3 lines and 2 joins make 5; the first line, though 1 below, is
    // not split.
    const Row rows[] = {
        {"two ends exactly the gap apart are joined", {"0 0, 10 0", "12 0, 20 0"}, 3},
        {"an end exactly the gap from a line is not moved", {"0 0, 10 0", "5 2, 5 10"}, 2},
        // The line is split at the foot and the end joined to it: two pieces and the join.
        {"an end closer than the gap goes onto the line", {"0 0, 10 0", "5 1.5, 5 10"}, 4},
        {"ends joined end to end are not also joined to a line", {"0 0, 10 0", "4 1, 4 10", "5 1, 5 10"}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Tpolycell cells;
        // At 0.001 the tolerance is far below the gap of 2, so it cannot account for the joins by
        // itself.
        cells.Tolerance = 0.001;
        ASSERT_TRUE(cells.LoadLines(Lines(row.lines)));
        CloseLineGaps(cells, 2);
        EXPECT_EQ(ActiveLinks(cells), row.activeAfter);
    }
}

} // namespace
