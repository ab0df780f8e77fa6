// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an ".xlsx" workbook of 500,000 rows (a header row, then a number, a text and a
// number of two decimals per row; seeded, written by our workbook writer into a scratch folder)
// through the table reader, beside GDAL's ogr2ogr reading it into an in-memory layer. Each side
// runs in a process of its own, so that its peak resident memory is its own; ours and the
// peer alternate round by round, the best time and the lowest peak of each counting. The last
// line is `peak xlsx-open <our MiB> <peer MiB>`.
//   Workbook_bench [rows]
#include "data/nDataRead.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Workbook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 3;

struct ChildRun {
    double seconds = 0;
    double peakBytes = 0;
    bool succeeded = false;
};

// The work in a process of its own, which ends with the work's exit code: its time, its peak
// resident memory and whether it exited with 0.
template <typename Work> ChildRun InChild(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    run.succeeded = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool WriteWorkbook(const std::string& path, int rows) {
    platform::Workbook book;
    platform::WorkbookSheet& sheet = book.AddSheet();
    std::mt19937 random(20261217);
    const char* header[] = {"ID", "NAME", "VALUE"};
    for (int column = 1; column <= 3; ++column) {
        platform::WorkbookCell& cell = sheet.CellAt(1, column);
        cell.type = platform::WorkbookCell::Type::Text;
        cell.text = header[column - 1];
    }
    for (int row = 2; row <= rows + 1; ++row) {
        platform::WorkbookCell& id = sheet.CellAt(row, 1);
        id.type = platform::WorkbookCell::Type::Number;
        id.number = row - 1;
        platform::WorkbookCell& name = sheet.CellAt(row, 2);
        name.type = platform::WorkbookCell::Type::Text;
        name.text = "parcel " + std::to_string(random() % 100000);
        platform::WorkbookCell& value = sheet.CellAt(row, 3);
        value.type = platform::WorkbookCell::Type::Number;
        value.number = static_cast<double>(random() % 10000000) / 100;
    }
    std::string error;
    return platform::SaveWorkbookAs(book, path, error);
}

// The records our table reader finds in the workbook's first sheet; -1 when it cannot open it.
int32_t OpenThroughTheTableReader(const std::string& path) {
    nDataRead::TdataRead reader;
    if (!reader.Open(path) || reader.Tables.empty())
        return -1;
    reader.SelectTable(reader.Tables.front());
    return reader.RecordCount();
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    if (ogr2ogr.empty()) {
        std::printf("ogr2ogr is not installed (Debian package gdal-bin): no peer figures\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-workbook-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string book = (folder / "rows.xlsx").string();
    // Written in a process of its own: the workbook held to write it must not count as ours.
    if (!InChild([&] { return WriteWorkbook(book, rows) ? 0 : 1; }).succeeded) {
        std::printf("the workbook cannot be written in %s\n", folder.c_str());
        return 1;
    }
    std::printf("workbook of %d rows and 3 columns: %.1f MB\n", rows, std::filesystem::file_size(book) / 1e6);

    double ours = 1e300, peer = 1e300, ourPeak = 1e300, peerPeak = 1e300;
    bool succeeded = true;
    for (int round = 0; round < kRounds; ++round) {
        const ChildRun run = InChild([&] { return OpenThroughTheTableReader(book) == rows ? 0 : 1; });
        ours = std::min(ours, run.seconds);
        ourPeak = std::min(ourPeak, run.peakBytes);
        const ChildRun peerRun = InChild([&] {
            ::execl(ogr2ogr.c_str(), "ogr2ogr", "-f", "Memory", "peer", book.c_str(),
                    static_cast<char*>(nullptr));
            return 127;
        });
        peer = std::min(peer, peerRun.seconds);
        peerPeak = std::min(peerPeak, peerRun.peakBytes);
        succeeded = succeeded && run.succeeded && peerRun.succeeded;
    }
    std::filesystem::remove_all(folder);
    if (!succeeded) {
        std::printf("our open or ogr2ogr failed\n");
        return 1;
    }
    constexpr double MiB = 1 << 20;
    std::printf("best of %d rounds, ours and ogr2ogr alternating, each in a process of its own\n", kRounds);
    std::printf("open through the table reader  %7.3f s, peak %7.1f MiB\n", ours, ourPeak / MiB);
    std::printf("ogr2ogr -f Memory              %7.3f s, peak %7.1f MiB\n", peer, peerPeak / MiB);
    std::printf("peak xlsx-open %.0f %.0f\n", ourPeak / MiB, peerPeak / MiB);
    return 0;
}
