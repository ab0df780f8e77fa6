// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npPolyCell.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "tests/geometry/PolyCellTest.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace geometrytest;

namespace {

// Checks how a drawing becomes a network: line ends snap to nodes, pieces between them become
// links, and each link end hangs as an arm on its node, sorted by bearing. It also covers what
// names and ids turn into, the label sources, and the work files a builder keeps while it lives.
// Tolerance, PairIds and CollectSources are set before LoadLines, because loading acts on them. A
// few tests skip loading and build nodes and arms by hand, to control the bearings exactly.
class PolyCellNetwork : public PolyCellTest {};

// Turns each link back into an object and collects the names. Links that cannot be turned back are
// skipped, so the number of names tells how many links a builder can still read.
std::vector<std::string> LinkNames(Tpolycell& cells) {
    std::vector<std::string> names;
    auto record = NewObjectRecord();
    for (size_t link = 0; link < cells.Links.size(); ++link)
        if (cells.LinkToObject(static_cast<int32_t>(link), record.get()))
            names.push_back(GetObjectString(record->name));
    return names;
}

} // namespace

// The sides leave gaps of 0.00005 at the corners. A tolerance of 0.0001 or 0.001 closes them,
// giving 4 nodes; 0 or 0.00001 does not, so all 8 ends stay apart. A positive tolerance is used as
// given, even below the automatic one.
TEST_F(PolyCellNetwork, ToleranceZeroIsAutomaticAndMinusOneIsNone) {
    struct Row {
        const char* label;
        double tolerance;
        double expected;
        size_t nodes;
    };
    // Corners of a square of side 10 drawn 0.00005 apart: within 1/100000 of the extent.
    const Row rows[] = {
        {"automatic", 0, 10.0 / 100000, 4},
        {"none", -1, 0, 8},
        {"too small for the gaps", 0.00001, 0.00001, 8},
        {"explicit", 0.001, 0.001, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        lines.push_back(Line("0 0, 0 10"));
        lines.push_back(Line("0 10.00005, 10 10"));
        lines.push_back(Line("10.00005 10, 10 0"));
        lines.push_back(Line("10 0.00005, 0.00005 0"));
        const std::string path = Write("square.dra", std::move(lines));
        Tpolycell cells;
        cells.Tolerance = row.tolerance;
        ASSERT_TRUE(cells.LoadLines(path));
        // The automatic value is worked out at every load, also when another is asked for. The
        // margin is tight: an extent of 10.00005 would miss it by 5e-10, so the overshoot at the
        // corners must not count.
        EXPECT_NEAR(cells.AutoTolerance, 10.0 / 100000, 1e-12);
        EXPECT_NEAR(cells.Tolerance, row.expected, 1e-12);
        EXPECT_EQ(cells.Nodes.size(), row.nodes);
        EXPECT_EQ(cells.Links.size(), 4u);
    }
}

// The drawing is 10 wide, so the automatic tolerance is 0.0001, and the second line's start at
// 10.00003 0.00002 falls on node 1. The link's own vertex must move there too, or the two lines
// would not quite meet when written.
TEST_F(PolyCellNetwork, SnappedEndsTakeTheFirstNodesPlace) {
    const std::string path = Write("lines.dra", [] {
        std::vector<gobRecPtr> lines;
        lines.push_back(Line("0 0, 10 0"));
        lines.push_back(Line("10.00003 0.00002, 10 10"));
        return lines;
    }());
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_EQ(cells.Nodes.size(), 3u);
    EXPECT_EQ(cells.Links[1].startNode, 1);
    auto record = NewObjectRecord();
    ASSERT_TRUE(cells.LinkToObject(1, record.get()));
    EXPECT_EQ(ShapeMismatch(*record, "10 0, 10 10", 1e-9), "");
    // A node keeps the place of the first link end that made it.
    Real48 x = 10.00001, y = -0.00004;
    EXPECT_EQ(cells.FindOrAddNode(x, y, false), 1);
    EXPECT_EQ(static_cast<double>(x), 10.0);
    EXPECT_EQ(static_cast<double>(y), 0.0);
}

// A link's length is the single of its piece's length as `ObjectLength` measures it, whether
// the builder could sum it in double or had to sum it in extended precision: seeded lines of
// many short, long and nearly vanishing segments, each its own link.
TEST_F(PolyCellNetwork, LinkLengthsAreTheSinglesOfTheirPiecesLengths) {
    std::mt19937 random(21);
    std::uniform_real_distribution<double> step(-1, 1);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<gobRecPtr> lines;
    for (int l = 0; l < 300; ++l) {
        auto line = NewObjectRecord();
        line->kind = ObjectLine;
        double x = l * 1000.0 + 0.001 * pick(random), y = 0;
        const double scale = std::ldexp(1.0, pick(random) - 3);
        // The bound is drawn afresh at each turn, so the number of vertices varies: at least 2,
        // since v of 0 and 1 pass whatever is drawn, and at most 29, as 2 + 9 * 3 is the highest
        // bound.
        for (int v = 0; v < 2 + pick(random) * 3; ++v) {
            AddObjectNode(line.get(), x, y);
            x += pick(random) == 0 ? 1e-8 : std::fabs(step(random)) * scale;
            y += step(random) * scale;
        }
        lines.push_back(std::move(line));
    }
    Tpolycell cells;
    // No snapping, so that the line ends stay put and no length is changed by loading.
    cells.Tolerance = -1;
    ASSERT_TRUE(cells.LoadLines(Write("lengths.dra", std::move(lines))));
    ASSERT_EQ(cells.Links.size(), 300u);
    auto record = NewObjectRecord();
    for (size_t link = 0; link < cells.Links.size(); ++link) {
        ASSERT_TRUE(cells.LinkToObject(static_cast<int32_t>(link), record.get()));
        // Compared for equality, not nearness: both ways of summing must round to the very same
        // single.
        EXPECT_EQ(cells.Links[link].length,
                  static_cast<float>(static_cast<long double>(ObjectLength(record.get()))))
            << link;
    }
}

// A closed link needs two vertices apart from its node, or it encloses nothing. The line there and
// back has one, so it makes no link; the triangle makes one link with the same node at both ends.
TEST_F(PolyCellNetwork, ClosedLinesNeedThreeDistinctPoints) {
    struct Row {
        const char* label;
        const char* line;
        size_t links;
    };
    const Row rows[] = {
        // Drawing files read a line there and back as one segment, so the ends meet by snapping.
        {"A, B, A is dropped", "0 0, 10 0, 0 0.0004", 0},
        {"A, B, C, A closes on one node", "0 0, 10 0, 10 10, 0 0", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        lines.push_back(Line(row.line));
        // Besides being the one extra link counted below, this line stretches the extent to 110
        // and so the automatic tolerance to about 0.0011. The 0.0004 gap in the first row needs
        // that; at an extent of 10 the limit would be 0.0001.
        lines.push_back(Line("100 100, 110 110"));
        const std::string path = Write("closed.dra", std::move(lines));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        ASSERT_EQ(cells.Links.size(), row.links + 1);
        if (row.links == 1) {
            EXPECT_EQ(cells.Links[0].startNode, cells.Links[0].endNode);
            // A closed link still has two ends, so its node holds two arms of the same link.
            EXPECT_EQ(ArmLinks(cells, cells.Links[0].startNode).size(), 2u);
        }
    }
}

// The keep bit alone decides where a line is cut. The vertex at the cut ends one link and starts
// the next, except at a part end, where no link is made across the gap.
TEST_F(PolyCellNetwork, LinesCutAtKeepVerticesAndPartEnds) {
    struct Row {
        const char* label;
        // A function and not a ready record, because records are handed over by moving them, which
        // a const table does not allow.
        gobRecPtr (*make)();
        std::vector<std::string> links;
    };
    const Row rows[] = {
        {"a keep vertex cuts the line",
         [] {
             auto line = Line("0 0, 5 1, 10 0, 15 1, 20 0");
             line->first->next->next->flag |= NodeKeep;
             return line;
         },
         {"0 0, 5 1, 10 0", "10 0, 15 1, 20 0"}},
        {"a kept part end starts the next part afresh",
         [] {
             auto line = Line("0 0, 10 0; 20 0, 30 0");
             // The flagged vertex is 10 0, the last of the first part. The next link must start at
             // 20 0 and not at 10 0.
             line->first->next->flag |= NodeKeep;
             return line;
         },
         {"0 0, 10 0", "20 0, 30 0"}},
        {"a part end without the keep bit runs on",
         [] { return Line("0 0, 10 0; 20 0, 30 0"); },
         {"0 0, 10 0, 20 0, 30 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> objects;
        objects.push_back(row.make());
        const std::string path = Write("cut.dra", std::move(objects));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        ASSERT_EQ(cells.Links.size(), row.links.size());
        auto record = NewObjectRecord();
        for (size_t link = 0; link < row.links.size(); ++link) {
            ASSERT_TRUE(cells.LinkToObject(static_cast<int32_t>(link), record.get()));
            // Coordinates only: a part end inside a piece keeps its pen-up bit.
            std::string text = VertexText(*record);
            for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';'))
                text[at] = ',';
            EXPECT_EQ(text, row.links[link]) << link;
        }
    }
}

// The vertices are compared in both directions, and a match marks the first link instead of adding
// another. The lower value wins: 7 against 3 gives 3, and 7 against 12 stays 7. A second line
// without a number leaves the 7 alone.
TEST_F(PolyCellNetwork, ALineLoadedTwiceIsOneDuplicateLinkWithTheLesserValue) {
    struct Row {
        const char* label;
        const char* second;
        const char* secondName;
        float value;
    };
    const Row rows[] = {
        {"same direction", "0 0, 5 2, 10 0", "3", 3},
        {"opposite direction", "10 0, 5 2, 0 0", "3", 3},
        {"opposite, the first is less", "10 0, 5 2, 0 0", "12", 7},
        {"a name that is no number", "10 0, 5 2, 0 0", "road", 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<gobRecPtr> lines;
        lines.push_back(Line("0 0, 5 2, 10 0", "7"));
        lines.push_back(Line(row.second, row.secondName));
        const std::string path = Write("twice.dra", std::move(lines));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        ASSERT_EQ(cells.Links.size(), 1u);
        EXPECT_EQ(cells.Links[0].duplicate, 1);
        EXPECT_EQ(cells.Links[0].value, row.value);
        // The second line must not hang an arm on the node either, or the node would seem to have
        // a higher degree than it has.
        EXPECT_EQ(ArmLinks(cells, 0).size(), 1u);
    }
}

TEST_F(PolyCellNetwork, APieceTheLinkFileRefusesMakesNoLink) {
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(Write("square.dra", SquareLines(10))));
    // Beyond the extents a drawing-file record holds (hundredths in 32 bits).
    auto piece = Line("0 0, 30000000 0");
    // In hundredths the far end is 3,000,000,000, more than the 2,147,483,647 a signed 32-bit
    // number holds, so the piece cannot be stored.
    cells.AddLink(piece.get(), false, NoLinkValue);
    EXPECT_EQ(cells.Links.size(), 4u);
    // The piece is emptied although it was refused, so its vertices cannot run on into the next
    // one.
    EXPECT_EQ(piece->count, 0);
    // The next good piece takes index 4 and reads back correctly, which shows that the refusal
    // left no gap between the link numbers and the stored pieces.
    auto next = Line("0 0, 5 5");
    cells.AddLink(next.get(), false, NoLinkValue);
    ASSERT_EQ(cells.Links.size(), 5u);
    auto record = NewObjectRecord();
    ASSERT_TRUE(cells.LinkToObject(4, record.get()));
    EXPECT_EQ(ShapeMismatch(*record, "0 0, 5 5", 1e-9), "");
}

// A name that reads as a number becomes the link's value; 1e39 is a number but too large for a
// float, which ends near 3.4e38, so it counts as none. The cutter mark needs the exact word: a
// capital or a trailing blank is enough to miss it.
TEST_F(PolyCellNetwork, NamesGiveValuesAndCutters) {
    struct Row {
        const char* name;
        float value;
        bool cutter;
    };
    const Row rows[] = {
        {"12.5", 12.5f, false},        {"", NoLinkValue, false},       {"1e39", NoLinkValue, false},
        {"cutter", NoLinkValue, true}, {"Cutter", NoLinkValue, false}, {"cutter ", NoLinkValue, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<gobRecPtr> lines;
        lines.push_back(Line("0 0, 10 0", row.name));
        const std::string path = Write("named.dra", std::move(lines));
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(path));
        ASSERT_EQ(cells.Links.size(), 1u);
        EXPECT_EQ(cells.Links[0].value, row.value);
        EXPECT_EQ(cells.Links[0].cutter != 0, row.cutter);
    }
}

// A clockwise ring has its inside on the right, so an edge of B first gets "-1|B". When A brings
// the same edge the other way round, its id fills the left part and gives "A|B". An id that
// already has a bar is taken as it stands.
TEST_F(PolyCellNetwork, PairIdsNameSharedEdgesLeftBarRight) {
    std::vector<gobRecPtr> polygons;
    // Two clockwise squares side by side, B loaded first; every corner is a node.
    polygons.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "", "B")));
    polygons.push_back(Kept(Shape(ObjectPolygon, "10 0, 10 10, 20 10, 20 0, 10 0", "", "A")));
    polygons.push_back(Kept(Shape(ObjectPolygon, "30 0, 30 10, 40 10, 30 0", "", "X|Y")));
    const std::string path = Write("pairs.dra", std::move(polygons));
    Tpolycell cells;
    cells.PairIds = true;
    ASSERT_TRUE(cells.LoadLines(path));
    auto record = NewObjectRecord();
    int shared = 0;
    for (size_t link = 0; link < cells.Links.size(); ++link) {
        ASSERT_TRUE(cells.LinkToObject(static_cast<int32_t>(link), record.get()));
        const std::string id = GetObjectString(record->id);
        EXPECT_EQ(GetObjectString(record->name), id);
        const double x1 = static_cast<double>(record->first->x), x2 = static_cast<double>(record->last->x);
        if (x1 == 10 && x2 == 10) {
            ++shared;
            EXPECT_EQ(id, "A|B");
            EXPECT_EQ(cells.Links[link].duplicate, 1);
            // As B's ring ran: down its right side, B on the right.
            EXPECT_EQ(static_cast<double>(record->first->y), 10);
        } else if (x1 >= 30) {
            EXPECT_EQ(id, "X|Y");
        } else {
            // The ends tell whose edge it is: B's unshared edges have x sums of 0 or 10, and A's
            // have 30 or 40.
            EXPECT_EQ(id, x1 + x2 < 20 ? "-1|B" : "-1|A") << x1 << " " << x2;
        }
    }
    EXPECT_EQ(shared, 1);

    // Cells take the part of the id on their side.
    const std::string out = files.file("pairs_out.dra");
    // The triangle runs clockwise too, so its cell lies on the right of its links and takes Y, the
    // part after the bar.
    ASSERT_TRUE(cells.WritePolygons(out, 1));
    std::multiset<std::string> ids;
    for (const gobRecPtr& polygon : ReadDrawing(out))
        ids.insert(GetObjectString(polygon->id));
    EXPECT_EQ(ids, (std::multiset<std::string>{"A", "B", "Y"}));
}

