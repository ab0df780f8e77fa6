// SPDX-License-Identifier: GPL-3.0-or-later
// Time to build the topology of line grids (noding, links and loops) beside GEOS noding
// (`GEOSNode`) and polygonizing (`GEOSPolygonize`) the same lines, on three data sets:
//   - a 100 x 100 cell grid of straight two-vertex lines (101 + 101 lines, 10,000 cells);
//   - a 100 x 100 grid of wiggly lines of 20-unit steps, seeded here;
//   - lines.shp of the benchmark data ($TMPDIR/kt-peers/data, 200 + 200 wiggly lines of about
//     1,000 vertices, 39,601 cells), or the file given as the first argument.
// Both sides must find the same number of faces.
//   ag_spag2_bench [lines.shp]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/ShapePolylines.h"
#include "geometry/ag_spag2.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace {

TpolyXyValues StraightGrid(int cells, double spacing) {
    TpolyXyValues lines;
    const double end = cells * spacing;
    for (int i = 0; i <= cells; ++i) {
        lines.push_back({{0, i * spacing}, {end, i * spacing}});
        lines.push_back({{i * spacing, 0}, {i * spacing, end}});
    }
    return lines;
}

// The recipe of the benchmark data's line grid: lines 100 apart wiggling by up to 12 units,
// steps of 20, half a spacing of overshoot at both ends, coordinates to the millimetre.
TpolyXyValues WigglyGrid(int lineCount) {
    constexpr double Spacing = 100;
    constexpr double Step = 20;
    constexpr double Pi = 3.141592653589793;
    std::mt19937_64 random(2106);
    std::uniform_real_distribution<double> unit(0, 1);
    const double length = (lineCount - 1) * Spacing;
    TpolyXyValues lines;
    for (int direction = 0; direction < 2; ++direction)
        for (int i = 0; i < lineCount; ++i) {
            double phase[3];
            double wave[3];
            for (int m = 0; m < 3; ++m) {
                phase[m] = unit(random) * 2 * Pi;
                wave[m] = 800 + unit(random) * 4200;
            }
            Txyvalues line;
            for (double s = -Spacing / 2; s <= length + Spacing / 2 + 1e-9; s += Step) {
                double offset = 0;
                for (int m = 0; m < 3; ++m)
                    offset += 0.04 * Spacing * std::sin(2 * Pi * s / wave[m] + phase[m]);
                const double across = std::round((i * Spacing + offset) * 1000) / 1000;
                const double along = std::round(s * 1000) / 1000;
                line.push_back(direction == 0 ? TxyRec{200000 + along, 300000 + across}
                                              : TxyRec{200000 + across, 300000 + along});
            }
            lines.push_back(line);
        }
    return lines;
}

struct Result {
    double seconds = 0;
    int faces = 0;
};

Result Ours(const TpolyXyValues& lines, int rounds) {
    Result result;
    result.seconds = benchtiming::BestSeconds(rounds, [&] {
        Tspag2 topology;
        for (const Txyvalues& line : lines)
            topology.AddLine(line);
        topology.Node();
        topology.FormLoops();
        result.faces = topology.PolygonCount();
    });
    return result;
}

Result Geos(const TpolyXyValues& lines, int rounds) {
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings;
    for (const Txyvalues& line : lines) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(line.size()), 2);
        for (size_t i = 0; i < line.size(); ++i)
            GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(i), line[i].x, line[i].y);
        strings.push_back(GEOSGeom_createLineString_r(context, sequence));
    }
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    Result result;
    result.seconds = benchtiming::BestSeconds(rounds, [&] {
        GEOSGeometry* noded = GEOSNode_r(context, collection);
        const GEOSGeometry* parts[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(context, parts, 1);
        result.faces = GEOSGetNumGeometries_r(context, faces);
        GEOSGeom_destroy_r(context, faces);
        GEOSGeom_destroy_r(context, noded);
    });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);
    return result;
}

benchtiming::ClosingLines closing;

bool Compare(const char* row, const char* title, const TpolyXyValues& lines, int rounds) {
    size_t vertices = 0;
    for (const Txyvalues& line : lines)
        vertices += line.size();
    const Result ours = Ours(lines, rounds);
    const Result geos = Geos(lines, rounds);
    std::printf("%s: %zu lines, %zu vertices, best of %d\n", title, lines.size(), vertices, rounds);
    std::printf("  Tspag2 (AddLine, Node, FormLoops) %10.3f ms  %d polygons\n", ours.seconds * 1000,
                ours.faces);
    std::printf("  GEOS (Node, Polygonize)           %10.3f ms  %d polygons\n", geos.seconds * 1000,
                geos.faces);
    std::printf("  ratio ours / GEOS (time)          %10.2f\n", ours.seconds / geos.seconds);
    closing.Ratio(row, ours.seconds, geos.seconds);
    return ours.faces == geos.faces;
}

} // namespace

int main(int argc, char** argv) {
    bool same = Compare("topology-straight", "straight grid of 100 x 100 cells", StraightGrid(100, 10), 3);
    same = Compare("topology-wiggly", "wiggly grid of 100 x 100 lines (seeded)", WigglyGrid(100), 3) && same;
    const std::string path =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/lines.shp";
    if (const auto lines = benchdata::ReadPolylines(path)) {
        same = Compare("topology-lines", ("crossing grid " + path).c_str(), *lines, 3) && same;
    } else {
        std::printf("%s: missing or no polyline shapefile (make the benchmark data first)\n", path.c_str());
    }
    closing.Print();
    return same ? 0 : 1;
}
