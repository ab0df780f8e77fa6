// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spag2.h"

#include "geometry/ag_Trig.h"
#include "platform/MessageService.h"
#include "tests/geometry/GeosTopology.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// The stages depend on each other: Node cuts the added lines where they meet and leaves the links
// that RemoveDangles then works on, and FormLoops walks whatever links are left. Lines added after
// Node would miss the cutting.
std::unique_ptr<Tspag2> Build(const std::string& lines, bool removeDangles) {
    auto topology = std::make_unique<Tspag2>();
    for (const Txyvalues& line : Chains(lines))
        topology->AddLine(line);
    topology->Node();
    if (removeDangles)
        topology->RemoveDangles();
    topology->FormLoops();
    return topology;
}

// Sorting frees the callers from the order in which the polygons were formed, so they can compare
// with a plain list.
std::vector<double> SortedAreas(const Tspag2& topology) {
    std::vector<double> areas;
    for (const Tloop& polygon : topology.Polygons)
        areas.push_back(polygon.area);
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Line work written as one text: lines separated by ";".
std::string GridLines(int cells, double spacing, double overhang) {
    std::string text;
    const double low = -overhang;
    const double high = cells * spacing + overhang;
    // One horizontal and one vertical line per step, both borders included. With 3 cells, spacing
    // 10 and overhang 2 this gives four of each, running from -2 to 32, so the ends stick out as
    // dangles. With overhang 0 the ends lie on the border lines.
    for (int i = 0; i <= cells; ++i) {
        // std::to_string writes six decimals, so a finer spacing would be rounded in the text.
        const std::string at = std::to_string(i * spacing);
        text += std::to_string(low) + " " + at + ", " + std::to_string(high) + " " + at + ";";
        text += at + " " + std::to_string(low) + ", " + at + " " + std::to_string(high) + ";";
    }
    return text;
}

// The flag goes to Build alone; the expected faces are worked out from the lines only.
struct FaceCase {
    const char* label;
    std::string lines;
    bool removeDangles;
};

// Test names carry the printed row: its label, not its bytes (which hold pointers).
void PrintTo(const FaceCase& row, std::ostream* out) {
    *out << row.label;
}

class TopologyAgainstGeos : public ::testing::TestWithParam<FaceCase> {};

// Faces are paired by rank of area, as the two sides may list them in different orders. Faces of
// equal area can pair up either way, so a row with such ties needs them to agree in orientation
// and hole count too, as the grid cells do.
TEST_P(TopologyAgainstGeos, GivesTheSameFacesAreasAndOrientations) {
    const FaceCase& row = GetParam();
    // The recorder is shared by the whole process; without this, messages from an earlier test
    // would fail the check at the end.
    platform::ClearRecordedMessages();
    auto topology = Build(row.lines, row.removeDangles);
    std::vector<geometrytest::GeosFace> expected = geometrytest::GeosPolygonize(Chains(row.lines));
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.area < b.area; });

    // The loop below indexes the polygons by the expected count, so a difference has to stop the
    // test here.
    ASSERT_EQ(topology->PolygonCount(), static_cast<int32_t>(expected.size())) << row.label;
    // Pointers are sorted instead of the loops themselves, because links and islands refer to the
    // polygons by address.
    std::vector<const Tloop*> polygons;
    for (const Tloop& polygon : topology->Polygons)
        polygons.push_back(&polygon);
    std::sort(polygons.begin(), polygons.end(),
              [](const Tloop* a, const Tloop* b) { return a->area < b->area; });
    for (size_t i = 0; i < expected.size(); ++i) {
        const Tloop& polygon = *polygons[i];
        // The tolerance is relative above an area of 1 and absolute below it: for 3600 it is
        // 3.6e-6, for 0.5 it is 1e-9.
        EXPECT_NEAR(polygon.area, expected[i].area, 1e-9 * std::max(1.0, expected[i].area))
            << row.label << " " << i;
        // A positive signed area means clockwise: 0 0, 0 10, 10 10, 10 0 runs up, right and down.
        EXPECT_EQ(SharedTrig().SignedArea(polygon.chains[0]) > 0, expected[i].clockwise)
            << row.label << " " << i;
        EXPECT_EQ(static_cast<int>(polygon.islands.size()), expected[i].holes) << row.label << " " << i;
        // Island rings are kept clockwise as well; the hole areas make up the difference.
        double holes = 0;
        // Chain 0 is the outer ring and the holes follow. In the nested rings row the 100 by 100
        // ring less the 80 by 80 one leaves 3600, and that second ring less two 20 by 20 holes
        // leaves 5600.
        for (size_t k = 1; k < polygon.chains.size(); ++k) {
            EXPECT_GT(SharedTrig().SignedArea(polygon.chains[k]), 0) << row.label;
            holes += SharedTrig().SignedArea(polygon.chains[k]);
        }
        EXPECT_NEAR(SharedTrig().SignedArea(polygon.chains[0]) - holes, polygon.area,
                    1e-9 * std::max(1.0, polygon.area));
    }
    // The streamed text is evaluated only on failure, when the list has at least one message, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(platform::RecordedMessages().empty())
        << row.label << ": " << platform::RecordedMessages().front().request.text;
}

