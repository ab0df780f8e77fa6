// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a 100 MB drawing file, beside `cat file > /dev/null` on the same file: objects per
// second and MB/s through the older front (`ReadDrawingObject`) and the newer one
// (`av_file::TvectorFile`), each timed in process and as a whole process of its own (this
// program started again to decode the file only, so that its start-up counts as cat's does).
// The file (lines of eight vertices with a name and an id) is written by the drawing-file
// writer into a scratch folder, removed at the end. Ours and cat alternate round by round; the
// best round of each counts. The last lines are `ratio <row> <our time / cat's time>`.
//   bReadDRA_bench [megabytes]
#include "DrawingBenchFile.h"
#include "base/NumberFormat.h"
#include "platform/FileSystem.h"
#include "vector/av_file.h"
#include "vector/bReadDRA.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr int Rounds = 7;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t DecodeOlder(const std::string& path) {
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

int64_t DecodeNewer(const std::string& path) {
    av_file::TvectorFile front;
    if (!front.Open(path)) {
        return -1;
    }
    int64_t read = 0;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        ++read;
    }
    front.Close();
    return read;
}

// This program started again with `--decode older|newer path`: the whole process, timed.
double WholeProcess(const std::string& self, const char* front, const std::string& path) {
    return Seconds([&] {
        QProcess child;
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QString::fromStdString(self), {"--decode", front, QString::fromStdString(path)});
        child.waitForFinished(-1);
    });
}

double Cat(const std::string& path) {
    return Seconds([&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", {QString::fromStdString(path)});
        cat.waitForFinished(-1);
    });
}

struct Figures {
    double inProcess = 1e300;
    double wholeProcess = 1e300;
    int64_t read = 0;
};

void PrintFront(const char* label, const Figures& f, double sizeMB) {
    std::printf("%s: %lld objects, in process %s s = %s objects/s, %s MB/s; whole process %s s\n", label,
                static_cast<long long>(f.read), FormatFixed(f.inProcess, 3).c_str(),
                FormatFixed(static_cast<double>(f.read) / f.inProcess, 0).c_str(),
                FormatFixed(sizeMB / f.inProcess, 1).c_str(), FormatFixed(f.wholeProcess, 3).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) {
        const int64_t read = std::strcmp(argv[2], "newer") == 0 ? DecodeNewer(argv[3]) : DecodeOlder(argv[3]);
        std::printf("%lld\n", static_cast<long long>(read));
        return read > 0 ? 0 : 1;
    }
    QCoreApplication application(argc, argv);
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const int64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const auto folder =
        std::filesystem::path(platform::SystemTempFolder()) /
        ("drawing-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.dra").string();

    int64_t written = 0;
    const double writeSeconds = Seconds([&] {
        if (!benchdrawing::WriteDrawing(path, megabytes * 1000000, written)) {
            written = -1;
        }
    });
    if (written < 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), LastDrawingFileError().c_str());
        return 1;
    }
    const double sizeMB = static_cast<double>(platform::StatPath(path).size) / 1e6;

    // cat first, so that every read finds the file in the page cache.
    double cat = Cat(path);
    Figures older, newer;
    for (int round = 0; round < Rounds; ++round) {
        cat = std::min(cat, Cat(path));
        older.inProcess = std::min(older.inProcess, Seconds([&] { older.read = DecodeOlder(path); }));
        cat = std::min(cat, Cat(path));
        older.wholeProcess = std::min(older.wholeProcess, WholeProcess(self, "older", path));
        cat = std::min(cat, Cat(path));
        newer.inProcess = std::min(newer.inProcess, Seconds([&] { newer.read = DecodeNewer(path); }));
        cat = std::min(cat, Cat(path));
        newer.wholeProcess = std::min(newer.wholeProcess, WholeProcess(self, "newer", path));
    }

    std::printf("drawing file: %s MB, %lld objects (written in %s s)\n", FormatFixed(sizeMB, 1).c_str(),
                static_cast<long long>(written), FormatFixed(writeSeconds, 2).c_str());
    std::printf("best of %d rounds each, ours and cat alternating\n", Rounds);
    PrintFront("older front, ReadDrawingObject", older, sizeMB);
    PrintFront("newer front, TvectorFile", newer, sizeMB);
    std::printf("cat file > /dev/null: %s s = %s MB/s\n", FormatFixed(cat, 3).c_str(),
                FormatFixed(sizeMB / cat, 1).c_str());
    std::printf("older front / cat: in process %s, whole process %s\n",
                FormatFixed(older.inProcess / cat, 2).c_str(),
                FormatFixed(older.wholeProcess / cat, 2).c_str());
    std::printf("newer front / cat: in process %s, whole process %s\n",
                FormatFixed(newer.inProcess / cat, 2).c_str(),
                FormatFixed(newer.wholeProcess / cat, 2).c_str());
    // The whole process is the larger figure: it is the row's.
    std::printf("ratio dra-decode %s\n", FormatFixed(older.wholeProcess / cat, 2).c_str());
    std::printf("ratio dra-decode-newer %s\n", FormatFixed(newer.wholeProcess / cat, 2).c_str());
    std::filesystem::remove_all(folder);
    return older.read == written && newer.read == written ? 0 : 1;
}
