// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDimension.h"

#include "base/af_OS.h"
#include "base/bShell.h"
#include "base/dates.h"
#include "base/nUtils.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kMostReplacements = 100;
constexpr size_t kLongestExpansion = 64 * 1024;

std::string UpperText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string TokenValue(const std::string& token) {
    const std::string name = UpperText(token);
    if (name == "DATE") {
        int year = 0, month = 0, day = 0;
        TodayParts(year, month, day);
        return DateStamp(day, month, year);
    }
    if (name == "TIME")
        return TimeStamp();
    if (name == "C")
        return "\xC2\xA9";
    std::string value;
    const std::string& programKey = af_OS::OS().RegistryKey();
    ReadMachineRegistryText(programKey.empty() ? "Token" : programKey + "\\Token", name, value);
    return value == "none" ? std::string() : value;
}

} // namespace

std::string ExpandTokens(const std::string& text) {
    std::string result = text;
    size_t from = 0;
    for (int replacements = 0; replacements < kMostReplacements;) {
        const size_t open = result.find('[', from);
        if (open == std::string::npos)
            break;
        const size_t close = result.find(']', open + 1);
        if (close == std::string::npos)
            break;
        const std::string value = TokenValue(result.substr(open + 1, close - open - 1));
        if (result.size() - (close - open + 1) + value.size() > kLongestExpansion)
            break;
        result = result.substr(0, open) + value + result.substr(close + 1);
        ++replacements;
        // Values may hold tokens: the scan starts again from the beginning.
        from = 0;
    }
    return result;
}
