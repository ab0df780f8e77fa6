// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ndDBF.h"
#include "vector/btypes.h"

#include <cstdint>
#include <memory>
#include <string>

// dBase point tables whose columns are found by their names: X or LONG, Y or LAT, and the
// optional Z, ID, STYLE and CAPTION (names compared exactly; dBase keeps them upper case). The
// vector file front writes point tables through it and the terrain tools read spot heights: a
// table with Z and no CAPTION shows its Z values as captions.
//
// For X and Y the first column of either name counts; for the others a later column of the same
// name replaces an earlier one. A missing column reads as 0 (coordinates) or the record number
// (id, caption); fields that hold no number read as 0.
class TdDBFxy {
public:
    TdDBFxy();
    ~TdDBFxy();
    TdDBFxy(const TdDBFxy&) = delete;
    TdDBFxy& operator=(const TdDBFxy&) = delete;

    // Opens the table and finds the columns; true when X and Y were found.
    bool Open(const std::string& file);
    static bool TableHasXY(const std::string& file);
    // Creates the empty table from the field list (a default list of ID, CAPTION, X, Y and STYLE
    // with `decimals` for X and Y when none is given; a given list file is deleted afterwards)
    // and opens it.
    void CreatePointTable(const std::string& file, const std::string& fieldListFile);
    // Appends one record: the first vertex into X and Y, the style number, the id and the name.
    void WriteObject(const gobRec* obj);
    // Reads the current record as a point (kind 3); false after the last record.
    bool ReadObject(gobRec* obj);
    double PercentDone() const;

    std::unique_ptr<ndDBF::Tdbf> table;
    bool ok = false;
    int idColumn = -1;
    int xColumn = -1;
    int yColumn = -1;
    int styleColumn = -1;
    int captionColumn = -1;
    int zColumn = -1;
    int32_t decimals = 6;
    // The next record to read; after a write, the record written. Opening does not reset it.
    int32_t currentRecord = 0;
    double lastZ = 0;
};
