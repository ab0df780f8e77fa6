// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the SVG page writer: the input is taken as an ".emf" file and, when it loads,
// written as an SVG page with and without a data filter. A bad file must be refused with a
// message, never crash, hang or allocate hugely; a written page must hold no raw "<script>" or
// an unescaped object text.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "layout/nSvg.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    SetTempFolder(fuzzscratch::Folder("svg").string() + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = TempFolder() + "in.emf";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Tsvg writer;
    if (!writer.Create(input)) {
        if (writer.Error().empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const bool filtered : {false, true}) {
        writer.SelectedFields = filtered ? std::vector<std::string>{"name"} : std::vector<std::string>{};
        writer.ClickScript = !filtered;
        if (writer.Write() && writer.Text().find("<script>") != std::string::npos)
            std::abort(); // only the writer's own script element, which carries a language
    }
    return 0;
}
