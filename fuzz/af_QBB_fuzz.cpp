// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the data-library reader: the input is taken as a ".qbb" file, loaded, and every
// geometry's objects read with and without a box. A bad file must load what it can, never
// crash, hang or read past the vertex table.
#include "vector/af_QBB.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-library.qbb").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    af_QBB::Tqbb file;
    if (!file.Load(path))
        return 0;
    for (int32_t g = 0; g < file.GeometryCount(); ++g) {
        af_QBB::Tgeometry& geometry = file.Geometry(g);
        while (geometry.NextObject())
            geometry.CurrentObject().Area();
        geometry.objectCounter = 0;
        while (geometry.NextObjectInBox(0, 0, 100, 100))
            geometry.CurrentObject().Length();
        for (af_QBB::Tline& line : geometry.lines)
            line.Point(line.count - 1);
    }
    return 0;
}
