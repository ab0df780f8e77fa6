// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DibRows.h"

#include "platform/ByteOrder.h"

#include <QImage>

#include <cstring>

namespace platform {

namespace {

// The pixel format rows of each bit count are fetched from.
QImage::Format SourceFormatOf(int bitsPerPixel) {
    // Four bits per pixel ends in the default although DibRowLength accepts it, so no source image
    // or row is produced at that depth.
    switch (bitsPerPixel) {
    case 1:
        return QImage::Format_Mono;
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace

// Several formats share a count but differ in layout, such as RGB888 and BGR888. An image must
// therefore still pass through DibSourceImage before FetchDibRow, which accepts one exact format
// per count.
int DibBitsOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    case QImage::Format_RGB555:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 32;
    default:
        return 0;
    }
}

size_t DibRowLength(int width, int bitsPerPixel) {
    if (width < 1)
        return 0;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return 0;
    }
    // Widening before the multiplication keeps a large width from overflowing int.
    const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel);
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4, so
    // the row takes 16 bytes, one of them padding.
    return (bits + 31) / 32 * 4;
}

QImage DibSourceImage(const QImage& image, int bitsPerPixel) {
    const QImage::Format format = SourceFormatOf(bitsPerPixel);
    if (format == QImage::Format_Invalid || image.isNull())
        return QImage();
    // The returned QImage shares its pixels with the argument; Qt copies them only when one of the
    // two is modified.
    if (image.format() == format)
        return image;
    if (format == QImage::Format_Indexed8 && image.format() == QImage::Format_Grayscale8) {
        // Qt would build a table of the greys that occur; the ramp keeps each grey its own index.
        QImage indexed(image.size(), QImage::Format_Indexed8);
        QList<QRgb> ramp;
        for (int grey = 0; grey < 256; ++grey)
            ramp.append(qRgb(grey, grey, grey));
        indexed.setColorTable(ramp);
        // Copies line by line because the two images may differ in bytes per line; only the pixels
        // themselves are taken.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(indexed.scanLine(y), image.constScanLine(y), static_cast<size_t>(image.width()));
        return indexed;
    }
    return image.convertToFormat(format);
}

std::vector<std::array<uint8_t, 4>> DibColourTable(const QImage& source, int bitsPerPixel) {
    if (bitsPerPixel != 1 && bitsPerPixel != 8)
        return {};
    const size_t entries = bitsPerPixel == 1 ? 2 : 256;
    // The table has its full 2 or 256 entries even when the image defines fewer colours; the
    // remainder stays black. Each entry is blue, green, red and a zero byte.
    std::vector<std::array<uint8_t, 4>> table(entries, std::array<uint8_t, 4>{0, 0, 0, 0});
    const QList<QRgb> colours = source.colorTable();
    for (size_t i = 0; i < entries && i < static_cast<size_t>(colours.size()); ++i) {
        const QRgb colour = colours[static_cast<qsizetype>(i)];
        table[i] = {static_cast<uint8_t>(qBlue(colour)), static_cast<uint8_t>(qGreen(colour)),
                    static_cast<uint8_t>(qRed(colour)), 0};
    }
    return table;
}

// The buffer must hold DibRowLength(source.width(), bitsPerPixel) bytes, which is not checked
// here. On a false return it is left untouched.
bool FetchDibRow(const QImage& source, int bitsPerPixel, int row, uint8_t* buffer) {
    const QImage::Format format = SourceFormatOf(bitsPerPixel);
    if (format == QImage::Format_Invalid || source.format() != format || row < 0 || row >= source.height())
        return false;
    const int width = source.width();
    const size_t length = DibRowLength(width, bitsPerPixel);
    // Clears the whole row first, so the padding after the last pixel is zero instead of old
    // buffer content.
    std::memset(buffer, 0, length);
    const uint8_t* line = source.constScanLine(source.height() - 1 - row);
    switch (bitsPerPixel) {
    case 1: {
        // Both forms pack from the most significant bit; the bits past the width are cleared.
        const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
        std::memcpy(buffer, line, bytes);
        // With a width of 10 the row uses 2 bytes and 10 % 8 is 2, so the mask is 0xFF << 6 cut to
        // 0xC0, which keeps the two leftmost bits of the last byte.
        if (width % 8 != 0)
            buffer[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        break;
    }
    case 8:
        std::memcpy(buffer, line, static_cast<size_t>(width));
        break;
    case 16: {
        const auto* pixels = reinterpret_cast<const quint16*>(line);
        // RGB555 uses 15 bits; the mask clears the spare top one.
        for (int x = 0; x < width; ++x)
            WriteU16LE(buffer + 2 * x, pixels[x] & 0x7FFF);
        break;
    }
    case 24:
        // RGB888 holds red first in memory, while the row wants blue first, so the outer two bytes
        // change places.
        for (int x = 0; x < width; ++x) {
            buffer[3 * x] = line[3 * x + 2];
            buffer[3 * x + 1] = line[3 * x + 1];
            buffer[3 * x + 2] = line[3 * x];
        }
        break;
    case 32: {
        const auto* pixels = reinterpret_cast<const QRgb*>(line);
        // QRgb is a number in the machine's own byte order; taking the channels out by value gives
        // blue, green, red, alpha on any machine.
        for (int x = 0; x < width; ++x) {
            buffer[4 * x] = static_cast<uint8_t>(qBlue(pixels[x]));
            buffer[4 * x + 1] = static_cast<uint8_t>(qGreen(pixels[x]));
            buffer[4 * x + 2] = static_cast<uint8_t>(qRed(pixels[x]));
            buffer[4 * x + 3] = static_cast<uint8_t>(qAlpha(pixels[x]));
        }
        break;
    }
    }
    return true;
}

} // namespace platform
