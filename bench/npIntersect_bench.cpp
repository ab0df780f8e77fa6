// SPDX-License-Identifier: GPL-3.0-or-later
// Time to node the wiggling grid (bench/WigglingGrid.h) from a drawing file into a drawing file
// with the line intersection engine, beside GEOS noding (unary union) of the same lines.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/GeosLines.h"
#include "bench/RatioLine.h"
#include "bench/WigglingGrid.h"
#include "geometry/npIntersect.h"
#include "vector/bReadDRA.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using benchgrid::Cells;
using benchgrid::Vertices;
using benchgrid::WriteGrid;
constexpr int Rounds = 3;

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-intersect-bench";
    std::filesystem::create_directories(folder);
    // The trailing slash is added because the path's own text ends in the folder name. The folder
    // is removed as a whole at the end.
    SetTempFolder(folder.string() + "/");
    const std::string source = (folder / "grid.dra").string();
    const std::string target = (folder / "noded.dra").string();
    if (!WriteGrid(source)) {
        std::fprintf(stderr, "the grid file cannot be written\n");
        return 1;
    }

    size_t ourCrossings = 0;
    bool ran = true;
    const double ours = benchtiming::BestSeconds(Rounds, [&] {
        // A new engine each round, so that neither its state nor its crossing points carry over
        // into the next one.
        Tintersect engine;
        // The call stands before `&& ran` so that it is made in every round; the other way round,
        // one failure would skip the later runs and leave their times near zero.
        ran = engine.IntersectFile(source, target) && ran;
        ourCrossings = engine.crossPoints.size();
    });

    // GEOS gets the lines as the file holds them.
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings = benchgrid::ReadGeosLines(context, source);
    const auto lineCount = strings.size();
    // The collection takes over the geometries in `strings`: destroying it frees them, and the
    // pointers left in the vector must not be destroyed again.
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    int geosParts = 0;
    const double geos = benchtiming::BestSeconds(Rounds, [&] {
        // The union of a line set splits the lines where they cross, which makes it comparable to
        // our noding. It leaves `collection` unchanged, so each round starts from the same input.
        GEOSGeometry* noded = GEOSUnaryUnion_r(context, collection);
        geosParts = GEOSGetNumGeometries_r(context, noded);
        GEOSGeom_destroy_r(context, noded);
    });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);
    // With KTX_BENCH_KEEP naming a folder the outputs are kept there, to compare two builds' bytes.
    if (const char* keep = std::getenv("KTX_BENCH_KEEP")) {
        // Has to happen before the folder is removed. The folder named must exist already:
        // copy_file does not create it and throws when it fails.
        std::filesystem::copy_file(target,
                                   std::filesystem::path(keep) / std::filesystem::path(target).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(folder);

    std::printf("noding a %d x %d grid of wiggling lines (%zu lines of %d vertices), best of %d\n", Cells,
                Cells, lineCount, Vertices, Rounds);
    std::printf("  Tintersect.IntersectFile (file to file) %9.3f ms  %zu crossings\n", ours * 1000,
                ourCrossings);
    std::printf("  GEOS UnaryUnion (in memory)             %9.3f ms  %d noded lines\n", geos * 1000,
                geosParts);
    std::printf("  ratio ours / GEOS                       %9.2f\n", ours / geos);
    benchtiming::PrintRatio("intersect-lines", ours, geos);
    // Each of the Cells + 1 lines one way meets each of the Cells + 1 lines the other way once, so
    // 10 cells would give 121 crossings. Any other count makes the exit code 1, as does a failed
    // round.
    const size_t expected = static_cast<size_t>(Cells + 1) * (Cells + 1);
    return ran && ourCrossings == expected ? 0 : 1;
}
