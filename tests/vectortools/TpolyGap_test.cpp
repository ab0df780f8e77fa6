// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyGap.h"

#include "tests/vectortools/VectorFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Checks how dangling line ends are joined across a gap: the distance limit, the angle limit,
// which candidate wins, and the merging of joined lines into one. Lines are built as objects,
// written to lines.dra in the temporary folder and loaded into a TpolyGap, so the tests go through
// the file reader as well. JoinDangles appends its links behind the loaded ones, so the link count
// taken before the call marks where the joins begin.
class LineGapJoining : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // The links the gap closer added: two vertices from one dangling end to another.
    std::vector<std::pair<int32_t, int32_t>> JoinsOf(const std::vector<gobRecPtr>& lines, double distance,
                                                     double angle) {
        // The file name is fixed, so a later row of a test replaces the lines of the row before.
        WriteObjects(File("lines.dra"), lines);
        TpolyGap gaps;
        EXPECT_TRUE(gaps.LoadLines(File("lines.dra")));
        const size_t before = gaps.Links.size();
        gaps.JoinDangles(distance, angle);
        std::vector<std::pair<int32_t, int32_t>> joins;
        for (size_t link = before; link < gaps.Links.size(); ++link)
            joins.emplace_back(gaps.Links[link].startNode, gaps.Links[link].endNode);
        for (const cellNodeRec& node : gaps.Nodes)
            EXPECT_NE(node.kind, 4) << "the run's mark is taken off every node";
        return joins;
    }
    // The node at the place.
    static int32_t NodeAt(const TpolyGap& gaps, double x, double y) {
        // Coordinates are compared within 1e-9, not for equality. A result of -1 means no node
        // lies there, so callers rule that out before they use the index.
        for (size_t node = 0; node < gaps.Nodes.size(); ++node)
            if (std::fabs(gaps.Nodes[node].x - x) < 1e-9 && std::fabs(gaps.Nodes[node].y - y) < 1e-9)
                return static_cast<int32_t>(node);
        return -1;
    }
};

TEST_F(LineGapJoining, EndsJoinWithinTheDistanceAndAngleFromBothSides) {
    struct Row {
        const char* label;
        const char* second; // the first line runs from (0, 0) to (10, 0)
        double distance, angle;
        size_t joins;
    };
    // 0.5 sideways over 0.866 along: the line between the ends is 30 degrees off both lines.
    const Row rows[] = {
        {"collinear, 0.5 apart", "10.5 0, 20.5 0", 1, 10, 1},
        {"collinear, exactly the distance apart", "11 0, 21 0", 1, 10, 0},
        {"collinear, beyond the distance", "11.2 0, 21.2 0", 1, 10, 0},
        {"30 degrees sideways, angle 10", "10.4330127 0.25, 20.4330127 0.25", 1, 10, 0},
        {"30 degrees sideways, angle 45", "10.4330127 0.25, 20.4330127 0.25", 1, 45, 1},
        {"facing away", "10.5 0, 10.5 10", 1, 10, 0},
    };
    // The distance limit is exclusive: with a limit of 1, ends 0.5 apart join but ends at 10 and
    // 11 do not. The angle has to fit at both ends: in the last row the gap runs straight on from
    // the first line, but the second line leaves it at 90 degrees, so a limit of 10 refuses the
    // join.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        lines.push_back(MakeObject(ObjectLine, "a", "0 0, 10 0"));
        lines.push_back(MakeObject(ObjectLine, "b", row.second));
        EXPECT_EQ(JoinsOf(lines, row.distance, row.angle).size(), row.joins);
    }
}

TEST_F(LineGapJoining, TheNearestThenTheFirstInNodeOrderWinsAndAJoinedEndIsNotUsedAgain) {
    std::vector<gobRecPtr> lines;
    lines.push_back(MakeObject(ObjectLine, "a", "0 0, 10 0"));
    // Two candidates for a's end at equal distance: the one made first is taken.
    lines.push_back(MakeObject(ObjectLine, "b", "10.5 0.1, 20 0.1"));
    // The ends of b and c both lie about 0.51 from a's end and about 11 degrees off its direction,
    // inside the limits of 1 and 30. They are a mere 0.2 from each other, but that gap runs at 90
    // degrees to both lines, so b and c do not join.
    lines.push_back(MakeObject(ObjectLine, "c", "10.5 -0.1, 20 -0.1"));
    WriteObjects(File("lines.dra"), lines);
    TpolyGap gaps;
    ASSERT_TRUE(gaps.LoadLines(File("lines.dra")));
    const size_t before = gaps.Links.size();
    gaps.JoinDangles(1, 30);
    ASSERT_EQ(gaps.Links.size(), before + 1) << "b's end, once joined, joins nothing more";
    const int32_t end = NodeAt(gaps, 10, 0), b = NodeAt(gaps, 10.5, 0.1);
    ASSERT_GE(end, 0);
    ASSERT_GE(b, 0);
    const cellLinkRec& join = gaps.Links[before];
    // Direction counts too: the join starts at a's end and finishes at b's.
    EXPECT_EQ(std::make_pair(join.startNode, join.endNode), std::make_pair(end, b));
}

TEST_F(LineGapJoining, TheRepairActionWritesTheJoinedLinesAsOne) {
    std::vector<gobRecPtr> lines;
    lines.push_back(MakeObject(ObjectLine, "a", "0 0, 10 0"));
    lines.push_back(MakeObject(ObjectLine, "b", "10.5 0, 20 0"));
    lines.push_back(MakeObject(ObjectLine, "far", "0 50, 10 50"));
    WriteObjects(File("lines.dra"), lines);
    TpolyGap gaps;
    ASSERT_TRUE(gaps.LoadLines(File("lines.dra")));
    gaps.JoinDangles(1, 10);
    // The join gives the nodes at x = 10 and x = 10.5 two links apiece, which lets them be
    // dissolved. This has to follow JoinDangles, since before it both are dangling ends.
    gaps.RemoveRedundantNodes();
    ASSERT_TRUE(gaps.WriteLinks(File("out.dra")));
    const std::vector<gobRecPtr> out = ReadObjects(File("out.dra"));
    // One merged line, plus "far", which lies 50 away and finds no partner within 1.
    ASSERT_EQ(out.size(), 2u);
    size_t longest = 0;
    for (const gobRecPtr& line : out)
        longest = std::max(longest, VerticesOf(*line).size());
    EXPECT_EQ(longest, 4u) << "a, the join and b merged across their two-link nodes";
}

} // namespace
