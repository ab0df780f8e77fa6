// SPDX-License-Identifier: GPL-3.0-or-later
// Shapefiles and DXF through both vector fronts, beside GDAL. For each of the seeded points.shp,
// polygons.shp and polylines.dxf of the benchmark data ($TMPDIR/kt-peers/data, or the folder
// given):
//   - the older front `Tvector` reads every object and writes it to a drawing file (and, for
//     comparison, reads alone);
//   - the newer front `TvectorFile` reads every object (in no box);
//   - ogr2ogr converts the same file to a shapefile.
// Each prints objects per second and the ratio of ogr2ogr's time to ours (above 1 we are faster).
// ogr2ogr and the import into a drawing file take turns, round by round.
//   ShapeDxf_bench [data folder]
#include "BestTime.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Rounds = 3;

// The older front: every object of the file into a drawing file.
int64_t ToDrawing(const std::string& input, const std::string& output) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output)) {
        return -1;
    }
    int64_t objects = 0;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        writer.WriteObject(obj.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

// The older front reading alone.
int64_t ReadOlder(const std::string& input) {
    Tvector reader;
    if (!reader.Open(input)) {
        return -1;
    }
    int64_t objects = 0;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        ++objects;
    }
    return objects;
}

// The newer front, every object in no box.
int64_t ReadNewer(const std::string& input) {
    av_file::TvectorFile front;
    int64_t objects = 0;
    if (front.Open(input)) {
        while (front.NextObjectInBox(0, 0, 0, 0)) {
            ++objects;
        }
    }
    front.Close();
    return objects;
}

bool Peer(const std::string& ogr2ogr, const std::string& input, const std::string& output) {
    std::filesystem::remove(output);
    return platform::RunAndRead(ogr2ogr, {"-f", "ESRI Shapefile", "-overwrite", output, input}, 3600 * 1000)
        .has_value();
}

void Line(const char* what, int64_t objects, double seconds, double peerSeconds) {
    std::printf("  %-34s %9lld objects %8.3f s %12.0f objects/s", what, static_cast<long long>(objects),
                seconds, objects / seconds);
    if (peerSeconds > 0) {
        std::printf("   ratio %.2f", peerSeconds / seconds);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    const std::string scratch = platform::SystemTempFolder() + "ShapeDxf_bench/";
    std::filesystem::create_directories(scratch);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    for (const char* name : {"points.shp", "polygons.shp", "polylines.dxf"}) {
        const std::string input = data + name;
        if (!std::filesystem::exists(input)) {
            std::printf("%s: missing (make the benchmark data first)\n", input.c_str());
            continue;
        }
        std::printf("%s\n", name);
        // The peer and the import take turns, round by round, so that both meet the same load.
        double peerSeconds = ogr2ogr.empty() ? 0 : 1e300;
        double older = 1e300;
        bool ok = true;
        int64_t objects = 0;
        for (int round = 0; round < Rounds; ++round) {
            if (!ogr2ogr.empty()) {
                peerSeconds = std::min(peerSeconds, benchtiming::BestSeconds(1, [&] {
                                           ok = Peer(ogr2ogr, input, scratch + "peer.shp") && ok;
                                       }));
            }
            older = std::min(older, benchtiming::BestSeconds(
                                        1, [&] { objects = ToDrawing(input, scratch + "older.dra"); }));
        }
        if (!ogr2ogr.empty())
            std::printf("  %-34s %28.3f s%s\n", "ogr2ogr to a shapefile", peerSeconds, ok ? "" : " (failed)");
        else
            std::printf("  ogr2ogr is not installed: no ratio\n");
        Line("older front to a drawing file", objects, older, peerSeconds);
        // With KTX_BENCH_KEEP naming a folder the drawing files are kept there, to compare builds.
        if (const char* keep = std::getenv("KTX_BENCH_KEEP")) {
            std::filesystem::copy_file(scratch + "older.dra",
                                       std::filesystem::path(keep) / (std::string(name) + ".dra"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        const double reading = benchtiming::BestSeconds(Rounds, [&] { objects = ReadOlder(input); });
        Line("older front, reading alone", objects, reading, peerSeconds);
        const double newer = benchtiming::BestSeconds(Rounds, [&] { objects = ReadNewer(input); });
        Line("newer front, every object", objects, newer, peerSeconds);
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
