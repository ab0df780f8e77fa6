// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the MasterMap GML reader: the input is taken as a GML file, opened (class list,
// query extent or a pass over the features) and its members read one by one with lines
// included. A bad file must give no objects or odd ones, never a crash or a read out of bounds.
#include "formats/av_GML.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-mastermap.gml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    av_GML::Tgml reader;
    reader.includeLines = true;
    if (!reader.Open(path))
        return 0;
    TvecObject object;
    for (int i = 0; i < 4096 && reader.ReadObject(object); ++i) {
    }
    return 0;
}
