// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniLines.h"

#include <algorithm>
#include <cstdint>

namespace platform::ini {
namespace {

// The part of [begin, begin + length) of the text without blanks and tabs at its ends.
void TrimRange(std::string_view text, uint32_t& begin, uint32_t& length) {
    // For text of blanks only, length reaches 0 here, which keeps the second loop from reading
    // before the range.
    while (length > 0 && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
        --length;
    }
    while (length > 0 && (text[begin + length - 1] == ' ' || text[begin + length - 1] == '\t'))
        --length;
}

} // namespace

Line ParseLine(std::string_view raw, uint64_t start) {
    Line line;
    line.start = start;
    line.length = static_cast<uint32_t>(std::min<size_t>(raw.size(), UINT32_MAX));
    raw = raw.substr(0, line.length);
    uint32_t begin = 0, length = line.length;
    TrimRange(raw, begin, length);
    // Blank lines and comments stay LineKind::Other, with only start and length set.
    if (length == 0 || raw[begin] == ';')
        return line;
    const std::string_view text = raw.substr(begin, length);
    if (text[0] == '[') {
        const size_t close = text.find(']');
        line.kind = LineKind::Header;
        line.nameBegin = begin + 1;
        // Text after the bracket is ignored. In "[ab ]" close is 4, giving length 3, trimmed to
        // "ab"; an unclosed "[ab" gives 2.
        line.nameLength = static_cast<uint32_t>(close == std::string_view::npos ? length - 1 : close - 1);
        TrimRange(raw, line.nameBegin, line.nameLength);
        return line;
    }
    line.kind = LineKind::Entry;
    const size_t equals = text.find('=');
    line.nameBegin = begin;
    if (equals == std::string_view::npos) {
        line.nameLength = length;
        return line;
    }
    // The first "=" divides the entry, so later ones belong to the value: in "a = b=c" equals is
    // 2, the name trims to "a", and the value starts at 3 with length 4, trimmed to "b=c".
    line.nameLength = static_cast<uint32_t>(equals);
    TrimRange(raw, line.nameBegin, line.nameLength);
    line.valueBegin = begin + static_cast<uint32_t>(equals) + 1;
    line.valueLength = length - static_cast<uint32_t>(equals) - 1;
    TrimRange(raw, line.valueBegin, line.valueLength);
    return line;
}

} // namespace platform::ini
