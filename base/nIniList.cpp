// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nIniList.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/Profile.h"

#include <limits>
#include <set>
#include <vector>

std::string ListCountKey;
std::string ListOwnerSection;
std::string ListItemPrefix;
std::string ListFile;

namespace {

// Replaces the entries of the target section with those of the source (all of them).
void CopyItem(int from, int to) {
    const auto lines = platform::GetPrivateProfileSection(IniListSectionName(from), ListFile);
    platform::WritePrivateProfileSection(IniListSectionName(to), lines, ListFile);
}

void SetCount(int count) {
    IniWriteInteger(ListFile, ListOwnerSection, ListCountKey, count);
}

// The numbers of the item sections the file holds, ascending. A count read from the file may be
// any number; the items between these numbers are empty, and moving an empty item onto another
// empty one changes nothing, so the list operations look at these numbers and their neighbours
// only: they cost the sections there are, not the count.
std::vector<int> ItemNumbers() {
    const std::string prefix = LowerText(ListItemPrefix + " ");
    std::set<int> numbers;
    for (const std::string& name : platform::GetPrivateProfileSectionNames(ListFile)) {
        int32_t number = 0;
        if (name.size() > prefix.size() && LowerText(name.substr(0, prefix.size())) == prefix &&
            ParseInteger(name.substr(prefix.size()), number) && number > 0)
            numbers.insert(number);
    }
    return {numbers.begin(), numbers.end()};
}

// The items k from..to for which moving item k + 1 onto k, or k onto k + 1, may change
// something: those that are there, and those just below one that is.
std::vector<int> ItemsToMove(int from, int to) {
    std::set<int> moving;
    for (const int number : ItemNumbers()) {
        for (const int k : {number - 1, number}) {
            if (k >= from && k <= to)
                moving.insert(k);
        }
    }
    return {moving.begin(), moving.end()};
}

} // namespace

void IniListSetCountKey(const std::string& key) {
    ListCountKey = key;
}

void IniListSetFile(const std::string& ownerSection, const std::string& itemWord, const std::string& file) {
    ListOwnerSection = ownerSection;
    ListItemPrefix = ownerSection + "-" + itemWord;
    ListFile = file;
}

std::string IniListSectionName(int n) {
    return ListItemPrefix + " " + std::to_string(n);
}

int IniListCount() {
    std::string text;
    IniTextOr(ListFile, ListOwnerSection, ListCountKey, text, "0");
    int32_t count = 0;
    return ParseInteger(text, count) && count > 0 ? count : 0;
}

void IniListSwapDown(int n) {
    const int count = IniListCount();
    if (n < 1 || n >= count)
        return;
    const auto first = platform::GetPrivateProfileSection(IniListSectionName(n), ListFile);
    const auto second = platform::GetPrivateProfileSection(IniListSectionName(n + 1), ListFile);
    platform::WritePrivateProfileSection(IniListSectionName(n + 1), first, ListFile);
    platform::WritePrivateProfileSection(IniListSectionName(n), second, ListFile);
}

void IniListMoveUp(int n) {
    if (n < 2)
        return;
    IniListSwapDown(n - 1);
}

void IniListDelete(int n) {
    const int count = IniListCount();
    if (n < 1 || n > count)
        return;
    for (const int k : ItemsToMove(n, count - 1))
        CopyItem(k + 1, k);
    platform::DeleteProfileSection(ListFile, IniListSectionName(count));
    SetCount(count - 1);
}

std::string IniListInsert(int n) {
    const int count = IniListCount();
    // A list as long as a number can count takes no more items.
    if (n < 1 || count == std::numeric_limits<int>::max() || n > count + 1)
        return {};
    const std::vector<int> moving = ItemsToMove(n, count);
    for (auto k = moving.rbegin(); k != moving.rend(); ++k)
        CopyItem(*k, *k + 1);
    platform::DeleteProfileSection(ListFile, IniListSectionName(n));
    SetCount(count + 1);
    return IniListSectionName(n);
}
