// SPDX-License-Identifier: GPL-3.0-or-later
// The program's feature table: feature names of a layer and their styles.
#include "render/nLayFeat.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kFeatureNameLength = 60;

struct FeatureEntry {
    std::string name;
    int32_t style = 0;
};

struct FeatureTable {
    std::vector<FeatureEntry> entries;
    // Name -> index of its first entry: a layer of many features asks once per object.
    std::unordered_map<std::string, size_t> firstOf;
};

FeatureTable& Table() {
    static FeatureTable table;
    return table;
}

std::string WithoutQuotes(const std::string& text) {
    std::string name;
    for (char c : text)
        if (c != '"')
            name += c;
    return name;
}

} // namespace

void LoadFeatureTable(const std::string& file, const std::string& section) {
    ClearFeatureTable();
    const int32_t count = IniColourOr(file, section, "Features", 0);
    if (count <= 0)
        return;
    // The section holds the "Features" key itself, so a positive count keeps at least one entry,
    // and a table of only missing entries still hides every feature.
    const int entries = std::max(1, IniCountWithin(file, section, count));
    FeatureTable& table = Table();
    table.entries.reserve(static_cast<size_t>(entries));
    for (int n = 1; n <= entries; ++n) {
        std::string value;
        IniText(file, section, "Feature " + std::to_string(n), value);
        FeatureEntry entry;
        std::string rest = value;
        entry.name = WithoutQuotes(BasicTrimBlanks(TakeFirstField(rest))).substr(0, kFeatureNameLength);
        entry.style = static_cast<int32_t>(std::strtol(BasicTrimBlanks(rest).c_str(), nullptr, 10));
        table.firstOf.emplace(entry.name, table.entries.size());
        table.entries.push_back(std::move(entry));
    }
}

int32_t FeatureStyle(const std::string& name) {
    const FeatureTable& table = Table();
    if (table.entries.empty())
        return 0;
    const auto found = table.firstOf.find(name);
    return found == table.firstOf.end() ? -1 : table.entries[found->second].style;
}

void ClearFeatureTable() {
    Table().entries.clear();
    Table().firstOf.clear();
}

int FeatureTableSize() {
    return static_cast<int>(Table().entries.size());
}

std::string NtfFeatureName(int code) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d", code);
    return text;
}
