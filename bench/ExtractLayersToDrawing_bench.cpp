// SPDX-License-Identifier: GPL-3.0-or-later
// The extract of a project's vector layers to a drawing file: polygons.shp of the benchmark data
// (100,000 polygons with holes, 5,000,000 vertices; $TMPDIR/kt-peers/data or the folder given),
// converted to a drawing file before the timing, cut along the middle quarter of its extent;
// beside ogr2ogr -clipsrc cutting the shapefile along the same box into a shapefile.
//
// Our figure covers reading the drawing, trimming every polygon that meets the box and writing
// the result; the peer's the same on its shapefile. The counts of the pieces written are printed
// side by side (the box outline ours writes first is not counted).
//   ExtractLayersToDrawing_bench [data folder]
#include "BestTime.h"

#include "app/ExtractLayersToDrawing.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRounds = 3;
constexpr int kHour = 3600 * 1000;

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

int64_t CountObjects(const std::string& path) {
    Tvector reader;
    if (!reader.Open(path))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get()))
        ++objects;
    return objects;
}

long FeatureCount(const std::string& ogrinfo, const std::string& file) {
    const auto info = platform::RunAndRead(ogrinfo, {"-ro", "-so", "-al", file}, kHour);
    if (!info)
        return -1;
    const size_t at = info->find("Feature Count: ");
    return at == std::string::npos ? -1 : std::stol(info->substr(at + 15));
}

std::string Number(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", x);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "ExtractLayersToDrawing_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string polygons = scratch + "polygons.dra";
    const int64_t count = ToDrawing(data + "polygons.shp", polygons);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (count <= 0 || !VectorFileExtents(polygons, minX, minY, maxX, maxY)) {
        std::printf("%s: could not be converted\n", (data + "polygons.shp").c_str());
        return 1;
    }
    // The middle quarter of the extent.
    const double x1 = minX + (maxX - minX) / 4, x2 = maxX - (maxX - minX) / 4;
    const double y1 = minY + (maxY - minY) / 4, y2 = maxY - (maxY - minY) / 4;
    const std::string project = scratch + "project.geo";
    platform::ReplaceFileContent(project, "[Map]\nlayers=1\n[Map-layer 1]\nfile type=DRA\ndirectory=" +
                                              scratch + "\nfiles=1\nfile 1=polygons.dra\n");
    const std::string target = scratch + "extract.dra";
    const double ours = benchtiming::BestSeconds(
        kRounds, [&] { ExtractLayersToDrawing(project, "", target, x1, y1, x2, y2); });
    const int64_t ourPieces = CountObjects(target) - 1;
    std::printf("extract of %lld polygons along a quarter of the extent: ours %.3f s (%lld pieces)",
                static_cast<long long>(count), ours, static_cast<long long>(ourPieces));
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    if (ogr2ogr.empty() || ogrinfo.empty()) {
        std::printf(", ogr2ogr not available: no ratio\n");
        std::filesystem::remove_all(scratch);
        return 1;
    }
    const std::string clipped = scratch + "clipped.shp";
    const double peer = benchtiming::BestSeconds(kRounds, [&] {
        std::filesystem::remove(clipped);
        platform::RunAndRead(ogr2ogr,
                             {"-overwrite", "-clipsrc", Number(x1), Number(y1), Number(x2), Number(y2),
                              clipped, data + "polygons.shp"},
                             kHour);
    });
    std::printf(", ogr2ogr -clipsrc %.3f s (%ld features)\n", peer, FeatureCount(ogrinfo, clipped));
    std::printf("ratio extract-to-drawing %.3f\n", ours / peer);
    std::filesystem::remove_all(scratch);
    return 0;
}
