// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the newer shapefile reader: the input is taken as a ".shp" and read to its end
// with no box and with a box, every geometry read written again by a writer, whose file is then
// read back. A bad file must end the reading, never crash, hang or allocate what it does not hold.
#include "formats/av_SHP.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void ReadThrough(const std::string& path, const std::string& copy, bool inBox) {
    auto reader = Tshp::CreateReader(path);
    auto writer = copy.empty() ? nullptr : Tshp::CreateWriter(copy, nullptr, 0);
    shapeRec geometry;
    reader->geometry = &geometry;
    if (writer) {
        writer->geometry = &geometry;
    }
    for (int i = 0; i < 100000; ++i) {
        const bool read = inBox ? reader->ReadObject(-50, -50, 50, 50) : reader->ReadObject(0, 0, 0, 0);
        if (!read) {
            break;
        }
        if (writer) {
            writer->caption = reader->caption;
            writer->WriteObject();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-avshp.shp").string();
    const std::string copy = (folder / "ktx-fuzz-avshp-copy.shp").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReadThrough(path, copy, false);
    ReadThrough(path, "", true);
    ReadThrough(copy, "", false);
    return 0;
}
