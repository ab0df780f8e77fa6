// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the numbered ini sections of lists: the input is a project whose [Map] "layers"
// counts its [Map-layer n] sections, whatever the count says. Items are swapped, moved, deleted
// and inserted at numbers inside, at and beyond the count; the work must stay within the sections
// the file holds, never hang on a count of billions, crash or overflow.
#include "FuzzScratch.h"
#include "base/nIniList.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzscratch::Folder("inilist") / "list.geo").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", path);
    const int count = IniListCount();
    IniListSwapDown(1);
    IniListMoveUp(count);
    IniListDelete(1);
    IniListInsert(IniListCount() + 1);
    IniListInsert(1);
    IniListDelete(IniListCount());
    IniListSectionName(IniListCount());
    return 0;
}
