// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Attribute inheritance between two sets of drawing files: the objects of one set take over the
// style number, the display label and chosen columns of the linked attribute table from the
// objects of the other set that they meet. Two objects meet when the seed (label point) of one
// lies inside the other, a polygon (even-odd rule); which seed is tested follows the direction
// and the seed rule flag (see `TdataInherit::Meets`).
//
// Each inheriting object searches only the giving file that is open for it: the first of the
// giving list whose extent box overlaps the object's (strictly), kept open while the following
// objects overlap it too. Within that file the first object in file order that meets wins. The
// giving file is read once into memory with a grid over its objects, so that only objects whose
// box or seed lies near the inheriting object are tested; the first match in file order is the
// same as a full scan would find.
//
// Tables are read and written through `TdataRead`; a record is found by the side's ID column
// holding the object's id. The receiving table's key column is never written. Columns of the
// list that the receiving table lacks are added to it first. With style numbers and labels off
// the drawing files are not rewritten; otherwise each inheriting file is written anew beside
// itself and renamed over the old one, so that a failed run leaves it whole.

namespace nInherit {

// One table side: database file, table and the column holding the object ids.
struct TinheritSide {
    std::string database;
    std::string table;
    std::string idColumn;
};

struct TinheritSetup {
    std::vector<std::string> firstFiles;
    std::vector<std::string> secondFiles;
    bool inheritStyle = false;
    bool inheritLabel = false;
    bool inheritData = false;
    // On: the first list inherits from the second and the "source" table receives from the
    // "other" table. Off: the other way round.
    bool direction = false;
    // See `TdataInherit::Meets`.
    bool seedRule = false;
    bool quiet = false; // no progress window
    // The columns to copy; empty: every column of the giving table.
    std::vector<std::string> columns;
    // Taken only when `inheritData` is on.
    TinheritSide source;
    TinheritSide other;
};

// Runs the inheritance; false when an inheriting file could not be read or replaced, or the
// run was stopped from the progress window.
bool RunInheritance(const TinheritSetup& setup);

// The step keys of the action "Inherit attributes from other file": the target (a copy of the
// source when they differ) inherits from "other file".
bool InheritFromOtherFile(const std::string& source, const std::string& target, const std::string& scriptFile,
                          const std::string& section);

} // namespace nInherit
