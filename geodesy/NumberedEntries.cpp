// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/NumberedEntries.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "platform/Profile.h"

#include <algorithm>

// Lists the names a settings file holds and keeps the numbers that fit, so the work grows with the
// file and not with the count. Section and key lookups both end in this filter.
std::vector<int32_t> NumbersNamed(const std::vector<std::string>& names, const std::string& word,
                                  int32_t count) {
    const std::string prefix = LowerText(word) + " ";
    std::vector<int32_t> numbers;
    for (const std::string& name : names) {
        const std::string lower = LowerText(BasicTrimBlanks(name));
        if (lower.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = lower.substr(prefix.size());
        int32_t number = 0;
        // Printing the number back must give the same text, so "01", even if parsed as 1, fails
        // against "1".
        if (ParseInteger(digits, number) && std::to_string(number) == digits && number >= 1 &&
            number <= count)
            numbers.push_back(number);
    }
    // unique drops only neighbouring equals, so the sort must come first; "Datum 2" and "datum 2"
    // both give 2.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<int32_t> NumberedSections(const std::string& file, const std::string& word, int32_t count) {
    if (count < 1)
        return {};
    return NumbersNamed(platform::GetPrivateProfileSectionNames(file), word, count);
}

std::vector<int32_t> NumberedKeys(const std::string& file, const std::string& section,
                                  const std::string& word, int32_t count) {
    if (count < 1)
        return {};
    std::vector<std::string> keys;
    for (const std::string& line : platform::GetPrivateProfileSection(section, file)) {
        const size_t equals = line.find('=');
        // Lines without an equals sign are skipped; blanks left before it are trimmed in
        // NumbersNamed.
        if (equals != std::string::npos)
            keys.push_back(line.substr(0, equals));
    }
    return NumbersNamed(keys, word, count);
}
