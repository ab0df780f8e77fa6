// SPDX-License-Identifier: GPL-3.0-or-later
// Points per second of the coordinate converter from WGS84 latitude and longitude to the
// British National Grid (built-in shift) and to UTM zone 30, beside PROJ's proj_trans_generic
// (EPSG:4326 to EPSG:27700 and to EPSG:32630) on the same points, in memory.
//   ngLL_bench [latlon.txt]
// The points are the "lat lon" lines of the file (the seeded bench data's latlon.txt), or
// 1,000,000 points drawn with the program's seeded generator over 49.9-58.7 N, 8 W-1.8 E.
#include "RatioLine.h"
#include "base/bbase.h"
#include "geodesy/ngLL.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef KTX_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr size_t kPoints = 1'000'000;
// Each figure is the best of a few runs, taken in turn, so that a busy machine penalises
// neither side alone.
constexpr int kRuns = 3;

struct Points {
    std::vector<double> longitude, latitude;
};

Points SeededPoints() {
    Points points;
    uint32_t seed = 1;
    const auto next = [&seed] {
        seed = seed * 134775813u + 1u;
        return seed / 4294967296.0;
    };
    for (size_t i = 0; i < kPoints; ++i) {
        points.latitude.push_back(49.9 + 8.8 * next());
        points.longitude.push_back(-8.0 + 9.8 * next());
    }
    return points;
}

Points FilePoints(const std::string& path) {
    Points points;
    std::ifstream stream(path);
    double latitude = 0, longitude = 0;
    while (stream >> latitude >> longitude) {
        points.latitude.push_back(latitude);
        points.longitude.push_back(longitude);
    }
    return points;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunOurs(TgLL& converter, const Points& points, std::vector<double>& x, std::vector<double>& y) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < points.longitude.size(); ++i)
        converter.LatLongToGridD(x[i], y[i], points.longitude[i], points.latitude[i]);
    return Seconds(start);
}

#ifdef KTX_HAVE_PROJ
// Longitude first in and easting first out, whatever the systems' axis order.
double RunProj(PJ* transformation, const Points& points, std::vector<double>& x, std::vector<double>& y) {
    x = points.longitude;
    y = points.latitude;
    const auto start = std::chrono::steady_clock::now();
    proj_trans_generic(transformation, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                       y.size(), nullptr, 0, 0, nullptr, 0, 0);
    return Seconds(start);
}
#endif

} // namespace

int main(int argc, char** argv) {
    const Points points = argc > 1 ? FilePoints(argv[1]) : SeededPoints();
    if (points.longitude.empty()) {
        std::printf("no points in %s\n", argv[1]);
        return 1;
    }
    const size_t count = points.longitude.size();
    std::printf("%zu points from %s\n", count, argc > 1 ? argv[1] : "the seeded generator");

    const std::string settings = platform::SystemTempFolder() + "ktx-bench-projection.ini";
    platform::ReplaceFileContent(settings, "[utm,30]\nprojection code=1\n");
    struct Target {
        const char* name;
        const char* section; // empty: the new converter's National Grid
        const char* epsg;
        const char* row; // of the closing ratio line
    };
    const Target targets[] = {{"National Grid", "", "EPSG:27700", "national-grid"},
                              {"UTM zone 30", "utm,30", "EPSG:32630", "utm"}};
    benchtiming::ClosingLines closing;
#ifdef KTX_HAVE_PROJ
    PJ_CONTEXT* context = proj_context_create();
#endif
    for (const Target& target : targets) {
        TgLL converter;
        if (target.section[0] != 0)
            converter.SetUp(settings, target.section);
        std::vector<double> x(count), y(count), peerX(count), peerY(count);
        double ours = 1e30, peer = 1e30;
#ifdef KTX_HAVE_PROJ
        PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", target.epsg, nullptr);
        PJ* transformation = raw ? proj_normalize_for_visualization(context, raw) : nullptr;
        proj_destroy(raw);
#endif
        for (int run = 0; run < kRuns; ++run) {
            ours = std::min(ours, RunOurs(converter, points, x, y));
#ifdef KTX_HAVE_PROJ
            if (transformation)
                peer = std::min(peer, RunProj(transformation, points, peerX, peerY));
#endif
        }
        std::printf("%-14s ours %6.2f Mpoints/s", target.name, count / ours / 1e6);
#ifdef KTX_HAVE_PROJ
        if (transformation) {
            double largest = 0;
            for (size_t i = 0; i < count; ++i)
                largest = std::max(largest, std::hypot(x[i] - peerX[i], y[i] - peerY[i]));
            std::printf("  PROJ %6.2f Mpoints/s  ratio ours/PROJ %.2f  (largest difference %.2f m)",
                        count / peer / 1e6, peer > 0 ? (count / ours) / (count / peer) : 0.0, largest);
            closing.Ratio(target.row, ours, peer);
            proj_destroy(transformation);
        }
#endif
        std::printf("\n");
    }
#ifdef KTX_HAVE_PROJ
    proj_context_destroy(context);
#endif
    platform::RemoveFile(settings);
    closing.Print();
    return 0;
}
