// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ndDBF.h"
#include "platform/Process.h"

#include <string>
#include <vector>

// Point tables for the tests of the table readers: dBase tables made by our engine from a list
// of columns and rows, and by ogr2ogr from a CSV text.
namespace pointtables {

struct Column {
    const char* name;
    char letter;
    int width;
    int decimals;
};

// Makes the table: one record per row, fields in column order (texts as the table stores them).
inline bool MakeTable(const std::string& path, std::initializer_list<Column> columns,
                      std::initializer_list<std::vector<std::string>> rows) {
    ndDBF::TdbfMake make;
    for (const Column& column : columns)
        make.AddField(column.name, column.letter, column.width, column.decimals);
    if (!make.MakeTable(path))
        return false;
    ndDBF::Tdbf table;
    if (!table.OpenTable(path))
        return false;
    for (const std::vector<std::string>& row : rows) {
        const int32_t record = table.AppendBlankRecord();
        for (size_t c = 0; c < row.size(); ++c)
            table.WriteText(static_cast<int>(c), record, row[c]);
    }
    return true;
}

inline std::string Ogr2ogr() {
    return platform::ResolveProgram("ogr2ogr");
}

// A dBase table written by ogr2ogr from the CSV file, number columns detected by it:
//   ogr2ogr -f "ESRI Shapefile" -oo AUTODETECT_TYPE=YES table.dbf table.csv
inline bool Ogr2ogrTable(const std::string& csv, const std::string& dbf) {
    return platform::RunAndRead(Ogr2ogr(), {"-f", "ESRI Shapefile", "-oo", "AUTODETECT_TYPE=YES", dbf, csv},
                                60000)
        .has_value();
}

} // namespace pointtables
