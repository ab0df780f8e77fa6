// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Tiff2.h"

#include "raster/BitmapRows.h"

#include <tiffio.h>

namespace ab_Tiff2 {

bool TwriteTiff::SaveBitmap(const std::string& fileName, const QImage& bitmap) {
    bitCount = bitmaprows::BitCountOf(bitmap);
    const QImage rows = bitmaprows::InRowLayout(bitmap, bitCount);
    // Only bitmaps of palette indices have a palette; grey bytes are written as grey.
    const bool indexed = rows.format() == QImage::Format_Mono || rows.format() == QImage::Format_Indexed8;
    SetPalette(indexed ? bitmaprows::PaletteOf(rows, bitCount) : std::vector<QRgb>{});
    width = rows.width();
    height = rows.height();
    if (!Begin(fileName, PHOTOMETRIC_RGB))
        return false;
    const auto bytes = static_cast<size_t>(bitmaprows::UnpaddedRowBytes(width, bitCount));
    for (int row = 0; row < height; ++row)
        if (!WriteLine({bitmaprows::RowBytes(rows, row), bytes}, row))
            return false;
    return Finish();
}

bool TwriteTiff::SaveGeoBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel,
                               double lowerY, double leftX) {
    this->leftX = leftX;
    topY = lowerY + bitmap.height() * metresPerPixel;
    pixelSize = metresPerPixel;
    return SaveBitmap(fileName, bitmap);
}

} // namespace ab_Tiff2
