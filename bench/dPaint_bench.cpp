// SPDX-License-Identifier: GPL-3.0-or-later
// A layer of hexagons with hexagonal holes (default 200,000) in a drawing file, drawn with
// `DrawVectorFile` on a 1920 x 1080 image at 1 metre per pixel (opaque fills from 10 styles of a
// style set, hit records written), beside reading the same file alone through `Tvector` inside
// the same view box. Prints objects per second of both and the ratio draw / read.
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
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStyles = 10;

bool WriteLayer(const std::string& path, int count) {
    draFileRecPtr file;
    if (!CreateDrawingFile(file, path))
        return false;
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
        for (const double scale : {1.0, 0.5}) {
            for (int corner = 0; corner <= 6; ++corner) {
                const double angle = (scale < 1 ? -corner : corner) * M_PI / 3;
                AddObjectNode(object.get(), x + scale * radius * std::cos(angle),
                              y + scale * radius * std::sin(angle));
            }
            if (scale == 1.0)
                object->last->flag |= NodePenUp;
        }
        SetObjectString(object->id, "H" + std::to_string(i));
        if (!WriteDrawingObject(file.get(), object.get()))
            return false;
    }
    CloseDrawingFile(file);
    return true;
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
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    QTemporaryDir folder;
    const std::string layer = folder.filePath("hexagons.dra").toStdString();
    const std::string styles = folder.filePath("hexagons.stl").toStdString();
    if (!WriteLayer(layer, count) || !WriteDefaultStyleSet(styles, kStyles)) {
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
    const double drawingSeconds = benchtiming::BestSeconds(3, [&]() {
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        THitRecordFile records;
        records.Create(hits);
        drawing.hitRecords = &records;
        DrawVectorFile(canvas, drawing);
        records.Close();
    });

    std::printf("hexagons with holes: %d (%d in the view) on %d x %d\n", count, read, kWidth, kHeight);
    std::printf("DrawVectorFile:      %.1f ms, %.0f objects/s\n", drawingSeconds * 1000,
                read / drawingSeconds);
    std::printf("Tvector read alone:  %.1f ms, %.0f objects/s\n", reading * 1000, read / reading);
    std::printf("ratio draw / read:   %.2f\n", drawingSeconds / reading);
    return 0;
}
