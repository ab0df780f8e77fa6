// SPDX-License-Identifier: GPL-3.0-or-later
// The import of an export-format (E00) coverage into a drawing file with its polygon table, plain
// and compressed, beside ogr2ogr converting the same coverage to a shapefile. The coverage is a
// grid of 300 x 300 square polygons sharing their edges (ARC, PAL and PAT sections); the
// compressed twin is made by e00conv. A ratio below 1 means ours is faster.
//   niReadE00_bench
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vectortools/niImport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The arc numbers, the polygon lists and the table length all follow from this count: 300 gives 2
// x 301 x 300 = 180,600 arcs and 90,000 squares.
constexpr int kCells = 300;
constexpr double kCellSize = 100;

// Readers take the format by column, so the width of 14 matters: 100 becomes " 1.0000000E+02",
// while a negative value fills the field and touches the one before it.
void PutReal(std::string& text, double value) {
    char field[32];
    std::snprintf(field, sizeof field, "%14.7E", value);
    text += field;
}

void PutInt(std::string& text, long value) {
    char field[24];
    std::snprintf(field, sizeof field, "%10ld", value);
    text += field;
}

// The last integer of the header line is the number of vertices and must match the two coordinate
// pairs written below it. Nodes and neighbouring polygons are the same in every arc, so the rings
// are described by the PAL lists alone.
void PutArc(std::string& text, long number, double x1, double y1, double x2, double y2) {
    for (const long value : {number, number, 1L, 2L, 0L, 0L, 2L})
        PutInt(text, value);
    text += '\n';
    PutReal(text, x1);
    PutReal(text, y1);
    PutReal(text, x2);
    PutReal(text, y2);
    text += '\n';
}

// Horizontal edges first (row by row, kCells + 1 rows of kCells), then vertical edges.
long HorizontalArc(int row, int column) {
    return 1L + row * kCells + column;
}

// Vertical numbers go on where the horizontal ones end: the last horizontal arc is 1 + 300 * 300 +
// 299 = 90300, the first vertical one 90301. Both formulas must keep to the order in which
// WriteCoverage writes the arcs.
long VerticalArc(int row, int column) {
    return 1L + (kCells + 1L) * kCells + row * (kCells + 1L) + column;
}

// A record is the arc count and a bounding box, left at zero, then one triplet per arc. A negative
// arc number means that the arc is followed from its end to its start.
void PutPalRecord(std::string& text, const std::vector<long>& arcs) {
    PutInt(text, static_cast<long>(arcs.size()));
    for (int i = 0; i < 4; ++i)
        PutReal(text, 0);
    text += '\n';
    for (size_t i = 0; i < arcs.size(); ++i) {
        PutInt(text, arcs[i]);
        PutInt(text, 0);
        PutInt(text, 0);
        // Two triplets go on a line, and the last one ends its line even when it stands alone, as
        // in a record of one arc.
        if (i % 2 == 1 || i + 1 == arcs.size())
            text += '\n';
    }
}

// Fixed columns again: the name is padded to 16 characters, the width takes the next three and the
// type starts after column 35.
void PutItem(std::string& text, const std::string& name, int width, int type) {
    std::string line = name;
    line.resize(16, ' ');
    char widthText[8];
    std::snprintf(widthText, sizeof widthText, "%3d", width);
    line += widthText;
    line.resize(35, ' ');
    text += line + std::to_string(type) + '\n';
}

