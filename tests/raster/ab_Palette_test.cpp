// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Palette.h"

#include "raster/ab_BMP.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using ab_Palette::Tbmpalette;

namespace {

// Entry i is (i, 100, 255 - i), so both a shifted entry and swapped channels show up in a
// comparison. The pixels are left unset, as the tests look at the colour table alone. Keep entries
// at 256 or less, the limit of an 8-bit index.
QImage WithTable(int entries, QImage::Format format) {
    QImage bitmap(6, 2, format);
    QList<QRgb> table;
    for (int i = 0; i < entries; ++i)
        table.push_back(qRgb(i, 100, 255 - i));
    bitmap.setColorTable(table);
    return bitmap;
}

TEST(PaletteTest, BitmapFilesGiveTheirPaletteAsTriples) {
    testsupport::TempFolder folder;
    // Each palette entry takes three bytes: 2 entries give 6 and 256 give 768.
    const std::pair<QImage, size_t> cases[] = {
        {WithTable(2, QImage::Format_Mono), 6},
        {WithTable(256, QImage::Format_Indexed8), 768},
    };
    for (const auto& [bitmap, bytes] : cases) {
        const std::string file = folder.file("palette.bmp");
        ab_BMP::Tbmp writer;
        ASSERT_TRUE(writer.SaveBitmap(file, bitmap));
        Tbmpalette palette;
        ASSERT_TRUE(palette.ReadBmpPalette(file));
        ASSERT_EQ(palette.Triples.size(), bytes);
        // The last entry shows that the table was read to its end. For 768 bytes it is 255,
        // expected as 255, 100, 0. That also fixes the order as red, green, blue, although bitmap
        // files store blue first.
        const size_t last = bytes / 3 - 1;
        EXPECT_EQ(palette.Triples[3 * last], last);
        EXPECT_EQ(palette.Triples[3 * last + 1], 100);
        EXPECT_EQ(palette.Triples[3 * last + 2], 255 - last);
    }
    // A colour bitmap, a file that is no bitmap and a missing one leave the triples alone.
    Tbmpalette palette;
    // Known contents, so that a failed read which cleared or partly filled the triples would be
    // noticed.
    palette.Triples = {1, 2, 3, 4, 5, 6};
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(folder.file("colour.bmp"), QImage(4, 4, QImage::Format_RGB888)));
    EXPECT_FALSE(palette.ReadBmpPalette(folder.file("colour.bmp")));
    // 100 bytes are more than the headers of a bitmap need, so the file is refused for its content
    // and not for being short.
    EXPECT_FALSE(palette.ReadBmpPalette(folder.write("text.bmp", std::string(100, 'x'))));
    EXPECT_FALSE(palette.ReadBmpPalette(folder.file("missing.bmp")));
    EXPECT_EQ(palette.Triples, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(PaletteTest, TheLengthOfTheTriplesDecidesThePalette) {
    // Here format and entries are what the bitmap must have after ApplyTo.
    struct Case {
        const char* label;
        size_t bytes;
        QImage bitmap;
        QImage::Format format;
        int entries;
    };
    const Case cases[] = {
        {"6 bytes make a two-colour bitmap", 6, QImage(5, 5, QImage::Format_RGB32), QImage::Format_Mono, 2},
        {"48 bytes give 16 entries", 48, WithTable(256, QImage::Format_Indexed8), QImage::Format_Indexed8,
         16},
        {"768 bytes give 256 entries", 768, WithTable(16, QImage::Format_Indexed8), QImage::Format_Indexed8,
         256},
        {"other lengths change nothing", 30, WithTable(256, QImage::Format_Indexed8), QImage::Format_Indexed8,
         256},
        {"colour bitmaps keep their colours", 768, QImage(5, 5, QImage::Format_RGB32), QImage::Format_RGB32,
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        Tbmpalette palette;
        for (size_t i = 0; i < test.bytes; ++i)
            palette.Triples.push_back(static_cast<uint8_t>(i * 7));
        // A copy, since ApplyTo changes its argument and the cases are const.
        QImage bitmap = test.bitmap;
        palette.ApplyTo(bitmap);
        EXPECT_EQ(bitmap.format(), test.format);
        EXPECT_EQ(bitmap.colorCount(), test.entries);
        // Colours are compared only where the palette was taken over. The 30-byte case (3 * 256 is
        // not 30) and the colour bitmap (0 entries) are left out.
        if (test.bytes == static_cast<size_t>(3 * test.entries)) {
            // Index of the last triple's red byte. For 16 entries it is 45, and 45 * 7 = 315 wraps
            // to 59 in a byte, which the "& 255" below repeats.
            const int last = 3 * test.entries - 3;
            EXPECT_EQ(bitmap.color(test.entries - 1),
                      qRgb((last * 7) & 255, ((last + 1) * 7) & 255, ((last + 2) * 7) & 255));
        }
    }
    // With no triples at all the table must survive: entry 9 is still (9, 100, 246).
    Tbmpalette empty;
    QImage untouched = WithTable(256, QImage::Format_Indexed8);
    empty.ApplyTo(untouched);
    EXPECT_EQ(untouched.color(9), qRgb(9, 100, 246));
}

} // namespace
