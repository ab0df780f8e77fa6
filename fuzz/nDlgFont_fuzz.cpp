// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the font field's list: the input is taken as the "Commonly used fonts"
// preference of the main configuration file (comma-separated face names, quotes and all) and
// split into the rows of the font list against a fixed set of installed fonts, and as a height
// typed into the field.
#include "base/nUnits.h"
#include "styles/nDlgFont.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> installed{"Arial", "Liberation Sans", "Times New Roman",
                                                    "\"Odd, Face\""};
    const std::string text(reinterpret_cast<const char*>(data), size);
    FontListEntries(text, installed);
    const double height = ParseLineWidth(text);
    HeightAccepted(height, false);
    HeightAccepted(height, true);
    return 0;
}
