// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_csv.h"
#include "vector/av_file.h"

// Comma-separated point files and location lists for the newer vector file front, read through
// `ad_csv::Tcsv`: each data row with a point becomes a point object (kind 1) when x1 equals x2
// or the point lies in the box, edges included. Its id text is the row's first cell, its caption
// the caption column's cell, or, without a caption column, the whole row joined by ",". A row
// without a point (its x or y cell missing or no number) gives no object.
namespace av_file {

class TcsvReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    // The cell of the column in the row read last.
    std::string FieldValue(int32_t column) const { return m_table.Cell(column, m_row - 1); }

private:
    ad_csv::Tcsv m_table;
    int32_t m_row = 0;
};

} // namespace av_file
