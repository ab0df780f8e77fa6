// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer moves over the cursor-over panel: 10,000 moves across a layer of the seeded
// polygons.shp of the benchmark data ($TMPDIR/kt-peers/data, or the folder given), converted to a
// drawing file, with a hit-record file of one record per polygon. Each move searches the layer at
// the pointer and, when the object changed, looks its text up and rewrites the row. The peer is
// `ogrinfo -spat` answering a point query (a box of 3 pixels round the point) on the shapefile,
// timed per query as the program it is. The figures are per move and per query.
//   TCursorOver_bench [data folder [moves]]
#include "BestTime.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "links/TCursorOver.h"
#include "links/TInformant.h"
#include "links/ThitManager.h"
#include "platform/Process.h"
#include "render/dPaint.h"
#include "vector/nVector.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int DefaultMoves = 10000;
constexpr int PeerQueries = 20;
constexpr double MetresPerPixel = 2;
// A move may take at most this long for the panel to keep up with the pointer.
constexpr double FrameSeconds = 0.016;

std::string DataFolder(int argc, char** argv) {
    if (argc > 1)
        return std::string(argv[1]) + "/";
    const char* temporary = std::getenv("TMPDIR");
    return std::string(temporary ? temporary : "/tmp") + "/kt-peers/data/";
}

// The drawing and one hit record per object (its id and a text).
bool ToDrawingWithRecords(const std::string& input, const std::string& output, const std::string& records) {
    Tvector reader;
    Tvector writer;
    THitRecordFile texts;
    if (!reader.Open(input) || !writer.CreateFile(output) || !texts.Create(records))
        return false;
    gobRecPtr object = NewObjectRecord();
    int n = 0;
    while (reader.ReadObject(object.get())) {
        std::string id = GetObjectString(object->id);
        if (id.empty()) {
            id = "P" + std::to_string(++n);
            SetObjectString(object->id, id);
        }
        writer.WriteObject(object.get());
        texts.Write(id, "text of " + id);
    }
    reader.Close();
    return writer.Close() && texts.Close();
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const std::string data = DataFolder(argc, argv);
    const int Moves = argc > 2 ? std::max(PeerQueries, std::atoi(argv[2])) : DefaultMoves;
    const std::string shapefile = data + "polygons.shp";
    if (!std::filesystem::exists(shapefile)) {
        std::printf("no %s: make the benchmark data first (make-data.sh)\n", shapefile.c_str());
        return 1;
    }
    const std::string work = std::filesystem::temp_directory_path() / "ktx-cursor-bench/";
    std::filesystem::create_directories(work);
    const std::string drawing = work + "polygons.dra";
    if (!ToDrawingWithRecords(shapefile, drawing, TempFolder() + "layer1.dat")) {
        std::printf("polygons.shp could not be converted to a drawing file\n");
        return 1;
    }
    const std::string project = work + "cursor.geo";
    IniWriteText(project, "Map", "layers", "1");
    IniWriteText(project, "Map-layer 1", "name", "Polygons");
    IniWriteText(project, "Map-layer 1", "file type", "dra");
    IniWriteText(project, "Map-layer 1", "files", "1");
    IniWriteText(project, "Map-layer 1", "file 1", drawing);
    IniWriteText(project, "Map-layer 1", "show cursor over", "yes");

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    VectorFileExtents(drawing, minX, minY, maxX, maxY);
    // The pointer crosses the middle of the layer diagonally, a pixel or two per move, so that
    // it stays over some objects for several moves and changes object often.
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    std::vector<std::pair<double, double>> path;
    for (int i = 0; i < Moves; ++i)
        path.emplace_back(cx + (i - Moves / 2) * 1.5 * MetresPerPixel, cy + (i - Moves / 2) * MetresPerPixel);

    ThitManager hits;
    TCursorOver panel(hits);
    panel.Informant().SetProject(project);
    const double ours =
        benchtiming::BestSeconds(3,
                                 [&] {
                                     for (const auto& [x, y] : path)
                                         panel.Informant().PointerEvent(10, x, y, MetresPerPixel);
                                 }) /
        Moves;
    std::printf("  pointer move, drawing file   ours %9.6f s per move (%s %.0f ms)\n", ours,
                ours < FrameSeconds ? "under" : "OVER", FrameSeconds * 1000);

    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    double peer = -1;
    if (!ogrinfo.empty()) {
        const double r = 3 * MetresPerPixel;
        bool ran = true;
        peer = benchtiming::BestSeconds(
                   1,
                   [&] {
                       for (int i = 0; i < PeerQueries; ++i) {
                           const auto& [x, y] = path[static_cast<size_t>(i) * (Moves / PeerQueries)];
                           const std::vector<std::string> arguments = {
                               "-ro",
                               "-q",
                               "-spat",
                               std::to_string(x - r),
                               std::to_string(y - r),
                               std::to_string(x + r),
                               std::to_string(y + r),
                               shapefile,
                               std::filesystem::path(shapefile).stem().string()};
                           ran = platform::RunAndRead(ogrinfo, arguments, 600 * 1000).has_value() && ran;
                       }
                   }) /
               PeerQueries;
        if (!ran)
            peer = -1;
    }
    if (peer > 0) {
        std::printf("  point query, shapefile       ogrinfo -spat %9.6f s per query\n", peer);
        std::printf("ratio cursor-over-move %.4f\n", ours / peer);
    } else {
        std::printf("  ogrinfo (gdal-bin) is not installed: no ratio\n");
    }
    std::filesystem::remove_all(work);
    return ours < FrameSeconds ? 0 : 2;
}
