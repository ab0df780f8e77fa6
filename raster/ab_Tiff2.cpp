// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Tiff2.h"

#include "platform/DibRows.h"

#include <tiffio.h>

#include <cmath>

namespace ab_Tiff2 {

void TreadTiff::Open(const std::string& fileName) {
    af_Tiff::TreadTiff::Open(fileName);
    m_rowBuffer = TbDraw{};
    if (!IsOpen())
        return;
    m_rowBuffer.BitCount = Is48Bit() ? 24 : BitsPerPixel();
    TbitmapInfoHeader& info = m_rowBuffer.Header.info;
    info.size = TbitmapInfoHeader::kBytes;
    info.width = Width();
    info.height = Height();
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(m_rowBuffer.BitCount);
    info.xPixelsPerMetre = static_cast<int32_t>(std::nearbyint(m_rowBuffer.Resolution / 25 / 4 * 1000));
    info.yPixelsPerMetre = info.xPixelsPerMetre;
    for (size_t i = 0; i < Palette().size() && i < m_rowBuffer.Header.palette.size(); ++i) {
        const af_Tiff::TiffPaletteEntry& entry = Palette()[i];
        m_rowBuffer.Header.palette[i] = {entry.blue, entry.green, entry.red, 0};
    }
}

bool TwriteTiff::SaveBitmap(const std::string& fileName, const QImage& bitmap) {
    bitCount = platform::DibBitsOf(bitmap);
    // Formats without a bit count of their own are colours.
    if (bitCount == 0)
        bitCount = 24;
    const QImage rows = platform::DibSourceImage(bitmap, bitCount);
    // Only bitmaps of palette indices have a palette; grey bytes are written as grey.
    const QImage::Format format = bitmap.format();
    const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                         format == QImage::Format_Indexed8;
    std::vector<QRgb> palette;
    if (indexed)
        for (const QRgb colour : rows.colorTable())
            palette.push_back(colour);
    SetPalette(palette);
    width = rows.width();
    height = rows.height();
    if (!Begin(fileName, PHOTOMETRIC_RGB))
        return false;
    std::vector<uint8_t> row(platform::DibRowLength(width, bitCount));
    for (int y = 0; y < height; ++y) {
        // Device-independent rows count from the bottom.
        platform::FetchDibRow(rows, bitCount, height - 1 - y, row.data());
        if (!WriteLine(row, y))
            return false;
    }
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
