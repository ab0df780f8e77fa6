// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the reader of a font's layout tables: the input holds the three tables, a
// "GSUB", a "GPOS" and a "GDEF", after two 16-bit big-endian lengths of the first two (the
// lengths are cut to the bytes there are; the rest is the "GDEF"). Whatever the tables, reading
// them must not crash, hang or allocate hugely, and the glyphs read are then asked about.
#include "platform/FontLayoutRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const std::string_view all(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t gsubLength = std::min<size_t>(all.size(), (size_t(data[0]) << 8) | data[1]);
    const size_t gposLength = std::min<size_t>(all.size() - gsubLength, (size_t(data[2]) << 8) | data[3]);
    const std::string_view gsub = all.substr(0, gsubLength);
    const std::string_view gpos = all.substr(gsubLength, gposLength);
    const std::string_view gdef = all.substr(gsubLength + gposLength);
    const std::optional<platform::FontLayoutRules> rules = platform::FontLayoutRules::Read(gsub, gpos, gdef);
    if (rules) {
        volatile unsigned acted = 0;
        for (uint32_t glyph = 0; glyph < 70000; glyph += 7)
            acted = acted + (rules->MayActOn(glyph) ? 1u : 0u);
        acted = acted + (rules->MayActOn(0xFFFFFFFFu) ? 1u : 0u);
    }
    return 0;
}
