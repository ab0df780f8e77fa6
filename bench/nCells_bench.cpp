// SPDX-License-Identifier: GPL-3.0-or-later
// The cell generator writing a block of 1000 x 1000 square cells (1,000,000 polygons) to a
// drawing file through the vector front, beside ogr2ogr turning a CSV of the same squares as
// WKT polygons into a shapefile. The CSV is written before the peer's timing, so the peer's
// figure covers reading and parsing the text and writing its file; ours covers building each
// cell, naming it and writing it.
//   nCells_bench [cells per side]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "live/nCells.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kEdge = 10;

void WriteCsv(const std::string& path, int side) {
    std::ofstream out(path);
    out << "WKT,NAME\n";
    char line[256];
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double x0 = i * kEdge, y0 = j * kEdge, x1 = x0 + kEdge, y1 = y0 + kEdge;
            std::snprintf(line, sizeof line, "\"POLYGON ((%g %g,%g %g,%g %g,%g %g,%g %g))\",%s%d\n", x0, y0,
                          x0, y1, x1, y1, x1, y0, x0, y0, CellLetters(i).c_str(), j);
            out << line;
        }
}

int64_t CountObjects(const std::string& path) {
    Tvector input;
    if (!input.Open(path))
        return -1;
    int64_t count = 0;
    gobRecPtr object = NewObjectRecord();
    while (input.ReadObject(object.get())) {
        ResetObjectRecord(object.get());
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::string scratch = platform::SystemTempFolder() + "nCells_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    ConfigFolder = scratch;
    TcellLayout layout;
    layout.type = CellSquares;
    layout.columns = layout.rows = side;
    layout.edge = kEdge;
    const std::string target = scratch + "cells.dra";
    std::string message;
    bool written = false;
    const double ours = benchtiming::BestSeconds(1, [&] { written = WriteCells(layout, target, message); });
    if (!written) {
        std::printf("cells not written: %s\n", message.c_str());
        return 1;
    }
    const int64_t cells = CountObjects(target);
    std::printf("%d x %d square cells: ours %.3f s (%lld objects)", side, side, ours,
                static_cast<long long>(cells));
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    int status = cells == static_cast<int64_t>(side) * side ? 0 : 1;
    benchtiming::ClosingLines closing;
    if (ogr2ogr.empty()) {
        std::printf(", ogr2ogr not available: no ratio\n");
    } else {
        WriteCsv(scratch + "cells.csv", side);
        bool ran = false;
        const double peer = benchtiming::BestSeconds(1, [&] {
            ran = platform::RunAndRead(ogr2ogr,
                                       {"-f", "ESRI Shapefile", "-overwrite", scratch + "peer.shp",
                                        scratch + "cells.csv", "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo",
                                        "KEEP_GEOM_COLUMNS=NO", "-nlt", "POLYGON"},
                                       3600 * 1000)
                      .has_value();
        });
        if (ran) {
            std::printf(", ogr2ogr CSV to shapefile %.3f s, ratio %.2f\n", peer, ours / peer);
            closing.Ratio("cells", ours, peer);
        } else
            std::printf(", ogr2ogr failed: no ratio\n");
    }
    std::filesystem::remove_all(scratch);
    closing.Print();
    return status;
}
