// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// The device-independent rows of a bitmap held in memory, as the raster writers put them into
// files: the bit count its pixel format stands for, its palette, and its rows byte for byte.
//
// Layouts by bit count: 1 bit, the first pixel in the most significant bit of each byte, a palette
// index; 8 bits, one palette index a byte; 16 bits, 5 bits each of red, green and blue in a
// little-endian word (blue in the low bits); 24 bits, blue, green, red; 32 bits, blue, green, red
// and a fourth byte. Rows are counted from the top here; files that store rows bottom-up count
// them there.
namespace bitmaprows {

// 1 for the one-bit formats, 8 for indexed and grey bytes, 16 and 24 for the formats of those
// depths, 32 for every deeper format (whose extra precision no row of these files can hold).
int BitCountOf(const QImage& bitmap);

// The bitmap in a pixel format whose scan lines hold the rows of that bit count byte for byte:
// the bitmap itself when it already is, else a converted copy.
QImage InRowLayout(const QImage& bitmap, int bitCount);

// Bytes of one row of that many pixels: whole bytes, and padded to a multiple of 4.
int64_t UnpaddedRowBytes(int64_t width, int bitCount);
int64_t PaddedRowBytes(int64_t width, int bitCount);

// The palette of a bitmap in row layout: 2 entries for 1 bit, 256 for 8 (the colour table,
// entries it lacks black; grey bytes a grey ramp); empty for deeper bitmaps.
std::vector<QRgb> PaletteOf(const QImage& bitmap, int bitCount);

// The row of a bitmap in row layout, top row 0, as unpadded bytes.
const uint8_t* RowBytes(const QImage& bitmap, int row);

} // namespace bitmaprows
