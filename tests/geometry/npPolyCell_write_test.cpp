// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npPolyCell.h"

#include "geometry/npIntersect.h"
#include "platform/FileSystem.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/geometry/PolyCellTest.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Drives Tpolycell from drawing to drawing: a test builds lines or polygons in memory, writes them
// to a temporary file, loads that with LoadLines, and has WritePolygons turn the closed cells into
// polygons under a mode from 0 to 9. Most checks then read out.dra back and compare areas, senses,
// styles, names and ids. Options are set on the Tpolycell before the call they affect, and label
// sources or pruning come between loading and writing. Some tests also look at Links and Cells
// after the write, since the run leaves its marks there. The last two take crossing lines, which
// Tintersect must first split at their crossings.
class PolyCellWrite : public PolyCellTest {
protected:
    // The closed ring touches none of the square's lines, so there are two faces: the square less
    // the ring (100 - 4 = 96) and the ring's inside (4).
    std::string RingInSquare() {
        std::vector<gobRecPtr> lines = SquareLines(10);
        lines.push_back(Line("4 4, 4 6, 6 6, 6 4, 4 4"));
        return Write("ring.dra", std::move(lines));
    }
    // Two kept polygons side by side: A (0 0 - 10 10) and B (10 0 - 20 10).
    std::string PolygonPair() {
        // The polygons share the edge x = 10, run downwards by A and upwards by B, which makes
        // them neighbours along one edge.
        std::vector<gobRecPtr> polygons;
        polygons.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "field", "A", 3)));
        polygons.push_back(Kept(Shape(ObjectPolygon, "10 0, 10 10, 20 10, 20 0, 10 0", "wood", "B", 4)));
        return Write("pair.dra", std::move(polygons));
    }
    // Starts at one and adds one for each vertex with NodePenUp. The loop stops short of the last
    // vertex, so a flag there adds nothing: an outline with one hole gives 2.
    static int Parts(const gobRec& object) {
        int parts = 1;
        for (const gobNodeRec* v = object.first.get(); v != nullptr && v != object.last; v = v->next.get())
            parts += (v->flag & NodePenUp) != 0 ? 1 : 0;
        return parts;
    }
    // The sense comes back through the second argument; the area that the call also works out is
    // not needed here.
    static bool Clockwise(const gobRec& object) {
        bool clockwise = false;
        ObjectAreaAndSense(&object, clockwise);
        return clockwise;
    }
    // Table rows share this one path, so a row must read its output before the next row writes.
    std::string out() const { return files.file("out.dra"); }
};

} // namespace

TEST_F(PolyCellWrite, ModesZeroToTwoOnASquare) {
    struct Row {
        int mode;
        // Expected senses in sorted order, false (anticlockwise) before true.
        std::vector<bool> clockwise;
    };
    // Mode 0 writes the square once in each sense, mode 1 only clockwise and mode 2 only
    // anticlockwise.
    const Row rows[] = {{0, {false, true}}, {1, {true}}, {2, {false}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(10))));
        ASSERT_TRUE(cells.WritePolygons(out(), row.mode));
        std::vector<bool> clockwise;
        for (const gobRecPtr& polygon : ReadDrawing(out())) {
            EXPECT_EQ(polygon->kind, ObjectPolygon);
            // The area is 100 for both senses, so it cannot tell them apart; that is why the sense
            // is collected separately.
            EXPECT_NEAR(static_cast<double>(PolygonArea(polygon.get())), 100, 1e-9);
            clockwise.push_back(Clockwise(*polygon));
        }
        // Sorting takes the order of writing out of the comparison, which matters for mode 0 with
        // its two polygons.
        std::sort(clockwise.begin(), clockwise.end());
        EXPECT_EQ(clockwise, row.clockwise);
        EXPECT_EQ(cells.PolygonCount, static_cast<int>(row.clockwise.size()));
    }
}

TEST_F(PolyCellWrite, ToleranceZeroClosesNothingYetAnswersTrue) {
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(10))));
    // Set after loading, so the lines are read with the default tolerance and only the writing
    // meets the zero.
    cells.Tolerance = 0;
    // The result tells that the run went through, not that a polygon was found; PolygonCount has
    // to be asked for that.
    EXPECT_TRUE(cells.WritePolygons(out(), 0));
    EXPECT_EQ(cells.PolygonCount, 0);
    EXPECT_TRUE(ReadDrawing(out()).empty());
}

