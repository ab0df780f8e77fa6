// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PlainText.h"

namespace platform {

std::string Trim(std::string_view text, std::string_view characters) {
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitLines(std::string_view text, LineEnds ends) {
    const std::string_view breaks = ends == LineEnds::AnyBreak ? "\r\n" : "\n";
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(breaks, start);
        if (end == std::string_view::npos)
            end = text.size();
        size_t next = end + 1;
        if (ends == LineEnds::AnyBreak && end < text.size() && text[end] == '\r' && next < text.size() &&
            text[next] == '\n')
            ++next;
        size_t lineEnd = end;
        if (ends == LineEnds::LineFeed && lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        lines.emplace_back(text.substr(start, lineEnd - start));
        start = next;
    }
    return lines;
}

} // namespace platform
