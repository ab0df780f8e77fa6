// SPDX-License-Identifier: GPL-3.0-or-later
// The route and line-of-sight actions run from a script, and their catalogue entries.
#include "actions/ActionCatalogue.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"

#include <cmath>

namespace {

using actiontest::ActionTest;

// Runs the route actions 6101 and 6102 and the line-of-sight action 3620 from scripts and checks
// the shape of the drawings they write. Roads gives the route tests a triangle, so there are two
// ways between any two corners and a rule can force the longer one. Lines tells the lines in a
// result from its points. The last test checks the titles and parameters under which the three
// actions are listed.
class RouteAndSightActions : public ActionTest {
protected:
    std::string Roads() const {
        const std::string roads = Path("roads.dra");
        // The sides ab and bc are 10 long and ca about 14.14. Their shared end coordinates are
        // what joins them into a network.
        actiontest::WriteObjects(roads, {{ObjectLine, "ab", "0 0, 10 0"},
                                         {ObjectLine, "bc", "10 0, 10 10"},
                                         {ObjectLine, "ca", "10 10, 0 0"}});
        return roads;
    }
    static size_t Lines(const std::vector<actiontest::ReadObject>& objects) {
        size_t lines = 0;
        // A point has a single vertex, so two or more mean a line, and the objects that remain are
        // the points.
        for (const actiontest::ReadObject& object : objects)
            lines += object.vertices.size() >= 2 ? 1 : 0;
        return lines;
    }
};

TEST_F(RouteAndSightActions, AShortestRouteFollowsTheAttributes) {
    const std::string roads = Roads();
    // Without this rule the route would be ab alone, with length 10. With it the way leads along
    // ca and bc, about 24.14.
    Write("rules.txt", "ab,1,1\n");
    // "ab" may only be travelled from (10, 0) to (0, 0): the route goes round by (10, 10).
    ASSERT_EQ(Run({"code=6101\nsource=" + roads + "\ntarget=" + Path("route.dra") +
                   "\nattributes=" + Path("rules.txt") + "\nstart x=0\nstart y=0\nend x=10\nend y=0\n"}),
              kActionDone)
        << MessageText;
    const std::vector<actiontest::ReadObject> route = actiontest::ReadObjects(Path("route.dra"));
    ASSERT_EQ(route.size(), 3u);
    // The third object is the route line. Its three vertices show the detour by (10, 10), as the
    // direct way would have two.
    EXPECT_EQ(route[2].vertices.size(), 3u);
}

TEST_F(RouteAndSightActions, AShortestCircuitReturnsHomeOnlyForYes) {
    const std::string roads = Roads();
    const std::string stops = Path("stops.dra");
    actiontest::WriteObjects(
        stops, {{ObjectPoint, "A", "0 0"}, {ObjectPoint, "B", "10 0"}, {ObjectPoint, "C", "10 10"}});
    // Only the exact word yes closes the circuit: A, B, C and A again make 4 points joined by 3
    // lines. "Yes" counts as no, which leaves 3 points and 2 lines.
    for (const auto& [value, points] : std::vector<std::pair<std::string, size_t>>{{"yes", 4}, {"Yes", 3}}) {
        SCOPED_TRACE(value);
        // The attributes key names a file that this test does not write, and the action is still
        // expected to succeed.
        ASSERT_EQ(Run({"code=6102\nsource=" + roads + "\ntarget=" + Path("circuit.dra") + "\nattributes=" +
                       Path("none.txt") + "\ndestinations=" + stops + "\nreturn home=" + value + "\n"}),
                  kActionDone)
            << MessageText;
        const std::vector<actiontest::ReadObject> circuit = actiontest::ReadObjects(Path("circuit.dra"));
        EXPECT_EQ(circuit.size() - Lines(circuit), points);
        EXPECT_EQ(Lines(circuit), points - 1);
    }
}

TEST_F(RouteAndSightActions, AnEmptyNetworkFailsTheRoute) {
    const std::string empty = Path("empty.dra");
    // The drawing exists and can be read but holds no objects, so there is no road to start from.
    actiontest::WriteObjects(empty, {});
    EXPECT_EQ(Run({"code=6101\nsource=" + empty + "\ntarget=" + Path("route.dra") +
                   "\nattributes=none\nstart x=0\nstart y=0\nend x=1\nend y=0\n"}),
              kActionFailed);
}

TEST_F(RouteAndSightActions, LinesOfSightReadTheirKeysStraight) {
    const std::string walls = Path("walls.dra");
    // The wall w crosses the ray going east at x = 50. The other line lies at y = 200, beyond the
    // range of 100, and must not shorten any ray.
    actiontest::WriteObjects(walls,
                             {{ObjectLine, "w", "50 -10, 50 10"}, {ObjectLine, "far", "0 200, 1 200"}});
    // Four samples put the rays 90 degrees apart. Here YES in capitals is accepted, unlike the
    // value for return home.
    ASSERT_EQ(Run({"code=3620\nsource=" + walls + "\ntarget=" + Path("sight.dra") +
                   "\nx=0\ny=0\nsamples=4\nrange=100\nas polygon=YES\n"}),
              kActionDone)
        << MessageText;
    const std::vector<actiontest::ReadObject> sight = actiontest::ReadObjects(Path("sight.dra"));
    ASSERT_EQ(sight.size(), 1u);
    // The ray east stops at the wall, 50 away, and the other three reach the full range of 100.
    // They follow in the order east, negative y, west, positive y, and the first end is repeated
    // to close the polygon.
    const std::vector<std::pair<double, double>> ends{{50, 0}, {0, -100}, {-100, 0}, {0, 100}, {50, 0}};
    ASSERT_EQ(sight[0].vertices.size(), ends.size());
    for (size_t k = 0; k < ends.size(); ++k) {
        EXPECT_NEAR(sight[0].vertices[k].first, ends[k].first, 1e-4) << k;
        EXPECT_NEAR(sight[0].vertices[k].second, ends[k].second, 1e-4) << k;
    }
}

TEST_F(RouteAndSightActions, TheCatalogueListsTheirEntries) {
    struct Row {
        int32_t code;
        const char* title;
        size_t dialogueLines;
    };
    for (const Row& row :
         {Row{3620, "Lines of sight", 5}, Row{6101, "Find shortest route between two points", 0},
          Row{6102, "Find shortest circuit", 0}}) {
        SCOPED_TRACE(row.code);
        EXPECT_TRUE(ActionRuns(row.code));
        // With kActionTitle and no source or target the call asks for the title alone, which is
        // left in TitleText.
        ASSERT_EQ(DispatchAction(row.code, "", "", kActionTitle), kActionDone);
        EXPECT_EQ(TitleText, row.title);
    }
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    // Writing the catalogue to codes.txt also fills codes.ini in the configuration folder, where
    // the parameters and the section lists are looked up.
    const std::string codes = ConfigFolder + "codes.ini";
    EXPECT_EQ(Read(codes, "Action 3620", "param 4"), "Range in metres,range,R,0");
    EXPECT_EQ(Read(codes, "vector", "3620"), "Lines of sight");
    ASSERT_TRUE(WriteActionParameterList(6102, Path("list.txt")));
    EXPECT_NE(m_folder.read("list.txt").find("return home=yes  !optional default=no"), std::string::npos);
}

} // namespace
