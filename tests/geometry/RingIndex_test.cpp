// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/RingIndex.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using geometrytest::Chain;

namespace {

// The index must answer as the scan does, boundary flag included.
void ExpectSameAsScan(const Txyvalues& ring, const TringIndex& index, double x, double y) {
    Txy xy;
    const bool scanned = xy.PointInChain(ring, x, y);
    bool onBoundary = false;
    const bool indexed = index.Inside(x, y, onBoundary);
    ASSERT_EQ(indexed, scanned) << "point " << x << " " << y;
    ASSERT_EQ(onBoundary, xy.OnBoundary) << "point " << x << " " << y;
}

// Points on the ring's vertices, on its edges' ends' heights and halfway along edges, besides
// random points: the cases where the half-open rule and the boundary test decide.
void ExpectSameAsScanAround(const Txyvalues& ring, std::mt19937_64& random) {
    const TringIndex index(ring);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    SharedTrig().ListBounds(minX, minY, maxX, maxY, ring);
    std::uniform_real_distribution<double> alongX(minX - 1, maxX + 1);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const TxyRec& a = ring[i];
        const TxyRec& b = ring[i + 1];
        ExpectSameAsScan(ring, index, a.x, a.y);
        ExpectSameAsScan(ring, index, (a.x + b.x) / 2, (a.y + b.y) / 2);
        ExpectSameAsScan(ring, index, alongX(random), a.y);
        ExpectSameAsScan(ring, index, a.x - 1, a.y);
        ExpectSameAsScan(ring, index, a.x + 1, a.y);
    }
    std::uniform_real_distribution<double> alongY(minY - 1, maxY + 1);
    for (int k = 0; k < 2000; ++k)
        ExpectSameAsScan(ring, index, alongX(random), alongY(random));
}

TEST(TringIndex, AnswersAsTheScanOnSimpleRings) {
    const char* const rings[] = {
        "0 0, 0 10, 10 10, 10 0, 0 0",
        // Vertices on one height as low points, high points and pass-throughs.
        "0 0, 2 4, 4 0, 6 4, 8 0, 8 8, 6 4, 4 8, 2 4, 0 8, 0 0",
        // Horizontal edges, a repeated vertex and a spike back along an edge.
        "0 0, 0 5, 5 5, 5 5, 9 5, 9 9, 12 9, 12 0, 6 0, 6 3, 6 0, 0 0",
        // An open chain is tested over its segments as they are.
        "0 0, 4 4, 8 0",
    };
    std::mt19937_64 random(21);
    for (const char* text : rings) {
        SCOPED_TRACE(text);
        ExpectSameAsScanAround(Chain(text), random);
    }
}

TEST(TringIndex, AnswersAsTheScanOnSeededRings) {
    std::mt19937_64 random(2102);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int ringNumber = 0; ringNumber < 40; ++ringNumber) {
        const int count = 3 + static_cast<int>(unit(random) * 400);
        Txyvalues ring;
        for (int i = 0; i < count; ++i) {
            const double angle = 2 * 3.141592653589793 * i / count;
            double radius = 50 + 50 * unit(random);
            // Every other ring on a coarse grid, so that vertices share heights and points hit them.
            if (ringNumber % 2 == 0)
                ring.push_back({std::round(radius * std::sin(angle)), std::round(radius * std::cos(angle))});
            else
                ring.push_back({radius * std::sin(angle), radius * std::cos(angle)});
        }
        ring.push_back(ring.front());
        SCOPED_TRACE(ringNumber);
        ExpectSameAsScanAround(ring, random);
    }
}

TEST(TringIndex, AnswersAsTheScanWithOddCoordinates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // x values many binary orders apart, where the crossing may fall outside the edge's x range.
    const Txyvalues farApart = {{1e-10, 0}, {1e10, 1}, {-1e10, 2}, {-1e-10, 3}, {1e-10, 0}};
    const Txyvalues withNan = {{0, 0}, {0, 10}, {nan, 12}, {10, 10}, {10, nan}, {10, 0}, {0, 0}};
    const Txyvalues withInfinity = {{0, 0}, {0, inf}, {10, 10}, {inf, 5}, {10, 0}, {0, -inf}, {0, 0}};
    const Txyvalues flat = {{0, 5}, {10, 5}, {3, 5}, {0, 5}};
    std::mt19937_64 random(2103);
    for (const Txyvalues* ring : {&farApart, &withNan, &withInfinity, &flat}) {
        const TringIndex index(*ring);
        for (const TxyRec& point : *ring) {
            ExpectSameAsScan(*ring, index, point.x, point.y);
            ExpectSameAsScan(*ring, index, 5, point.y);
            // At a vertex's height the computed crossing of the far-apart edges is 0, not the
            // vertex's x: the scan finds the point (0, y) on the boundary.
            ExpectSameAsScan(*ring, index, 0, point.y);
        }
        for (const double x : {-1e10, -1.0, -1e-10, 0.0, 1e-10, 0.5, 5.0, 10.0, 1e10, nan, inf})
            for (const double y : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.5, 5.0, 10.0, 11.0, nan, inf, -inf})
                ExpectSameAsScan(*ring, index, x, y);
    }
}

TEST(TringIndex, EmptyRingsHoldNothingAndLongRingsGetBands) {
    const TringIndex empty(Txyvalues{});
    EXPECT_FALSE(empty.Inside(0, 0));
    EXPECT_EQ(empty.EdgeCount(), 0);
    const TringIndex point(Chain("1 1"));
    bool onBoundary = true;
    EXPECT_FALSE(point.Inside(1, 1, onBoundary));
    EXPECT_FALSE(onBoundary);

    // A round ring meets a horizontal line twice: the bands then hold a few edges each.
    Txyvalues round;
    for (int i = 0; i < 1000; ++i)
        round.push_back({100 * std::sin(i * 0.0062831853), 100 * std::cos(i * 0.0062831853)});
    round.push_back(round.front());
    const TringIndex index(round);
    EXPECT_EQ(index.EdgeCount(), 1000);
    EXPECT_GT(index.BandCount(), 100);
    EXPECT_TRUE(index.Inside(0, 0));
    EXPECT_TRUE(index.Inside(99, 0));
    EXPECT_FALSE(index.Inside(70.8, 70.8));
}

} // namespace
