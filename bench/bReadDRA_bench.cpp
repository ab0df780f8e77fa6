// SPDX-License-Identifier: GPL-3.0-or-later
// Objects read per second from a 100 MB drawing file, and the read rate in MB/s beside
// `cat file > /dev/null` on the same file. The file (lines of eight vertices with a name and an
// id) is written by the drawing-file writer into a scratch folder, removed at the end.
//   bReadDRA_bench [megabytes]
#include "DrawingBenchFile.h"
#include "base/NumberFormat.h"
#include "bench/BestTime.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"

#include <QProcess>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int Rounds = 3;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const auto folder =
        std::filesystem::path(platform::SystemTempFolder()) /
        ("drawing-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.dra").string();

    int64_t written = 0;
    auto start = std::chrono::steady_clock::now();
    if (!benchdrawing::WriteDrawing(path, megabytes * 1000000, written)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), LastDrawingFileError().c_str());
        return 1;
    }
    const double writeSeconds = Seconds(start);
    const double sizeMB = static_cast<double>(platform::StatPath(path).size) / 1e6;

    // cat first, so that both reads find the file in the page cache; each side's best of a
    // few rounds counts.
    const double catSeconds = benchtiming::BestSeconds(Rounds, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {QString::fromStdString(path)});
        cat.waitForFinished(-1);
    });

    int64_t read = 0;
    const double readSeconds = benchtiming::BestSeconds(Rounds, [&] {
        draFileRecPtr rec;
        read = 0;
        if (OpenDrawingFile(rec, path)) {
            auto obj = NewObjectRecord();
            while (ReadDrawingObject(rec.get(), obj.get())) {
                ++read;
            }
            CloseDrawingFile(rec);
        }
    });

    std::printf("drawing file: %s MB, %lld objects (written in %s s)\n", FormatFixed(sizeMB, 1).c_str(),
                static_cast<long long>(written), FormatFixed(writeSeconds, 2).c_str());
    std::printf("best of %d rounds each\n", Rounds);
    std::printf("ReadDrawingObject: %lld objects in %s s = %s objects/s, %s MB/s\n",
                static_cast<long long>(read), FormatFixed(readSeconds, 3).c_str(),
                FormatFixed(static_cast<double>(read) / readSeconds, 0).c_str(),
                FormatFixed(sizeMB / readSeconds, 1).c_str());
    std::printf("cat file > /dev/null: %s s = %s MB/s\n", FormatFixed(catSeconds, 3).c_str(),
                FormatFixed(sizeMB / catSeconds, 1).c_str());
    std::printf("ratio (reader / cat): %s\n", FormatFixed(catSeconds / readSeconds, 3).c_str());
    std::filesystem::remove_all(folder);
    return read == written ? 0 : 1;
}
