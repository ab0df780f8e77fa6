// SPDX-License-Identifier: GPL-3.0-or-later
// A comma-separated table of 1,000,000 records (id, lat, lon) opened through the table reader,
// and opened and saved as comma-separated text, beside GDAL's ogr2ogr reading the same file
// into an in-memory layer and converting it into a CSV file. The table is latlon.csv of the
// benchmark data folder (the argument, else $KTX_BENCH_DATA, else $TMPDIR/kt-peers/data) when
// present, else a seeded table of the same layout written into the scratch folder. Ours and
// the peer alternate round by round; the best round of each counts. The last lines are
// `ratio <row> <our time / ogr2ogr's time>`.
//   nCSV_bench [data folder]
#include "base/bbase.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr int kRounds = 3;
constexpr int kRecords = 1000000;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The layout of latlon.csv: a header line, then "id,lat,lon" with seven decimals.
bool WriteSeededTable(const std::string& path) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> lat(49.9, 58.7), lon(-8.0, 1.8);
    std::string text = "id,lat,lon\n";
    char line[64];
    for (int id = 1; id <= kRecords; ++id) {
        const double a = lat(random), b = lon(random);
        text.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%d,%.7f,%.7f\n", id, a, b)));
    }
    return platform::ReplaceFileContent(path, text);
}

std::string DataFolder(int argc, char** argv) {
    if (argc > 1)
        return std::string(argv[1]) + "/";
    if (const char* folder = std::getenv("KTX_BENCH_DATA"))
        return std::string(folder) + "/";
    return platform::SystemTempFolder() + "kt-peers/data/";
}

// One run of ogr2ogr; false when it failed.
bool RunPeer(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, QStringList{"-overwrite"} + arguments);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scratch = platform::SystemTempFolder() + "ktx-csv-bench/";
    CreateFolderPath(scratch);
    SetTempFolder(scratch);
    std::string table = DataFolder(argc, argv) + "latlon.csv";
    if (!FileIsThere(table)) {
        table = scratch + "latlon.csv";
        if (!WriteSeededTable(table)) {
            std::printf("cannot write %s\n", table.c_str());
            return 1;
        }
    }
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty()) {
        std::printf("ogr2ogr is not installed (Debian package gdal-bin): no ratio\n");
        return 1;
    }
    const std::string saved = scratch + "saved.csv";
    const std::string peerSaved = scratch + "peer-saved.csv";
    double open = 1e300, saveAs = 1e300, peerOpen = 1e300, peerSaveAs = 1e300;
    int32_t records = 0;
    bool peerFailed = false, savedFailed = false;
    for (int round = 0; round < kRounds; ++round) {
        open = std::min(open, Seconds([&] {
                            nDataRead::TdataRead reader;
                            reader.Open(table);
                            records = reader.RecordCount();
                        }));
        peerOpen = std::min(
            peerOpen, Seconds([&] {
                peerFailed |= !RunPeer(ogr2ogr, {"-f", "Memory", "peer", QString::fromStdString(table)});
            }));
        saveAs = std::min(saveAs, Seconds([&] {
                              nDataRead::TdataRead reader;
                              savedFailed |= !reader.Open(table) || !reader.SaveAs(saved, "default");
                          }));
        peerSaveAs = std::min(peerSaveAs, Seconds([&] {
                                  DeleteFileIfThere(peerSaved);
                                  peerFailed |=
                                      !RunPeer(ogr2ogr, {"-f", "CSV", QString::fromStdString(peerSaved),
                                                         QString::fromStdString(table)});
                              }));
    }
    std::printf("table %s: %d records (best of %d rounds, ours and ogr2ogr alternating)\n", table.c_str(),
                records, kRounds);
    std::printf("open:                 ours %6.3f s   ogr2ogr -f Memory %6.3f s\n", open, peerOpen);
    std::printf("open and save as CSV: ours %6.3f s   ogr2ogr -f CSV    %6.3f s\n", saveAs, peerSaveAs);
    DeleteFileIfThere(saved);
    DeleteFileIfThere(peerSaved);
    // The header line is unquoted, so it is read as a record of its own.
    if (peerFailed || savedFailed || records != kRecords + 1) {
        std::printf("%s\n", peerFailed ? "ogr2ogr failed" : "our open or save failed");
        return 1;
    }
    std::printf("ratio csv-open %.2f\n", open / peerOpen);
    std::printf("ratio csv-save-as %.2f\n", saveAs / peerSaveAs);
    return 0;
}
