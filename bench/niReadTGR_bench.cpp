// SPDX-License-Identifier: GPL-3.0-or-later
// The import of a TIGER/Line file set of 1,000,000 complete chains, each with one shape record,
// into a drawing file, beside ogr2ogr reading the same set (its complete chains to CSV). A ratio
// below 1 means ours is faster.
//   niReadTGR_bench [chains]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "vectortools/niImport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// `column` counts from 1, as record layouts do. The value is right-aligned with its sign, so
// 40000000 in nine columns is "+40000000", an exact fit. Exactly `width` characters are replaced,
// which keeps the record length; `width` must stay below the 32 of the buffer.
void Put(std::string& record, size_t column, size_t width, long value) {
    char field[32];
    std::snprintf(field, sizeof field, "%+*ld", static_cast<int>(width), value);
    record.replace(column - 1, width, field, width);
}

// Replaces just as many columns as the text is long and leaves the rest of the field as it was, so
// the record has to be blank beforehand.
void PutText(std::string& record, size_t column, const std::string& text) {
    record.replace(column - 1, text.size(), text);
}

// Chains along a grid of streets; each has one shape record of ten points.
bool WriteSet(const std::string& rt1, const std::string& rt2, long chains) {
    // Binary mode keeps the "\r\n" written below as it is on every platform, so the record lengths
    // do not change.
    std::ofstream lines(rt1, std::ios::binary | std::ios::trunc);
    std::ofstream shapes(rt2, std::ios::binary | std::ios::trunc);
    std::string chain(228, ' ');
    std::string shape(208, ' ');
    for (long id = 1; id <= chains; ++id) {
        // Blanked for each chain, because a shorter name would otherwise keep the tail of the last
        // one: "Street 996" is followed by "Street 0".
        chain.assign(228, ' ');
        PutText(chain, 1, "10005");
        Put(chain, 6, 10, id);
        PutText(chain, 20, "Street " + std::to_string(id % 997));
        PutText(chain, 56, "A4");
        PutText(chain, 135, "001003");
        // A row holds 1000 chains: id 999 starts at x = -89001000, y = 40000000, and id 1000
        // begins the next row at x = -90000000, y = 40001000.
        const long x = -90000000 + (id % 1000) * 1000;
        const long y = 40000000 + (id / 1000) * 1000;
        Put(chain, 191, 10, x);
        Put(chain, 201, 9, y);
        Put(chain, 210, 10, x + 1000);
        Put(chain, 220, 9, y);
        lines << chain << "\r\n";
        shape.assign(208, ' ');
        PutText(shape, 1, "20005");
        // The same id as in the chain record, which links the shape points to their chain.
        Put(shape, 6, 10, id);
        PutText(shape, 16, "  1");
        // Each point takes 19 columns: the first starts at 19 and the tenth at 190, its y filling
        // columns 200 to 208, the end of the record. The points lie 90 to 900 along the chain's
        // length of 1000, in order from its start, with y alternating between 10 and 0 above it.
        for (size_t k = 1; k <= 10; ++k) {
            Put(shape, 19 * k, 10, x + static_cast<long>(k) * 90);
            Put(shape, 19 * k + 10, 9, y + static_cast<long>(k % 2) * 10);
        }
        shapes << shape << "\r\n";
    }
    return static_cast<bool>(lines) && static_cast<bool>(shapes);
}

// Seconds of one ogr2ogr run, or -1 when the program is not found, does not finish or reports an
// error. The old CSV is removed before the clock starts, so that the removal is not timed and the
// target is new.
double PeerSeconds(const std::string& rt1, const std::string& target) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return -1;
    QFile::remove(QString::fromStdString(target));
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(ogr2ogr, {"-f", "CSV", QString::fromStdString(target), QString::fromStdString(rt1),
                            "CompleteChain", "-lco", "GEOMETRY=AS_WKT"});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const long chains = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string scratch = platform::SystemTempFolder() + "kt-tiger-bench/";
    platform::MakeFolder(scratch);
    const std::string rt1 = scratch + "TGR01001.RT1";
    const std::string rt2 = scratch + "TGR01001.RT2";
    if (!WriteSet(rt1, rt2, chains))
        return 1;
    bool done = true;
    const double ours = benchtiming::BestSeconds(3, [&] {
        done = niImport::ImportTiger(rt1, scratch + "chains.dra", "") == niImport::TimportEnd::Done;
    });
    // 1e300 means that no round has succeeded; failed rounds return -1 and must be left out, or
    // the minimum would pick them.
    double peer = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double seconds = PeerSeconds(rt1, scratch + "chains.csv");
        if (seconds >= 0)
            peer = std::min(peer, seconds);
    }
    std::printf("TIGER/Line set of %ld chains with %ld shape records (best of 3)\n", chains, chains);
    std::printf("  ours (import to a drawing file)  %9.3f s%s\n", ours, done ? "" : " (the import failed)");
    if (peer < 1e300) {
        std::printf("  ogr2ogr complete chains -> CSV   %9.3f s   ratio ours / ogr2ogr %6.2f\n", peer,
                    ours / peer);
        // The ratio line needs both sides: a failed import would give a time for work that was not
        // done.
        if (done)
            benchtiming::PrintRatio("tiger-import", ours, peer);
    } else {
        std::printf("  ogr2ogr failed on the file set\n");
    }
    return 0;
}
