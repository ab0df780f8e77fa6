// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "raster/ab_Draw.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Windows bitmap files (".bmp") for the raster file front and the bitmap mosaic: `Tbmp` opens
// a file and describes it from its headers; `TbmpWrite` writes a bitmap held in memory as a
// file.
//
// The file: a 14-byte file header ("BM", file size, two reserved words, offset of the pixel
// data), an information header whose first field is its own size (40 bytes, or 108 and 124 for
// the later versions that add colour masks and colour spaces, or the 12-byte core header of the
// oldest files), an optional palette of 4-byte entries (blue, green, red, 0; 3-byte ones after a
// core header) right after the information header, then the rows, padded to multiples of 4
// bytes, bottom row first unless the height is negative. A core header is described as the
// 40-byte header it amounts to.
namespace ab_BMP {

// Bytes of the file header and of the smallest information header.
inline constexpr int FileHeaderBytes = 14;
inline constexpr int InfoHeaderBytes = TbitmapInfoHeader::kBytes;
// The core header of the oldest files (16-bit width and height, 3-byte palette entries).
inline constexpr int kCoreHeaderBytes = 12;

// One opened bitmap file. `Open` puts the first 40 bytes of its information header, its bit
// count, its resolution and its palette into the row buffer, and keeps the file open (read
// only) for the row readers, which read from `PixelDataOffset`. A file that is not a bitmap
// file of a bit count this program draws (1, 4, 8, 16, 24, 32) leaves the object closed and
// the width and height as they were. `ErrorText` names the file and the fault of the last open.
class Tbmp {
public:
    Tbmp() = default;

    void Open(const std::string& fileName);
    void Close();
    // Writes the bitmap as a bitmap file through a `TbmpWrite`; false, the old file kept, when
    // it could not be written.
    bool SaveBitmap(const std::string& fileName, const QImage& bitmap);

    bool IsOpen() const { return m_file.IsOpen(); }
    int Handle() const { return m_file.Get(); }
    const std::string& FileName() const { return m_fileName; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Bytes of one stored row, padded to 4.
    int64_t RowBytes() const { return m_rowBytes; }
    int BitCount() const { return m_rowBuffer.BitCount; }
    // The header, the palette of 1-, 4- and 8-bit files (entries the file does not list are 0),
    // the bit count and the dots per inch (from the horizontal pixels per metre).
    const TbDraw& RowBuffer() const { return m_rowBuffer; }
    // Where the first stored row starts, from the file header.
    uint32_t PixelDataOffset() const { return m_pixelOffset; }
    const std::string& ErrorText() const { return m_error; }

private:
    bool Fail(const std::string& fault);

    std::string m_fileName;
    platform::FileHandle m_file;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_rowBytes = 0;
    TbDraw m_rowBuffer;
    uint32_t m_pixelOffset = 0;
    std::string m_error;
};

// Writes a bitmap as a bitmap file with a 40-byte information header: `SetBitmap`, then
// `SaveToFile`. The bit count is the bitmap's pixel format's (1, 8, 16, 24 or 32; 1 and 8 with
// the bitmap's colours, a monochrome bitmap's as they are; platform/DibRows.h), the screen's
// for formats without one; 3780 pixels per metre both ways; the rows bottom row first.
class TbmpWrite {
public:
    void SetBitmap(const QImage& bitmap);
    // The bitmap's row in device-independent form, padded to 4 bytes; row 0 is the bottom row.
    // A row the bitmap lacks leaves the buffer as the last row left it.
    std::span<const uint8_t> ReadRow(int row);
    // Writes the file under a temporary name beside it and renames it over the old one: false,
    // the old file kept, when that fails or no bitmap was set.
    bool SaveToFile(const std::string& fileName);

    int BitCount() const { return m_bitCount; }
    int Entries() const { return static_cast<int>(m_palette.size()); }
    int64_t RowLength() const { return m_rowLength; }
    int64_t FileSize() const;
    uint32_t PixelDataOffset() const;
    // The 14-byte file header and the 40-byte information header followed by the palette.
    std::vector<uint8_t> Headers() const;

private:
    QImage m_bitmap; // in the pixel format its rows are fetched from
    int m_bitCount = 0;
    std::vector<std::array<uint8_t, 4>> m_palette;
    int64_t m_rowLength = 0;
    std::vector<uint8_t> m_row;
};

} // namespace ab_BMP