// A new arm goes to the tail and the whole list is sorted again, each arm going before the first
// one that is not smaller. With 1, 0 and a new 2, all equal, that gives 1, then 0 1, then 2 0 1.
// Even an arm of another bearing, like link 3, turns the equal ones round.
TEST_F(PolyCellNetwork, EqualBearingsReverseAtEveryResort) {
    Tpolycell cells;
    Real48 x = 0, y = 0;
    const int32_t node = cells.FindOrAddNode(x, y, false);
    // Arms refer to links by index, so the link records must be there before arms are added for
    // them.
    cells.Links.resize(4);
    cells.AddArm(node, 0, 0, 1.0f);
    cells.AddArm(node, 1, 0, 1.0f);
    EXPECT_EQ(ArmLinks(cells, node), (std::vector<int32_t>{1, 0}));
    cells.AddArm(node, 2, 0, 1.0f);
    EXPECT_EQ(ArmLinks(cells, node), (std::vector<int32_t>{2, 0, 1}));
    cells.AddArm(node, 3, 0, 0.5f);
    EXPECT_EQ(ArmLinks(cells, node), (std::vector<int32_t>{3, 1, 0, 2}));
}

// The arms are tried in list order, and the first live one within 0.0001 is taken, even if a later
// one is closer.
TEST_F(PolyCellNetwork, FindArmTakesTheFirstActiveArmWithinATenThousandth) {
    Tpolycell cells;
    Real48 x = 0, y = 0;
    const int32_t node = cells.FindOrAddNode(x, y, false);
    cells.Links.resize(3);
    cells.AddArm(node, 0, 0, 1.0f);
    cells.AddArm(node, 1, 1, 1.00005f);
    cells.AddArm(node, 2, 0, 2.0f);
    struct Row {
        double bearing;
        int expected;
    };
    // At 1.00009 both of the first two arms are near enough and link 0 wins by its place. At
    // 1.00014 link 0 is 0.00014 away and drops out, leaving link 1 at 0.00009. At 1.0002 both are
    // too far.
    const Row rows[] = {{1.0, 0}, {1.00009, 0}, {1.00014, 1}, {1.0002, -1}, {2.00009, 2}, {3.0, -1}};
    for (const Row& row : rows) {
        const cellArmRec* arm = cells.FindArm(node, row.bearing);
        EXPECT_EQ(arm == nullptr ? -1 : arm->link, row.expected) << row.bearing;
    }
    // With link 0 dead its arm is passed over, though it still hangs on the node, and the degree
    // counts the two live arms.
    cells.Links[0].active = 0;
    ASSERT_NE(cells.FindArm(node, 1.00002), nullptr);
    EXPECT_EQ(cells.FindArm(node, 1.00002)->link, 1);
    EXPECT_EQ(cells.NodeDegree(node), 2);
}

