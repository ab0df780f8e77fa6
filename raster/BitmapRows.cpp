// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapRows.h"

#include <bit>

// The 16- and 32-bit formats of the widget toolkit are native words; the file layouts are
// little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace bitmaprows {

// Brings an in-memory image into one of five row layouts and works out the row sizes and the
// palette that go with it. The bit count is chosen first, InRowLayout then converts the image to
// match it, and PaletteOf and RowBytes read that converted image, since neither of them converts
// anything. No state is kept between calls.
int BitCountOf(const QImage& bitmap) {
    const int depth = bitmap.depth();
    if (depth <= 1)
        return 1;
    if (depth <= 8)
        return 8;
    if (depth == 16 || depth == 24)
        return depth;
    return 32;
}

QImage InRowLayout(const QImage& bitmap, int bitCount) {
    const QImage::Format format = bitmap.format();
    switch (bitCount) {
    case 1:
        // Format_MonoLSB has depth 1 too, but holds the bits of each byte in reverse order, so it
        // goes through the conversion.
        return format == QImage::Format_Mono ? bitmap : bitmap.convertToFormat(QImage::Format_Mono);
    case 8:
        return format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8
                   ? bitmap
                   : bitmap.convertToFormat(QImage::Format_Grayscale8);
    case 16:
        return format == QImage::Format_RGB555 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB555);
    case 24:
        return format == QImage::Format_BGR888 ? bitmap : bitmap.convertToFormat(QImage::Format_BGR888);
    default:
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            return bitmap;
        return bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

int64_t UnpaddedRowBytes(int64_t width, int bitCount) {
    // Adding 7 counts a started byte as a whole one: 10 pixels of 1 bit give 17 / 8 = 2 bytes.
    return (width * bitCount + 7) / 8;
}

int64_t PaddedRowBytes(int64_t width, int bitCount) {
    // 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4 * 4 makes that 16.
    return (UnpaddedRowBytes(width, bitCount) + 3) / 4 * 4;
}

std::vector<QRgb> PaletteOf(const QImage& bitmap, int bitCount) {
    if (bitCount != 1 && bitCount != 8)
        return {};
    const size_t entries = bitCount == 1 ? 2 : 256;
    std::vector<QRgb> palette;
    if (bitmap.format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            palette.push_back(qRgb(i, i, i));
        return palette;
    }
    const QList<QRgb> table = bitmap.colorTable();
    palette.assign(table.begin(), table.end());
    // A longer colour table is cut here as well, so the result has exactly 2 or 256 entries.
    palette.resize(entries, qRgb(0, 0, 0));
    return palette;
}

const uint8_t* RowBytes(const QImage& bitmap, int row) {
    return bitmap.constScanLine(row);
}

} // namespace bitmaprows
