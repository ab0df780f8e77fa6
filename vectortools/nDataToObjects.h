// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Values of a data table carried onto the objects of a vector file by their ids: each object's
// id is looked up in the table's link column, and the value of the data column in the record
// found becomes the object's name (mode 0) or its style number (mode 1: clamped to 0 .. 65535
// and rounded; a value that is no number, or no record, gives style 0). Every object is written
// to the target (any vector format, by its extension); when source and target are one file the
// result is written to a work file first and then replaces it whole.
//
// Without a data file the user picks the file, its table and link column; without a data field
// the user picks the data column. False when the user cancels either choice, when no column is
// chosen, or when a file cannot be read or the target not written (the old target then stays).
// The read stops when the progress window is aborted; what was read is written.
enum TdataToObjectsMode { kDataToNames = 0, kDataToStyles = 1 };
bool ApplyDataToObjects(const std::string& source, const std::string& target, const std::string& dataFile,
                        TdataToObjectsMode mode, const std::string& table, const std::string& linkColumn,
                        const std::string& dataField);
// Styles from the data field: mode 1.
bool StylesFromData(const std::string& source, const std::string& target, const std::string& dataFile,
                    const std::string& table, const std::string& linkColumn, const std::string& dataField);
