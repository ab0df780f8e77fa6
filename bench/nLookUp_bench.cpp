// SPDX-License-Identifier: GPL-3.0-or-later
// A data layer of 100,000 polygons styled from a 100,000-record dBase table through a
// 10-band filter: the preparation before drawing (the id list, the link's styles into the look-up
// file) and the drawing of the layer with its look-up styles, beside GDAL joining the same ids to
// the same table:
//   ogrinfo -q -sql "SELECT ids.PID, r.VALUE FROM ids LEFT JOIN records r ON ids.PID = r.NAME" <folder>
// The ratio is the peer's time over ours: above 1 we are faster. The goal is under 1 s for
// preparation and drawing together. The peer's join looks each id up afresh (about 5 s for
// 5,000 records, growing with the square of the count), so it runs once and is stopped after
// KTX_PEER_SECONDS (120 unless set): its time, and so the ratio, is then a lower bound.
//   nLookUp_bench [records]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "data/ndDBF.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "render/dPaint.h"
#include "render/nLookUp.h"
#include "styles/nStyleWrite.h"
#include "vector/bReadDRA.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace {

constexpr int kSide = 1000; // pixels and metres of the view
constexpr int kRounds = 3;

bool WriteTable(const std::string& path, const char* key, int records, bool withValue) {
    ndDBF::TdbfMake make;
    make.AddField(key, 'C', 10, 0);
    if (withValue)
        make.AddField("VALUE", 'N', 10, 2);
    if (!make.MakeTable(path))
        return false;
    ndDBF::Tdbf table;
    if (!table.OpenTable(path))
        return false;
    for (int i = 0; i < records; ++i) {
        const int32_t record = table.AppendBlankRecord();
        // The table's records run backwards, so that no look-up finds its key where it started.
        table.WriteText(0, record, "F" + std::to_string(withValue ? records - 1 - i : i));
        if (withValue)
            table.WriteText(1, record, std::to_string((i * 37) % 1000) + ".5");
    }
    return true;
}

// Squares of the view's grid, one per record.
bool WriteParcels(const std::string& path, int records) {
    draFileRecPtr output;
    if (!CreateDrawingFile(output, path))
        return false;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(records))));
    const double cell = (kSide - 2.0) / perRow;
    for (int i = 0; i < records; ++i) {
        auto object = NewObjectRecord();
        object->kind = ObjectPolygon;
        const double x = 1 + (i % perRow) * cell, y = 1 + (i / perRow) * cell;
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {0.8, 0.0}, {0.8, 0.8}, {0.0, 0.8}, {0.0, 0.0}})
            AddObjectNode(object.get(), x + dx * cell, y + dy * cell);
        SetObjectString(object->id, "F" + std::to_string(i));
        if (!WriteDrawingObject(output.get(), object.get()))
            return false;
    }
    CloseDrawingFile(output);
    return true;
}

std::string Filter(const std::string& path) {
    std::ofstream out(path);
    out << "[filter]\nbands=10\nmax=1000\n";
    for (int band = 1; band <= 10; ++band)
        out << "[band " << band << "]\nvalue=" << (band - 1) * 100 << "\nstyle=" << band % 4 << "\n";
    out << "[undefined]\nstyle=0\n";
    return path;
}

// The peer's time; -1 when it is missing or fails. A peer stopped at the limit answers the
// limit, with `stopped` set.
double PeerSeconds(const std::string& folder, double limit, bool& stopped) {
    stopped = false;
    const QString program = QStandardPaths::findExecutable("ogrinfo");
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    process.start(program,
                  {"-q", "-sql", "SELECT ids.PID, r.VALUE FROM ids LEFT JOIN records r ON ids.PID = r.NAME",
                   QString::fromStdString(folder)});
    if (!process.waitForFinished(static_cast<int>(limit * 1000))) {
        process.kill();
        process.waitForFinished(-1);
        stopped = true;
        return limit;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const bool failed = process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
                        !process.readAllStandardError().isEmpty();
    return failed ? -1 : seconds.count();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const std::string folder = platform::SystemTempFolder() + "ktx-lookup-bench/";
    CreateFolderPath(folder);
    SetTempFolder(folder);
    const std::string styles = folder + "styles.stl";
    if (!WriteDefaultStyleSet(styles, 4) || !WriteTable(folder + "records.dbf", "NAME", records, true) ||
        !WriteTable(folder + "ids.dbf", "PID", records, false) ||
        !WriteParcels(folder + "parcels.dra", records)) {
        std::printf("cannot write the data into %s\n", folder.c_str());
        return 1;
    }
    const std::string project = folder + "data.geo";
    {
        std::ofstream out(project);
        out << "[Project]\ntype=map\n[Map]\nlayers=1\nmetres per pixel=1\ncentre x=500\ncentre y=500\n"
            << "[Map-layer 1]\nfile type=dra\nfiles=1\nfile 1=" << folder << "parcels.dra\nstyles=" << styles
            << "\nstyle choice=data\ndatabase=" << folder << "records.dbf\ntable=default\nlink column=NAME\n"
            << "data column=VALUE\nlabel=no label\nfilter=" << Filter(folder + "bands.flt") << "\n";
    }
    std::printf("%d polygons, %d records, 10 bands\n", records, records);
    double prepare = 0, draw = 0;
    const double total = benchtiming::BestSeconds(kRounds, [&] {
        const double start = benchtiming::BestSeconds(1, [&] {
            if (!PrepareDataLayers(project, 0, 0, kSide, kSide, 3500))
                std::printf("the preparation failed\n");
        });
        prepare = start;
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        draw = benchtiming::BestSeconds(1, [&] {
            DrawProjectLayers(canvas, project, {0, 0, kSide, kSide}, 0, 0, kSide, kSide, 1, 3.5, 0, true, "",
                              nullptr);
        });
    });
    std::printf("  prepare %.3f s, draw %.3f s, together %.3f s (goal 1 s)\n", prepare, draw, total);
    // The goal is a limit of its own (1 s); the join below is there for scale.
    benchtiming::ClosingLines closing;
    closing.Ratio("lookup", total, 1.0);
    const char* limitText = std::getenv("KTX_PEER_SECONDS");
    const double limit = limitText != nullptr && std::atof(limitText) > 0 ? std::atof(limitText) : 120;
    bool stopped = false;
    const double peer = PeerSeconds(folder, limit, stopped);
    if (peer < 0) {
        std::printf("  ogrinfo: not installed or failed\n");
        closing.Print();
        return 0;
    }
    const char* over = stopped ? "over " : "";
    std::printf("  ogrinfo -sql join: %s%.3f s%s\n  ratio ogrinfo / ours: %s%.2f\n", over, peer,
                stopped ? " (stopped)" : "", over, peer / total);
    if (!stopped)
        closing.Ratio("lookup-join", total, peer);
    closing.Print();
    return 0;
}
