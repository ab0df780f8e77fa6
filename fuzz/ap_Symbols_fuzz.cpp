// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for symbols described in text: the input's lines are a symbol definition (name,
// colour, anchor and numbered elements with their settings, bitmaps as hex rows), listed in the
// symbol collection and drawn on a small image at several sizes, turns and colours, also inside
// another symbol; every line is also drawn as the one line of the scratch symbol. A bad
// definition must draw something or nothing, never crash, hang or allocate without bound.
#include "render/ap_Symbols.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line) && lines.size() < 200)
        lines.push_back(line);

    Tsymbols& symbols = SharedSymbols();
    symbols.Clear();
    symbols.symbols.push_back(std::make_unique<Tsymbol>());
    symbols.symbols.back()->Define(lines);
    symbols.symbols.push_back(std::make_unique<Tsymbol>());
    symbols.symbols.back()->Define(
        {"[holder]", "1=type=symbol,multiply=0.5,cx=20,name=" + symbols.symbols[0]->name});

    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(&image);
    const double sizes[] = {1, 17, 40, 90};
    for (size_t k = 0; k < std::size(sizes); ++k) {
        symbols.Draw(canvas, 0, 32, 32, sizes[k], k * 0.7, k % 2 == 0 ? -1 : 0x0000FF);
        symbols.Draw(canvas, 1, 32, 32, sizes[k], -0.3 * k, -1);
    }
    for (size_t k = 0; k < lines.size() && k < 8; ++k) {
        symbols.DefineScratch(lines[k]);
        symbols.Draw(canvas, -1, 20, 40, 30, 0.5, 0x00FF00);
    }
    symbols.Clear();
    return 0;
}
