// SPDX-License-Identifier: GPL-3.0-or-later
// Time to node a grid of 201 x 201 gently wiggling lines (200 x 200 cells, 1,001 vertices each,
// no shared vertices, overshooting the border by half a cell) from a drawing file into a drawing
// file with the line intersection engine, beside GEOS noding (unary union) of the same lines.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "geometry/npIntersect.h"
#include "vector/bReadDRA.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Cells = 200;
constexpr double Cell = 10;
constexpr int Vertices = 1001;
constexpr double Wiggle = 0.3;
constexpr int Rounds = 3;

double Rounded(double value) {
    return std::nearbyint(value * 100000) / 100000;
}

// The grid: each line runs from half a cell before the border to half a cell beyond it, its
// position along the line stepped evenly and its offset across following a slow wave; vertical
// lines start their steps a third of a step later, so that no two lines share a vertex.
bool WriteGrid(const std::string& path) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, path))
        return false;
    const double from = -Cell / 2, length = Cells * Cell + Cell;
    const double step = length / (Vertices - 1);
    auto obj = NewObjectRecord();
    for (int direction = 0; direction < 2; ++direction) {
        for (int i = 0; i <= Cells; ++i) {
            ResetObjectRecord(obj.get());
            obj->kind = ObjectLine;
            for (int k = 0; k < Vertices; ++k) {
                const double along =
                    from + k * step + (direction == 1 && k > 0 && k < Vertices - 1 ? step / 3 : 0);
                const double across = i * Cell + Wiggle * std::sin(along * 0.05 + i);
                if (direction == 0)
                    AddObjectNode(obj.get(), Rounded(along), Rounded(across));
                else
                    AddObjectNode(obj.get(), Rounded(across), Rounded(along));
            }
            if (!WriteDrawingObject(rec.get(), obj.get()))
                return false;
        }
    }
    CloseDrawingFile(rec);
    return true;
}

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-intersect-bench";
    std::filesystem::create_directories(folder);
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
        Tintersect engine;
        ran = engine.IntersectFile(source, target) && ran;
        ourCrossings = engine.crossPoints.size();
    });

    // GEOS gets the lines as the file holds them.
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings;
    {
        draFileRecPtr rec;
        OpenDrawingFile(rec, source);
        auto obj = NewObjectRecord();
        while (ReadDrawingObject(rec.get(), obj.get())) {
            GEOSCoordSequence* sequence =
                GEOSCoordSeq_create_r(context, static_cast<unsigned>(obj->count), 2);
            unsigned i = 0;
            for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get(), ++i)
                GEOSCoordSeq_setXY_r(context, sequence, i, static_cast<double>(v->x),
                                     static_cast<double>(v->y));
            strings.push_back(GEOSGeom_createLineString_r(context, sequence));
        }
        CloseDrawingFile(rec);
    }
    const auto lineCount = strings.size();
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    int geosParts = 0;
    const double geos = benchtiming::BestSeconds(Rounds, [&] {
        GEOSGeometry* noded = GEOSUnaryUnion_r(context, collection);
        geosParts = GEOSGetNumGeometries_r(context, noded);
        GEOSGeom_destroy_r(context, noded);
    });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);
    std::filesystem::remove_all(folder);

    std::printf("noding a %d x %d grid of wiggling lines (%zu lines of %d vertices), best of %d\n", Cells,
                Cells, lineCount, Vertices, Rounds);
    std::printf("  Tintersect.IntersectFile (file to file) %9.3f ms  %zu crossings\n", ours * 1000,
                ourCrossings);
    std::printf("  GEOS UnaryUnion (in memory)             %9.3f ms  %d noded lines\n", geos * 1000,
                geosParts);
    std::printf("  ratio ours / GEOS                       %9.2f\n", ours / geos);
    const size_t expected = static_cast<size_t>(Cells + 1) * (Cells + 1);
    return ran && ourCrossings == expected ? 0 : 1;
}
