// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"
#include "raster/af_Tiff.h"

#include <QImage>

#include <string>

// TIFF and GeoTIFF images for the raster file front: opening to learn an image's size, bit
// depth, compression and position, and saving whole bitmaps. The classes are those of
// raster/af_Tiff.h with what this front needs besides; the GeoTIFF walk is the same.
namespace ab_Tiff2 {

using af_Tiff::TgeoTiff;

// The reader of raster/af_Tiff.h that does not measure 16-bit images at open (the front reads
// no rows), with the image's compression by name and a row buffer that `Open` fills: the bit
// count (24 for 16- and 48-bit images), 300 dots per inch, an information header of the size,
// bit count and 3000 pixels per metre, and the palette.
class TreadTiff : public af_Tiff::TreadTiff {
public:
    TreadTiff() : af_Tiff::TreadTiff(false) {}
    void Open(const std::string& fileName);
    std::string CompressionName() const { return af_Tiff::CompressionName(Compression()); }
    double Resolution() const { return m_rowBuffer.Resolution; }
    const TbDraw& RowBuffer() const { return m_rowBuffer; }

private:
    TbDraw m_rowBuffer;
};

// The writer of raster/af_Tiff.h with whole bitmaps in one call.
class TwriteTiff : public af_Tiff::TwriteTiff {
public:
    // Size, pixel format and palette from the bitmap, every row from the top; false, the old
    // file kept, when it could not be written.
    bool SaveBitmap(const std::string& fileName, const QImage& bitmap);
    // The same with the GeoTIFF position: the lower left corner and metres per pixel.
    bool SaveGeoBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel,
                       double lowerY, double leftX);
};

} // namespace ab_Tiff2
