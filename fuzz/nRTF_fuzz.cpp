// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the two readers of rich text: the input is taken as an ".rtf" file, laid out by
// the furniture renderer at a narrow and a wide width (all lines, then a range), and read into
// the rich-text control's document, whose RTF is then read again. The same bytes are also stored
// as the blocks of an ini section and read back. Nothing may crash, hang or allocate hugely.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "layout/nRTF.h"
#include "layout/nRTFedit.h"

#include <QApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path folder = fuzzscratch::Folder("rtf");
    TempDataFolder = folder.string() + "/";
    const std::string rtf = (folder / "text.rtf").string();
    {
        std::ofstream out(rtf, std::ios::binary | std::ios::trunc);
        out << input;
    }
    const std::string emf = (folder / "text.emf").string();
    RenderRtfToFile(rtf, emf, (folder / "lines.bin").string(), 20000, 3000);
    RenderRtfLines(rtf, emf, 20000, 2, 1, 20000);

    QTextDocument document;
    LoadRtfIntoDocument(input, document);
    QTextDocument again;
    LoadRtfIntoDocument(DocumentToRtf(document), again);

    const std::string ini = (folder / "page.geo").string();
    std::remove(ini.c_str());
    if (WriteRtfBlocks(ini, "Map-box 1", input)) {
        platform::MemoryStream stream;
        ReadRtfBlocks(ini, "Map-box 1", stream);
    }
    return 0;
}
