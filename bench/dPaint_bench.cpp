// SPDX-License-Identifier: GPL-3.0-or-later
// A layer of hexagons with hexagonal holes (default 100,000) in a drawing file, drawn with
// `DrawVectorFile` on a 1920 x 1080 image at 1 metre per pixel (opaque fills outlined, from 10
// styles of a style set, hit records written), beside reading the same file alone through
// `Tvector` inside the same view box, and beside gdal_rasterize burning the same polygons (read
// from a CSV of WKT written here) into a 1920 x 1080 raster. The peer is a whole process, and it
// only fills: it neither outlines nor records hits, so it does less than ours. Ours and the peer
// take turns, and each keeps its best round. Prints objects per second, the ratio draw / read,
// and last `ratio paint-outline <draw / gdal_rasterize>`.
//   dPaint_bench [hexagons]
#include "BestTime.h"

#include "base/af_Base.h"
#include "platform/Canvas.h"
#include "render/dPaint.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStyles = 10;

// The hexagons into the drawing file and, as WKT, into the CSV the peer reads.
bool WriteLayer(const std::string& path, const std::string& csv, int count) {
    draFileRecPtr file;
    if (!CreateDrawingFile(file, path))
        return false;
    std::ofstream text(csv);
    text << "id,WKT\n";
    char number[64];
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    auto object = NewObjectRecord();
    for (int i = 0; i < count; ++i) {
        ResetObjectRecord(object.get());
        object->kind = ObjectPolygon;
        object->styleNumber = i % kStyles;
        const double x = next() * kWidth, y = next() * kHeight, radius = 3 + next() * 12;
        text << i << ",\"POLYGON (";
        for (const double scale : {1.0, 0.5}) {
            text << (scale < 1 ? ",(" : "(");
            for (int corner = 0; corner <= 6; ++corner) {
                const double angle = (scale < 1 ? -corner : corner) * M_PI / 3;
                const double px = x + scale * radius * std::cos(angle),
                             py = y + scale * radius * std::sin(angle);
                AddObjectNode(object.get(), px, py);
                std::snprintf(number, sizeof number, "%s%.6f %.6f", corner == 0 ? "" : ",", px, py);
                text << number;
            }
            text << ")";
            if (scale == 1.0)
                object->last->flag |= NodePenUp;
        }
        SetObjectString(object->id, "H" + std::to_string(i));
        if (!WriteDrawingObject(file.get(), object.get()))
            return false;
        text << ")\"\n";
    }
    CloseDrawingFile(file);
    return text.good();
}

// Seconds of one run of the program with its arguments, -1 when it fails.
double ProcessSeconds(const QString& program, const QStringList& arguments) {
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PutStyle(const std::string& path, int number, const TStyleRec& style) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(number * kStyleRecordNamed);
    file.write(reinterpret_cast<const char*>(style.bytes.data()),
               static_cast<std::streamsize>(style.bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    const std::string layer = folder.filePath("hexagons.dra").toStdString();
    const std::string styles = folder.filePath("hexagons.stl").toStdString();
    const std::string csv = folder.filePath("hexagons.csv").toStdString();
    if (!WriteLayer(layer, csv, count) || !WriteDefaultStyleSet(styles, kStyles)) {
        std::fprintf(stderr, "cannot write the layer\n");
        return 1;
    }
    for (int number = 0; number < kStyles; ++number) {
        TStyleRec style;
        DefaultStyle(number, style);
        style.SetRecordSize(kStyleRecordNamed);
        style.SetFillType(FillOpaque);
        style.SetLineWidth(0.1L);
        PutStyle(styles, number, style);
    }
    ResetStyleCache();

    int read = 0;
    const double reading = benchtiming::BestSeconds(3, [&]() {
        Tvector reader;
        reader.Open(layer);
        auto object = NewObjectRecord();
        read = 0;
        while (reader.ReadObjectInBox(object.get(), -1, -1, kWidth + 1, kHeight + 1))
            ++read;
        reader.Close();
    });

    TvectorFileDrawing drawing;
    drawing.file = layer;
    drawing.rect = platform::CanvasRect{0, 0, kWidth, kHeight};
    drawing.rightX = kWidth;
    drawing.topY = kHeight;
    drawing.metresPerPixel = 1;
    drawing.pixelsPerMM = 3.5;
    drawing.rectHeight = kHeight;
    drawing.styleSet = styles;
    drawing.styleNumber = -1;
    drawing.hitAble = true;
    const std::string hits = folder.filePath("layer1.dat").toStdString();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const auto draw = [&]() {
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        THitRecordFile records;
        records.Create(hits);
        drawing.hitRecords = &records;
        DrawVectorFile(canvas, drawing);
        records.Close();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const QString rasterize = QStandardPaths::findExecutable("gdal_rasterize");
    const QString raster = folder.filePath("hexagons.tif");
    const QStringList arguments{"-q",
                                "-burn",
                                "255",
                                "-ot",
                                "Byte",
                                "-ts",
                                QString::number(kWidth),
                                QString::number(kHeight),
                                "-te",
                                "0",
                                "0",
                                QString::number(kWidth),
                                QString::number(kHeight),
                                "-of",
                                "GTiff",
                                QString::fromStdString(csv),
                                raster};
    double drawingSeconds = 1e300, peer = 1e300;
    bool peerFailed = rasterize.isEmpty();
    for (int round = 0; round < 5; ++round) {
        drawingSeconds = std::min(drawingSeconds, draw());
        if (peerFailed)
            continue;
        QFile::remove(raster);
        const double burnt = ProcessSeconds(rasterize, arguments);
        if (burnt < 0)
            peerFailed = true;
        else
            peer = std::min(peer, burnt);
    }

    std::printf("hexagons with holes: %d (%d in the view) on %d x %d\n", count, read, kWidth, kHeight);
    std::printf("DrawVectorFile:      %.1f ms, %.0f objects/s\n", drawingSeconds * 1000,
                read / drawingSeconds);
    std::printf("Tvector read alone:  %.1f ms, %.0f objects/s\n", reading * 1000, read / reading);
    std::printf("draw / read:         %.2f\n", drawingSeconds / reading);
    if (rasterize.isEmpty()) {
        std::printf("gdal_rasterize is not installed (package gdal-bin): no peer figure\n");
        return 0;
    }
    if (peerFailed) {
        std::printf("gdal_rasterize failed: no peer figure\n");
        return 0;
    }
    std::printf("gdal_rasterize:      %.1f ms, whole process\n", peer * 1000);
    std::printf("ratio paint-outline %.2f\n", drawingSeconds / peer);
    return 0;
}
