// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the land use and land cover converter: header, sections and polygons, then the
// area report. A bad file must give no objects or odd ones, never a crash, a hang or a huge
// allocation.
#include "formats/niReadLULC.h"

#include "FuzzScratch.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("grs");
    const std::string path = (folder / "quad.grs").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TreadLULC reader;
    if (!reader.OpenFile(path))
        return 0;
    gobRecPtr obj = NewObjectRecord();
    for (int i = 0; i < 4096 && reader.ReadObject(obj.get()); ++i) {
    }
    reader.WriteReport((folder / "report.txt").string(), true);
    ClearVectorLogLines();
    return 0;
}
