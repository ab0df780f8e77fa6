// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// JPEG images converted once into bitmap files kept in a small cache, for the raster tools that
// read images as raw bitmap rows. A converted file carries the JPEG's calibration as a
// calibration trailer (raster/ImageCalibration.h).
//
// The cache is a folder of its own, used by nothing else: by default "ktx/jpeg cache/" under the
// user's cache folder, made for the user alone. Each converted file is named after the JPEG's
// base name with ".bmp", and the cache's index ("cache index.txt" in the folder) lists every
// file it made with the JPEG it came from (its path, size and modification time). A request is
// served from the cache when the index holds the same JPEG unchanged; a JPEG of the same base name
// from elsewhere, or one changed since, is converted again over the old file. Only files the
// index lists are counted and deleted: a file put into the folder by anything else stays.
// When the cache already holds as many files as its limit, the one read least recently goes
// before a new conversion.

// The folder (ending in a slash) and the limit (at least 1; 16 by default). Setting a folder
// makes it when missing.
std::string JpegCacheFolder();
void SetJpegCacheFolder(const std::string& folder);
int JpegCacheLimit();
void SetJpegCacheLimit(int limit);

// The width, height and bit count of the image's bitmap (a JPEG's through the cache) and the
// bytes of one of its rows, padded to a multiple of 4; 0, the values left as they were, when
// there is no bitmap file to read.
int64_t BmpRowInfo(const std::string& image, int32_t& width, int32_t& height, int32_t& bitsPerPixel);

// The bitmap file to read for the image: for a JPEG (by its extension) the cache's file, made
// when needed; any other name as it stands. False when a JPEG could not be converted.
bool BmpNameFor(const std::string& image, std::string& bmpName);

// The cache's file of the JPEG, converting it when the cache does not hold it: the cache folder,
// the JPEG's base name and ".bmp". False, nothing kept, when the JPEG cannot be decoded or the
// file cannot be written (`JpegCacheError` says why).
bool JpegCacheBmp(const std::string& jpeg, std::string& bmpName);
const std::string& JpegCacheError();

// Whether the cache holds a file it made under the base name (the JPEG's name without folder
// and extension).
bool JpegCacheHas(const std::string& baseName);
// The number of files the cache made that are still there.
int JpegCacheScan();

// Converts the JPEG into a bitmap file (row by row, replacing the target whole).
bool JpegToBmp(const std::string& jpeg, const std::string& bmp);
// Appends the JPEG's position to the bitmap file as a version-4 trailer: from the JPEG's world
// file (pixel size, x of the left edge, y of the top edge; 254 dpi, scale = pixel size x 10,000),
// else the JPEG's own trailer copied byte for byte (its 26-byte reserved block too when it has
// one). A JPEG with neither leaves the bitmap as it is; false when the bitmap cannot be written.
bool CopyJpegCalibration(const std::string& jpeg, const std::string& bmp);
