// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/LinesOfSight.h"

#include "base/bbase.h"
#include "tests/vectortools/VectorFiles.h"

#include <filesystem>

namespace {

using livetest::Bytes;
using livetest::MakeObject;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Rays are sent out from a point, cut short where they meet an obstacle, and written either as
// separate lines or as one polygon through their ends. The tests put obstacles into a file, run
// the routine and compare the ends of the rays with positions worked out by hand. One test has a
// wall in the way of a ray, the other keeps the obstacle out of reach so that the range alone sets
// the length.
class LinesOfSightTest : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // Each pair gives the kind of object and its coordinates; the id is the same for all, as the
    // tests never look at it.
    std::string Obstacles(const std::vector<std::pair<uint8_t, std::string>>& shapes) const {
        std::vector<gobRecPtr> objects;
        for (const auto& [kind, coordinates] : shapes)
            objects.push_back(MakeObject(kind, "o", coordinates));
        WriteObjects(File("obstacles.dra"), objects);
        return File("obstacles.dra");
    }
};

TEST_F(LinesOfSightTest, RaysRunClockwiseFromOneStepEastOfNorthAndStopAtObstacles) {
    // A wall across the eastward ray; the others run their full range.
    const std::string obstacles = Obstacles({{ObjectLine, "50 -10, 50 10"}});
    // Kept to show after the run that the obstacle file has not changed by a single byte.
    const std::string before = Bytes(obstacles);
    ASSERT_TRUE(LinesOfSight(obstacles, File("sight.dra"), 4, 0, 0, 100, false));
    const std::vector<gobRecPtr> rays = ReadObjects(File("sight.dra"));
    ASSERT_EQ(rays.size(), 4u);
    // Four rays are 90 degrees apart. The first is one step clockwise from north, so it points
    // east and stops at the wall at x = 50; south, west and north follow with the full 100.
    const std::vector<std::pair<double, double>> ends{{50, 0}, {0, -100}, {-100, 0}, {0, 100}};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rays[k]->kind, ObjectLine);
        ASSERT_EQ(rays[k]->count, 2);
        EXPECT_NEAR(rays[k]->first->x.ToDouble(), 0, 1e-9);
        EXPECT_NEAR(rays[k]->first->y.ToDouble(), 0, 1e-9);
        EXPECT_NEAR(rays[k]->last->x.ToDouble(), ends[k].first, 1e-4);
        EXPECT_NEAR(rays[k]->last->y.ToDouble(), ends[k].second, 1e-4);
        // Both ends of a ray must carry the keep flag, not just its starting point.
        EXPECT_EQ(rays[k]->first->flag & NodeKeep, NodeKeep);
        EXPECT_EQ(rays[k]->last->flag & NodeKeep, NodeKeep);
    }
    EXPECT_EQ(Bytes(obstacles), before);
    for (const char* work : {"lines.dra", "lines1.dra"})
        EXPECT_FALSE(std::filesystem::exists(File(work))) << work;
}

TEST_F(LinesOfSightTest, RangeZeroIsTheLargerSideAndAPolygonClosesThroughTheRayEnds) {
    // 500 wide and 300 high, out of reach of every ray.
    const std::string obstacles =
        Obstacles({{ObjectPolygon, "1000 1000, 1000 1300, 1500 1300, 1500 1000, 1000 1000"}});
    // The range is passed as 0, so it is taken from the obstacles: the larger of 500 and 300.
    // Their nearest corner, 1000 1000, is about 1414 away, so no ray is cut short.
    ASSERT_TRUE(LinesOfSight(obstacles, File("sight.dra"), 8, 0, 0, 0, true));
    const std::vector<gobRecPtr> result = ReadObjects(File("sight.dra"));
    ASSERT_EQ(result.size(), 1u);
    const gobRec& polygon = *result[0];
    EXPECT_EQ(polygon.kind, ObjectPolygon);
    // Eight ray ends plus the first one repeated to close the ring.
    ASSERT_EQ(polygon.count, 9);
    // With nothing in the way, each vertex lies on the circle of radius 500 round the origin.
    for (const PointXYF& vertex : VerticesOf(polygon))
        EXPECT_NEAR(std::hypot(static_cast<double>(vertex.x), static_cast<double>(vertex.y)), 500, 1e-4);
    EXPECT_EQ(polygon.first->flag & NodeKeep, NodeKeep);
    EXPECT_EQ(polygon.last->flag & NodeKeep, NodeKeep);
    // The closing vertex must match the first exactly in practice, so this comparison is much
    // tighter than the 1e-4 allowed for the radius.
    EXPECT_DOUBLE_EQ(polygon.first->x.ToDouble(), polygon.last->x.ToDouble());
    EXPECT_DOUBLE_EQ(polygon.first->y.ToDouble(), polygon.last->y.ToDouble());
}

} // namespace
