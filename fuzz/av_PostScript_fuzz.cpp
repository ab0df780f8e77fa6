// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the PostScript path reader: the input is taken as an EPS file, its extents
// taken (which sets the mirror) and its paths read one by one. A bad file must give no lines or
// odd ones, never a crash or a hang.
#include "formats/av_PostScript.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-paths.eps").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    av_PostScript::Tps reader;
    if (!reader.Open(path))
        return 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    shapeRec geometry;
    for (int i = 0; i < 4096 && reader.ReadObjectInBox(geometry, 0, 0, 100, 100); ++i) {
    }
    return 0;
}