TEST_F(PolyCellWrite, NoCellsNoFileAndAnUnwritableTargetFails) {
    Tpolycell empty;
    // Loading an empty drawing succeeds, so the refusal comes from WritePolygons, which must not
    // leave an empty output behind.
    ASSERT_TRUE(empty.LoadLines(Write("nothing.dra", {})));
    EXPECT_FALSE(empty.WritePolygons(out(), 3));
    EXPECT_FALSE(platform::StatPath(out()).exists);

    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(10))));
    // The same square gives one polygon in mode 1 elsewhere, so the failure here comes from the
    // target's folder.
    EXPECT_FALSE(cells.WritePolygons(files.file("missing/out.dra"), 1));
}

TEST_F(PolyCellWrite, ModeThreeWritesHolesAndDepthStyles) {
    struct Row {
        bool fourColour;
        // Without four colours the style follows the depth: the outer square takes ForegroundStyle
        // (5), the face inside it BackgroundStyle (7). With four colours both start from
        // FirstStyle (20).
        int squareStyle, ringStyle;
    };
    // Four colours: the square and the ring's face touch nothing but their own outlines.
    const Row rows[] = {{false, 5, 7}, {true, 20, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fourColour);
        Tpolycell cells;
        cells.ForegroundStyle = 5;
        cells.BackgroundStyle = 7;
        cells.FourColour = row.fourColour;
        cells.FirstStyle = 20;
        ASSERT_TRUE(cells.LoadLines(RingInSquare()));
        ASSERT_TRUE(cells.WritePolygons(out(), 3));
        const auto polygons = ReadDrawing(out());
        ASSERT_EQ(polygons.size(), 2u);
        // The order of the two polygons is left open. The square is known by its left edge at 0,
        // where the ring's is at 4, and the other polygon is then the ring.
        const gobRec& square = static_cast<double>(polygons[0]->xmin) == 0 ? *polygons[0] : *polygons[1];
        const gobRec& ring = &square == polygons[0].get() ? *polygons[1] : *polygons[0];
        // Two parts are the outline and one hole, and the hole takes 4 off the area of 100.
        EXPECT_EQ(Parts(square), 2);
        EXPECT_NEAR(static_cast<double>(PolygonArea(&square)), 96, 1e-9);
        EXPECT_EQ(Parts(ring), 1);
        EXPECT_NEAR(static_cast<double>(PolygonArea(&ring)), 4, 1e-9);
        EXPECT_EQ(square.styleNumber, row.squareStyle);
        EXPECT_EQ(ring.styleNumber, row.ringStyle);
        // Without label sources every polygon gets a new id, its name by the label rule.
        EXPECT_EQ(GetObjectString(square.id).substr(0, 1), "P");
        // The lines carry no names, so the polygon's name falls back to its new id.
        EXPECT_EQ(GetObjectString(square.name), GetObjectString(square.id));
    }
}

TEST_F(PolyCellWrite, ModeSixNamesCellsByTheLeastLinkValue) {
    // The line names act as numbers and the cell is named after the smallest: 10 and 20 give "10".
    // A fraction is written with three decimals, and a cell whose links have no value is called
    // "null". The ring's links count as well, so 10, 20 and 5 give "5".
    struct Row {
        const char* label;
        const char* first;
        const char* second;
        const char* ring; // nullptr: no ring
        const char* expected;
    };
    const Row rows[] = {
        {"whole", "10", "20", nullptr, "10"},
        {"fraction", "10.5", "20", nullptr, "10.500"},
        {"unnamed", "", "", nullptr, "null"},
        {"an island lowers it", "10", "20", "5", "5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        // Each line is half of the square, and they meet at 0 0 and 10 10. One cell thus has two
        // links with different values.
        lines.push_back(Line("0 0, 0 10, 10 10", row.first));
        lines.push_back(Line("10 10, 10 0, 0 0", row.second));
        if (row.ring)
            lines.push_back(Line("4 4, 4 6, 6 6, 6 4, 4 4", row.ring));
        Tpolycell cells;
        // Keeps the names: no new ids replace them.
        cells.PairIds = true;
        ASSERT_TRUE(cells.LoadLines(Write("contour.dra", std::move(lines))));
        ASSERT_TRUE(cells.WritePolygons(out(), 6));
        const auto polygons = ReadDrawing(out());
        // Stops the test before the first polygon is taken from an empty list.
        ASSERT_FALSE(polygons.empty());
        EXPECT_EQ(GetObjectString(polygons[0]->name), row.expected);
    }
}

TEST_F(PolyCellWrite, ModeSevenKeepsCutterFacesOutsideEverySource) {
    struct Row {
        const char* cutterName;
        size_t written;
    };
    // The name is matched by case: "cutter" lets the second face through beside the lake, "Cutter"
    // does not.
    const Row rows[] = {{"cutter", 2}, {"Cutter", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cutterName);
        std::vector<gobRecPtr> objects;
        objects.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "lake", "L", 9)));
        objects.push_back(Line("20 0, 20 10, 30 10"));
        // Only this half of the outline has the name; the other half is unnamed, so one such link
        // is enough for the face.
        objects.push_back(Line("30 10, 30 0, 20 0", row.cutterName));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(Write("cut.dra", std::move(objects))));
        ASSERT_TRUE(cells.WritePolygons(out(), 7));
        const auto polygons = ReadDrawing(out());
        ASSERT_EQ(polygons.size(), row.written);
        // The source's own style stays.
        EXPECT_EQ(polygons[0]->styleNumber, 9);
        // The lake ends at x = 10 and the cutter face at 30, so this shows that the source comes
        // first in both rows.
        EXPECT_LT(static_cast<double>(polygons[0]->xmax), 11);
    }
}

