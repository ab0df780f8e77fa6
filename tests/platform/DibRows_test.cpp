// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DibRows.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;
using Bytes = std::vector<uint8_t>;

// Checks how images become rows of a device-independent bitmap: byte layout, row order, colour
// tables, row lengths and refusals. Row follows the production path, converting with
// DibSourceImage, sizing the buffer with DibRowLength and filling it with FetchDibRow. The buffer
// starts as 0xEE, so a padding byte that was not written shows up in the comparison. A refused
// fetch gives an empty result, which differs from any expected row. Coloured and Indexed build the
// two-row pictures that are fed in.
Bytes Row(const QImage& image, int bits, int row) {
    const QImage source = DibSourceImage(image, bits);
    Bytes buffer(DibRowLength(source.width(), bits), 0xEE);
    if (!FetchDibRow(source, bits, row, buffer.data()))
        return {};
    return buffer;
}

// Two rows: the top row holds the first colour list, the bottom row the second.
QImage Coloured(QImage::Format format, const std::vector<QRgb>& top, const std::vector<QRgb>& bottom) {
    // The width comes from the top list alone, so the bottom list must be at least as long.
    QImage image(static_cast<int>(top.size()), 2, format);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 0, top[static_cast<size_t>(x)]);
        image.setPixel(x, 1, bottom[static_cast<size_t>(x)]);
    }
    return image;
}

QImage Indexed(QImage::Format format, const std::vector<int>& top, const std::vector<int>& bottom) {
    QImage image(static_cast<int>(top.size()), 2, format);
    // The colour table is set before the pixels because setPixel rejects an Indexed8 index that
    // has no table entry. The one-bit formats take just two colours.
    if (format == QImage::Format_Indexed8)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(10, 20, 30)});
    else
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 0, static_cast<uint>(top[static_cast<size_t>(x)]));
        image.setPixel(x, 1, static_cast<uint>(bottom[static_cast<size_t>(x)]));
    }
    return image;
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

