// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

// Rows of an in-memory image in the device-independent form of bitmap files, as the older
// raster code fetched them from the graphics system one at a time: row 0 is the bottom row,
// each row is padded with zero bytes to a multiple of 4, pixels are palette indices packed from
// the most significant bit (1 and 8 bits), 5-5-5 blue-low 16-bit words, blue-green-red triples
// (24 bits) or blue-green-red-alpha quads (32 bits), little-endian.
namespace platform {

// The bits per pixel the image's own pixel format holds: 1 for the monochrome formats, 8 for
// the indexed and the 8-bit grey format, 16 for 5-5-5, 24 for the packed three-byte formats,
// 32 for the 32-bit ones. 0 for every other format: those are device-dependent, and a caller
// fetches them at the screen's depth.
int DibBitsOf(const QImage& image);

// The length of one row of the width at the bits per pixel, padded to a multiple of 4 bytes;
// 0 for a bit count that is not 1, 4, 8, 16, 24 or 32, or a width below 1.
size_t DibRowLength(int width, int bitsPerPixel);

// The image in the pixel format the rows of that bit count are fetched from (1, 8, 16, 24 or 32
// bits; an image that already has it is returned as it is). A grey image becomes indexed with
// the grey ramp as its colours. A null image for other bit counts.
QImage DibSourceImage(const QImage& image, int bitsPerPixel);

// The colour table of a source image of 1 or 8 bits: its colours as blue, green, red, 0, then
// black entries up to 2 or 256. Empty for the other bit counts.
std::vector<std::array<uint8_t, 4>> DibColourTable(const QImage& source, int bitsPerPixel);

// Fetches one row of a source image (from `DibSourceImage` with the same bit count) into the
// buffer, which must hold `DibRowLength` bytes; row 0 is the bottom row. False, the buffer
// untouched, for a row outside the image or an image not in the bit count's format.
bool FetchDibRow(const QImage& source, int bitsPerPixel, int row, uint8_t* buffer);

} // namespace platform
