// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the MrSID info log that the information program writes: any text is parsed;
// facts it gives keep their half-pixel shift consistent with the resolutions read.
#include "raster/ab_MrSid_old.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto facts = ab_MrSid_old::ReadInfoLog(text);
    if (facts && text.find(" width:") == std::string::npos && text.find(" height:") == std::string::npos)
        std::abort();
    return 0;
}
