// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for "tempdir.txt" of the program folder, whose first two lines name the temporary
// and the configuration folder: the input is the file, read as the environment reads its folder
// overrides. Whatever it names, the folders taken must be folders and nothing is written.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "base/nOS.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzscratch::Folder("tempdir");
    std::filesystem::create_directories(folder / "prog");
    {
        std::ofstream out(folder / "prog" / "tempdir.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string savedTemp = TempDataFolder;
    const std::string savedConfig = ConfigFolder;
    nOS::Tos os((folder / "prog" / "ktx").string());
    nOS::ReadFolderOverrides((folder / "missing.ini").string(), os);
    TempDataFolder = savedTemp;
    ConfigFolder = savedConfig;
    return 0;
}
