// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_csv.h"
#include "formats/niRead.h"

#include <cstdint>
#include <string>

// Comma-separated point files (".csv") for the vector front `Tvector`, so that such a file is a
// layer as the other vector files are: read whole through the CSV point table (`ad_csv::Tcsv`),
// which finds the x, y and caption columns from the names of line 1. Each data row with numbers
// in both coordinate columns is a point symbol (kind 3) at (x, y), its id the cell of column 0,
// its name the caption cell or, without a caption column, the whole row; other rows are passed
// over. A file without an x or a y column holds no objects, with a line in the front's log. The
// format is read only: the write steps write nothing.
class TreadCSV : public niRead::Tread {
public:
    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;

    const ad_csv::Tcsv& Table() const { return m_table; }

private:
    ad_csv::Tcsv m_table;
    int32_t m_row = 0;
    bool m_loaded = false;
};
