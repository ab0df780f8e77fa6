// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Palette.h"

#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"
#include "raster/ab_BMP.h"

namespace ab_Palette {

// Carries a colour table from a bitmap file to an image in memory, with Triples as the only state
// between the two steps. Reading checks the headers, then takes four stored bytes an entry and
// keeps three of them. Applying works from the length of Triples alone, so a caller may fill the
// vector by hand instead of reading a file.
bool Tbmpalette::ReadBmpPalette(const std::string& fileName) {
    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file)
        return false;
    uint8_t header[ab_BMP::FileHeaderBytes + ab_BMP::InfoHeaderBytes];
    if (platform::ReadHandleAt(file.Get(), header, sizeof header, 0) != sizeof header || header[0] != 'B' ||
        header[1] != 'M')
        return false;
    const uint32_t headerSize = platform::ReadU32LE(header + ab_BMP::FileHeaderBytes);
    const uint16_t bitCount = platform::ReadU16LE(header + 28);
    if (headerSize < ab_BMP::InfoHeaderBytes || (bitCount != 1 && bitCount != 4 && bitCount != 8))
        return false;
    // The palette follows the information header, which is longer than 40 bytes in the later
    // versions of the format.
    const int entries = 1 << bitCount;
    std::vector<uint8_t> stored(static_cast<size_t>(entries) * 4);
    if (platform::ReadHandleAt(file.Get(), stored.data(), static_cast<int64_t>(stored.size()),
                               ab_BMP::FileHeaderBytes + int64_t{headerSize}) !=
        static_cast<int64_t>(stored.size()))
        return false;
    // Resized only once the whole palette has been read, so that a failure above leaves the
    // earlier triples intact.
    Triples.resize(static_cast<size_t>(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        // Stored entries run blue, green, red and a fourth byte that is dropped: entry 1 takes
        // bytes 6, 5 and 4 into triples 3, 4 and 5.
        Triples[3 * i] = stored[4 * i + 2];
        Triples[3 * i + 1] = stored[4 * i + 1];
        Triples[3 * i + 2] = stored[4 * i];
    }
    return true;
}

void Tbmpalette::ApplyTo(QImage& bitmap) const {
    int entries = 0;
    switch (Triples.size()) {
    case 6:
        entries = 2;
        break;
    case 48:
        entries = 16;
        break;
    case 768:
        entries = 256;
        break;
    default:
        return;
    }
    QList<QRgb> table;
    for (int i = 0; i < entries; ++i)
        table.push_back(qRgb(Triples[3 * i], Triples[3 * i + 1], Triples[3 * i + 2]));
    if (entries == 2) {
        // The conversion comes first because it gives the image a colour table of its own, which
        // the call below replaces.
        if (bitmap.format() != QImage::Format_Mono && bitmap.format() != QImage::Format_MonoLSB)
            bitmap = bitmap.convertToFormat(QImage::Format_Mono);
        bitmap.setColorTable(table);
    } else if (bitmap.format() == QImage::Format_Indexed8) {
        bitmap.setColorTable(table);
    }
}

} // namespace ab_Palette
