// SPDX-License-Identifier: GPL-3.0-or-later
// The batch path of the Latitude and Longitude utilities (command 201, several XY files into a
// folder) on the seeded polygons.shp of the benchmark data (100,000 polygons with holes, about
// 5,000,000 vertices, British National Grid; $TMPDIR/kt-peers/data or the folder given): the
// file and a copy are converted to latitude/longitude drawings in one run, the questions
// answered in advance. The peer is ogr2ogr -s_srs EPSG:27700 -t_srs EPSG:4326 on the same two
// shapefiles (copied without their .prj, so the peer is told the grid as ours is).
//   nKTgps_bench [data folder]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "gps/nKTgps.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 3;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "nKTgps_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch + "in");
    std::filesystem::create_directories(scratch + "out");
    SetTempFolder(scratch);
    std::vector<std::string> sources;
    for (const char* name : {"a", "b"}) {
        for (const char* extension : {".shp", ".shx", ".dbf"})
            if (std::filesystem::exists(data + "polygons" + extension))
                std::filesystem::copy_file(data + "polygons" + extension, scratch + "in/" + name + extension);
        sources.push_back(scratch + "in/" + name + ".shp");
    }
    TgpsUtilityQuestions questions;
    questions.projection = [](const std::string&, std::string& section) {
        section = "osgb";
        return true;
    };
    questions.files = [&](const std::string&, const std::string& listFile, const std::string&) {
        std::ofstream list(listFile);
        for (const std::string& source : sources)
            list << source << "\n";
        return true;
    };
    questions.folder = [&](std::string& folder) {
        folder = scratch + "out/";
        return true;
    };
    SetGpsUtilityQuestions(questions);
    bool worked = true;
    const double ours = benchtiming::BestSeconds(kRounds, [&] {
        for (const char* name : {"LL_a.dra", "LL_b.dra"})
            std::filesystem::remove(scratch + "out/" + name);
        RunGpsUtility(201);
        worked = worked && std::filesystem::exists(scratch + "out/LL_a.dra") &&
                 std::filesystem::exists(scratch + "out/LL_b.dra");
    });
    std::printf("2 files of polygons to latitude/longitude: %.3f s", ours);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    double peer = 0;
    if (!ogr2ogr.empty()) {
        peer = benchtiming::BestSeconds(kRounds, [&] {
            for (const char* name : {"a", "b"}) {
                std::filesystem::remove_all(scratch + "peer_" + name);
                worked = platform::RunAndRead(ogr2ogr,
                                              {"-s_srs", "EPSG:27700", "-t_srs", "EPSG:4326",
                                               scratch + "peer_" + name,
                                               scratch + "in/" + name + ".shp"},
                                              3600 * 1000)
                             .has_value() &&
                         worked;
            }
        });
        std::printf(", ogr2ogr -s_srs -t_srs %.3f s%s\n", peer, worked ? "" : " (failed)");
    } else {
        std::printf(", ogr2ogr not available: no ratio\n");
    }
    // A peer that failed gives no ratio.
    if (worked)
        benchtiming::PrintRatio("gps-utility-batch", ours, peer);
    std::filesystem::remove_all(scratch);
    return worked ? 0 : 1;
}
