// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/StyleValueText.h"

#include "platform/PlainText.h"

#include <charconv>
#include <cmath>

// Turns the text values of styles into numbers and switches; the functions share no state and
// answer unreadable text with an empty result, 0 or off.
std::optional<long long> WholeInteger(const std::string& text) {
    int32_t value = 0;
    if (!ParseInteger(text, value))
        return std::nullopt;
    return value;
}

double LeadingReal(const std::string& text) {
    const std::string trimmed = platform::Trim(text, platform::kWhiteSpace);
    // from_chars reads a point whatever the process locale says; it takes no plus sign.
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Text without a number, a number beyond a double's range such as "1e999", and the "inf" or
    // "nan" that from_chars accepts all give 0.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

bool SwitchIsOn(const std::string& text) {
    return text == "yes" || text == "1";
}
