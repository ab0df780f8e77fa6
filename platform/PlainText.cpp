// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlainText.h"

namespace platform {

// Trims by finding the first and last byte outside the character set, and collects the lines that
// ForEachLine visits.
std::string Trim(std::string_view text, std::string_view characters) {
    return std::string(TrimmedView(text, characters));
}

std::string_view TrimmedView(std::string_view text, std::string_view characters) {
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    // This search must succeed, as the first one did: " ab " gives 1 and 2, so a length of 2.
    const size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitLines(std::string_view text, LineEnds ends) {
    std::vector<std::string> lines;
    ForEachLine(text, ends, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace platform
