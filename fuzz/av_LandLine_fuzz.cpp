// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Land-Line reader of the newer front: the input is taken as a Land-Line file
// and read object by object without a box and then inside one. Every object read must have
// points and bounds that hold them; a bad file must end the reading, never crash or hang.
#include "formats/av_LandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void ReadThrough(const std::string& path, double x1, double y1, double x2, double y2) {
    shapeRec geometry;
    av_LandLine::TlandLine reader(geometry);
    if (!reader.Open(path))
        return;
    for (int i = 0; i < 100000 && reader.ReadObject(x1, y1, x2, y2); ++i) {
        if (geometry.chains.empty() || geometry.chains[0].empty())
            std::abort();
        for (const TxyRec& point : geometry.chains[0]) {
            if (!(point.x >= geometry.minX && point.x <= geometry.maxX))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-landline.ntf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReadThrough(path, 0, 0, 0, 0);
    ReadThrough(path, 415000, 125000, 415500, 125500);
    return 0;
}
