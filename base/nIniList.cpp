// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nIniList.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "platform/Profile.h"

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
    for (int k = n; k <= count - 1; ++k)
        CopyItem(k + 1, k);
    platform::DeleteProfileSection(ListFile, IniListSectionName(count));
    SetCount(count - 1);
}

std::string IniListInsert(int n) {
    const int count = IniListCount();
    if (n < 1 || n > count + 1)
        return {};
    for (int k = count; k >= n; --k)
        CopyItem(k, k + 1);
    platform::DeleteProfileSection(ListFile, IniListSectionName(n));
    SetCount(count + 1);
    return IniListSectionName(n);
}
