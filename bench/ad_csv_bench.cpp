// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a comma-separated table of one header line and one record with many columns, beside
// Python's csv module reading the same file. Each new column's name is checked against those
// already there, so this shows whether that check grows with the column count. The last line is
// `ratio csv-wide-columns <our time / the peer's time>`: below 1 we are faster.
//   ad_csv_bench [columns]   (80,000 columns when not given)
#include "BestTime.h"
#include "data/ad_csv.h"
#include "platform/FileSystem.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRounds = 3;

std::string WideTable(int columns) {
    std::string header, record;
    for (int i = 0; i < columns; ++i) {
        header += (i ? ",C" : "C") + std::to_string(i);
        record += (i ? "," : "") + std::to_string(i);
    }
    return header + "\n" + record + "\n";
}

} // namespace

int main(int argc, char** argv) {
    const int columns = argc > 1 ? std::atoi(argv[1]) : 80000;
    QTemporaryDir folder;
    const std::string file = folder.filePath("wide.csv").toStdString();
    if (!platform::ReplaceFileContent(file, WideTable(columns))) {
        std::printf("the table cannot be written\n");
        return 1;
    }
    int loaded = 0;
    const double ours = benchtiming::BestSeconds(kRounds, [&] {
        ad_csv::Tcsv table;
        table.LoadFile(file);
        loaded = table.columnCount;
    });
    std::printf("ad_csv load of %d columns (%d loaded): %.3f s\n", columns, loaded, ours);

    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        std::printf("python3 is not installed: no ratio\n");
        return 0;
    }
    const QString script = "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                           "assert len(set(rows[0]))==len(rows[0])\n";
    const double peer = benchtiming::BestSeconds(kRounds, [&] {
        QProcess::execute(python, {"-c", script, QString::fromStdString(file)});
    });
    std::printf("python csv module: %.3f s\n", peer);
    std::printf("ratio csv-wide-columns %.2f\n", ours / peer);
    return 0;
}
