// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Digital Line Graph reader: the input is taken as a graph file, scanned at
// opening, and its areas, lines and nodes read one by one. A bad file must give no objects or
// odd ones, never a crash, a hang or a huge allocation.
#include "formats/av_DLG.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-graph.dlg").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    av_DLG::TReadDLG reader;
    if (!reader.Open(path))
        return 0;
    shapeRec geometry;
    for (int i = 0; i < 4096 && reader.ReadObjectInBox(geometry, 0, 0, 0, 0); ++i) {
    }
    return 0;
}
