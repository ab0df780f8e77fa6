// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Palette.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// `TbmpMerge`: the mosaic of calibrated images. It keeps the images in the order they were
// added, each optionally with a drawing file whose polygons mask it, the union of their ground
// extents and the output resolution (the finest of the images unless set otherwise), paints them
// into one bitmap in list order (later images over earlier ones) and saves that bitmap with its
// georeference.
//
// The output takes the largest bit depth of the images: 1-bit images give a monochrome output,
// 8-bit ones an 8-bit output with the palette of the first image, anything deeper 24-bit colour.
// Sizes are counted in 64 bits: a mosaic too large for the memory at hand is refused, never
// made from a wrapped-round size.

// One image of the mosaic: its ground extent, metres per pixel, bits per pixel and mask drawing
// (empty for none).
struct tilerec {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    double metresPerPixel = 0;
    int32_t bits = 0;
    std::string mask;
};

class TbmpMerge {
public:
    static constexpr double kNone = 9.9e32;

    // Adds the image when it has a georeference (a BMP its world file, trailer or tile name,
    // other kinds what the raster reader front finds); false, nothing changed, otherwise.
    bool AddFile(const std::string& image, const std::string& mask);
    // Removes the image (when listed) and rebuilds the union box, the largest depth and the
    // finest resolution from the images left.
    void RemoveFile(const std::string& image);
    // The output size for the resolution: width = round(union width / m), height likewise, and
    // `size` the bytes of its pixels (width x height / 8 for 1 bit, x 1 for 8 bits, x 3 else).
    void SetResolution(double metresPerPixel);
    bool HasMask(int index) const;
    // Paints the mosaic of the box at the resolution into the bitmap, made width x height in the
    // bitmap's pixel format (monochrome, 8-bit indexed or colour) and filled white first. False,
    // nothing painted, for an empty list and for a bitmap that cannot be made at that size.
    bool Draw(QImage& bitmap);
    // Draws the output bitmap and writes it in the format of the target's extension with the
    // calibration mode. False for an empty list, a bitmap that cannot be made and a failed write
    // (which leaves the old target).
    bool Save(const std::string& target);

    // The pixel format of the output for the largest depth.
    QImage::Format OutputFormat() const;
    // Whether a bitmap of width x height pixels of the format can be made here: both sides at
    // least 1 and at most 2^31 - 1, and its bytes (with the work image it is painted through)
    // within the memory free at the moment.
    static bool CanMake(int64_t width, int64_t height, QImage::Format format);

    ab_Palette::Tbmpalette palette;
    std::vector<std::string> files;
    int64_t width = 0;
    int64_t height = 0;
    int32_t bits = 1;
    uint64_t size = 0;
    double metresPerPixel = kNone;
    std::vector<tilerec> tiles;
    double xmin = kNone, ymin = kNone, xmax = -kNone, ymax = -kNone;
    bool transparentWhite = false;
    int32_t calibrationMode = 1;
};

// "<size / 1024> Kb" with 2 decimals up to 1048576 bytes, else "<size / 1048576> Mb".
std::string MosaicSizeText(uint64_t bytes);
