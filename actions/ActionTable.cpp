// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionTable.h"

#include "actions/ActionScripts.h"
#include "base/bPolyIni.h"

#include <map>

namespace {

// The rows of the built-in groups, by code.
const std::map<int32_t, const TactionEntry*>& BuiltInRows() {
    // Built on the first call and then kept. The map stores addresses of the groups' own rows, not
    // copies, so each group has to return a span over storage that lasts as long as the program.
    // If two groups held the same code, the one later in the list would win.
    static const std::map<int32_t, const TactionEntry*> rows = [] {
        std::map<int32_t, const TactionEntry*> builtIn;
        // Called from here, not from static objects of the group units, so that linking the
        // core as a static library can never drop a group.
        for (const auto group :
             {EngineActions(),   StyleActions(),        MediaActions(),       DataQueryActions(),
              DatabaseActions(), InheritActions(),      SystemActions(),      DialogueActions(),
              FileActions(),     PrintActions(),        VectorActions(),      CommunicationActions(),
              CellActions(),     PolygonActions(),      TransformActions(),   ExtentActions(),
              FindActions(),     ProjectionActions(),   TrackerActions(),     BitmapActions(),
              FrontEndActions(), PolygonBuildActions(), PolygonTidyActions(), ObjectEditActions(),
              NetworkActions()})
            for (const TactionEntry& row : group)
                builtIn[row.code] = &row;
        return builtIn;
    }();
    return rows;
}

// Starts as a copy of the built-in map, so registering and unregistering never touch the original.
// UnregisterActions depends on that untouched map to find the row that gets its code back.
std::map<int32_t, const TactionEntry*>& Table() {
    static std::map<int32_t, const TactionEntry*> table = BuiltInRows();
    return table;
}

} // namespace

std::string TactionStep::Text(const std::string& key) const {
    std::string value;
    ReadStepText(scriptFile, section, key, value);
    return value;
}

int32_t TactionStep::Integer(const std::string& key) const {
    return ReadStepInteger(scriptFile, section, key);
}

double TactionStep::Real(const std::string& key) const {
    return ReadStepReal(scriptFile, section, key);
}

bool TactionStep::Yes(const std::string& key) const {
    return Text(key) == "yes";
}

bool TactionStep::NotNo(const std::string& key) const {
    return Text(key) != "no";
}

std::string TactionStep::Straight(const std::string& key) const {
    std::string value;
    IniText(scriptFile, section, key, value);
    return value;
}

const TactionEntry* FindAction(int32_t code) {
    const auto& table = Table();
    const auto found = table.find(code);
    return found == table.end() ? nullptr : found->second;
}

bool ActionIsKnown(int32_t code) {
    return FindAction(code) != nullptr;
}

bool ActionRuns(int32_t code) {
    const TactionEntry* row = FindAction(code);
    return row && !row->waitsFor;
}

void RegisterActions(std::span<const TactionEntry> rows) {
    auto& table = Table();
    for (const TactionEntry& row : rows)
        table[row.code] = &row;
}

void UnregisterActions(std::span<const TactionEntry> rows) {
    auto& table = Table();
    for (const TactionEntry& row : rows) {
        const auto found = table.find(row.code);
        // Compares addresses, not codes: a row that has since been replaced is no longer the
        // table's to remove. If A and then B register 3214, unregistering A leaves B in place, and
        // unregistering B afterwards brings back the built-in row, not A.
        if (found == table.end() || found->second != &row)
            continue;
        // A row registered over a built-in one gives its code back to the built-in row.
        const auto builtIn = BuiltInRows().find(row.code);
        if (builtIn != BuiltInRows().end())
            found->second = builtIn->second;
        else
            table.erase(found);
    }
}

std::string NotCarriedOutText(const TactionEntry& entry) {
    // A null `waitsFor` becomes an empty text, because appending a null pointer to a std::string
    // is undefined.
    return std::to_string(entry.code) + " not carried out: waits for " +
           (entry.waitsFor ? entry.waitsFor : "");
}

std::vector<int32_t> ListedActionCodes() {
    // The ascending order comes from std::map, which iterates by key; an unordered container would
    // break it.
    std::vector<int32_t> codes;
    for (const auto& [code, row] : Table())
        codes.push_back(code);
    return codes;
}
