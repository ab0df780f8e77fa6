// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the CSV point table: the input is taken as a comma-separated file, loaded, and
// every cell, row text and point asked for, as the vector front walks it.
#include "FuzzInput.h"
#include "data/ad_csv.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path =
        fuzzinput::WriteFile("ktx-fuzz-csv.csv", std::string_view(reinterpret_cast<const char*>(data), size));
    ad_csv::Tcsv csv;
    if (!csv.LoadFile(path))
        return 0;
    for (int32_t row = -1; row <= csv.RowCount(); ++row) {
        for (int32_t column = -1; column <= csv.columnCount; ++column)
            csv.Cell(column, row);
        csv.RowText(row);
        double x = 0, y = 0;
        if (csv.Point(row, x, y) && (x < csv.minX || x > csv.maxX || y < csv.minY || y > csv.maxY))
            std::abort();
    }
    return 0;
}