bool WriteCoverage(const std::string& path) {
    std::string text = "EXP  0 /BENCH/GRID.E00\nARC  2\n";
    for (int row = 0; row <= kCells; ++row)
        for (int column = 0; column < kCells; ++column)
            PutArc(text, HorizontalArc(row, column), column * kCellSize, row * kCellSize,
                   (column + 1) * kCellSize, row * kCellSize);
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column <= kCells; ++column)
            PutArc(text, VerticalArc(row, column), column * kCellSize, row * kCellSize, column * kCellSize,
                   (row + 1) * kCellSize);
    // A record numbered -1 ends the section, in the same seven columns of ten as an arc header.
    text += "        -1         0         0         0         0         0         0\nPAL  2\n";
    // The first polygon stands for the outside of the coverage, so the squares start at number 2.
    PutPalRecord(text, {HorizontalArc(0, 0)});
    // Each ring runs along the bottom, up the right side, then back along the top and down the
    // left against the arcs' direction. The square at row 0, column 0 is 1, 90302, -301, -90301.
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column)
            PutPalRecord(text, {HorizontalArc(row, column), VerticalArc(row, column + 1),
                                -HorizontalArc(row + 1, column), -VerticalArc(row, column)});
    text += "        -1 0.0000000E+00 0.0000000E+00 0.0000000E+00 0.0000000E+00\nIFO  2\n";
    // One row for each PAL record in the same order, the outside included: 90,001.
    const long records = static_cast<long>(kCells) * kCells + 1;
    char header[64];
    std::snprintf(header, sizeof header, "GRID.PAT         XX%4d%4d%4d%10ld\n", 4, 4, 50, records);
    text += header;
    PutItem(text, "AREA", 4, 40);
    PutItem(text, "PERIMETER", 4, 40);
    PutItem(text, "GRID#", 4, 50);
    PutItem(text, "GRID-ID", 4, 50);
    for (long record = 0; record < records; ++record) {
        // The outside carries the area of all squares with a minus sign, -9.0E+08, against 10,000
        // for a square.
        PutReal(text, record == 0 ? -kCells * kCells * kCellSize * kCellSize : kCellSize * kCellSize);
        PutReal(text, 4 * kCellSize);
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%11ld%11ld", record + 1, record);
        text += numbers;
        text += '\n';
    }
    text += "EOI\nEOS\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Seconds ogr2ogr takes to write the coverage's polygons as a shapefile; -1 when it fails.
double PeerSeconds(const std::string& coverage, const std::string& folder) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return -1;
    // The old output is removed before the clock starts, so that its deletion isn't counted.
    QDir(QString::fromStdString(folder)).removeRecursively();
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(ogr2ogr, {"-f", "ESRI Shapefile", QString::fromStdString(folder),
                            QString::fromStdString(coverage), "PAL"});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const std::string scratch = platform::SystemTempFolder() + "kt-e00-import-bench/";
    platform::MakeFolder(scratch);
    // The twin gets its own folder because it keeps the file name of the plain coverage.
    platform::MakeFolder(scratch + "packed");
    const std::string plain = scratch + "grid.e00";
    const std::string packed = scratch + "packed/grid.e00";
    if (!WriteCoverage(plain))
        return 1;
    const std::string compressor = QStandardPaths::findExecutable("e00conv").toStdString();
    const bool twin =
        !compressor.empty() && platform::RunToEnd(compressor, {plain, packed, "FULL"}, 600000) == 0;
    std::printf("E00 grid coverage of %d x %d polygons with its table (best of 3)\n", kCells, kCells);
    struct Row {
        const char* label;
        const char* row;
        std::string path;
    };
    for (const Row& each :
         {Row{"plain", "e00-import-plain", plain}, Row{"compressed", "e00-import-compressed", packed}}) {
        if (each.path == packed && !twin) {
            std::printf("  %-10s  e00conv is missing or failed: no compressed twin\n", each.label);
            continue;
        }
        bool done = true;
        const double ours = benchtiming::BestSeconds(3, [&] {
            done = niImport::ImportE00(each.path, scratch + "grid.dra", scratch + "grid.dbf") ==
                   niImport::TimportEnd::Done;
        });
        // Stays at 1e300 unless a round succeeds; the -1 of a failed round must not reach the
        // minimum, where it would win.
        double peer = 1e300;
        for (int round = 0; round < 3; ++round) {
            const double seconds = PeerSeconds(each.path, scratch + "peer-" + each.label);
            if (seconds >= 0)
                peer = std::min(peer, seconds);
        }
        std::printf("  %-10s  ours %9.3f s%s", each.label, ours, done ? "" : " (the import failed)");
        if (peer < 1e300)
            std::printf("   ogr2ogr -> shapefile %9.3f s   ratio ours / ogr2ogr %6.2f\n", peer, ours / peer);
        else
            std::printf("   ogr2ogr failed on the coverage\n");
        if (done && peer < 1e300)
            benchtiming::PrintRatio(each.row, ours, peer);
    }
    return 0;
}
