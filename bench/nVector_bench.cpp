// SPDX-License-Identifier: GPL-3.0-or-later
// Objects per second through the vector file front `Tvector` from a 100 MB drawing file, beside
// the drawing-file reader it stands on, called directly. The front adds its dispatch, position
// keeping and the Escape check per object; its overhead is printed in per cent (target: < 10).
// Each reader runs three times in turn and its best run counts, so both see a warm page cache.
// Then the first 100,000 objects are copied through the front into an export file and read
// back, to show that export files of that size write and read at a steady rate.
//   nVector_bench [megabytes]
#include "DrawingBenchFile.h"
#include "RatioLine.h"
#include "base/NumberFormat.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t ReadDirect(const std::string& path) {
    draFileRecPtr rec;
    int64_t read = 0;
    if (OpenDrawingFile(rec, path)) {
        auto obj = NewObjectRecord();
        while (ReadDrawingObject(rec.get(), obj.get())) {
            ++read;
        }
        CloseDrawingFile(rec);
    }
    return read;
}

int64_t ReadThroughFront(const std::string& path) {
    Tvector front;
    int64_t read = 0;
    if (front.Open(path)) {
        auto obj = NewObjectRecord();
        while (front.ReadObject(obj.get())) {
            ++read;
        }
        front.Close();
    }
    return read;
}

struct Run {
    double best = std::numeric_limits<double>::max();
    int64_t objects = 0;
};

template <typename Reader> void Time(Run& run, Reader read, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    run.objects = read(path);
    run.best = std::min(run.best, Seconds(start));
}

} // namespace

int main(int argc, char** argv) {
    const int64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const auto folder =
        std::filesystem::path(platform::SystemTempFolder()) /
        ("vector-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.dra").string();

    int64_t written = 0;
    if (!benchdrawing::WriteDrawing(path, megabytes * 1000000, written)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), LastDrawingFileError().c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    const double sizeMB = static_cast<double>(platform::StatPath(path).size) / 1e6;

    Run direct, front;
    for (int round = 0; round < 3; ++round) {
        Time(direct, ReadDirect, path);
        Time(front, ReadThroughFront, path);
    }

    const std::string exportPath = (folder / "bench.kte").string();
    int64_t exported = 0;
    auto start = std::chrono::steady_clock::now();
    {
        Tvector in, out;
        auto obj = NewObjectRecord();
        if (in.Open(path) && out.CreateFile(exportPath)) {
            while (exported < 100000 && in.ReadObject(obj.get()) && out.WriteObject(obj.get())) {
                ++exported;
            }
        }
    }
    const double exportSeconds = Seconds(start);
    Run exportRead;
    Time(exportRead, ReadThroughFront, exportPath);
    std::filesystem::remove_all(folder);

    const auto rate = [](const Run& run) { return static_cast<double>(run.objects) / run.best; };
    std::printf("drawing file: %s MB, %lld objects\n", FormatFixed(sizeMB, 1).c_str(),
                static_cast<long long>(written));
    std::printf("ReadDrawingObject:  %s s = %s objects/s\n", FormatFixed(direct.best, 3).c_str(),
                FormatFixed(rate(direct), 0).c_str());
    std::printf("Tvector.ReadObject: %s s = %s objects/s\n", FormatFixed(front.best, 3).c_str(),
                FormatFixed(rate(front), 0).c_str());
    const double overhead = (front.best / direct.best - 1.0) * 100.0;
    std::printf("front overhead: %s %% (target < 10 %%)\n", FormatFixed(overhead, 1).c_str());
    std::printf("export file: %lld objects written in %s s = %s objects/s, read in %s s = %s objects/s\n",
                static_cast<long long>(exported), FormatFixed(exportSeconds, 3).c_str(),
                FormatFixed(static_cast<double>(exported) / exportSeconds, 0).c_str(),
                FormatFixed(exportRead.best, 3).c_str(), FormatFixed(rate(exportRead), 0).c_str());
    // The front beside the reader it stands on (goal: under 10 per cent more).
    benchtiming::PrintRatio("vector-front", front.best, direct.best);
    return direct.objects == written && front.objects == written && exportRead.objects == exported ? 0 : 1;
}
