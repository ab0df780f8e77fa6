// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the TIGER/Line converter: the input up to its first zero byte is the type 1
// file, the rest the type 2 file beside it; the lines are read for each data type. A bad file
// set must give no lines or odd ones, never a crash, a hang or a huge allocation.
#include "formats/niReadTGR.h"

#include "FuzzScratch.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("tiger");
    const std::string chains = (folder / "set.rt1").string();
    const uint8_t* split = std::find(data, data + size, 0);
    {
        std::ofstream out(chains, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(split - data));
        std::ofstream shapes((folder / "set.rt2").string(), std::ios::binary | std::ios::trunc);
        if (split < data + size)
            shapes.write(reinterpret_cast<const char*>(split + 1),
                         static_cast<std::streamsize>(data + size - split - 1));
    }
    for (const char* dataType : {"", "county", "tract", "abh"}) {
        Ttiger reader;
        reader.SetDataType(dataType);
        if (!reader.OpenFile(chains))
            continue;
        gobRecPtr obj = NewObjectRecord();
        for (int i = 0; i < 4096 && reader.ReadObject(obj.get()); ++i) {
        }
    }
    ClearVectorLogLines();
    return 0;
}
