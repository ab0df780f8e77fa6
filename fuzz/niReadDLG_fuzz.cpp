// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Digital Line Graph converter of the import paths: the extents from the
// corner records (or the objects), then both passes of nodes, lines and areas. A bad file must
// give no objects or odd ones, never a crash, a hang or a huge allocation.
#include "formats/niReadDLG.h"

#include "FuzzScratch.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("dlg") / "graph.dlg").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TReadDLG reader;
    if (!reader.OpenFile(path))
        return 0;
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    gobRecPtr obj = NewObjectRecord();
    for (int i = 0; i < 4096 && reader.ReadObject(obj.get()); ++i)
        reader.PercentRead();
    ClearVectorLogLines();
    return 0;
}