// The rows differ in how lines meet. The octagon's spokes run between the midpoints of opposite
// sides and all pass through 15 15, giving eight faces around one node. The separate squares have
// no contact, so each must stay a face without holes. Rows with loose ends ask for their removal.
INSTANTIATE_TEST_SUITE_P(
    LineWork, TopologyAgainstGeos,
    ::testing::Values(
        FaceCase{"grid of 3 by 3 cells with overhanging ends", GridLines(3, 10, 2), true},
        FaceCase{"grid of 10 by 10 cells", GridLines(10, 1, 0), false},
        FaceCase{"nested rings",
                 "0 0, 0 100, 100 100, 100 0, 0 0; 10 10, 10 90, 90 90, 90 10, 10 10;"
                 "20 20, 40 20, 40 40, 20 40, 20 20; 60 60, 60 80, 80 80, 80 60, 60 60;"
                 "65 65, 65 70, 70 70, 70 65, 65 65",
                 false},
        FaceCase{"dangles inside and outside a square",
                 "0 0, 0 10, 10 10, 10 0, 0 0; 5 0, 5 4; 10 5, 14 5; 2 10, 2 7, 3 6", true},
        FaceCase{"two squares sharing a side drawn twice",
                 "0 0, 0 10; 0 10, 10 10; 10 10, 10 0; 10 0, 0 0;"
                 "10 0, 10 10; 10 10, 20 10; 20 10, 20 0; 20 0, 10 0",
                 false},
        FaceCase{"overlapping rings", "0 0, 0 10, 10 10, 10 0, 0 0; 5 5, 5 15, 15 15, 15 5, 5 5", false},
        FaceCase{"spokes through one point in an octagon",
                 "10 0, 20 0, 30 10, 30 20, 20 30, 10 30, 0 20, 0 10, 10 0;"
                 "15 0, 15 30; 0 15, 30 15; 5 5, 25 25; 5 25, 25 5",
                 true},
        FaceCase{"separate squares side by side",
                 "0 0, 0 5, 5 5, 5 0, 0 0; 7 0, 7 5, 12 5, 12 0, 7 0; 0 7, 5 7, 5 12, 0 12, 0 7", false}),
    [](const ::testing::TestParamInfo<FaceCase>& info) {
        // Test names may hold no spaces or punctuation, so other characters turn into underscores.
        // Labels must still differ after that, since names within a suite have to be unique.
        std::string name;
        // The cast matters because isalnum is undefined for negative char values.
        for (const char c : std::string(info.param.label))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Tspag2, SharedSideDrawnTwiceIsKeptOnce) {
    auto topology = Build("0 0, 0 10; 0 10, 10 10; 10 10, 10 0; 10 0, 0 0;"
                          "10 0, 10 10; 10 10, 20 10; 20 10, 20 0; 20 0, 10 0",
                          false);
    // Eight lines go in, and the side from 10 0 to 10 10 is among them twice, in opposite
    // directions.
    EXPECT_EQ(topology->NodedLines.size(), 7u);
    EXPECT_EQ(topology->PolygonCount(), 2);
    ASSERT_EQ(topology->Islands.size(), 1u);
    // The walk round the outside of the pair runs against the clock, hence the negative sign,
    // while area holds the plain size of both squares, 200. Nothing surrounds them, so there is no
    // parent.
    EXPECT_LT(topology->Islands[0].signedArea, 0);
    EXPECT_EQ(topology->Islands[0].parent, nullptr);
    EXPECT_DOUBLE_EQ(topology->Islands[0].area, 200);
    // The walk set each polygon on the proper side of every link.
    for (const Tloop& polygon : topology->Polygons)
        for (const int32_t number : polygon.links) {
            // Loops name links from 1 upwards, with the sign giving the direction of travel, which
            // a 0 could not carry. So -3 is Links[2] walked backwards. Polygons are walked
            // clockwise, with their inside on the right, so a link taken backwards has the polygon
            // on its left.
            const Tlink& link = topology->Links[static_cast<size_t>(std::abs(number) - 1)];
            EXPECT_EQ(number > 0 ? link.rightLoop : link.leftLoop, &polygon);
        }
}

TEST(Tspag2, CrossInsideSquareMakesFourPolygonsAndOrdersTheLegs) {
    auto topology = Build("0 0, 0 10, 10 10, 10 0, 0 0; 5 0, 5 10; 0 5, 10 5", false);
    EXPECT_EQ(SortedAreas(*topology), (std::vector<double>{25, 25, 25, 25}));
    // Stays -1 if the crossing got no node, which the assertion below catches before the index is
    // used.
    int32_t centre = -1;
    for (const Tnode& node : topology->Nodes)
        if (node.x == 5 && node.y == 5)
            centre = node.index;
    ASSERT_GE(centre, 0);
    const Tnode& node = topology->Nodes[static_cast<size_t>(centre)];
    ASSERT_EQ(node.LegCount(), 4);
    const double quarter = std::acos(-1.0) / 2;
    // Legs are kept sorted by bearing: 0, a quarter, a half and three quarters of a turn.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(node.legs[static_cast<size_t>(k)].bearing, k * quarter, 1e-12);
    EXPECT_EQ(node.uid, 0);
}

// The second line starts about 0.07 from the end of the first, within the reach of 0.1, so AddLine
// rewrites the stored point to exactly 10 0. That leaves nodes 0 at 0 0, 1 at 10 0 and 2 at 10 10.
TEST(Tspag2, EndShortOfAnotherEndIsSnappedOntoIt) {
    Tspag2 topology;
    topology.AddLine(Chain("0 0, 10 0"));
    const int32_t line = topology.AddLine(Chain("10.05 0.05, 10 10"));
    EXPECT_EQ(topology.InputLines[static_cast<size_t>(line)].front().x, 10);
    EXPECT_EQ(topology.InputLines[static_cast<size_t>(line)].front().y, 0);
    EXPECT_EQ(topology.Nodes.size(), 3u);
    // Beyond 0.1 a point gets a node of its own.
    double x = 10.2;
    double y = 10;
    EXPECT_EQ(topology.FindOrAddNode(x, y), 3);
    // This point lies about 0.022 from node 2, inside the given reach of 0.05, and far outside
    // that of the new node 3.
    EXPECT_EQ(topology.FindNode(10.02, 10.01, 0.05), 2);
}

TEST(Tspag2, SmallSquareInsideBecomesIslandOfLargeOne) {
    auto topology = Build("0 0, 0 10, 10 10, 10 0, 0 0; 4 4, 6 4, 6 6, 4 6, 4 4", false);
    ASSERT_EQ(topology->PolygonCount(), 2);
    // Each separate outline yields an island, so the large square has one too, without a parent.
    ASSERT_EQ(topology->Islands.size(), 2u);
    const Tloop* large = &topology->Polygons[0];
    const Tloop* small = &topology->Polygons[1];
    if (large->area < small->area)
        std::swap(large, small);
    // The area is net of the hole: 100 - 4.
    EXPECT_DOUBLE_EQ(large->area, 96);
    EXPECT_DOUBLE_EQ(small->area, 4);
    ASSERT_EQ(large->islands.size(), 1u);
    EXPECT_EQ(large->chains.size(), 2u);
    EXPECT_DOUBLE_EQ(large->islands[0]->area, 4);
    EXPECT_EQ(large->islands[0]->parent, large);
    // The label avoids the hole.
    EXPECT_EQ(topology->FindPolygon(large->labelX, large->labelY), large->index);
    // A point in the hole belongs to the small polygon, not to the ring around it; outside
    // everything the answer is -1.
    EXPECT_EQ(topology->FindPolygon(5, 5), small->index);
    EXPECT_EQ(topology->FindPolygon(20, 5), -1);
    EXPECT_DOUBLE_EQ(topology->MinX, 0);
    EXPECT_DOUBLE_EQ(topology->MaxY, 10);
}

TEST(Tspag2, RingsNestedThreeDeepHangIntoTheRingAroundThem) {
    // The outer polygon's net area shrinks when the middle ring is hung in; the innermost ring
    // must still go to the middle one.
    auto topology =
        Build("0 0, 0 10, 10 10, 10 0, 0 0; 1 1, 1 9, 9 9, 9 1, 1 1; 4 4, 4 6, 6 6, 6 4, 4 4", false);
    ASSERT_EQ(topology->PolygonCount(), 3);
    // The rings enclose 100, 64 and 4, so the nets are 100 - 64, 64 - 4 and 4. Choosing the parent
    // by net area would take the outer polygon, at 36, for the smallest one around the innermost
    // ring, and give 4, 32 and 64.
    EXPECT_EQ(SortedAreas(*topology), (std::vector<double>{4, 36, 60}));
}

TEST(Tspag2, DanglingLineStaysUntilRemoveDangles) {
    const std::string lines = "0 0, 0 10, 10 10, 10 0, 0 0; 5 0, 5 4";
    Tspag2 kept;
    for (const Txyvalues& line : Chains(lines))
        kept.AddLine(line);
    kept.Node();
    // The closed ring is cut only at 5 0, where the dangle touches it, which makes two pieces; the
    // dangle is the third line and so Links[2].
    EXPECT_EQ(kept.NodedLines.size(), 3u);
    EXPECT_TRUE(kept.Links[2].valid);
    kept.RemoveDangles();
    int valid = 0;
    for (const Tlink& link : kept.Links)
        valid += link.valid ? 1 : 0;
    EXPECT_EQ(valid, 2);
    kept.FormLoops();
    ASSERT_EQ(kept.PolygonCount(), 1);
    EXPECT_DOUBLE_EQ(kept.Polygons[0].area, 100);
    // Without the removal the dangle is walked both ways inside the polygon: the area holds.
    auto withDangle = Build(lines, false);
    ASSERT_EQ(withDangle->PolygonCount(), 1);
    EXPECT_DOUBLE_EQ(withDangle->Polygons[0].area, 100);
    // The two ring pieces count once each and the dangle twice, out and back, so its contributions
    // to the area cancel.
    EXPECT_EQ(withDangle->Polygons[0].links.size(), 4u);
}

// AddLeg returns the position the leg takes in bearing order, so 0.5 goes in front of 1.0 at
// position 0. A duplicate is refused with a negative number, and the 1 inside it keeps even a 0
// apart from a valid position.
TEST(Tspag2, LegsCloserThanAHundredthOfADegreeAreDuplicates) {
    Tnode node;
    EXPECT_EQ(node.AddLeg(0, 1, 1.0), 0);
    EXPECT_EQ(node.AddLeg(1, 1, 0.5), 0);
    EXPECT_EQ(node.AddLeg(2, 1, 1.0 + 0.009 * std::acos(-1.0) / 180), -(1 + 2));
    EXPECT_EQ(node.LegCount(), 2);
    // Negative bearings come round to 0..2pi; one within the tolerance of 0 becomes 0.
    EXPECT_EQ(node.AddLeg(3, 0, -1e-6), 0);
    EXPECT_EQ(node.legs[0].bearing, 0);
    // A quarter turn below 0 becomes three quarters of a turn, about 4.71, and lands behind 0, 0.5
    // and 1.0.
    EXPECT_EQ(node.AddLeg(4, 0, -std::acos(-1.0) / 2), 3);
    EXPECT_NEAR(node.legs[3].bearing, 1.5 * std::acos(-1.0), 1e-12);
}

TEST(Tspag2, OverlappingEndLegsAreReportedAsDuplicates) {
    Tspag2 topology;
    // The noded lines are set by hand and BuildLinks is called directly, so the nodes at their
    // ends have to be entered first. Seen from 0 0, the second line rises by 0.0001 over 20, about
    // 0.0003 degrees from the first, which is within the leg tolerance.
    topology.NodedLines = Chains("0 0, 10 0; 0 0, 20 0.0001; 0 0, 0 10");
    topology.FindOrAddNode(topology.NodedLines[0][0].x, topology.NodedLines[0][0].y);
    double x = 10, y = 0;
    topology.FindOrAddNode(x, y);
    x = 20, y = 0.0001;
    topology.FindOrAddNode(x, y);
    x = 0, y = 10;
    topology.FindOrAddNode(x, y);
    EXPECT_FALSE(topology.BuildLinks());
    EXPECT_EQ(topology.DuplicateNodes, (TiList{0}));
    EXPECT_EQ(topology.DuplicateLinks, (TiList{1}));
    EXPECT_EQ(topology.Nodes[0].LegCount(), 2);
}

// The first and last segments cross at 5 5, but crossings are cut between different lines, not
// within one. The line keeps its two end nodes and encloses nothing.
TEST(Tspag2, SingleSelfCrossingLineIsNotCut) {
    auto topology = Build("0 0, 10 10, 10 0, 0 10", false);
    EXPECT_EQ(topology->NodedLines.size(), 1u);
    EXPECT_EQ(topology->Nodes.size(), 2u);
    EXPECT_EQ(topology->PolygonCount(), 0);
}

TEST(Tcutlist, IgnoresLineEndsAndNearCutsAndKeepsOrder) {
    Tcutlist cuts;
    // Four points make three segments, and a position is the segment number plus the fraction
    // along it, so the line runs from 0 to 3. Cuts at 0.000001 and 2.999999 count as its ends and
    // are dropped.
    cuts.pointCount = 4;
    cuts.Add(1, 0.5, 0, 0);
    cuts.Add(0, 0.25, 0, 0);
    cuts.Add(0, 0.999999, 0, 0); // becomes vertex 1
    cuts.Add(1, 0.500001, 0, 0); // within 1e-5 of 1.5
    cuts.Add(0, 0.000001, 0, 0); // the line's start
    cuts.Add(2, 0.999999, 0, 0); // the line's end
    ASSERT_EQ(cuts.cuts.size(), 3u);
    EXPECT_DOUBLE_EQ(cuts.cuts[0].position, 0.25);
    EXPECT_DOUBLE_EQ(cuts.cuts[1].position, 1);
    EXPECT_DOUBLE_EQ(cuts.cuts[2].position, 1.5);
}

TEST(Tspag2, SeveralCrossingsOnOneSegmentCutItInOrder) {
    auto topology = Build("0 0, 10 0; 2 -1, 2 1; 5 -1, 5 1; 7 -1, 7 1", false);
    std::vector<double> ends;
    // Both ends at 0 picks out the pieces of the horizontal line; the halves of the crossing lines
    // have one end at 1 or -1.
    for (const Txyvalues& line : topology->NodedLines)
        if (line.front().y == 0 && line.back().y == 0) {
            EXPECT_EQ(line.size(), 2u);
            ends.push_back(std::min(line.front().x, line.back().x));
        }
    std::sort(ends.begin(), ends.end());
    // Cuts taken out of order would give overlapping pieces with other lower ends.
    EXPECT_EQ(ends, (std::vector<double>{0, 2, 5, 7}));
}

TEST(Tspag2, LoopTextSplitsAtBars) {
    auto topology = Build("0 0, 0 10, 10 10, 10 0, 0 0", false);
    // The first four bars separate the fields and the last field takes the rest, so a bar inside
    // the address survives and LoopText gives back the same text.
    topology->SetLoopText(0, "wood|Big Wood|s1|x|http://a|b");
    const Tloop& polygon = topology->Polygons[0];
    EXPECT_EQ(polygon.Feature, "wood");
    EXPECT_EQ(polygon.Caption, "Big Wood");
    EXPECT_EQ(polygon.Sid, "s1");
    EXPECT_EQ(polygon.Extra, "x");
    EXPECT_EQ(polygon.Url, "http://a|b");
    EXPECT_EQ(topology->LoopText(0), "wood|Big Wood|s1|x|http://a|b");
}

TEST(Tspag2, PolygonIdsComeFromTheSharedCounterAndNeverRepeat) {
    auto first = Build("0 0, 0 10, 10 10, 10 0, 0 0", false);
    auto second = Build("0 0, 0 10, 10 10, 10 0, 0 0", false);
    // Only the order is checked, not a step of 1, since the counter is shared by all topologies in
    // the process.
    EXPECT_GT(second->Polygons[0].uid, first->Polygons[0].uid);
    EXPECT_EQ(second->Bounds(), second->Polygons[0].uid);
    second->Clear();
    EXPECT_EQ(second->PolygonCount(), 0);
    EXPECT_TRUE(second->Nodes.empty());
    EXPECT_TRUE(second->InputLines.empty());
}

} // namespace
