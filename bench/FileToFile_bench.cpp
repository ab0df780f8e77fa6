// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass file-to-file frame over the seeded polygons (polygons.shp of the benchmark data,
// $TMPDIR/kt-peers/data or the folder given: 100,000 polygons with holes, 5,000,000 vertices),
// converted once to a drawing file. Three passes are timed, each reading every object and
// writing the target whole: all objects set to one style (action 3201), all coordinates turned
// about a point (3407), and every display label set from a coordinate (3507). The peer is
// ogr2ogr copying polygons.shp to a new shapefile.
//   FileToFile_bench [data folder]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"
#include "vectortools/nCoordLabel.h"
#include "vectortools/nFilePasses.h"
#include "vectortools/nTransformFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRounds = 3;

int64_t ToDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        writer.WriteObject(object.get());
        ++objects;
    }
    writer.Close();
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
    const std::string scratch = platform::SystemTempFolder() + "FileToFile_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string source = scratch + "polygons.dra";
    const std::string target = scratch + "target.dra";
    const int64_t count = ToDrawing(data + "polygons.shp", source);
    bool worked = count > 0;
    const double style =
        benchtiming::BestSeconds(kRounds, [&] { worked = SetAllObjectsStyle(source, target, 7) && worked; });
    const double rotate = benchtiming::BestSeconds(
        kRounds, [&] { worked = RotateVectorFile(source, target, 500000, 500000, 30) && worked; });
    const double labels = benchtiming::BestSeconds(
        kRounds, [&] { worked = CoordinateLabels(source, target, "space", true, 3) && worked; });
    std::printf("%lld polygons: set style %.3f s, rotate %.3f s, coordinate labels %.3f s",
                static_cast<long long>(count), style, rotate, labels);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    double peer = 0;
    if (!ogr2ogr.empty()) {
        peer = benchtiming::BestSeconds(kRounds, [&] {
            std::filesystem::remove_all(scratch + "copy");
            worked = platform::RunAndRead(ogr2ogr,
                                          {"-f", "ESRI Shapefile", scratch + "copy", data + "polygons.shp"},
                                          3600 * 1000)
                         .has_value() &&
                     worked;
        });
        std::printf(", ogr2ogr shapefile copy %.3f s\n", peer);
    } else {
        std::printf(", ogr2ogr not available: no ratio\n");
    }
    benchtiming::PrintRatio("filetofile-style", style, peer);
    benchtiming::PrintRatio("filetofile-rotate", rotate, peer);
    benchtiming::PrintRatio("filetofile-coordinate-labels", labels, peer);
    std::filesystem::remove_all(scratch);
    return worked ? 0 : 1;
}
