// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/tNetwork.h"

#include "base/bbase.h"
#include "tests/vectortools/VectorFiles.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <sstream>

namespace {

using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Checks shortest routes and circuits over networks made from road lines. The small tests write
// roads, rules and stops as files, run ShortestRoute or ShortestCircuit, and read the resulting
// points and lines back. The grid tests load a tNetwork directly, set a start node and compare its
// routing table with an independent search. In both cases roads are loaded before rules, and rules
// before the search, since the costs depend on both. The last test builds a long chain in memory
// to show that the search copes with depth.
struct Road {
    std::string id;
    std::string coordinates;
};

// The helpers write to fixed names in the temporary folder, so a second call with the same helper
// replaces the earlier file. A test that needs two road sets at once can't use Roads for both.
class RoadNetwork : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    std::string Roads(const std::vector<Road>& roads) const {
        std::vector<gobRecPtr> objects;
        for (const Road& road : roads)
            objects.push_back(MakeObject(ObjectLine, road.id, road.coordinates));
        WriteObjects(File("roads.dra"), objects);
        return File("roads.dra");
    }
    std::string Text(const std::string& name, const std::string& text) const {
        std::ofstream(File(name)) << text;
        return File(name);
    }
    // Each place text serves as the coordinates and also as the name of its point.
    std::string Points(const std::vector<std::string>& places) const {
        std::vector<gobRecPtr> objects;
        for (const std::string& place : places)
            objects.push_back(MakeObject(ObjectPoint, place, place));
        WriteObjects(File("stops.dra"), objects);
        return File("stops.dra");
    }
    // The result points into the given list and owns nothing, so that list must stay alive and
    // unchanged while the pointers are used.
    static std::vector<const gobRec*> OfKind(const std::vector<gobRecPtr>& objects, uint8_t kind) {
        std::vector<const gobRec*> found;
        for (const gobRecPtr& object : objects)
            if (object->kind == kind)
                found.push_back(object.get());
        return found;
    }
    // Only vertices count, not the stretches between them: a line from 0 0 to 100 0 doesn't pass
    // 50 0 in this sense.
    static bool Passes(const gobRec& line, double x, double y) {
        for (const PointXYF& vertex : VerticesOf(line))
            if (std::fabs(vertex.x - x) < 1e-6 && std::fabs(vertex.y - y) < 1e-6)
                return true;
        return false;
    }
};

TEST_F(RoadNetwork, OneWayLinksAreTravelledOnlyInTheirDirection) {
    struct Case {
        const char* rule;
        bool forward, backward;
    };
    // A rule line gives the road's id, its direction and its cost. Direction 2 allows travel from
    // the line's first vertex to its last, 1 only the reverse, and a road without a rule is open
    // both ways.
    for (const Case& each :
         {Case{"", true, true}, Case{"east,2,1", true, false}, Case{"east,1,1", false, true}}) {
        SCOPED_TRACE(each.rule);
        const std::string roads = Roads({{"east", "0 0, 10 0"}});
        const std::string rules = Text("rules.txt", each.rule);
        for (const bool forward : {true, false}) {
            // The destination is 10 - from, so the two rounds travel 0 to 10 and then 10 to 0.
            const double from = forward ? 0 : 10;
            ASSERT_TRUE(ShortestRoute(roads, File("route.dra"), rules, from, 0, 10 - from, 0));
            const std::vector<gobRecPtr> route = ReadObjects(File("route.dra"));
            // The call succeeds even when the way is barred. Start and destination are then still
            // written, and only the missing line tells that there is no path.
            EXPECT_EQ(OfKind(route, ObjectPoint).size(), 2u);
            EXPECT_EQ(OfKind(route, ObjectLine).size(), (forward ? each.forward : each.backward) ? 1u : 0u);
        }
    }
}

