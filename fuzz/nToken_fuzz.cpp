// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for angle-bracket tokens: the input's first line is a text to expand, the rest a
// project whose [tokens] section the text is expanded against (values may hold tokens of their
// own, themselves included). Both expansions must end, never crash or grow without bound.
#include "FuzzScratch.h"
#include "links/nToken.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string text = input.substr(0, lineEnd);
    const std::string path = (fuzzscratch::Folder("token") / "plan.geo").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (lineEnd != std::string::npos)
            out << input.substr(lineEnd + 1);
    }
    ExpandTokens(path, "tokens", text);
    ExpandTokenText(path, "tokens", text);
    ExpandTokens("", "", text);
    return 0;
}
