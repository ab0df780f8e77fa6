// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// `TbmpWrite`: writes an in-memory bitmap as a Windows BMP file, one row at a time from the
// bottom row up: the 14-byte file header ("BM", file size, two zero words, pixel-data offset),
// the 40-byte information header (3780 pixels per metre in x and y), 2 or 256 palette entries
// for 1 and 8 bits, then the rows padded to a multiple of 4 bytes.
//
// The bit count is that of the bitmap's pixel format (platform/DibRows.h); formats that have
// none of their own are written at the screen's depth. A monochrome bitmap whose two colours
// have the same blue value is written with white as its second colour. The file replaces the
// target whole when every row was written; a cancelled or failed save leaves the old file.
class TbmpWrite {
public:
    // Filled after every row: the writer itself, so that the callback can read the progress
    // and set the cancel flag.
    std::function<void(TbmpWrite&)> OnProgress;
    double ProgressPercent = 0; // row / height x 100 before each row
    bool Cancel = false;        // set to skip the remaining rows (the save then fails)
    // Writes the palette of a 1-bit file as black, then white, whatever the bitmap's colours.
    bool InvertOneBit = false;

    // Fills the headers and the row buffer for the bitmap (which the writer keeps a shared copy
    // of). A null bitmap, or one too large for the 32-bit sizes of the file, leaves nothing to
    // write.
    void SetBitmap(const QImage& bitmap);
    // The bitmap's row in device-independent form; row 0 is the bottom row. Empty for a row
    // outside the bitmap.
    const std::vector<uint8_t>& ReadRow(int row);
    // Writes the file; false when there is no bitmap, the save was cancelled or a write failed.
    bool SaveToFile(const std::string& file);

    int BitCount() const { return m_header.info.bitCount; }
    size_t RowLength() const { return m_rowLength; }
    size_t UnpaddedRowLength() const { return m_unpaddedRowLength; }
    int EntryCount() const { return m_entries; }
    const TbitmapHeaderBlock& Header() const { return m_header; }
    // The 14-byte file header.
    const std::array<uint8_t, 14>& FileHeader() const { return m_fileHeader; }

private:
    QImage m_bitmap; // in the pixel format its rows are fetched from
    TbitmapHeaderBlock m_header;
    std::array<uint8_t, 14> m_fileHeader{};
    int m_entries = 0;
    size_t m_rowLength = 0;
    size_t m_unpaddedRowLength = 0;
    std::vector<uint8_t> m_row;
};