TEST_F(RoadNetwork, AFreeLinkIsTakenWhateverItsLength) {
    // The straight road is 100 long and the detour 2 * sqrt(50² + 80²), about 189, so length alone
    // favours the straight one. The rules file none.txt isn't created, which must count as having
    // no rules.
    const std::string roads = Roads({{"straight", "0 0, 100 0"}, {"detour", "0 0, 50 80, 100 0"}});
    ASSERT_TRUE(ShortestRoute(roads, File("route.dra"), File("none.txt"), 0, 0, 100, 0));
    const std::vector<gobRecPtr> direct = ReadObjects(File("route.dra"));
    std::vector<const gobRec*> lines = OfKind(direct, ObjectLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(Passes(*lines[0], 50, 80));

    // The Yes makes the cost fixed, so the detour costs 0 in spite of its length and beats 100.
    const std::string rules = Text("rules.txt", "detour, 0, 0, Yes\n");
    ASSERT_TRUE(ShortestRoute(roads, File("route.dra"), rules, 0, 0, 100, 0));
    const std::vector<gobRecPtr> route = ReadObjects(File("route.dra"));
    lines = OfKind(route, ObjectLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Passes(*lines[0], 50, 80));
    // The route runs from its destination back to its start, named after the last node.
    EXPECT_NEAR(lines[0]->first->x.ToDouble(), 100, 1e-9);
    EXPECT_NEAR(lines[0]->last->x.ToDouble(), 0, 1e-9);
    EXPECT_EQ(GetObjectString(lines[0]->name), GetObjectString(OfKind(route, ObjectPoint).back()->name));
}

TEST_F(RoadNetwork, OfTwoPathsOfEqualCostTheFirstInStoredOrderStays) {
    // At the start the link towards north-east has the smaller bearing and comes first.
    const std::string roads = Roads({{"south", "0 0, 5 -5, 10 0"}, {"north", "0 0, 5 5, 10 0"}});
    ASSERT_TRUE(ShortestRoute(roads, File("route.dra"), "", 0, 0, 10, 0));
    const std::vector<gobRecPtr> route = ReadObjects(File("route.dra"));
    const std::vector<const gobRec*> lines = OfKind(route, ObjectLine);
    ASSERT_EQ(lines.size(), 1u);
    // Both ways are 2 * sqrt(50) long, about 14.14. South comes first in the file, so the result
    // shows that the order at the node decides and that an equal cost doesn't replace a path
    // already found.
    EXPECT_TRUE(Passes(*lines[0], 5, 5));
}

TEST_F(RoadNetwork, ACircuitWithReturnHomeVisitsTheDestinationsInOrder) {
    const std::string roads = Roads({{"ab", "0 0, 10 0"}, {"bc", "10 0, 10 10"}, {"ca", "10 10, 0 0"}});
    // The stops lie beside the network and are moved to the nearest nodes: 0.5 0.2 to 0 0, 9 1 to
    // 10 0 and 10 9 to 10 10.
    const std::string stops = Points({"0.5 0.2", "9 1", "10 9"});
    ASSERT_TRUE(ShortestCircuit(roads, File("circuit.dra"), stops, true, File("none.txt")));
    const std::vector<gobRecPtr> circuit = ReadObjects(File("circuit.dra"));
    const std::vector<const gobRec*> points = OfKind(circuit, ObjectPoint);
    const std::vector<const gobRec*> lines = OfKind(circuit, ObjectLine);
    // Three stops and the return home make four points and three legs. The counts are asserted
    // because the loops below index up to them.
    ASSERT_EQ(points.size(), 4u);
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::pair<double, double>> places{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(points[k]->first->x.ToDouble(), places[k].first, 1e-9);
        EXPECT_NEAR(points[k]->first->y.ToDouble(), places[k].second, 1e-9);
    }
    EXPECT_EQ(GetObjectString(points[0]->name), GetObjectString(points[3]->name));
    // Each leg runs from its destination back to the previous one.
    for (size_t leg = 0; leg < 3; ++leg) {
        EXPECT_NEAR(lines[leg]->first->x.ToDouble(), places[leg + 1].first, 1e-9);
        EXPECT_NEAR(lines[leg]->first->y.ToDouble(), places[leg + 1].second, 1e-9);
        EXPECT_NEAR(lines[leg]->last->x.ToDouble(), places[leg].first, 1e-9);
        EXPECT_NEAR(lines[leg]->last->y.ToDouble(), places[leg].second, 1e-9);
    }
}

TEST_F(RoadNetwork, LegsWithoutAPathWriteNoLineAndTheRestGoesOn) {
    // West touches neither of the others, while east and on meet at 60 0, so the network falls
    // into two separate parts.
    const std::string roads = Roads({{"west", "0 0, 10 0"}, {"east", "50 0, 60 0"}, {"on", "60 0, 60 10"}});
    // Unreachable, then the same node twice, then a leg that has a path.
    const std::string stops = Points({"0 0", "50 0", "50.1 0", "60 10"});
    ASSERT_TRUE(ShortestCircuit(roads, File("circuit.dra"), stops, false, ""));
    const std::vector<gobRecPtr> circuit = ReadObjects(File("circuit.dra"));
    // Every stop gets its point, whether or not a leg reaches it. The second and third stops both
    // fall on the node at 50 0, so the leg between them has nothing to draw.
    EXPECT_EQ(OfKind(circuit, ObjectPoint).size(), 4u);
    const std::vector<const gobRec*> lines = OfKind(circuit, ObjectLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Passes(*lines[0], 60, 10));
    EXPECT_TRUE(Passes(*lines[0], 50, 0));
}

TEST_F(RoadNetwork, ARouteLeavesADeadEndStart) {
    // The start has a single road, and the node at 10 0 joins three, so the search must get out of
    // the dead end and then choose between road and spur.
    const std::string roads = Roads({{"lane", "0 0, 10 0"}, {"road", "10 0, 20 0"}, {"spur", "10 0, 10 10"}});
    ASSERT_TRUE(ShortestRoute(roads, File("route.dra"), "", 0, 0, 20, 0));
    const std::vector<gobRecPtr> route = ReadObjects(File("route.dra"));
    const std::vector<const gobRec*> lines = OfKind(route, ObjectLine);
    ASSERT_EQ(lines.size(), 1u);
    // The vertices are at 0, 10 and 20: the node where the two roads join is written once, not
    // once for each road.
    EXPECT_EQ(lines[0]->count, 3);
}

TEST_F(RoadNetwork, AttributeLinesAreSplitAtCommasOutsideQuotes) {
    struct Case {
        const char* line;
        TlinkAttributes expected;
    };
    // Quotes are removed but protect the comma inside them, and blanks round a field are dropped.
    // A direction is read from its leading digits, so 2way gives 2 and one gives 0. A missing or
    // empty cost becomes 1, whereas a written 0 stays 0. Only a plain yes in any case sets fixed;
    // yes please does not.
    const Case cases[] = {
        {"A12, 2, 1.5", {"A12", 2, 1.5, false}},
        {"\"Main, north\",1,3,YES", {"Main, north", 1, 3, true}},
        {" x ,2way,0,yes please", {"x", 2, 0, false}},
        {"y,one,", {"y", 0, 1.0, false}},
        {"", {"", 0, 1.0, false}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        const TlinkAttributes parsed = ParseLinkAttributes(each.line);
        EXPECT_EQ(parsed.id, each.expected.id);
        EXPECT_EQ(parsed.direction, each.expected.direction);
        EXPECT_DOUBLE_EQ(parsed.cost, each.expected.cost);
        EXPECT_EQ(parsed.fixed, each.expected.fixed);
    }
}

// A grid of roads with random costs, its routing table against a plain Dijkstra.
class GridNetwork : public RoadNetwork {
protected:
    void SetUp() override {
        // The base class goes first because the files below are written to the temporary folder.
        RoadNetwork::SetUp();
        // The fixed seed gives the same costs on every run with the same standard library, so a
        // failure can be repeated.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> cost(1, 9);
        std::vector<Road> roads;
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column) {
                // Nodes lie 10 apart: column 3, row 4 gives 30 40.
                const auto at = [](int c, int r) {
                    return std::to_string(c * 10) + " " + std::to_string(r * 10);
                };
                // Each node adds only the road to its right and the one to the next row, so no
                // road occurs twice: 2 * 8 * 7 = 112 roads for 64 nodes.
                if (column + 1 < kSide)
                    roads.push_back({"h" + std::to_string(row) + "_" + std::to_string(column),
                                     at(column, row) + ", " + at(column + 1, row)});
                if (row + 1 < kSide)
                    roads.push_back({"v" + std::to_string(row) + "_" + std::to_string(column),
                                     at(column, row) + ", " + at(column, row + 1)});
            }
        std::string rules;
        for (const Road& road : roads) {
            costs.push_back(cost(random));
            // Costs of 3, 6 and 9 make a road one-way from start to end, the others leave it open
            // both ways. A cost of 6 on the first road gives h0_0,2,6,yes.
            rules += road.id + "," + std::to_string(costs.back() % 3 == 0 ? 2 : 0) + "," +
                     std::to_string(costs.back()) + ",yes\n";
        }
        roadFile = Roads(roads);
        rulesFile = Text("rules.txt", rules);
    }
    // Distances from the start by a textbook Dijkstra over the loaded links and rules.
    static std::vector<double> Dijkstra(const tNetwork& network, int32_t start) {
        std::vector<double> distance(network.nodes.size(), INFINITY);
        using Entry = std::pair<double, int32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        distance[static_cast<size_t>(start)] = 0;
        queue.push({0, start});
        while (!queue.empty()) {
            const auto [d, node] = queue.top();
            queue.pop();
            // A node is queued again each time its distance shrinks. An entry with a larger
            // distance than the stored one is out of date and is skipped.
            if (d > distance[static_cast<size_t>(node)])
                continue;
            // Going through all links is slow but makes no use of the arms stored at the nodes, so
            // a fault in those can't hide in both results.
            for (size_t link = 0; link < network.links.size(); ++link) {
                const netLinkRec& record = network.links[link];
                const int32_t direction = network.linkRules[link].direction;
                // This stays -1 when the link doesn't touch the node or may not be travelled away
                // from it.
                int32_t other = -1;
                if (record.startNode == node && direction != LinkEndToStart)
                    other = record.endNode;
                else if (record.endNode == node && direction != LinkStartToEnd)
                    other = record.startNode;
                if (other < 0)
                    continue;
                // The cost comes from the network itself, so this comparison tests the search and
                // not the cost formula.
                const double reached = d + network.TraversalCost(static_cast<int32_t>(link));
                if (reached < distance[static_cast<size_t>(other)]) {
                    distance[static_cast<size_t>(other)] = reached;
                    queue.push({reached, other});
                }
            }
        }
        return distance;
    }
    static constexpr int kSide = 8;
    std::vector<int> costs;
    std::string roadFile, rulesFile;
};

TEST_F(GridNetwork, CostsMatchAPlainDijkstraFromEveryCorner) {
    tNetwork network;
    ASSERT_TRUE(network.Load(roadFile));
    network.LoadAttributes(rulesFile);
    // The 112 roads have 224 ends, which must merge into 64 shared nodes; otherwise the grid would
    // fall apart.
    ASSERT_EQ(network.nodes.size(), static_cast<size_t>(kSide * kSide));
    // The starts are three corners and the inner node at 30 40. One network serves all four, so
    // values left from an earlier start would show up as differences.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {70, 70}, {0, 70}, {30, 40}}) {
        const int32_t start = network.NearestNode(x, y);
        network.SetStart(start);
        const std::vector<double> expected = Dijkstra(network, start);
        for (size_t node = 0; node < network.nodes.size(); ++node) {
            SCOPED_TRACE(node);
            // One-way roads can cut a node off. It is then recognised by its previous node, and
            // its distance isn't looked at.
            if (std::isinf(expected[node])) {
                EXPECT_EQ(network.routing[node].previousNode, RouteUnreached);
            } else {
                EXPECT_NE(network.routing[node].previousNode, RouteUnreached);
                EXPECT_DOUBLE_EQ(network.routing[node].distance, expected[node]);
            }
        }
    }
}

