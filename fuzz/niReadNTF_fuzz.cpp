// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the NTF data-set name: the input is taken as an NTF file and its data-set name
// read. A bad file must give an empty or odd name of at most 20 characters, never a crash or a
// hang.
#include "formats/niReadNTF.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-sheet.ntf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (NtfDataSetName(path).size() > 20)
        std::abort();
    return 0;
}
