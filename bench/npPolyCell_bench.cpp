// SPDX-License-Identifier: GPL-3.0-or-later
// Time to turn the wiggling grid (bench/WigglingGrid.h) into polygons: the line intersection
// engine nodes the lines file to file and the polygon builder writes the faces with their
// islands (mode 3), beside GEOS noding (unary union) and polygonize of the same lines.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/GeosLines.h"
#include "bench/RatioLine.h"
#include "bench/WigglingGrid.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"

#include <geos_c.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 2;

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-polycell-bench";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder.string() + "/");
    // The serial numbers of the new polygons' ids are kept in a configuration file of its own.
    ConfigFolder = folder.string() + "/";
    const std::string source = (folder / "grid.dra").string();
    const std::string noded = (folder / "noded.dra").string();
    const std::string polygons = (folder / "polygons.dra").string();
    if (!benchgrid::WriteGrid(source)) {
        std::fprintf(stderr, "the grid file cannot be written\n");
        return 1;
    }

    bool ran = true;
    int ourPolygons = 0;
    double builderSeconds = 1e300;
    const double ours = benchtiming::BestSeconds(Rounds, [&] {
        Tintersect engine;
        ran = engine.IntersectFile(source, noded) && ran;
        const auto start = std::chrono::steady_clock::now();
        Tpolycell cells;
        ran = cells.LoadLines(noded) && ran;
        ran = cells.WritePolygons(polygons, 3) && ran;
        ourPolygons = cells.PolygonCount;
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        builderSeconds = std::min(builderSeconds, seconds.count());
    });

    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings = benchgrid::ReadGeosLines(context, source);
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    int geosPolygons = 0;
    const double geos = benchtiming::BestSeconds(
        Rounds, [&] { geosPolygons = benchgrid::GeosPolygonCount(context, collection); });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);
    // With KTX_BENCH_KEEP naming a folder the outputs are kept there, to compare two builds' bytes.
    if (const char* keep = std::getenv("KTX_BENCH_KEEP")) {
        std::filesystem::copy_file(noded,
                                   std::filesystem::path(keep) / std::filesystem::path(noded).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(polygons,
                                   std::filesystem::path(keep) / std::filesystem::path(polygons).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(folder);

    std::printf("lines to polygons on a %d x %d grid of wiggling lines (%d vertices a line), best of %d\n",
                benchgrid::Cells, benchgrid::Cells, benchgrid::Vertices, Rounds);
    std::printf("  Tintersect + Tpolycell mode 3 (file to file) %9.3f ms  %d polygons\n", ours * 1000,
                ourPolygons);
    std::printf("    of which Tpolycell (load, form, write)     %9.3f ms\n", builderSeconds * 1000);
    std::printf("  GEOS UnaryUnion + Polygonize (in memory)     %9.3f ms  %d polygons\n", geos * 1000,
                geosPolygons);
    std::printf("  ratio ours / GEOS                            %9.2f\n", ours / geos);
    benchtiming::PrintRatio("lines-to-polygons", ours, geos);
    return ran && ourPolygons == geosPolygons ? 0 : 1;
}
