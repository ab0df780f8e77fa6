// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/PointGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(PointGrid, FindInBoxAnswersAsAScanOfTheListWouldInOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-50, 50), size(0, 30);
    for (const double cell : {0.5, 5.0, 1000.0}) {
        SCOPED_TRACE(cell);
        TpointGrid grid(cell);
        std::vector<TxyRec> points;
        for (int i = 0; i < 500; ++i) {
            points.push_back({std::round(place(random)), std::round(place(random))});
            grid.Add(points.back().x, points.back().y);
        }
        for (int query = 0; query < 200; ++query) {
            const double minX = std::round(place(random)), minY = std::round(place(random));
            const double maxX = minX + std::round(size(random)), maxY = minY + std::round(size(random));
            std::vector<int32_t> expected;
            for (int32_t n = 0; n < static_cast<int32_t>(points.size()); ++n)
                if (points[n].x >= minX && points[n].x <= maxX && points[n].y >= minY && points[n].y <= maxY)
                    expected.push_back(n);
            std::vector<int32_t> found{-7};
            grid.FindInBox(minX, minY, maxX, maxY, found);
            expected.insert(expected.begin(), -7); // what the list held stays in front
            EXPECT_EQ(found, expected);
        }
    }
}
