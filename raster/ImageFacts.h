// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// What the rest of the program asks of an image file without drawing it: its kind, size and
// bit depth, and whether a TIFF's compression can be decoded.

// The file-type code of the image's name; for bitmap, TIFF, JPEG, Idrisi and orthophoto files
// also the width, height and bits per pixel their headers give (a bitmap stored top-down counts
// its rows as positive; JPEG images count 24 bits, Idrisi and orthophoto images the depth of the
// rows the raster reader front delivers). A file that cannot be read, and kinds not read here,
// leave the three values as they were.
int32_t ImageSizeAndKind(const std::string& fileName, int32_t& width, int32_t& height, int32_t& bitsPerPixel);

// Bits per pixel of the image through `ImageSizeAndKind`; 0 when it tells none.
int32_t ImageBitDepth(const std::string& fileName);

// False only for a TIFF file whose compression this program cannot decode; a file that does not
// open as a TIFF at all is not refused here (its readers report what is wrong with it).
bool TiffCompressionSupported(const std::string& fileName);