// West comes out as three quarters of a turn and not as minus a quarter: bearings are not
// negative, which sorting the arms by plain comparison relies on.
TEST_F(PolyCellNetwork, BearingsRunClockwiseFromNorth) {
    const double pi = std::numbers::pi;
    EXPECT_NEAR(LinkBearing(0, 0, 0, 1), 0, 1e-12);
    EXPECT_NEAR(LinkBearing(0, 0, 1, 0), pi / 2, 1e-12);
    EXPECT_NEAR(LinkBearing(0, 0, 0, -1), pi, 1e-12);
    EXPECT_NEAR(LinkBearing(0, 0, -1, 0), 3 * pi / 2, 1e-12);
}

// Mind the order: names made from cell numbers are right bar left, while paired ids are left bar
// right. A name that already has a bar is written unchanged, as "-1|A" shows. Until cells are
// formed, both numbers are -1.
TEST_F(PolyCellNetwork, WriteLinksNamesRightBarLeftUnlessTheNameHasABar) {
    std::vector<gobRecPtr> objects = SquareLines(10);
    objects.push_back(Shape(ObjectLine, "20 0, 30 0", "", "A"));
    const std::string path = Write("square.dra", std::move(objects));
    Tpolycell paired;
    paired.PairIds = true;
    ASSERT_TRUE(paired.LoadLines(path));
    const std::string out = files.file("links.dra");
    ASSERT_TRUE(paired.WriteLinks(out));
    EXPECT_EQ(GetObjectString(ReadDrawing(out).back()->name), "-1|A");

    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_TRUE(cells.WriteLinks(out));
    std::vector<std::string> names;
    for (const gobRecPtr& link : ReadDrawing(out))
        names.push_back(GetObjectString(link->name));
    EXPECT_EQ(names, std::vector<std::string>(5, "-1|-1"));

    // After forming, the cells on both sides.
    cells.CreatePolygons();
    ASSERT_TRUE(cells.WriteLinks(out));
    const auto after = ReadDrawing(out);
    // The dangle went while the cells were walked.
    ASSERT_EQ(after.size(), 4u);
    // Written links and Links share index 1 here because the dead dangle was loaded last; a dead
    // link further forward would shift the written ones.
    EXPECT_EQ(GetObjectString(after[1]->name),
              std::to_string(cells.Links[1].rightCell) + "|" + std::to_string(cells.Links[1].leftCell));
    EXPECT_NE(cells.Links[1].rightCell, cells.Links[1].leftCell);

    // With no links to write, the call fails and leaves no empty drawing behind.
    Tpolycell empty;
    EXPECT_FALSE(empty.WriteLinks(files.file("none.dra")));
    EXPECT_FALSE(platform::StatPath(files.file("none.dra")).exists);
}

