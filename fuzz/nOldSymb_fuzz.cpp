// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the old symbol files (".kts"): the input is taken as a file, listed, its
// directory read, and every symbol it names drawn onto a small image. Offsets and lengths that
// lie must give no symbol, never a read outside the file, a crash, a hang or a huge allocation.
#include "FuzzScratch.h"
#include "platform/MessageService.h"
#include "styles/nOldSymb.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("kts").string();
    const std::string path = folder + "/input.kts";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> list;
    ListOldSymbolFiles(list, folder);
    const ToldSymbolDirectory directory = ReadOldSymbolDirectory(data, size);
    QImage image(40, 40, QImage::Format_RGB32);
    platform::PainterCanvas canvas(&image);
    for (int index = 0; index < kOldSymbolSlots; ++index) {
        const std::vector<uint8_t> symbol = OldSymbolData(data, size, index);
        if (symbol.size() > directory.entries[static_cast<size_t>(index)].length)
            std::abort(); // a symbol is never longer than its entry says
        if (!symbol.empty()) {
            OldSymbolName(path, index);
            DrawOldSymbol(canvas, 2, 2, index * 37.0, platform::RgbColour(0, 90, 0), index % 2 == 0, index,
                          path, 30);
        }
    }
    platform::ClearRecordedMessages();
    return 0;
}
