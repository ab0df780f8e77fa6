// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NumberFormat.h"

#include "platform/PlainText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Checks the real syntax and returns the text to convert (without leading blanks and a plus).
bool RealSyntax(const std::string& text, std::string& clean) {
    // std::from_chars takes neither leading blanks nor a leading plus, so both are dropped here.
    // Only spaces are skipped; a tab fails the check.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    clean.clear();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            clean += '-';
        ++i;
    }
    // Digits are counted on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" fail.
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        clean += text[i++];
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        clean += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            clean += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        clean += 'e';
        ++i;
        // A plus may stay here, as from_chars accepts one in the exponent.
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            clean += text[i++];
        size_t exponentDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            clean += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over, a trailing blank included, makes the text invalid.
    return i == text.size();
}

} // namespace

std::string FormatFixed(double x, int decimals) {
    // The largest double has 309 digits before the point, so with sign and point about 89 decimals
    // still fit. A result that does not fit comes back as "0".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string FormatFixedLong(long double x, int decimals) {
    // Far larger than in FormatFixed, because an 80-bit extended value can have over 4900 digits
    // before the point.
    char buffer[5000];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

// Rewrites the library's exponent with a capital E and at least exponentDigits digits: 1234.5 with
// 2 decimals and 4 exponent digits goes from "1.23e+03" to "1.23E+0003". Longer exponents are not
// cut.
std::string FormatScientific(long double x, int decimals, int exponentDigits) {
    char buffer[200];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, decimals);
    if (result.ec != std::errc())
        return "0";
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    // Infinity and NaN have no exponent and are returned as they are.
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    while (static_cast<int>(exponent.size()) < exponentDigits)
        exponent = "0" + exponent;
    return mantissa + "E" + sign + exponent;
}

// Leaves value untouched on failure, so a caller's default survives.
bool ParseReal(const std::string& text, double& value) {
    std::string clean;
    if (!RealSyntax(text, clean))
        return false;
    double parsed = 0;
    auto result = std::from_chars(clean.data(), clean.data() + clean.size(), parsed);
    // A number beyond the range of double, such as "1e400", is refused rather than turned into
    // infinity.
    if (result.ec == std::errc::result_out_of_range)
        return false;
    if (result.ec != std::errc() || result.ptr != clean.data() + clean.size())
        return false;
    value = parsed;
    return true;
}

bool ParseRealLong(const std::string& text, long double& value) {
    std::string clean;
    if (!RealSyntax(text, clean))
        return false;
    long double parsed = 0;
    auto result = std::from_chars(clean.data(), clean.data() + clean.size(), parsed);
    if (result.ec != std::errc() || result.ptr != clean.data() + clean.size())
        return false;
    value = parsed;
    return true;
}

// For callers that need no error: empty text and text that is not wholly a number, such as
// "12abc", both give 0.
long double NumberOrZero(const std::string& text) {
    const std::string number = platform::Trim(text, platform::kBlank);
    if (number.empty())
        return 0;
    long double value = 0;
    if (!ParseRealLong(number, value))
        return 0;
    return value;
}

// Accepts decimal numbers and hexadecimal ones marked "$", "0x" or "x", with an optional sign
// before the mark. The whole text must be used up, and value changes only on success.
bool ParseInteger(const std::string& text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    if (i >= text.size())
        return false;
    uint64_t magnitude = 0;
    // Parsing into an unsigned type makes from_chars refuse a second minus, as in "--5".
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    if (base == 16) {
        // Counts the characters after the mark, so leading zeros count too and nine digits fail
        // even when the value is small.
        if (text.size() - i > 8)
            return false;
        const auto pattern = static_cast<uint32_t>(magnitude);
        // Hexadecimal digits are a 32-bit pattern, not a magnitude: "$FFFFFFFF" gives -1, and so
        // does "-$1".
        value = static_cast<int32_t>(negative ? 0u - pattern : pattern);
        return true;
    }
    // The negative side reaches one further, to -2147483648. The negation below runs in 64 bits
    // because that magnitude does not fit an int32_t.
    const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    if (magnitude > limit)
        return false;
    value =
        negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

// Reads the digits at the start and ignores what follows: "12abc" gives 12, and text without
// leading digits gives 0.
int32_t LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Capping inside the loop keeps a digit string of any length from overflowing the 64-bit
        // value. The cap is one above the largest int32_t so that -2147483648 stays reachable; a
        // positive value is lowered to the limit at the end.
        if (value > 2147483648LL)
            value = 2147483648LL;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