// Dead links keep their slots until a reload. Reloading drops the pruned fifth link and builds the
// nodes anew, so the free end at 20 20 goes as well; link and node numbers taken before it may no
// longer fit.
TEST_F(PolyCellNetwork, ReloadLinksKeepsTheLiveLinksOnly) {
    std::vector<gobRecPtr> lines = SquareLines(10);
    lines.push_back(Line("10 10, 20 20"));
    const std::string path = Write("square.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    cells.PruneDangles();
    ASSERT_TRUE(cells.ReloadLinks());
    EXPECT_EQ(cells.Links.size(), 4u);
    EXPECT_EQ(cells.Nodes.size(), 4u);

    // With no links left nothing is loaded, not an older file.
    for (cellLinkRec& link : cells.Links)
        link.active = 0;
    // The return value is not checked here; what counts is that the links of the earlier reload do
    // not come back.
    cells.ReloadLinks();
    EXPECT_TRUE(cells.Links.empty());
}

// The line between the two sources is passed over, so the indices count sources and not objects.
// The polygon's box is 20 by 10, an area of 200, with its label point in the middle; a point has
// an area of 0 and is its own label point.
TEST_F(PolyCellNetwork, LabelSourcesArePolygonsAndPoints) {
    std::vector<gobRecPtr> seeds;
    seeds.push_back(Shape(ObjectPolygon, "0 0, 0 10, 20 10, 20 0, 0 0", "field", "F1", 12));
    seeds.push_back(Shape(ObjectLine, "0 0, 5 5", "road"));
    seeds.push_back(Shape(ObjectPoint, "3 4", "well", "W1", 4));
    const std::string path = Write("seeds.dra", std::move(seeds));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLabelSources(path));
    ASSERT_EQ(cells.LabelSources.size(), 2u);
    ASSERT_EQ(cells.LabelPoints.size(), 2u);
    EXPECT_EQ(cells.LabelSources[0].id, "F1");
    EXPECT_EQ(cells.LabelSources[0].name, "field");
    EXPECT_EQ(cells.LabelSources[0].style, 12);
    EXPECT_DOUBLE_EQ(cells.LabelSources[0].boxArea, 200);
    EXPECT_NEAR(cells.LabelPoints[0].x, 10, 1e-9);
    EXPECT_NEAR(cells.LabelPoints[0].y, 5, 1e-9);
    EXPECT_EQ(cells.LabelSources[1].name, "well");
    EXPECT_EQ(cells.LabelSources[1].boxArea, 0);
    EXPECT_EQ(cells.LabelPoints[1].x, 3);
    // Positions grow in file order, so a source can be told from a later one even with the skipped
    // line between them.
    EXPECT_GT(cells.LabelSources[1].position, cells.LabelSources[0].position);
    EXPECT_TRUE(cells.PointSources);
    EXPECT_FALSE(cells.LoadLabelSources(files.file("missing.dra")));
}

