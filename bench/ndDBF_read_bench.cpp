// SPDX-License-Identifier: GPL-3.0-or-later
// Records read per second from a 1,000,000-record dBase table by both table classes (every field
// of every record as a value), beside full reads of the same file by GDAL (`ogrinfo -ro -al -q`)
// and shapelib (`dbfdump`), their output thrown away. The ratios are the peer's time over ours:
// above 1 we are faster.
//   ndDBF_read_bench [table.dbf]
// Without an argument it uses the seeded table.dbf of the benchmark data when present
// ($TMPDIR/kt-peers/data), else it writes a table of the same layout into a scratch folder.
#include "RatioLine.h"
#include "base/bbase.h"
#include "bench/SeededDbfTable.h"
#include "data/ad_DBF.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::string scratch = platform::SystemTempFolder() + "ktx-dbf-bench/";
    CreateFolderPath(scratch);
    SetTempFolder(scratch);
    const std::string table = benchtable::TableOf(argc, argv, scratch);
    if (table.empty())
        return 1;

    auto start = std::chrono::steady_clock::now();
    ndDBF::Tdbf older;
    if (!older.OpenTable(table) || !older.IsOpen()) {
        std::printf("cannot open %s: %s\n", table.c_str(), older.LastError().c_str());
        return 1;
    }
    const int32_t records = older.RecordCount();
    size_t checksum = 0;
    TVariant value;
    for (int32_t r = 0; r < records; ++r)
        for (int c = 0; c < older.ColumnCount(); ++c) {
            older.ReadVariant(c, r, value);
            checksum += value.text.size() + static_cast<size_t>(value.integer);
        }
    const double olderSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    ad_DBF::Tdbf newer;
    newer.OpenTableFile(table);
    for (int32_t r = 0; r < newer.RecordTotal(); ++r)
        for (int c = 0; c < newer.FieldTotal(); ++c) {
            newer.FieldAsValue(c, r, value);
            checksum += value.text.size();
        }
    const double newerSeconds = Seconds(start);

    std::printf("table %s: %d records, %d columns (checksum %zu)\n", table.c_str(), records,
                older.ColumnCount(), checksum);
    std::printf("  ndDBF Tdbf (every field as a value):  %6.2f s, %9.0f records/s\n", olderSeconds,
                records / olderSeconds);
    std::printf("  ad_DBF Tdbf (every field as a value): %6.2f s, %9.0f records/s\n", newerSeconds,
                records / newerSeconds);

    struct Peer {
        const char* label;
        const char* program;
        QStringList arguments;
    };
    const Peer peers[] = {
        {"GDAL ogrinfo -ro -al -q", "ogrinfo", {"-ro", "-al", "-q", QString::fromStdString(table)}},
        {"shapelib dbfdump", "dbfdump", {QString::fromStdString(table)}},
    };
    benchtiming::ClosingLines closing;
    for (const Peer& peer : peers) {
        const QString program = QStandardPaths::findExecutable(peer.program);
        if (program.isEmpty()) {
            std::printf("  %s: not installed\n", peer.program);
            continue;
        }
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        start = std::chrono::steady_clock::now();
        process.start(program, peer.arguments);
        process.waitForFinished(-1);
        const double peerSeconds = Seconds(start);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::printf("  %s failed\n", peer.label);
            continue;
        }
        std::printf("  %-36s %6.2f s, %9.0f records/s\n", (std::string(peer.label) + ":").c_str(),
                    peerSeconds, records / peerSeconds);
        std::printf("    ratio %s / ndDBF:  %5.2f\n", peer.program, peerSeconds / olderSeconds);
        std::printf("    ratio %s / ad_DBF: %5.2f\n", peer.program, peerSeconds / newerSeconds);
        closing.Ratio(std::string("dbf-read-") + peer.program, newerSeconds, peerSeconds);
        closing.Ratio(std::string("dbf-read-older-") + peer.program, olderSeconds, peerSeconds);
    }
    closing.Print();
    return 0;
}
