// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Small text helpers of the terrain grid readers: blank-separated tokens read through a
// converter's window, numbers in the C locale, and numbers written with as few decimals as they
// need.
namespace terraintext {

// The next token: bytes up to a blank, tab, CR or LF (runs of them are one separator). False,
// with an empty token, at the end of the file.
inline bool NextToken(niRead::Tread& text, std::string& token) {
    token.clear();
    while (!text.AtEnd()) {
        const char c = static_cast<char>(text.ReadChar());
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!token.empty())
                return true;
            continue;
        }
        token.push_back(c);
    }
    return !token.empty();
}

// The number the whole text holds (a leading "+" allowed); false for anything else.
inline bool ParseNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return code == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The value in fixed notation with exactly `decimals` decimals, C locale.
inline std::string Fixed(double value, int decimals) {
    char buffer[400];
    const auto [end, code] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return code == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The value with the fewest decimals (up to 12) that give it back to a part in 10^12, so that
// whole numbers stay whole and 0.1 stays 0.1.
inline std::string Shortest(double value) {
    for (int decimals = 0; decimals < 12; ++decimals) {
        const std::string text = Fixed(value, decimals);
        double back = 0;
        if (ParseNumber(text, back) && std::fabs(back - value) <= 1e-12 * std::fmax(1.0, std::fabs(value)))
            return text;
    }
    return Fixed(value, 12);
}

// Right-aligned in at least `width` characters.
inline std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace terraintext