// The polygon serves twice in one load: its four kept corners give four links, and it becomes a
// label source as well. A second load replaces both lists instead of adding to them.
TEST_F(PolyCellNetwork, LoadingCollectsSourcesAndStartsAfresh) {
    std::vector<gobRecPtr> objects;
    objects.push_back(Kept(Shape(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0", "a", "1")));
    const std::string path = Write("one.dra", std::move(objects));
    Tpolycell cells;
    cells.CollectSources = true;
    ASSERT_TRUE(cells.LoadLines(path));
    EXPECT_EQ(cells.LabelSources.size(), 1u);
    EXPECT_EQ(cells.Links.size(), 4u);
    EXPECT_TRUE(platform::StatPath(cells.SourceCopyPath).exists);
    ASSERT_TRUE(cells.LoadLines(path));
    EXPECT_EQ(cells.LabelSources.size(), 1u);
    EXPECT_EQ(cells.Links.size(), 4u);
    // A failed load must not leave the previous network in place, or a caller could go on working
    // with the wrong drawing.
    EXPECT_FALSE(cells.LoadLines(files.file("missing.dra")));
    EXPECT_TRUE(cells.Links.empty());
}

// The builder's copy of the loaded drawing holds its bytes and its permissions: a read-only
// drawing loads, and its copy is read-only too.
TEST_F(PolyCellNetwork, TheWorkCopyHoldsTheLoadedDrawingAsItIs) {
    const std::string path = Write("square.dra", SquareLines(10));
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    EXPECT_EQ(cells.Links.size(), 4u);
    // If the copy cannot be read, it counts as an empty string, which differs from the drawing's
    // bytes, so the check fails without an exception.
    EXPECT_EQ(files.read("square.dra"), platform::ReadWholeFile(cells.SourceCopyPath).value_or(""));
    EXPECT_EQ(std::filesystem::status(cells.SourceCopyPath).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_F(PolyCellNetwork, BuildersAliveAtOnceKeepSeparateWorkFiles) {
    const std::string square = Write("square.dra", SquareLines(10));
    std::vector<gobRecPtr> other;
    other.push_back(Line("0 0, 50 50"));
    const std::string diagonal = Write("diagonal.dra", std::move(other));

    // Held by pointer so that it can be freed before a younger builder, which plain locals would
    // not allow.
    auto outer = std::make_unique<Tpolycell>();
    ASSERT_TRUE(outer->LoadLines(square));
    std::string innerLinkFile;
    {
        // A builder made inside a command that holds another.
        Tpolycell inner;
        ASSERT_TRUE(inner.LoadLines(diagonal));
        innerLinkFile = inner.WorkFile("link.dra");
        EXPECT_NE(innerLinkFile, outer->WorkFile("link.dra"));
        EXPECT_NE(inner.SourceCopyPath, outer->SourceCopyPath);
    }
    EXPECT_FALSE(platform::StatPath(innerLinkFile).exists);
    // The outer builder's links are still its own.
    EXPECT_EQ(LinkNames(*outer).size(), 4u);
    ASSERT_TRUE(outer->WritePolygons(files.file("cells.dra"), 1));
    EXPECT_EQ(outer->PolygonCount, 1);

    // Freed in the other order, a new builder still takes a folder no live builder holds.
    auto second = std::make_unique<Tpolycell>();
    // Choosing a folder by the number of live builders would break here: one was alive when the
    // second was made, and one is alive again when the third is, so both would get the same
    // folder.
    const std::string secondFolder = second->WorkFile("");
    outer.reset();
    Tpolycell third;
    EXPECT_NE(third.WorkFile(""), secondFolder);
}

TEST_F(PolyCellNetwork, FreeingDeletesTheWorkFiles) {
    const std::string square = Write("square.dra", SquareLines(10));
    // The paths are kept outside the block because the builder that can name them is gone by the
    // time they are checked.
    std::vector<std::string> workFiles;
    {
        Tpolycell cells;
        ASSERT_TRUE(cells.LoadLines(square));
        // Loading, reloading and writing polygons all come before the check, so that all four work
        // files exist; otherwise their absence later would prove nothing.
        ASSERT_TRUE(cells.ReloadLinks());
        ASSERT_TRUE(cells.WritePolygons(files.file("out.dra"), 0));
        for (const char* suffix : {"orig.dra", "link.dra", "polys.dra", "qwerty.dra"}) {
            workFiles.push_back(cells.WorkFile(suffix));
            EXPECT_TRUE(platform::StatPath(workFiles.back()).exists) << suffix;
        }
    }
    for (const std::string& file : workFiles)
        EXPECT_FALSE(platform::StatPath(file).exists) << file;
}

TEST_F(PolyCellNetwork, ANodeOfManyArmsKeepsThemInBearingOrderAndTiesAsEveryResortLeavesThem) {
    // Twenty-four spokes from the centre, given in a shuffled order, and a second spoke over
    // each of two of them (equal bearings): more arms than a node usually has.
    constexpr int Spokes = 24;
    std::vector<gobRecPtr> lines;
    const auto spokeLine = [](int spoke, double reach) {
        const double angle = 2 * std::numbers::pi * spoke / Spokes;
        return Line("0 0, " + std::to_string(reach * std::cos(angle)) + " " +
                        std::to_string(reach * std::sin(angle)),
                    "s" + std::to_string(spoke) + "-" + std::to_string(static_cast<int>(reach)));
    };
    // Stepping by 7 round 24 spokes gives 0, 7, 14, 21, 4 and so on, and reaches each spoke once,
    // as 7 and 24 share no factor. The two longer spokes become links 24 and 25; their far ends
    // differ, so they are no duplicates.
    for (int spoke = 0; spoke < Spokes; ++spoke)
        lines.push_back(spokeLine((spoke * 7) % Spokes, 10));
    lines.push_back(spokeLine(3, 20));
    lines.push_back(spokeLine(17, 20));
    const std::string path = Write("star.dra", std::move(lines));
    Tpolycell cells;
    ASSERT_TRUE(cells.LoadLines(path));
    ASSERT_FALSE(cells.Nodes.empty());
    std::vector<int32_t> arms;
    // Bearings are read from the arms themselves, so the expected order uses the same rounded
    // values as the builder and not ones worked out from the angles.
    std::vector<float> bearingOf(Spokes + 2, 0);
    for (const cellArmRec* arm = cells.Nodes[0].arms; arm != nullptr; arm = arm->next) {
        arms.push_back(arm->link);
        // Must stop the test, since the link number is used as an index on the next line.
        ASSERT_LT(arm->link, Spokes + 2);
        bearingOf[static_cast<size_t>(arm->link)] = arm->bearing;
    }
    ASSERT_EQ(arms.size(), static_cast<size_t>(Spokes + 2));
    // Each added arm re-sorts the list from its head: every arm goes before the first one already
    // placed whose bearing is not smaller, so a tie's order turns at every re-sort.
    std::vector<int32_t> expected;
    // Plays the loading through with plain vectors: add a link at the tail, then place every arm
    // again from the head. Sorting just once at the end could leave the two pairs of equal spokes
    // the wrong way round.
    for (int32_t link = 0; link < Spokes + 2; ++link) {
        expected.push_back(link);
        std::vector<int32_t> placed;
        for (const int32_t arm : expected) {
            auto at = placed.begin();
            while (at != placed.end() &&
                   bearingOf[static_cast<size_t>(*at)] < bearingOf[static_cast<size_t>(arm)])
                ++at;
            placed.insert(at, arm);
        }
        expected = placed;
    }
    EXPECT_EQ(arms, expected);
    // Checks the order on its own terms as well, without leaning on the replay above; equal
    // neighbours are allowed because of the doubled spokes.
    for (size_t i = 1; i < arms.size(); ++i)
        EXPECT_LE(bearingOf[static_cast<size_t>(arms[i - 1])], bearingOf[static_cast<size_t>(arms[i])]) << i;
}
