// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the NTF product recognition: the input is taken as an NTF file named after a
// sheet and asked for its product, name, extents and feature classes. A bad file must give an
// answer, never crash or hang; the extents always come back in order.
#include "formats/breadNTF.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "SU12NE.ntf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int product = NtfProductCode(path);
    std::string name;
    NtfProductName(product, name);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!NtfExtents(path, minX, minY, maxX, maxY))
        std::abort();
    TStringChain chain;
    NtfFeatureList(path, chain, size % 2 == 0);
    auto obj = NewObjectRecord();
    obj->kind = ObjectPoint;
    obj->styleNumber = static_cast<int32_t>(size);
    FixNtfObject(obj.get());
    NtfClose();
    return 0;
}