TEST_F(PolyCellWrite, ModesEightAndNineTakeSourcesAndDepthStyles) {
    struct Row {
        int mode;
        int outerStyle, innerStyle;
    };
    // The two modes are mirror images: mode 8 gives the outer polygon the foreground style and the
    // inner one the background style, mode 9 the reverse. The sources' own styles 1 and 2 are
    // replaced.
    const Row rows[] = {{8, 5, 7}, {9, 7, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        std::vector<gobRecPtr> polygons;
        polygons.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "outer", "O", 1)));
        polygons.push_back(Kept(Shape(ObjectPolygon, "4 4, 4 6, 6 6, 6 4, 4 4", "inner", "I", 2)));
        Tpolycell cells;
        cells.ForegroundStyle = 5;
        cells.BackgroundStyle = 7;
        ASSERT_TRUE(cells.LoadLines(Write("nest.dra", std::move(polygons))));
        ASSERT_TRUE(cells.WritePolygons(out(), row.mode));
        const auto written = ReadDrawing(out());
        ASSERT_EQ(written.size(), 2u);
        // The outer polygon starts at x = 0 and the inner at 4, so the check works in either order
        // of writing.
        const bool firstIsOuter = static_cast<double>(written[0]->xmin) == 0;
        EXPECT_EQ(written[firstIsOuter ? 0 : 1]->styleNumber, row.outerStyle);
        EXPECT_EQ(written[firstIsOuter ? 1 : 0]->styleNumber, row.innerStyle);
        // Outlines were detached from their links.
        for (const cellLinkRec& link : cells.Links)
            for (const int32_t side : {link.leftCell, link.rightCell}) {
                // A negative side has no cell. Where a link still names a cell, that cell must
                // have a sense other than 0.
                if (side >= 0) {
                    EXPECT_NE(cells.Cells[static_cast<size_t>(side)].clockwise, 0);
                }
            }
    }
}

TEST_F(PolyCellWrite, ModeFiveGivesNeighboursDifferentStylesAndTheSourcesAttributes) {
    Tpolycell cells;
    // The pair shares an edge, so the colouring may not give both the same style.
    cells.FourColour = true;
    cells.FirstStyle = 30;
    ASSERT_TRUE(cells.LoadLines(PolygonPair()));
    ASSERT_TRUE(cells.WritePolygons(out(), 5));
    const auto polygons = ReadDrawing(out());
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_NE(polygons[0]->styleNumber, polygons[1]->styleNumber);
    std::vector<std::string> ids{GetObjectString(polygons[0]->id), GetObjectString(polygons[1]->id)};
    // Sorted because only the set of ids matters, not which polygon was written first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "B"}));
    // Mode 5 marks no link used.
    for (const cellLinkRec& link : cells.Links)
        EXPECT_EQ(link.used, 0);
}

