// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the export-format coverage reader: the input is taken as a coverage (plain, or
// compressed when its header says so), its extents and columns read and its features read one
// by one. A bad file must give no features or odd ones, never a crash, a hang or a huge
// allocation.
#include "formats/av_e00.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-cover.e00").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    av_e00::TreadE00 reader;
    if (!reader.Open(path))
        return 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    reader.Columns();
    shapeRec geometry;
    for (int i = 0; i < 4096 && reader.ReadObjectInBox(geometry, 0, 0, 0, 0); ++i) {
    }
    return 0;
}
