// SPDX-License-Identifier: GPL-3.0-or-later
// Point-in-ring tests per second on a seeded 10,000-vertex ring: our ring index (built once for
// the ring, answering as the even-odd scan with its boundary check) and the scan itself, beside
// GEOS's prepared-geometry containment on the same ring and points. Each round of the index and
// of GEOS includes building the index (GEOS prepares the polygon and builds its locator on the
// first test).
#include "RatioLine.h"
#include "geometry/RingIndex.h"
#include "geometry/ag_Chain.h"

#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <locale>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws one ring and one set of points from a fixed seed, then runs three contenders over them in
// turn. Each contender is a lambda handed to TestsPerSecond, which times whole rounds while the
// lambda leaves its inside count in a captured variable. Ring and points come from the same
// generator, ring first, so a change to VertexCount changes the points too. The counts decide the
// exit code; the rates are only printed.
constexpr int VertexCount = 10000;
constexpr int PointCount = 20000;
constexpr int Rounds = 5;

// Keeps the fastest round, since other load on the machine only slows a round down. The test must
// go through all PointCount points on each call, as the rate is worked out from that constant:
// 20000 points in 0.01 s give 2,000,000 tests/s.
template <typename Test> double TestsPerSecond(const Test& test) {
    double best = 0;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        test();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::max(best, PointCount / seconds.count());
    }
    return best;
}

} // namespace

int main() {
    std::mt19937_64 random(10000);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> angles(VertexCount);
    for (double& angle : angles)
        angle = unit(random) * 2 * std::numbers::pi;
    // Going round the centre in angle order keeps the edges from crossing, whatever radii are
    // drawn.
    std::sort(angles.begin(), angles.end());
    Txyvalues ring;
    for (double angle : angles) {
        const double radius = 500 + 500 * unit(random);
        ring.push_back({radius * std::sin(angle), radius * std::cos(angle)});
    }
    // Closes the ring, as GEOS requires of a linear ring; the vector then holds 10001 entries.
    ring.push_back(ring.front());
    Txyvalues points;
    for (int i = 0; i < PointCount; ++i)
        points.push_back({-1100 + 2200 * unit(random), -1100 + 2200 * unit(random)});

    int oursInside = 0;
    const double ours = TestsPerSecond([&] {
        const TringIndex index(ring);
        // Starts again each round, so the printed count is that of one round.
        oursInside = 0;
        for (const TxyRec& p : points)
            oursInside += index.Inside(p.x, p.y);
    });
    Txy xy;
    int scanInside = 0;
    const double scan = TestsPerSecond([&] {
        scanInside = 0;
        for (const TxyRec& p : points)
            scanInside += xy.PointInChain(ring, p.x, p.y);
    });

    GEOSContextHandle_t context = GEOS_init_r();
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(ring.size()), 2);
    for (size_t i = 0; i < ring.size(); ++i)
        GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(i), ring[i].x, ring[i].y);
    // The ring takes over the sequence and the polygon takes over the ring, so destroying the
    // polygon frees all three.
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);
    std::vector<GEOSGeometry*> geosPoints;
    for (const TxyRec& p : points)
        geosPoints.push_back(GEOSGeom_createPointFromXY_r(context, p.x, p.y));
    int geosInside = 0;
    const double peer = TestsPerSecond([&] {
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(context, polygon);
        geosInside = 0;
        for (const GEOSGeometry* point : geosPoints)
            geosInside += GEOSPreparedContains_r(context, prepared, point) == 1;
        // The prepared geometry refers to the polygon without owning it, so the polygon must
        // outlive it.
        GEOSPreparedGeom_destroy_r(context, prepared);
    });
    for (GEOSGeometry* point : geosPoints)
        GEOSGeom_destroy_r(context, point);
    GEOSGeom_destroy_r(context, polygon);
    GEOS_finish_r(context);

    std::printf("point in ring: seeded star-shaped ring of %d vertices (radius 500 to 1000), %d seeded "
                "points in the square +/-1100, best of %d rounds\n",
                VertexCount, PointCount, Rounds);
    std::printf("  TringIndex (build + tests):         %12.0f tests/s (%d inside)\n", ours, oursInside);
    std::printf("  Txy.PointInChain (scan):            %12.0f tests/s (%d inside)\n", scan, scanInside);
    std::printf("  GEOS prepared (prepare + contains): %12.0f tests/s (%d inside)\n", peer, geosInside);
    std::printf("  ratio ours / GEOS:                  %12.3f\n", ours / peer);
    // Seconds per test from the rates.
    benchtiming::PrintRatio("point-in-ring", 1 / ours, 1 / peer);
    return oursInside == geosInside && scanInside == geosInside ? 0 : 1;
}
