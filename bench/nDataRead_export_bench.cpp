// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-table writes of the table reader on a 1,000,000-record dBase table, beside GDAL doing
// the same: a dBase copy of every record (`ExtractRecords` against `ogr2ogr -f "ESRI Shapefile"`)
// and comma-separated text (`SaveAs` a ".csv" against `ogr2ogr -f CSV`). The ratios are the
// peer's time over ours: above 1 we are faster. An extract by a key list that follows the record
// order (100,000 keys, each the record after the last one found) is timed alone, since GDAL has
// no such extract.
//   nDataRead_export_bench [table.dbf]
// Without an argument it uses the seeded table.dbf of the benchmark data when present
// ($TMPDIR/kt-peers/data), else it writes a table of the same layout into a scratch folder.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/SeededDbfTable.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 100000;
constexpr int kRounds = 3;

// The best time of the peer, -1 when it is missing or fails.
double PeerSeconds(const QStringList& arguments, const std::string& output) {
    const QString program = QStandardPaths::findExecutable("ogr2ogr");
    if (program.isEmpty())
        return -1;
    bool failed = false;
    const double seconds = benchtiming::BestSeconds(kRounds, [&] {
        DeleteFileIfThere(output);
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        process.waitForFinished(-1);
        failed = failed || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    });
    return failed ? -1 : seconds;
}

void Report(const char* label, double ours, double peer, int32_t records) {
    std::printf("  %-40s %6.2f s, %9.0f records/s\n", label, ours, records / ours);
    if (peer < 0) {
        std::printf("    ogr2ogr: not installed or failed\n");
        return;
    }
    std::printf("    ogr2ogr:                               %6.2f s, %9.0f records/s\n", peer,
                records / peer);
    std::printf("    ratio ogr2ogr / ours: %5.2f\n", peer / ours);
}

} // namespace

int main(int argc, char** argv) {
    const std::string scratch = platform::SystemTempFolder() + "ktx-table-export-bench/";
    CreateFolderPath(scratch);
    SetTempFolder(scratch);
    const std::string table = benchtable::TableOf(argc, argv, scratch);
    if (table.empty())
        return 1;
    nDataRead::TdataRead reader;
    if (!reader.Open(table)) {
        std::printf("cannot open %s\n", table.c_str());
        return 1;
    }
    const int32_t records = reader.RecordCount();
    std::printf("table %s: %d records, %d columns\n", table.c_str(), records, reader.ColumnCount());

    std::vector<int32_t> all(static_cast<size_t>(records));
    std::iota(all.begin(), all.end(), 0);
    const std::string copy = scratch + "copy.dbf";
    const double extract = benchtiming::BestSeconds(kRounds, [&] { reader.ExtractRecords(copy, all); });
    const std::string peerCopy = scratch + "peer-copy.dbf";
    Report(
        "ExtractRecords, every record:", extract,
        PeerSeconds({"-f", "ESRI Shapefile", QString::fromStdString(peerCopy), QString::fromStdString(table)},
                    peerCopy),
        records);

    const std::string csv = scratch + "copy.csv";
    const double save = benchtiming::BestSeconds(kRounds, [&] { reader.SaveAs(csv, "default"); });
    const std::string peerCsv = scratch + "peer-copy.csv";
    Report(
        "SaveAs CSV:", save,
        PeerSeconds({"-f", "CSV", QString::fromStdString(peerCsv), QString::fromStdString(table)}, peerCsv),
        records);

    std::string keys;
    const int32_t keyCount = std::min(kKeys, records);
    const int keyColumn = reader.ColumnIndex("ID");
    for (int32_t r = 0; r < keyCount; ++r) {
        std::string key;
        reader.GetText(keyColumn, r, key);
        keys += key + "\r\n";
    }
    const std::string keyList = scratch + "keys.txt";
    platform::ReplaceFileContent(keyList, keys);
    const std::string found = scratch + "found.dbf";
    const double byKeys =
        benchtiming::BestSeconds(kRounds, [&] { reader.ExtractByKeyListAll(found, keyList, keyColumn); });
    std::printf("  %-40s %6.2f s, %9.0f keys/s\n", "ExtractByKeyListAll, keys in order:", byKeys,
                keyCount / byKeys);
    return 0;
}
