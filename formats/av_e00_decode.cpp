// SPDX-License-Identifier: GPL-3.0-or-later
// The compressed-line decoding of the export format and the shared pass progress.
#include "formats/av_e00.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace av_e00 {

TpassProgress* readerProgress = nullptr;

void ReportPassProgress(TpassProgress* progress, double percent) {
    if (progress == nullptr)
        return;
    if (progress->disabled) {
        progress->passCount = 1;
        progress->currentPass = 1;
        return;
    }
    if (progress->currentPass < 1)
        progress->currentPass = 1;
    if (percent < 0)
        ++progress->currentPass;
    if (progress->currentPass > progress->passCount) {
        progress->passCount = 1;
        progress->currentPass = 1;
    }
    if (progress->passCount == 1) {
        progress->position = static_cast<int32_t>(std::nearbyint(percent));
    } else {
        const double share = ((progress->currentPass - 1) + percent / 100.0) / progress->passCount;
        progress->position = static_cast<int32_t>(std::nearbyint(share * 100.0));
    }
    if (progress->onChange)
        progress->onChange(*progress);
}

namespace {

// One packed number: a header character, then one character per two decimal digits. The
// header's value h says: h mod 15 the digits before the point, (h div 15) mod 3 the exponent form
// (1 "E+", 2 "E-" before the last two digits), h div 45 an odd number of digits, whose last pair
// was padded with a 0 that is dropped. A pair of 92 or more is "}" and its excess over 92, as
// exporters write them (90 and 91 have characters of their own).
std::string E00DecodeNumber(const std::string& packed) {
    if (packed.empty())
        return {};
    const int header = static_cast<unsigned char>(packed[0]) - 33;
    if (header < 0)
        return {};
    const int form = header % 45;
    const bool oddDigits = header / 45 == 1;
    std::string digits;
    for (size_t i = 1; i < packed.size(); ++i) {
        int pair = 0;
        if (packed[i] == '}') {
            if (i + 1 >= packed.size())
                break;
            pair = 92 + (static_cast<unsigned char>(packed[++i]) - 33);
        } else {
            pair = static_cast<unsigned char>(packed[i]) - 33;
        }
        if (pair < 0)
            pair = 0;
        if (pair < 10)
            digits += '0';
        digits += std::to_string(pair);
    }
    if (oddDigits && !digits.empty())
        digits.pop_back();
    const size_t point = static_cast<size_t>(form % 15);
    if (point > 0 && point <= digits.size())
        digits.insert(point, ".");
    const int exponent = form / 15;
    if (exponent > 0 && digits.size() >= 2)
        digits.insert(digits.size() - 2, exponent == 1 ? "E+" : "E-");
    return digits;
}

} // namespace

std::string E00DecodeLine(const std::string& packed) {
    std::string line;
    line.reserve(packed.size() * 2);
    const size_t length = packed.size();
    size_t i = 0;
    while (i < length) {
        if (packed[i] != '~') {
            line += packed[i++];
            continue;
        }
        if (i + 1 >= length || packed[i + 1] == '}')
            break;
        const char next = packed[i + 1];
        if (next == ' ') {
            if (i + 2 < length) {
                const int blanks = static_cast<unsigned char>(packed[i + 2]) - 32;
                if (blanks > 0)
                    line.append(static_cast<size_t>(blanks), ' ');
            }
            i += 3;
            continue;
        }
        if (next == '~') {
            line += '~';
            i += 2;
            continue;
        }
        // A packed number runs to the next blank or "~".
        const size_t end = std::min(packed.find_first_of(" ~", i + 1), length);
        line += E00DecodeNumber(packed.substr(i + 1, end - i - 1));
        if (end >= length)
            break;
        if (packed[end] == ' ') {
            line += ' ';
            i = end + 1;
            continue;
        }
        // The "~" that ends a number makes the character after it stand for itself (a sign, a
        // letter), as it would otherwise read as one more digit pair; "~}", "~ " and "~~" keep
        // their own meaning.
        if (end + 1 < length && packed[end + 1] != '}' && packed[end + 1] != ' ' && packed[end + 1] != '~') {
            line += packed[end + 1];
            i = end + 2;
            continue;
        }
        i = end;
    }
    return line;
}

} // namespace av_e00
