// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the project drawing: the input is taken as a project file beside a small drawing
// file ("layer.dra": two squares, one with a hole, and a line) and a mask ("mask.dra"), and drawn
// with `ScriptDraw` onto a small image directly and through the intermediate metafile. Whatever
// the keys say (counts, scales, masks, alternates, style choices, backgrounds), a bad project must
// draw what it can, never crash, hang or allocate hugely.
#include "base/bbase.h"
#include "platform/Canvas.h"
#include "render/nScript.h"
#include "vector/bReadDRA.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-script";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

void WriteDrawing(const std::string& path,
                  const std::vector<std::vector<std::pair<double, double>>>& shapes) {
    draFileRecPtr file;
    if (!CreateDrawingFile(file, path))
        return;
    auto object = NewObjectRecord();
    int id = 0;
    for (const auto& shape : shapes) {
        ResetObjectRecord(object.get());
        object->kind = shape.front() == shape.back() ? ObjectPolygon : ObjectLine;
        object->styleNumber = 1 + id % 3;
        for (const auto& [x, y] : shape)
            AddObjectNode(object.get(), x, y);
        SetObjectString(object->id, "O" + std::to_string(++id));
        WriteDrawingObject(file.get(), object.get());
    }
    CloseDrawingFile(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    SetTempFolder(Folder());
    WriteDrawing(Folder() + "layer.dra", {{{5, 5}, {40, 5}, {40, 30}, {5, 30}, {5, 5}},
                                          {{45, 10}, {60, 10}, {60, 40}, {45, 40}, {45, 10}},
                                          {{0, 45}, {64, 20}}});
    WriteDrawing(Folder() + "mask.dra", {{{0, 0}, {32, 0}, {32, 48}, {0, 48}, {0, 0}}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string project = Folder() + "fuzz.geo";
    {
        std::ofstream out(project, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const bool direct : {true, false}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        ScriptDraw(&canvas, 0, 0, 64, 48, project, 0, "", direct, nullptr);
    }
    return 0;
}
