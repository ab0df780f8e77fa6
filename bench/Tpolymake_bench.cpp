// SPDX-License-Identifier: GPL-3.0-or-later
// Lines to polygons (action 3810's builder, `Tpolymake`) on lines.shp of the benchmark data
// (200 x 200 gently wiggling crossing lines, not noded; $TMPDIR/kt-peers/data or the folder
// given), converted to a drawing file before the timing; beside GEOS noding (unary union) and
// polygonize of the same lines in memory. Ours runs file to file: gathering, splitting at the
// crossings with end snapping, building the cells and writing the polygons with their islands.
//   Tpolymake_bench [data folder]
#include "bench/BestTime.h"
#include "bench/GeosLines.h"
#include "bench/RatioLine.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"
#include "vectortools/Tpolymake.h"

#include <geos_c.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 2;

int64_t ToDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        writer.WriteObject(object.get());
        ResetObjectRecord(object.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

int64_t CountPolygons(const std::string& path) {
    Tvector reader;
    if (!reader.Open(path))
        return -1;
    int64_t polygons = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get()))
        polygons += object->kind == ObjectPolygon ? 1 : 0;
    return polygons;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "lines.shp")) {
        std::printf("%s: lines.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "Tpolymake_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    // The serial numbers of the new polygons' ids are kept in a configuration file of its own.
    ConfigFolder = scratch;
    const std::string lines = scratch + "lines.dra";
    const int64_t count = ToDrawing(data + "lines.shp", lines);
    if (count <= 0) {
        std::printf("%s: could not be converted\n", (data + "lines.shp").c_str());
        return 1;
    }
    const std::string polygons = scratch + "polygons.dra";
    bool ran = true;
    const double ours = benchtiming::BestSeconds(kRounds, [&] {
        Tpolymake maker;
        maker.AddLineFile(lines);
        ran = maker.MakePolygons(polygons) && ran;
    });
    const int64_t ourPolygons = CountPolygons(polygons);

    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings = benchgrid::ReadGeosLines(context, lines);
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    int geosPolygons = 0;
    const double geos = benchtiming::BestSeconds(
        kRounds, [&] { geosPolygons = benchgrid::GeosPolygonCount(context, collection); });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);
    std::filesystem::remove_all(scratch);

    std::printf("lines to polygons on %lld lines of lines.shp, best of %d\n", static_cast<long long>(count),
                kRounds);
    std::printf("  Tpolymake (file to file)                 %9.3f s  %lld polygons\n", ours,
                static_cast<long long>(ourPolygons));
    std::printf("  GEOS UnaryUnion + Polygonize (in memory) %9.3f s  %d polygons\n", geos, geosPolygons);
    benchtiming::PrintRatio("polymake-lines-to-polygons", ours, geos);
    return ran && ourPolygons == geosPolygons ? 0 : 1;
}
