// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the level files of the interval contour tracer: any bytes as 16-byte segment
// records (a cut-off last record left out), chained into lines and written to a drawing file.
#include "FuzzScratch.h"
#include "surface/npTer.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The chaining holds one level in memory; keep inputs to what a level file of a test grid
    // holds.
    if (size > (1 << 16))
        return 0;
    static const std::string folder = fuzzscratch::Folder("npTer").string();
    const std::string level = folder + "/10.bxx";
    {
        std::ofstream out(level, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    npTer::Tter::ChainLevel(level, "10", folder + "/level.dra");
    return 0;
}