TEST_F(PolyCellWrite, ModeFourWritesOnlyCellsWithASource) {
    std::vector<gobRecPtr> objects;
    objects.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "field", "A", 3)));
    // The temporary vector lives as long as the loop, and the non-const reference lets each line's
    // ownership move out of it. The second square has lines only, and thus no source.
    for (gobRecPtr& line : SquareLines(10, 30, 0))
        objects.push_back(std::move(line));
    Tpolycell cells;
    // Switched on before loading, as the loaded drawing itself supplies the label source; no
    // LoadLabelSources call follows.
    cells.CollectSources = true;
    ASSERT_TRUE(cells.LoadLines(Write("four.dra", std::move(objects))));
    ASSERT_TRUE(cells.WritePolygons(out(), 4));
    const auto polygons = ReadDrawing(out());
    ASSERT_EQ(polygons.size(), 1u);
    // The label source replaces the depth style.
    EXPECT_EQ(GetObjectString(polygons[0]->id), "A");
    EXPECT_EQ(GetObjectString(polygons[0]->name), "field");
    EXPECT_EQ(polygons[0]->styleNumber, 3);
}

TEST_F(PolyCellWrite, PointSourcesLabelCellsAndUnlabelledOnesWaitForKeepUnlabelled) {
    struct Row {
        bool keepUnlabelled;
        size_t written;
    };
    // One point lies in the first square and none in the second. The second is written only when
    // unlabelled cells are kept.
    const Row rows[] = {{false, 1}, {true, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keepUnlabelled);
        std::vector<gobRecPtr> lines = SquareLines(10);
        for (gobRecPtr& line : SquareLines(10, 30, 0))
            lines.push_back(std::move(line));
        std::vector<gobRecPtr> seeds;
        seeds.push_back(Shape(ObjectPoint, "5 5", "well", "W", 6));
        Tpolycell cells;
        cells.KeepUnlabelled = row.keepUnlabelled;
        ASSERT_TRUE(cells.LoadLines(Write("lines.dra", std::move(lines))));
        // The point is matched to cells of the lines loaded just before, so both loads must
        // precede the write.
        ASSERT_TRUE(cells.LoadLabelSources(Write("seeds.dra", std::move(seeds))));
        ASSERT_TRUE(cells.WritePolygons(out(), 1));
        const auto polygons = ReadDrawing(out());
        ASSERT_EQ(polygons.size(), row.written);
        EXPECT_EQ(cells.PolygonCount, static_cast<int>(row.written));
        EXPECT_EQ(GetObjectString(polygons[0]->name), "well");
        EXPECT_EQ(polygons[0]->styleNumber, 6);
        // The square without a point keeps its links unused.
        EXPECT_EQ(cells.Links[4].used, 0);
        // Each square has four links: 0 to 3 belong to the labelled one, and 4 is the first of the
        // other. The marks are the same in both rows, even when the second square is written.
        EXPECT_EQ(cells.Links[0].used, 1);
    }
}

TEST_F(PolyCellWrite, UnusedLinesAreDanglesDroppedByTheWalkNotPrunedOnes) {
    struct Row {
        bool prune;
        size_t objects;
    };
    // The line from the corner to 5 5 closes no face. Left in place it is dropped by the walk and
    // saved after the polygon, giving two objects; pruned beforehand it is not saved, leaving one.
    const Row rows[] = {{false, 2}, {true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prune);
        std::vector<gobRecPtr> lines = SquareLines(10);
        lines.push_back(Line("0 0, 5 5"));
        Tpolycell cells;
        cells.SaveUnusedLines = true;
        ASSERT_TRUE(cells.LoadLines(Write("dangle.dra", std::move(lines))));
        // Pruning works on the loaded links, so it has to come after LoadLines and before the walk
        // in WritePolygons.
        if (row.prune)
            cells.PruneLinks(false);
        ASSERT_TRUE(cells.WritePolygons(out(), 1));
        const auto objects = ReadDrawing(out());
        ASSERT_EQ(objects.size(), row.objects);
        EXPECT_EQ(objects[0]->kind, ObjectPolygon);
        if (row.objects == 2) {
            EXPECT_EQ(objects[1]->kind, ObjectLine);
            EXPECT_EQ(ShapeMismatch(*objects[1], "0 0, 5 5", 1e-9), "");
        } else {
            EXPECT_EQ(row.objects, 1u);
        }
        // A saved line is not counted as a polygon.
        EXPECT_EQ(cells.PolygonCount, 1);
    }
}

namespace {

// Random segments in a 100 x 100 box, noded by the line intersection engine.
TpolyXyValues RandomSegments(unsigned seed, int count) {
    // The seed fixes the sequence of draws, so a failing seed can be run again.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, 100);
    TpolyXyValues lines;
    // Braced lists are evaluated from left to right, so the four draws go to x, y, x, y in a fixed
    // order.
    for (int i = 0; i < count; ++i)
        lines.push_back({{coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)}});
    return lines;
}