TEST(DibRows, RowsComeBottomFirstInTheLayoutOfEachBitCount) {
    struct Case {
        const char* label;
        QImage image;
        int bits;
        Bytes bottom, top;
    };
    // The leftmost pixel is the highest bit. The top row reads 10100000 11, giving 0xA0 and 0xC0;
    // the bottom row has only its tenth pixel set, giving 0x00 and 0x40. Two zero bytes then fill
    // the four-byte word.
    const std::vector<int> monoTop{1, 0, 1, 0, 0, 0, 0, 0, 1, 1}, monoBottom{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Values are stored low byte first. In 5-5-5 red is 0x7C00, written 00 7C, green is 0x03E0 and
    // blue 0x001F. Three 24-bit pixels take nine bytes and are padded to twelve. The 32-bit pixel
    // with red 10, green 20, blue 30 and alpha 40 becomes 30, 20, 10, 40.
    const Case cases[] = {
        {"1 bit, bits past the width cleared",
         Indexed(QImage::Format_Mono, monoTop, monoBottom),
         1,
         {0x00, 0x40, 0, 0},
         {0xA0, 0xC0, 0, 0}},
        {"1 bit from the least-significant-first form",
         Indexed(QImage::Format_MonoLSB, monoTop, monoBottom),
         1,
         {0x00, 0x40, 0, 0},
         {0xA0, 0xC0, 0, 0}},
        {"8 bits", Indexed(QImage::Format_Indexed8, {2, 1, 0}, {0, 0, 2}), 8, {0, 0, 2, 0}, {2, 1, 0, 0}},
        {"16 bits, 5-5-5",
         Coloured(QImage::Format_RGB555, {kRed, kGreen, kBlue}, {kBlue, kBlue, kBlue}),
         16,
         {0x1F, 0, 0x1F, 0, 0x1F, 0, 0, 0},
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},
        {"24 bits, blue first",
         Coloured(QImage::Format_RGB888, {kRed, kGreen, kBlue}, {kBlue, kRed, kGreen}),
         24,
         {0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0},
         {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}},
        {"24 bits from the blue-first form",
         Coloured(QImage::Format_BGR888, {kRed}, {kBlue}),
         24,
         {0xFF, 0, 0, 0},
         {0, 0, 0xFF, 0}},
        {"32 bits keep the alpha",
         Coloured(QImage::Format_ARGB32, {qRgba(10, 20, 30, 40)}, {kGreen}),
         32,
         {0, 0xFF, 0, 0xFF},
         {30, 20, 10, 40}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        // Stops here on a mismatch, since the rows below would otherwise be fetched with a bit
        // count that does not fit the image.
        ASSERT_EQ(DibBitsOf(row.image), row.bits);
        // Row 0 is the picture's last line, so the expected bottom bytes come first.
        EXPECT_EQ(Row(row.image, row.bits, 0), row.bottom);
        EXPECT_EQ(Row(row.image, row.bits, 1), row.top);
    }
}

TEST(DibRows, GreyImagesAreIndexedByTheirGreyOnARamp) {
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 77;
    grey.scanLine(0)[1] = 200;
    const QImage source = DibSourceImage(grey, 8);
    // The grey value itself serves as the index, which is right only with a table whose entry n is
    // the grey n, as checked below.
    EXPECT_EQ(Row(grey, 8, 0), (Bytes{77, 200, 0, 0}));
    const auto table = DibColourTable(source, 8);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[77], (std::array<uint8_t, 4>{77, 77, 77, 0}));
    EXPECT_EQ(table[200], (std::array<uint8_t, 4>{200, 200, 200, 0}));
}

TEST(DibRows, ColourTablesAreFilledToTheirFullCount) {
    const QImage indexed = Indexed(QImage::Format_Indexed8, {2}, {0});
    const auto table = DibColourTable(indexed, 8);
    // The image defines three colours, but an 8-bit table has 256 entries. Entry 2, red 10, green
    // 20, blue 30, is stored blue first with a zero fourth byte, and entries past the image's own
    // are zero. One bit gives two entries, 24 bits none.
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[2], (std::array<uint8_t, 4>{30, 20, 10, 0}));
    EXPECT_EQ(table[3], (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(DibColourTable(Indexed(QImage::Format_Mono, {1}, {0}), 1).size(), 2u);
    EXPECT_TRUE(DibColourTable(Coloured(QImage::Format_RGB888, {kRed}, {kRed}), 24).empty());
}

TEST(DibRows, LengthsArePaddedToWholeWords) {
    struct Case {
        int width, bits;
        size_t length;
    };
    // The bits of a row are rounded up to 32-bit words: 33 one-bit pixels need two words, so 8
    // bytes, and 101 pixels of 24 bits are 303 bytes, so 304. A zero width or an unsupported bit
    // count such as 12 gives 0.
    const Case cases[] = {{10, 1, 4},  {33, 1, 8},     {3, 4, 4},  {9, 4, 8},  {5, 8, 8}, {3, 16, 8},
                          {3, 24, 12}, {101, 24, 304}, {1, 32, 4}, {0, 24, 0}, {3, 12, 0}};
    for (const Case& row : cases)
        EXPECT_EQ(DibRowLength(row.width, row.bits), row.length) << row.width << " x " << row.bits;
}

TEST(DibRows, FormatsWithoutABitCountAndWrongRowsAreRefused) {
    // Zero stands for a format with no matching bit count. Premultiplied ARGB still counts as 32.
    EXPECT_EQ(DibBitsOf(QImage(2, 2, QImage::Format_RGB16)), 0);
    EXPECT_EQ(DibBitsOf(QImage(2, 2, QImage::Format_RGBA8888)), 0);
    EXPECT_EQ(DibBitsOf(QImage(2, 2, QImage::Format_ARGB32_Premultiplied)), 32);
    const QImage image = DibSourceImage(Coloured(QImage::Format_RGB888, {kRed}, {kRed}), 24);
    // One 24-bit pixel padded to a word fills exactly these four bytes. They must keep their 0xEE
    // through all three refusals, so nothing is written before the checks.
    Bytes buffer(4, 0xEE);
    EXPECT_FALSE(FetchDibRow(image, 24, 2, buffer.data()));
    EXPECT_FALSE(FetchDibRow(image, 24, -1, buffer.data()));
    EXPECT_FALSE(FetchDibRow(image, 32, 0, buffer.data())); // not fetched from the 32-bit form
    EXPECT_EQ(buffer, (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));
}

} // namespace
