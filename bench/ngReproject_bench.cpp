// SPDX-License-Identifier: GPL-3.0-or-later
// Reprojecting a whole drawing file through the actions, beside ogr2ogr -t_srs on the same data:
// the seeded polygons.shp of the benchmark data (100,000 polygons with holes, about 5,000,000
// vertices, British National Grid; $TMPDIR/kt-peers/data or the file given) is first written to
// a drawing file. Then, round by round in turn,
//   - action 5102 (XY to WGS84, projection "osgb") turns the drawing into latitude/longitude and
//     action 5101 (WGS84 to XY) turns that back into the grid, each a step of an action script;
//   - ogr2ogr -t_srs EPSG:4326 turns polygons.shp into a latitude/longitude shapefile and
//     ogr2ogr -t_srs EPSG:27700 turns that back.
// The best round of each counts.
//   ngReproject_bench [polygons.shp]
#include "BestTime.h"
#include "RatioLine.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionScripts.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kRounds = 3;

// Every object of the shapefile into a drawing file through the vector front.
int64_t ToDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        writer.WriteObject(obj.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

// One step of an action script, run as the program runs a script; true when it answered done.
bool RunStep(const std::string& folder, int code, const std::string& source, const std::string& target) {
    std::filesystem::remove(target);
    const std::string script = folder + "reproject.act";
    {
        std::ofstream out(script);
        out << "[script]\ntype=action\nno waiting=yes\nreport file=" << folder << "report.ini\nsteps=1\n"
            << "[step 1]\ncode=" << code << "\nsource=" << source << "\ntarget=" << target
            << "\nprojection=osgb\n";
    }
    return RunActionScript(script) == kActionDone;
}

bool Peer(const std::string& ogr2ogr, const char* srs, const std::string& source, const std::string& target) {
    std::filesystem::remove(target);
    return platform::RunAndRead(
               ogr2ogr, {"-f", "ESRI Shapefile", "-overwrite", "-t_srs", srs, target, source}, 3600 * 1000)
        .has_value();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const std::string shapefile =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/polygons.shp";
    if (!std::filesystem::exists(shapefile)) {
        std::printf("%s: missing (make the benchmark data first)\n", shapefile.c_str());
        return 1;
    }
    const std::string folder = platform::SystemTempFolder() + "ngReproject_bench/";
    std::filesystem::remove_all(folder);
    for (const char* sub : {"", "config", "temp"})
        std::filesystem::create_directories(folder + sub);
    ConfigFolder = folder + "config/";
    ConfigFileOverride = ConfigFolder + "ktd.ini";
    SetTempFolder(folder + "temp/");

    const std::string grid = folder + "polygons.dra";
    const int64_t objects = ToDrawing(shapefile, grid);
    if (objects <= 0) {
        std::printf("%s cannot be written to a drawing file\n", shapefile.c_str());
        return 1;
    }
    std::printf("%s: %lld objects in a drawing file of %.1f MB\n", shapefile.c_str(),
                static_cast<long long>(objects), std::filesystem::file_size(grid) / 1e6);

    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const std::string latLong = folder + "wgs84.dra", back = folder + "back.dra";
    const std::string peerLatLong = folder + "wgs84.shp", peerBack = folder + "back.shp";
    double toLatLong = 1e300, toGrid = 1e300, peerToLatLong = 1e300, peerToGrid = 1e300;
    bool ours = true, peer = !ogr2ogr.empty();
    for (int round = 0; round < kRounds; ++round) {
        toLatLong = std::min(toLatLong, benchtiming::BestSeconds(
                                            1, [&] { ours = RunStep(folder, 5102, grid, latLong) && ours; }));
        toGrid = std::min(toGrid, benchtiming::BestSeconds(
                                      1, [&] { ours = RunStep(folder, 5101, latLong, back) && ours; }));
        if (!ogr2ogr.empty()) {
            peerToLatLong = std::min(peerToLatLong, benchtiming::BestSeconds(1, [&] {
                                         peer = Peer(ogr2ogr, "EPSG:4326", shapefile, peerLatLong) && peer;
                                     }));
            peerToGrid = std::min(peerToGrid, benchtiming::BestSeconds(1, [&] {
                                      peer = Peer(ogr2ogr, "EPSG:27700", peerLatLong, peerBack) && peer;
                                  }));
        }
    }
    std::printf("  action 5102, grid to WGS84:       %7.3f s%s\n", toLatLong, ours ? "" : " (failed)");
    std::printf("  action 5101, WGS84 to grid:       %7.3f s\n", toGrid);
    if (ogr2ogr.empty()) {
        std::printf("  ogr2ogr is not installed (gdal-bin): no ratio\n");
    } else {
        std::printf("  ogr2ogr -t_srs EPSG:4326:         %7.3f s%s\n", peerToLatLong,
                    peer ? "" : " (failed)");
        std::printf("  ogr2ogr -t_srs EPSG:27700:        %7.3f s\n", peerToGrid);
        std::printf("  ratio ours / ogr2ogr, both ways:  %7.2f\n",
                    (toLatLong + toGrid) / (peerToLatLong + peerToGrid));
    }
    if (ours && peer) {
        benchtiming::PrintRatio("reproject-to-wgs84", toLatLong, peerToLatLong);
        benchtiming::PrintRatio("reproject-to-grid", toGrid, peerToGrid);
        benchtiming::PrintRatio("reproject", toLatLong + toGrid, peerToLatLong + peerToGrid);
    }
    std::filesystem::remove_all(folder);
    return ours ? 0 : 1;
}
