// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/av_Data.h"
#include "vector/av_file.h"

// dBase tables with coordinate columns for the newer vector file front (`TvecData`): one point
// object per row whose point lies in the box (edges included; every row when x1 = x2), its id
// text the row number counted from 1, its caption the row's caption column (or its row number
// from 0 without one). A table without an x or a y column reads as empty. The table gives no
// extent of its own: the front's extent stays 0.
namespace av_file {

class TtablePointReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override { return {}; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    TvecData m_table;
};

} // namespace av_file