// Gives GEOS the same noded lines that Tpolycell loaded, so both results start from equal input.
TpolyXyValues LinesOfFile(const std::string& path) {
    TpolyXyValues lines;
    for (const gobRecPtr& object : ReadDrawing(path))
        lines.push_back(VertexChain(*object));
    return lines;
}

} // namespace

TEST_F(PolyCellWrite, ModeThreeAgreesWithGeosPolygonize) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<gobRecPtr> lines;
        for (const Txyvalues& chain : RandomSegments(seed, 40))
            lines.push_back(ObjectOfChain(ObjectLine, chain));
        // The raw segments cross anywhere, while both polygonizers expect lines that meet at their
        // ends; the intersection engine makes the second file from the first.
        const std::string raw = Write("raw.dra", std::move(lines));
        const std::string noded = files.file("noded.dra");
        Tintersect engine;
        ASSERT_TRUE(engine.IntersectFile(raw, noded));

        Tpolycell cells;
        cells.Tolerance = 1e-6;
        ASSERT_TRUE(cells.LoadLines(noded));
        ASSERT_TRUE(cells.WritePolygons(out(), 3));
        // The two libraries share no order and no ids, so faces are paired by rank of area and
        // then compared by holes.
        struct Face {
            double area;
            int holes;
        };
        std::vector<Face> ours;
        // Parts counts the outline too, hence one less for the holes.
        for (const gobRecPtr& polygon : ReadDrawing(out()))
            ours.push_back({static_cast<double>(PolygonArea(polygon.get())), Parts(*polygon) - 1});
        std::vector<Face> geos;
        for (const GeosFace& face : GeosPolygonize(LinesOfFile(noded)))
            geos.push_back({face.area, face.holes});
        const auto byArea = [](const Face& a, const Face& b) { return a.area < b.area; };
        std::sort(ours.begin(), ours.end(), byArea);
        std::sort(geos.begin(), geos.end(), byArea);
        ASSERT_EQ(ours.size(), geos.size());
        // Guards against agreement on next to nothing, such as two empty results.
        ASSERT_GT(ours.size(), 5u);
        for (size_t i = 0; i < ours.size(); ++i) {
            // The tolerance is relative: a face of 500 may differ by 0.0005.
            EXPECT_NEAR(ours[i].area, geos[i].area, 1e-6 * geos[i].area) << i;
            EXPECT_EQ(ours[i].holes, geos[i].holes) << i << " area " << geos[i].area;
        }
    }
}

TEST_F(PolyCellWrite, FourColoursOnAGridLeaveNoNeighboursAlike) {
    std::vector<gobRecPtr> lines;
    // Six lines each way, ten apart, make 5 x 5 faces. Each runs 5 beyond the grid, and these
    // overhangs bound no face.
    for (int i = 0; i <= 5; ++i) {
        const std::string at = std::to_string(i * 10);
        lines.push_back(Line("-5 " + at + ", 55 " + at));
        lines.push_back(Line(at + " -5, " + at + " 55"));
    }
    const std::string raw = Write("grid.dra", std::move(lines));
    const std::string noded = files.file("noded.dra");
    Tintersect engine;
    ASSERT_TRUE(engine.IntersectFile(raw, noded));
    Tpolycell cells;
    cells.FourColour = true;
    cells.FirstStyle = 1;
    ASSERT_TRUE(cells.LoadLines(noded));
    ASSERT_TRUE(cells.WritePolygons(out(), 3));
    EXPECT_EQ(cells.PolygonCount, 25);
    int shared = 0;
    for (const cellLinkRec& link : cells.Links) {
        // Leaves out links without a cell on one side and links with the same cell on both, which
        // separate no neighbours.
        if (link.active == 0 || link.leftCell < 0 || link.rightCell < 0 || link.leftCell == link.rightCell)
            continue;
        ++shared;
        EXPECT_NE(cells.Cells[static_cast<size_t>(link.leftCell)].source,
                  cells.Cells[static_cast<size_t>(link.rightCell)].source);
    }
    // Twelve lines of five edges make 60: 40 between two squares and 20 on the border. The border
    // counts because its outer side is a cell as well, though PolygonCount leaves that cell out.
    EXPECT_EQ(shared, 60);
    for (const gobRecPtr& polygon : ReadDrawing(out())) {
        // With FirstStyle at 1, four colours are the styles 1 to 4.
        EXPECT_GE(polygon->styleNumber, 1);
        EXPECT_LE(polygon->styleNumber, 4);
    }
}