TEST_F(GridNetwork, CostsMatchTheGraphLibrary) {
    // The check depends on an outside Python library, so a machine without it skips the test
    // instead of failing it.
    if (std::system("/usr/bin/python3 -c 'import networkx' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-networkx is not installed (scripts/install-deps)";
    tNetwork network;
    ASSERT_TRUE(network.Load(roadFile));
    network.LoadAttributes(rulesFile);
    // The graph as an edge list: one-way links as one arc, two-way links as two.
    std::ostringstream edges;
    for (size_t link = 0; link < network.links.size(); ++link) {
        const netLinkRec& record = network.links[link];
        const double cost = network.TraversalCost(static_cast<int32_t>(link));
        const int32_t direction = network.linkRules[link].direction;
        if (direction != LinkEndToStart)
            edges << record.startNode << ' ' << record.endNode << ' ' << cost << '\n';
        if (direction != LinkStartToEnd)
            edges << record.endNode << ' ' << record.startNode << ' ' << cost << '\n';
    }
    const std::string edgeFile = Text("edges.txt", edges.str());
    const int32_t start = network.NearestNode(0, 0);
    // The library lists only the nodes it can reach, one line each with number and cost, so nodes
    // that are cut off are not compared here.
    const std::string script =
        "import networkx as nx, sys\n"
        "g = nx.DiGraph()\n"
        "for line in open(sys.argv[1]):\n"
        "    a, b, w = line.split()\n"
        "    g.add_edge(int(a), int(b), weight=float(w))\n"
        "for node, cost in sorted(nx.single_source_dijkstra_path_length(g, int(sys.argv[2])).items()):\n"
        "    print(node, cost)\n";
    const std::string scriptFile = Text("paths.py", script);
    // The single quotes keep a path with blanks together as one shell argument.
    const std::string command = "/usr/bin/python3 '" + scriptFile + "' '" + edgeFile + "' " +
                                std::to_string(start) + " > '" + File("out.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    network.SetStart(start);
    std::ifstream out(File("out.txt"));
    size_t compared = 0;
    for (int32_t node = 0; out >> node;) {
        double cost = 0;
        out >> cost;
        EXPECT_DOUBLE_EQ(network.routing[static_cast<size_t>(node)].distance, cost) << node;
        ++compared;
    }
    // An empty or broken output would end the loop early without a failed check, so more than half
    // of the 64 nodes must have been compared.
    EXPECT_GT(compared, network.nodes.size() / 2);
}

TEST(LongNetwork, AChainOfAHundredThousandNodesDoesNotExhaustTheStack) {
    tNetwork network;
    constexpr int32_t kNodes = 100000;
    // The network is filled in by hand instead of being loaded, so nodes, links, arms and rules
    // must all be supplied here and agree with each other.
    network.nodes.resize(kNodes);
    for (int32_t node = 0; node < kNodes; ++node)
        network.nodes[static_cast<size_t>(node)].x = node;
    for (int32_t link = 0; link + 1 < kNodes; ++link) {
        netLinkRec record;
        record.startNode = link;
        record.endNode = link + 1;
        record.length = 1;
        network.links.push_back(record);
        // Bearings run clockwise from north: the link leaves its start towards the east, π/2, and
        // is seen from its end towards the west, 3π/2.
        network.AddArm(link, 0, link, M_PI / 2);
        network.AddArm(link + 1, 1, link, 3 * M_PI / 2);
    }
    // There must be one rule for each link, so this waits until all links are in. The default rule
    // leaves a link open both ways at a cost equal to its length.
    network.linkRules.assign(network.links.size(), TlinkRule{});
    network.SetStart(0);
    // The chain has 99,999 links of length 1, and the last node is reached from the one before it.
    // A search that called itself for each node would go just as deep.
    EXPECT_DOUBLE_EQ(network.routing.back().distance, kNodes - 1);
    EXPECT_EQ(network.routing.back().previousNode, kNodes - 2);
    // The count equals the number of nodes, so the work grows in step with the chain and no node
    // is handled repeatedly.
    EXPECT_EQ(network.relaxations, kNodes);
}

} // namespace
