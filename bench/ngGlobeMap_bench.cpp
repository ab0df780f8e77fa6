// SPDX-License-Identifier: GPL-3.0-or-later
// One render of the globe view at 400 x 400 mm (read, trim, densify to 1°, project, write
// "globe.dra", draw and save "globe.emf") of a seeded world map of about 500,000 vertices,
// orthographic on 10°E 50°N and Bonne on the box 15°W-75°E 15°N-90°N, beside PROJ projecting
// the same vertices in memory (proj_trans_generic, +proj=ortho and +proj=bonne on a sphere).
//   ngGlobeMap_bench
// The map: 2,000 country-like polygons of 250 vertices each, wobbly rings of 1 to 6 degrees,
// drawn with the program's seeded generator over the whole world.
#include "RatioLine.h"
#include "geodesy/ngGlobeMap.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#ifdef KTX_HAVE_PROJ
#include <proj.h>
#endif

namespace {

constexpr int kCountries = 2000;
constexpr int kVertices = 250;
constexpr int kRuns = 3;

struct Vertices {
    std::vector<double> longitude, latitude;
};

Vertices WriteWorld(const std::string& path) {
    Vertices vertices;
    uint32_t seed = 1;
    const auto next = [&seed] {
        seed = seed * 134775813u + 1u;
        return seed / 4294967296.0;
    };
    auto writer = Tvector::CreateOutput(path);
    for (int country = 0; country < kCountries; ++country) {
        const double centreX = -175 + 350 * next(), centreY = -80 + 160 * next();
        const double radius = 1 + 5 * next();
        gobRecPtr object = NewObjectRecord();
        object->kind = ObjectPolygon;
        SetObjectString(object->id, "C" + std::to_string(country));
        // A closed ring: the last vertex is the first again.
        for (int i = 0; i < kVertices; ++i) {
            const bool closing = i == 0 || i == kVertices - 1;
            const double angle = -2 * M_PI * i / (kVertices - 1);
            const double wobble = closing ? radius : radius * (0.8 + 0.2 * next());
            const double x = centreX + wobble * std::cos(angle), y = centreY + wobble * std::sin(angle);
            AddObjectNode(object.get(), x, y);
            vertices.longitude.push_back(x);
            vertices.latitude.push_back(y);
        }
        RecalcObjectExtents(object.get());
        writer->WriteObject(object.get());
    }
    writer->Close();
    return vertices;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RenderOnce(const std::string& keyword, const std::string& source, const std::string& folder) {
    TglobeMap map;
    map.SetKind(GlobeKindOfKeyword(keyword));
    map.sourceFile = source;
    if (keyword == "bonne") {
        map.west = -15, map.south = 15, map.east = 75, map.north = 90;
    } else {
        map.SetCentreDegrees(10, 50);
    }
    const auto start = std::chrono::steady_clock::now();
    const TglobeMap::Outcome outcome = map.Render(400, 400, folder);
    const double seconds = Seconds(start);
    if (!outcome.complete)
        std::printf("  render incomplete: %s\n", outcome.failures.front().c_str());
    return seconds;
}

#ifdef KTX_HAVE_PROJ
double ProjOnce(PJ* projection, const Vertices& vertices) {
    std::vector<double> x(vertices.longitude.size()), y(vertices.latitude.size());
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = proj_torad(vertices.longitude[i]);
        y[i] = proj_torad(vertices.latitude[i]);
    }
    const auto start = std::chrono::steady_clock::now();
    proj_trans_generic(projection, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                       y.size(), nullptr, 0, 0, nullptr, 0, 0);
    return Seconds(start);
}
#endif

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const std::string folder = platform::SystemTempFolder() + "ktx-bench-globe/";
    platform::MakeFolder(folder);
    const std::string source = folder + "world.dra";
    const Vertices vertices = WriteWorld(source);
    std::printf("%zu vertices in %d polygons\n", vertices.longitude.size(), kCountries);

    struct Case {
        const char* keyword;
        const char* peer;
    };
    const Case cases[] = {
        {"orthographic", "+proj=ortho +R=6378137 +lat_0=50 +lon_0=10"},
        {"bonne", "+proj=bonne +R=6386976.165719 +lat_1=52.5 +lon_0=30"},
    };
#ifdef KTX_HAVE_PROJ
    PJ_CONTEXT* context = proj_context_create();
#endif
    benchtiming::ClosingLines closing;
    for (const Case& c : cases) {
        double ours = 1e30, peer = 1e30;
#ifdef KTX_HAVE_PROJ
        PJ* projection = proj_create(context, c.peer);
#endif
        for (int run = 0; run < kRuns; ++run) {
            ours = std::min(ours, RenderOnce(c.keyword, source, folder));
#ifdef KTX_HAVE_PROJ
            if (projection)
                peer = std::min(peer, ProjOnce(projection, vertices));
#endif
        }
        std::printf("%-13s globe render %.3f s (target under 1 s)", c.keyword, ours);
        if (peer < 1e30)
            std::printf("; PROJ projecting the vertices alone %.3f s; ratio %.1f\n", peer, ours / peer);
        else
            std::printf("; PROJ not available\n");
        // No outside program renders the globe: the render beside its target of 1 s.
        closing.Ratio(std::string("globe-") + c.keyword, ours, 1.0);
#ifdef KTX_HAVE_PROJ
        proj_destroy(projection);
#endif
    }
#ifdef KTX_HAVE_PROJ
    proj_context_destroy(context);
#endif
    closing.Print();
    return 0;
}
