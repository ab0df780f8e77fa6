// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/nDataRead.h"

#include <cstdint>
#include <memory>
#include <string>

// Point objects from an attribute table for the newer vector file front: one point per row,
// its coordinates in the columns found by name. The x column is the first column named "x",
// "easting", "long" or "longitude", the y column the first named "y", "northing", "lat" or
// "latitude" (names compared in lower case; "long", "longitude", "lat" and "latitude" set the
// latitude-longitude flag), the caption column the first named "caption", "name", "label" or
// "id". A table without an x or a y column is closed again. Fields that hold no number read
// as 0.
class TvecData {
public:
    TvecData();
    ~TvecData();
    TvecData(const TvecData&) = delete;
    TvecData& operator=(const TvecData&) = delete;

    // Opens the table of the file (the table name matters for sources of several tables); true
    // when it has an x and a y column.
    bool Open(const std::string& fileName, const std::string& tableName);
    // The next row: x, y, the id text (the caption column's text, else the row number from 0)
    // and the progress; false after the last row or when no table is open.
    bool NextRow();
    void Close();
    bool IsOpen() const { return m_table != nullptr; }

    double x = 0;
    double y = 0;
    double progress = 0;
    std::string idText;
    int32_t xColumn = -1;
    int32_t yColumn = -1;
    int32_t captionColumn = -1;
    int32_t row = 0;
    int32_t rowCount = 0;
    bool latLong = false;

private:
    std::unique_ptr<nDataRead::TdataRead> m_table;
};
