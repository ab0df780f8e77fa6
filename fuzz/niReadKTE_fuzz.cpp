// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the export-file reader: the input is taken as an export file and read with an
// attribute table, object by object. A bad file must give false or odd objects, never a crash,
// a hang or a huge allocation.
#include "vector/niReadKTE.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-export.kte").string();
    const std::string table = (folder / "ktx-fuzz-export.dbf").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TreadKTE reader;
    reader.attributeTable = table;
    if (reader.ReadHeader(path)) {
        gobRecPtr obj = NewObjectRecord();
        for (int i = 0; i < 256 && reader.ReadObject(obj.get()); ++i) {
        }
    }
    return 0;
}
