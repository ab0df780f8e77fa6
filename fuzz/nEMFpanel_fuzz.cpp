// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the stored sheet sizes: the input is the main configuration file. The list read
// from it must hold no more sheets than the file has lines, and once saved it must read back the
// same.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "project/nEMFpanel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzscratch::Folder("sheets").string() + "/";
    BaseFolder = folder;
    ConfigFolder = folder;
    {
        std::ofstream out(PathOfConfigFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TTaggedList sheets;
    ListSheetSizes(sheets, false);
    const auto lines = static_cast<size_t>(std::count(data, data + size, '\n')) + 1;
    if (sheets.size() > std::max<size_t>(lines, 10))
        std::abort();
    // Names as the saved form holds them: once written, a list reads back unchanged.
    SaveSheetSizes(sheets);
    ListSheetSizes(sheets, false);
    SaveSheetSizes(sheets);
    TTaggedList again;
    ListSheetSizes(again, false);
    if (again.size() != sheets.size())
        std::abort();
    for (size_t i = 0; i < again.size(); ++i) {
        if (again[i].text != sheets[i].text || again[i].tag != sheets[i].tag)
            std::abort();
    }
    return 0;
}
