// SPDX-License-Identifier: GPL-3.0-or-later
// Dividing a drawing by style: polygons.shp of the benchmark data (100,000 polygons with holes;
// $TMPDIR/kt-peers/data or the folder given) converted to a drawing file before the timing, the
// polygons given 50 styles in turn (record k has style k mod 50); beside ogr2ogr -where "STYLE=n"
// run once per style on a copy of the shapefile that carries the same numbers in a STYLE column.
//
// Both sides write one shapefile per style; our figure covers the whole split (keys, then the
// passes over the source), the peer's the 50 runs. The object counts written are printed side by
// side.
//   SeparateStyles_bench [data folder]
#include "BestTime.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"
#include "vectortools/TSplit.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRounds = 3;
constexpr int kStyles = 50;
constexpr int kHour = 3600 * 1000;

int64_t ToStyledDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        object->styleNumber = static_cast<int32_t>(objects % kStyles);
        writer.WriteObject(object.get());
        ResetObjectRecord(object.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

int64_t CountObjects(const std::string& folder) {
    int64_t objects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".shp")
            continue;
        Tvector reader;
        if (!reader.Open(entry.path().string()))
            continue;
        for (gobRecPtr object = NewObjectRecord(); reader.ReadObject(object.get());)
            ++objects;
    }
    return objects;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "SeparateStyles_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string drawing = scratch + "polygons.dra";
    const int64_t count = ToStyledDrawing(data + "polygons.shp", drawing);
    if (count <= 0) {
        std::printf("%s: could not be converted\n", (data + "polygons.shp").c_str());
        return 1;
    }
    const std::string ours = scratch + "ours/";
    const double ourSeconds = benchtiming::BestSeconds(kRounds, [&] {
        std::filesystem::remove_all(ours);
        SeparateStyles(drawing, ours, "", "shp");
    });
    std::printf("split of %lld polygons into %d styles: ours %.3f s (%lld objects)",
                static_cast<long long>(count), kStyles, ourSeconds,
                static_cast<long long>(CountObjects(ours)));

    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    if (ogr2ogr.empty()) {
        std::printf(", ogr2ogr not available: no ratio\n");
        std::filesystem::remove_all(scratch);
        return 1;
    }
    // The peer's source: the shapefile with the style of each record in a column of its own.
    const std::string styled = scratch + "styled.shp";
    platform::RunAndRead(
        ogr2ogr,
        {"-overwrite", "-sql",
         "SELECT *, CAST(FID % " + std::to_string(kStyles) + " AS integer) AS STYLE FROM polygons", styled,
         data + "polygons.shp"},
        kHour);
    const std::string peer = scratch + "peer/";
    const double peerSeconds = benchtiming::BestSeconds(kRounds, [&] {
        std::filesystem::remove_all(peer);
        std::filesystem::create_directories(peer);
        for (int style = 0; style < kStyles; ++style)
            platform::RunAndRead(
                ogr2ogr,
                {"-where", "STYLE=" + std::to_string(style), peer + std::to_string(style) + ".shp", styled},
                kHour);
    });
    std::printf(", ogr2ogr -where per style %.3f s (%lld objects)\n", peerSeconds,
                static_cast<long long>(CountObjects(peer)));
    std::printf("ratio separate-styles %.3f\n", ourSeconds / peerSeconds);
    std::filesystem::remove_all(scratch);
    return 0;
}
