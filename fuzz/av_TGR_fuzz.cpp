// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the TIGER/Line reader: the input up to its first form feed is the record type 1
// file, the rest the record type 2 file beside it; the extents are taken and every label mode
// reads the features. A bad file must give no features or odd ones, never a crash or a hang.
#include "formats/av_TGR.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string chains = (folder / "ktx-fuzz-tiger.RT1").string();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\f');
    Write(chains, input.substr(0, cut));
    Write((folder / "ktx-fuzz-tiger.RT2").string(),
          cut == std::string::npos ? std::string() : input.substr(cut + 1));
    for (int mode = 0; mode <= 3; ++mode) {
        av_TGR::Ttiger reader;
        reader.labelMode = mode;
        if (!reader.Open(chains))
            return 0;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        reader.GetExtents(minX, minY, maxX, maxY);
        shapeRec geometry;
        for (int i = 0; i < 4096 && reader.ReadObjectInBox(geometry, -180, -90, 180, 90); ++i) {
        }
    }
    return 0;
}
