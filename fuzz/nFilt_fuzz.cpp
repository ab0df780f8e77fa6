// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the drawing's filter: the input is taken as a filter file, loaded, and a few
// numbers, dates, truth values and texts turned into band styles. A bad file must load with
// defaults or be refused, never crash, hang or allocate without bound.
#include "platform/Profile.h"
#include "render/nFilt.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("filt") / "filter.txt").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    TFilt filter;
    if (!filter.Load(path))
        return 0;
    filter.SetNull(-99, "none");
    for (const double value : {-1e300, -1.0, 0.0, 0.5, 1.0, 10.0, 38051.0, 1e300})
        filter.StyleForNumber(value);
    for (const char* text : {"", "none", "Oak", "yes"})
        filter.StyleForText(text);
    for (const bandRec5& band : filter.bands)
        filter.StyleForText(band.valueText);
    filter.UndefinedStyle();
    return 0;
}
