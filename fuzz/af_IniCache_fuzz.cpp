// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the cached ini file: the input is the file. Its sections are listed and a few
// keys of each read, a key is written, and the cache is saved under another name and loaded
// again. A bad file must read as text with defaults, never crash, hang or allocate without
// bound.
#include "FuzzScratch.h"
#include "base/af_IniCache.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzscratch::Folder("inicache");
    const std::string path = (folder / "cached.ini").string();
    const std::string copy = (folder / "saved.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TiniCache cache(path);
    std::string value;
    const auto sections = cache.SectionNames();
    for (size_t i = 0; i < sections.size() && i < 64; ++i) {
        for (const char* key : {"file 1", "layers", "type", ""})
            cache.ReadText(sections[i], key, value, "none");
    }
    cache.WriteText("fuzz", "written", "yes");
    if (cache.SaveAs(copy)) {
        TiniCache again(copy);
        again.ReadText("fuzz", "written", value, "none");
    }
    return 0;
}
