// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Merging the files a folder import converted one by one: the drawing files into one target
// whose objects are renumbered across all inputs ("0", "1", ... in input order), and their
// dBase tables into one table whose column "KT_ID" carries the same numbers, so that record n
// and object n belong together.
//
// `TvecMerge` does one merge: a list of vector files (drawing file, shapefile or DXF, by the
// target's extension) into one vector file, or a list of dBase tables into one table. The
// table target holds the union of the inputs' columns ("KT_ID" first when renumbering), each
// created with the type and width of its first occurrence; a record of a table that lacks a
// column leaves that field blank. Inputs that are missing or do not open are skipped. Targets
// are written under a temporary name and put in place at the end, so a failed merge leaves the
// old target whole.
class TvecMerge {
public:
    TvecMerge(const std::string& target, const std::vector<std::string>& inputs, bool renumber);
    // False when the target could not be written (or nothing was to be merged).
    bool Merge();

private:
    bool MergeVectors();
    bool MergeTables();

    std::string m_target;
    int32_t m_targetCode = 0;
    std::vector<std::string> m_inputs;
    bool m_renumber = true;
    int32_t m_counter = 0;
};

// The drawing files into the target, renumbered; with a table name, the tables beside them
// ("dbf" for the drawings' last three letters) into that table, renumbered too.
bool MergeConvertedFiles(const std::vector<std::string>& drawings, const std::string& target,
                         const std::string& tableName);
