// SPDX-License-Identifier: GPL-3.0-or-later
// Shapefiles and DXF through both vector fronts, beside GDAL. For each of the seeded points.shp,
// polygons.shp and polylines.dxf of the benchmark data ($TMPDIR/kt-peers/data, or each folder
// given):
//   - the older front `Tvector` reads every object and writes it to a drawing file (and, for
//     comparison, reads alone);
//   - the newer front `TvectorFile` reads every object (in no box);
//   - ogr2ogr converts the same file to a shapefile.
// Each prints objects per second and the ratio of ogr2ogr's time to ours (above 1 we are faster).
// ogr2ogr and the import into a drawing file take turns, round by round. First, the peak memory
// (resident set) of the newer front reading polylines.dxf alone, in a process of its own, and of
// ogr2ogr's conversion; given folders of two sizes of the same data, the figures show how
// memory grows with the file.
//   ShapeDxf_bench [data folder ...]
#include "BestTime.h"
#include "RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Rounds = 3;

benchtiming::ClosingLines closing;

// The row names of the closing lines, by input file.
std::string RowStem(const std::string& name) {
    return name == "points.shp" ? "points" : name == "polygons.shp" ? "polygons" : "polylines-dxf";
}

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

// This process's peak resident set.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The peak resident set of a program run to its end, its output dropped; negative when it
// could not run or failed. A child counts what it shares of this process's memory until it
// starts its program, so this is asked before this process reads anything.
double PeakMegabytesOf(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss / 1024.0;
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

// One folder of benchmark data.
void Measure(const std::string& data, const std::string& scratch, const std::string& ogr2ogr) {
    std::printf("%s\n", data.c_str());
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
        if (ok)
            closing.Ratio("import-" + RowStem(name), older, peerSeconds);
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
        if (ok)
            closing.Ratio("newer-read-" + RowStem(name), newer, peerSeconds);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The child that reads one file through the newer front, for its peak memory.
    if (argc == 3 && std::string(argv[1]) == "--newer-front") {
        return ReadNewer(argv[2]) >= 0 ? 0 : 1;
    }
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        folders.push_back(platform::WithTrailingSlash(argv[i]));
    }
    if (folders.empty()) {
        folders.push_back(platform::WithTrailingSlash(platform::SystemTempFolder() + "kt-peers/data"));
    }
    const std::string scratch = platform::SystemTempFolder() + "ShapeDxf_bench/";
    std::filesystem::create_directories(scratch);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    std::printf("peak memory (resident set), each in a process of its own (this one holds %.1f MiB):\n",
                PeakMegabytes());
    for (const std::string& data : folders) {
        const std::string input = data + "polylines.dxf";
        if (!std::filesystem::exists(input)) {
            continue;
        }
        const double ours = PeakMegabytesOf(platform::ProgramFilePath(), {"--newer-front", input});
        std::printf("  %s: newer front reading alone %.1f MiB", input.c_str(), ours);
        if (!ogr2ogr.empty()) {
            std::filesystem::remove(scratch + "peer.shp");
            const double peer =
                PeakMegabytesOf(ogr2ogr, {"-f", "ESRI Shapefile", "-overwrite", scratch + "peer.shp", input});
            std::printf(", ogr2ogr to a shapefile %.1f MiB", peer);
            if (folders.size() == 1)
                closing.Peak("dxf-read", ours, peer);
        }
        std::printf("\n");
    }
    for (const std::string& data : folders) {
        Measure(data, scratch, ogr2ogr);
    }
    std::filesystem::remove_all(scratch);
    closing.Print();
    return 0;
}
