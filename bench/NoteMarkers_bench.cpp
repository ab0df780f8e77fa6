// SPDX-License-Identifier: GPL-3.0-or-later
// A layer of note objects (default 100,000) in a drawing file, drawn with `DrawVectorFile` on a
// 1920 x 1080 image at 1 metre per pixel and 3.5 pixels per millimetre (each note a marker, a
// caption box and its type icon), beside reading the same file alone through `Tvector` inside
// the same view box, the peer of the layer painter's benchmark. Prints notes per second of both
// and the ratio draw / read.
//   NoteMarkers_bench [notes]
#include "BestTime.h"

#include "base/af_Base.h"
#include "live/nGobBasics.h"
#include "platform/Canvas.h"
#include "render/dPaint.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

bool WriteLayer(const std::string& path, int count) {
    draFileRecPtr file;
    if (!CreateDrawingFile(file, path))
        return false;
    uint32_t seed = 54321;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    auto note = NewObjectRecord();
    for (int i = 0; i < count; ++i) {
        ResetObjectRecord(note.get());
        note->kind = ObjectNote;
        note->styleNumber = i % 12;
        SetObjectFlagColour(*note, platform::RgbColour(255, 255, 100 + i % 150));
        AddObjectNode(note.get(), next() * kWidth, next() * kHeight);
        SetObjectString(note->id, "N" + std::to_string(i));
        SetObjectString(note->name, "Note " + std::to_string(i % 1000));
        if (!WriteDrawingObject(file.get(), note.get()))
            return false;
    }
    CloseDrawingFile(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir folder;
    const std::string layer = folder.filePath("notes.dra").toStdString();
    if (!WriteLayer(layer, count)) {
        std::fprintf(stderr, "cannot write the layer\n");
        return 1;
    }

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
    drawing.styleNumber = -1;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double drawingSeconds = benchtiming::BestSeconds(3, [&]() {
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        SetUpDC(canvas, TRect{0, 0, kWidth, kHeight}, 1);
        DrawVectorFile(canvas, drawing);
    });

    std::printf("note objects:        %d (%d in the view) on %d x %d\n", count, read, kWidth, kHeight);
    std::printf("DrawVectorFile:      %.1f ms, %.0f notes/s\n", drawingSeconds * 1000, read / drawingSeconds);
    std::printf("Tvector read alone:  %.1f ms, %.0f notes/s\n", reading * 1000, read / reading);
    std::printf("ratio notes %.2f\n", drawingSeconds / reading);
    return 0;
}
