// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// What the rest of the program asks of an image file without drawing it: its kind, size and
// bit depth, where it lies on the ground, and whether a TIFF's compression can be decoded.
// Ground edges are metres of the project's grid, y northwards.

// The file-type code of the image's name; for bitmap, TIFF, JPEG, Idrisi, orthophoto, ECW, JPEG
// 2000 and MrSID files also the width, height and bits per pixel their headers give (a bitmap
// stored top-down counts its rows as positive; JPEG, ECW, JPEG 2000 and MrSID images count 24
// bits, Idrisi and orthophoto images the depth of the rows the raster reader front delivers). A
// file that cannot be read (an ECW or MrSID image without its plugins among them), and kinds not
// read here, leave the three values as they were.
//
// A bitmap file also sets `ImageTopDown` (true when its height is negative: rows stored from the
// top). TIFF, Idrisi, orthophoto, ECW, JPEG 2000 and MrSID files leave the edges their own headers give (the
// pixel extent 0, 0, width, height for a TIFF without GeoTIFF position) in the edge cache that `ImageExtent`
// reads, under the file's name.
int32_t ImageSizeAndKind(const std::string& fileName, int32_t& width, int32_t& height, int32_t& bitsPerPixel);
extern bool ImageTopDown;

// The ground extent of an image and its metres per pixel ((xmax - xmin) / width), leaving
// `ImageCalibrationSource` (raster/ImageCalibration.h) at where the position came from:
//   1. a bitmap, TIFF or JPEG with a world file, calibration trailer or tile name takes those;
//   2. else a square image named as a National Grid tile takes the tile (source 4), except ECW,
//      JPEG 2000 and MrSID images;
//   3. else TIFF, Idrisi, orthophoto, ECW, JPEG 2000 and MrSID images take the edges of their
//      headers (the edge cache),
//      any other image its pixel extent (0, 0, width, height).
// 0, with the edges as they were, for an image whose size cannot be read (a missing file, a kind
// not read here).
double ImageExtent(const std::string& fileName, double& xmin, double& ymin, double& xmax, double& ymax);

// Whether the raster reader front finds a position for the image: its header, a world file, a
// trailer or a tile name places it (an image it reads without any gives false).
bool ImageExtentViaReader(const std::string& fileName);

// Bits per pixel of the image through `ImageSizeAndKind`; 0 when it tells none.
int32_t ImageBitDepth(const std::string& fileName);

// False only for a TIFF file whose compression this program cannot decode; a file that does not
// open as a TIFF at all is not refused here (its readers report what is wrong with it).
bool TiffCompressionSupported(const std::string& fileName);
