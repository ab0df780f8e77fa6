// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Polygons rebuilt from the outlines of a drawing file by the polygon builder.
//
// Dissolving: the boundaries between neighbouring or overlapping polygons that match by a rule
// are removed (0 same style number, 1 same id, 2 always, 3 same name); each merged area is
// written with the attributes of the first source polygon, in file order, whose label point lies
// in it; areas in no source polygon are not written. The outlines are split at their crossings
// in a work copy first, so overlapping polygons share nodes. True when a boundary was dissolved;
// the target (which may be the source) is written either way when any area was built.
//
// Seeding: the line work of a file plus its point symbols as seeds become polygons with their
// islands; each cell holding a seed takes the first seed's id, name and style, cells without a
// seed are left out. Work files "tempseed.dra" and "templines.dra" in the temporary folder.
enum : int32_t {
    DissolveRuleStyle = 0,
    DissolveRuleId = 1,
    DissolveRuleAlways = 2,
    DissolveRuleName = 3,
};

bool DissolvePolygons(const std::string& source, const std::string& target, int32_t rule);
inline bool DissolveAll(const std::string& source, const std::string& target) {
    return DissolvePolygons(source, target, DissolveRuleAlways);
}
inline bool DissolveSameStyle(const std::string& source, const std::string& target) {
    return DissolvePolygons(source, target, DissolveRuleStyle);
}
inline bool DissolveSameId(const std::string& source, const std::string& target) {
    return DissolvePolygons(source, target, DissolveRuleId);
}
inline bool DissolveSameName(const std::string& source, const std::string& target) {
    return DissolvePolygons(source, target, DissolveRuleName);
}

// Neighbouring polygons with the same value in a data table joined: the value of the data column
// in the record whose link column holds an object's id becomes its name, polygons of one name
// are dissolved, and every object's name is set back to its id. The table arguments are those of
// `ApplyDataToObjects` (empty ones are asked); false when the user cancels a choice, a file
// cannot be read or the target not written.
bool JoinSameDataValue(const std::string& source, const std::string& target, const std::string& dataFile,
                       const std::string& table, const std::string& linkColumn, const std::string& dataField);

// True when the target was written (some cell held a seed).
bool PolygonsFromSeeds(const std::string& source, const std::string& target);
