// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the recent-file lists: the input is taken as a list file ("time,path" lines);
// it is read plain and sorted, a path is added and removed and the list read again. A bad list
// must read as what it holds, never crash, hang or allocate without bound.
#include "base/nDefault_recent.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("recent");
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "recent.txt").string();
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> paths;
    ReadRecentList(0, list, paths, false);
    ReadRecentList(0, list, paths, true);
    const std::string first = paths.empty() ? (folder / "a.kpj").string() : paths.front();
    AddToRecentList(list, (folder / "new.kpj").string());
    RemoveFromRecentList(list, first);
    ReadRecentList(0, list, paths, true);
    return 0;
}
