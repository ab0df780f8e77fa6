// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the readers of key=value styles: the input is taken as a style set file
// (".uxl") and as a colour file. The first styles of the set are selected, loaded into a
// painter and drawn as a fill and a line on a small image; the first line of the input is also
// selected as a style written out whole; every colour word of the colour file is resolved. A bad
// file must give default styles and colours, never a crash, a hang or a huge allocation.
#include "styles/au_styleSet2.h"

#include "FuzzInput.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Draw(TstyleDraw2& painter) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(&image);
    painter.canvas = &canvas;
    painter.drawingRect = platform::CanvasRect{0, 0, 48, 48};
    const TpixelPoints ring = {{4, 4}, {44, 8}, {30, 44}, {6, 30}, {4, 4}};
    canvas.BeginPath();
    canvas.Polygon(ring.data(), static_cast<int>(ring.size()));
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::Copy);
    painter.fill.Draw(canvas, platform::CanvasRect{4, 4, 44, 44});
    canvas.RemoveClip();
    painter.line.Draw(canvas, ring);
    painter.line.Draw(canvas, {{2, 40}, {24, 12}, {46, 40}});
    painter.canvas = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzinput::WriteFile("ktx-fuzz-styles.uxl", bytes);

    FreeStyleMan();
    StyleMan().pixelsPerMM = 4;
    TstyleSet2 set;
    TstyleDraw2 painter;
    set.onSelect = [&painter](TstyleSet2& selected) { painter.LoadFromSet(selected); };
    set.Load(path);
    const std::vector<std::string> names = set.StyleNames();
    for (size_t i = 0; i < std::min<size_t>(names.size(), 12); ++i) {
        set.Select(names[i]);
        Draw(painter);
    }
    const std::string firstLine(bytes.substr(0, std::min(bytes.find('\n'), bytes.size())));
    set.Select("generated=" + firstLine);
    painter.units = 0;
    painter.metresPerPixel = 0.5;
    Draw(painter);

    TcolourMan& colours = StyleMan().colours;
    colours.LoadFromFile(path);
    for (int i = 0; i < std::min(colours.Count(), 50); ++i) {
        StyleMan().ColourByName(colours.Entries()[i].name);
        StyleMan().ColourByName(colours.Entries()[i].name + ":50");
    }
    StyleMan().ColourByName(firstLine);
    FreeStyleMan();
    return 0;
}
