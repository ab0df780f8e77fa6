// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/PointGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Compares `TpointGrid` with a plain scan over the same points, for cell sizes from far below the
// point spacing to far above the whole area. A point's number is its place in the order of adding,
// so the scan's ascending indices are also the expected order. Fixed seeds repeat the same cases
// on every run.
TEST(PointGrid, FindInBoxAnswersAsAScanOfTheListWouldInOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-50, 50), size(0, 30);
    for (const double cell : {0.5, 5.0, 1000.0}) {
        SCOPED_TRACE(cell);
        TpointGrid grid(cell);
        std::vector<TxyRec> points;
        for (int i = 0; i < 500; ++i) {
            // Whole numbers make points coincide and fall exactly on box edges, which count as
            // inside.
            points.push_back({std::round(place(random)), std::round(place(random))});
            grid.Add(points.back().x, points.back().y);
        }
        for (int query = 0; query < 200; ++query) {
            const double minX = std::round(place(random)), minY = std::round(place(random));
            // A size may round to 0, so some boxes shrink to a line or a point and must still find
            // what lies on them.
            const double maxX = minX + std::round(size(random)), maxY = minY + std::round(size(random));
            std::vector<int32_t> expected;
            for (int32_t n = 0; n < static_cast<int32_t>(points.size()); ++n)
                if (points[n].x >= minX && points[n].x <= maxX && points[n].y >= minY && points[n].y <= maxY)
                    expected.push_back(n);
            // The entry put in beforehand shows that the search appends and does not clear the
            // list.
            std::vector<int32_t> found{-7};
            grid.FindInBox(minX, minY, maxX, maxY, found);
            expected.insert(expected.begin(), -7); // what the list held stays in front
            EXPECT_EQ(found, expected);
        }
    }
}

// The nearest-point searches answer as a scan of the list would, whatever the cell size: many
// points share a cell (coarse grid), a search spans several cells (fine grid) or so many that
// the list is scanned, and points far out share the border cells.
TEST(PointGrid, NearSearchesAnswerAsAScanOfTheListWould) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-20, 20), reach(0, 6);
    for (const double cell : {0.001, 0.7, 3.0, 1000.0}) {
        SCOPED_TRACE(cell);
        TpointGrid grid(cell);
        std::vector<TxyRec> points;
        // Adds to list and grid together, so that index n means the same point in both.
        const auto add = [&](double x, double y) {
            points.push_back({x, y});
            grid.Add(x, y);
        };
        // Quarter steps are exact in binary, so a point exactly at the search distance is compared
        // without rounding error.
        for (int i = 0; i < 400; ++i)
            add(std::round(place(random) * 4) / 4, std::round(place(random) * 4) / 4);
        // Far beyond what a cell number of any integer type could hold at these cell sizes.
        add(1e300, -1e300);
        add(1e300, -1e300 * 0.5);
        add(points[5].x, points[5].y); // a repeat comes after its twin
        for (int query = 0; query < 300; ++query) {
            double x = std::round(place(random) * 4) / 4, y = std::round(place(random) * 4) / 4;
            // The first query sits on the far point with distance 0, so only number 400, the first
            // added after the 400 random points, may be found.
            if (query == 0) {
                x = 1e300;
                y = -1e300;
            }
            // Every seventh query has distance 0 and accepts only exact matches.
            const double distance = query % 7 == 0 ? 0.0 : std::round(reach(random) * 4) / 4;
            std::vector<int32_t> expected;
            for (int32_t n = 0; n < static_cast<int32_t>(points.size()); ++n)
                if (std::fabs(points[n].x - x) <= distance && std::fabs(points[n].y - y) <= distance)
                    expected.push_back(n);
            // The lowest number wins among several hits, and -1 means none.
            EXPECT_EQ(grid.FindFirst(x, y, distance), expected.empty() ? -1 : expected.front());
            std::vector<int32_t> found{-3};
            grid.FindAll(x, y, distance, found);
            expected.insert(expected.begin(), -3);
            EXPECT_EQ(found, expected);
        }
        // A negative distance matches nothing, not even a point at the very place.
        EXPECT_EQ(grid.FindFirst(0, 0, -1), -1);
        grid.Clear();
        EXPECT_EQ(grid.Count(), 0);
        EXPECT_EQ(grid.FindFirst(points[0].x, points[0].y, 1), -1);
        // Numbering starts again at 0 after `Clear`.
        grid.Add(2, 2);
        EXPECT_EQ(grid.FindFirst(2, 2, 0), 0);
    }
}
