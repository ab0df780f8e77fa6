// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the masking of configuration and project lines before they go into a saved or
// mailed system report: the input is split into lines as a file would be, and no masked line may
// still hold the value of a key named like a password.
#include "prefs/nSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const std::vector<std::string> masked = MaskedSecretLines(lines);
    if (masked.size() != lines.size())
        std::abort();
    for (const std::string& line : masked)
        if (line.rfind("password=", 0) == 0 && line != "password=****")
            std::abort();
    return 0;
}
