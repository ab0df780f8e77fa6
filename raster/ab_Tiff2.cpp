// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Tiff2.h"

#include <cmath>

namespace ab_Tiff2 {

// Adds a filled row buffer header to the TIFF reader and whole-image saving to the writer. Open
// runs the base class first, because size, depth and palette come from it, and a file that does
// not open leaves a fresh buffer. SaveGeoBitmap sets the position fields, then saves through
// SaveBitmap.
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
    return WriteBitmap(fileName, bitmap);
}

bool TwriteTiff::SaveGeoBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel,
                               double lowerY, double leftX) {
    this->leftX = leftX;
    // The writer takes the top edge: a lower edge of 100 with 50 rows of 2 metres gives 200.
    topY = lowerY + bitmap.height() * metresPerPixel;
    pixelSize = metresPerPixel;
    return SaveBitmap(fileName, bitmap);
}

} // namespace ab_Tiff2
