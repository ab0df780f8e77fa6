// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the export-file converter of the import paths: the input is read as a coverage
// in each reading mode, after the extents pass, and its attribute table is written. A bad file
// must give no objects or odd ones, never a crash, a hang or a huge allocation.
#include "formats/niReadE00.h"

#include "FuzzScratch.h"
#include "base/bbase.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("e00");
    const std::string path = (folder / "ktx-fuzz-cov.e00").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (int mode = 1; mode <= 3; ++mode) {
        TreadE00 reader;
        if (!reader.OpenFile(path))
            return 0;
        double minX, minY, maxX, maxY;
        reader.GetExtents(minX, minY, maxX, maxY);
        if (reader.mode > 0 && reader.mode != 3)
            reader.mode = mode;
        gobRecPtr obj = NewObjectRecord();
        for (int i = 0; i < 1024 && reader.ReadObject(obj.get()); ++i) {
        }
        if (mode == 1)
            reader.WriteAttributeTable((folder / "ktx-fuzz-cov.dbf").string());
    }
    ClearVectorLogLines();
    return 0;
}
