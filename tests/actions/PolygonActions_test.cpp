// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer zone action run from a script: its keys and the zones they ask for.
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"

#include <cmath>

namespace {

using actiontest::ActionTest;

class BufferZoneAction : public ActionTest {
protected:
    // The width is fixed at 5 and each call writes the same target, so a test must read the zones
    // before it calls again. The caller's keys come last, each ending in a newline.
    int Buffer(const std::string& source, const std::string& keys) {
        return Run({"code=3812\nsource=" + source + "\ntarget=" + Path("zones.dra") + "\nwidth=5\n" + keys});
    }
};

// With the original kept, object 0 is the well and object 1 its zone. Without it, both objects are
// zones.
TEST_F(BufferZoneAction, BuffersBelowOneMeanOneZoneAndTheOriginalsAreKeptUnlessNo) {
    const std::string source = Path("wells.dra");
    actiontest::WriteObjects(source, {{ObjectPoint, "W1", "10 10"}});
    ASSERT_EQ(Buffer(source, "buffers=0\nas polygons=no\n"), kActionDone) << MessageText;
    std::vector<actiontest::ReadObject> zones = actiontest::ReadObjects(Path("zones.dra"));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].id, "W1");
    EXPECT_EQ(zones[1].vertices.size(), 49u);
    // Checking the distance of every vertex proves a circle of radius 5 round the well, wherever
    // the outline happens to start.
    for (const auto& [x, y] : zones[1].vertices)
        EXPECT_NEAR(std::hypot(x - 10, y - 10), 5, 1e-4);

    // The switches ignore letter case.
    ASSERT_EQ(Buffer(source, "buffers=2\nas polygons=No\nkeep originals=NO\n"), kActionDone) << MessageText;
    zones = actiontest::ReadObjects(Path("zones.dra"));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[1].vertices.size(), 49u);
    // The second zone lies at 2 * 5 = 10, so zones are written from the inside outwards.
    EXPECT_NEAR(std::hypot(zones[1].vertices[0].first - 10, zones[1].vertices[0].second - 10), 10, 1e-4);
}

// Two buffers on each of two sides make four outlines, and the original square is left out of the
// count.
TEST_F(BufferZoneAction, BothSidesOfTwoBuffersWriteFourZones) {
    const std::string source = Path("block.dra");
    actiontest::WriteObjects(source, {{ObjectPolygon, "B", "0 0, 0 40, 40 40, 40 0, 0 0"}});
    ASSERT_EQ(Buffer(source, "buffers=2\norientation=2\nas polygons=no\nkeep originals=no\n"), kActionDone)
        << MessageText;
    const std::vector<actiontest::ReadObject> zones = actiontest::ReadObjects(Path("zones.dra"));
    ASSERT_EQ(zones.size(), 4u);
    // Inside at 5 and 10, outside at 5 and 10: the outlines' widths tell them apart.
    std::vector<double> widths;
    for (const actiontest::ReadObject& zone : zones) {
        // The limits start far outside the drawing so that the first vertex replaces both.
        double low = 1e9, high = -1e9;
        for (const auto& vertex : zone.vertices) {
            low = std::min(low, vertex.first);
            high = std::max(high, vertex.first);
        }
        widths.push_back(high - low);
    }
    // Sorting keeps the order in which the zones are written out of the test.
    std::sort(widths.begin(), widths.end());
    // From a square 40 wide: 40 - 20, 40 - 10, 40 + 10 and 40 + 20.
    const std::vector<double> expected{20, 30, 50, 60};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(widths[k], expected[k], 1e-3);
}

// The polygon switch is left at its default here. One object remains when the residual is refused
// and two when that key is missing, so keeping it is the default.
TEST_F(BufferZoneAction, PolygonsOfAnExternalZoneLeaveTheResidualOutUnlessKept) {
    const std::string source = Path("block.dra");
    actiontest::WriteObjects(source, {{ObjectPolygon, "B", "0 0, 0 40, 40 40, 40 0, 0 0"}});
    ASSERT_EQ(Buffer(source, "keep residual=no\nkeep originals=no\n"), kActionDone) << MessageText;
    EXPECT_EQ(actiontest::ReadObjects(Path("zones.dra")).size(), 1u);
    ASSERT_EQ(Buffer(source, "keep originals=no\n"), kActionDone) << MessageText;
    EXPECT_EQ(actiontest::ReadObjects(Path("zones.dra")).size(), 2u);
}

} // namespace
