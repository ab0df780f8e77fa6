// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_BMP.h"

#include "platform/ByteOrder.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImageReader>

using ab_BMP::Tbmp;
using ab_BMP::TbmpWrite;

namespace {

// A bitmap file built field by field: the information header of the given size (its extra
// bytes zero), `stored` palette entries (entry i is i, 2i, 3i), then zeroed rows.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 1;
    // A negative height marks rows stored top-down; BmpFile takes its absolute value when it
    // counts rows.
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t stored = 0;
    // 3780 pixels per metre times 0.0254 is 96.01, or 96 dots per inch.
    int32_t pixelsPerMetre = 3780;
    // 0: right after the palette.
    uint32_t pixelOffset = 0;
    // Rows left out at the end of the file.
    int missingRows = 0;
};

std::string BmpFile(const BmpSpec& spec) {
    // Bits are rounded up to whole bytes, then to a multiple of four: 101 pixels of 24 bits take
    // 303 bytes, stored as 304. The 64-bit cast comes before the multiplication, so a large width
    // cannot overflow it.
    const int64_t rowBytes = ((int64_t{spec.width} * spec.bits + 7) / 8 + 3) / 4 * 4;
    // At least 40 header bytes are written even when headerSize claims 12, so the offset counts at
    // least 40 as well. With 14 + 12 = 26 the gap calculated further down, offset minus the 54
    // bytes already written, would wrap to a huge number.
    const uint32_t offset = spec.pixelOffset != 0
                                ? spec.pixelOffset
                                : 14 + std::max<uint32_t>(spec.headerSize, 40) + 4 * spec.stored;
    platform::ByteWriter out;
    out.U8('B');
    out.U8('M');
    // The file size field stays 0, so the cases that open show that Tbmp does not depend on it.
    out.U32(0);
    out.U32(0);
    out.U32(offset);
    out.U32(spec.headerSize);
    out.I32(spec.width);
    out.I32(spec.height);
    out.U16(1);
    out.U16(spec.bits);
    out.U32(0);
    out.U32(0);
    out.I32(spec.pixelsPerMetre);
    out.I32(spec.pixelsPerMetre);
    // A complete palette is announced as 0, the format's shorthand for all 2^bits entries; a
    // partial one, such as 3 of 256, gives its count. The test for 8 bits comes first because
    // shifting by 32 would be undefined.
    out.U32(spec.bits <= 8 && spec.stored == (1u << spec.bits) ? 0 : spec.stored);
    out.U32(0);
    if (spec.headerSize > 40)
        out.Zeros(spec.headerSize - 40);
    for (uint32_t i = 0; i < spec.stored; ++i) {
        // Stored in the order blue, green, red, unused. The casts keep the low byte, so entry 100
        // is 100, 200 and 300 - 256 = 44.
        out.U8(static_cast<uint8_t>(i));
        out.U8(static_cast<uint8_t>(2 * i));
        out.U8(static_cast<uint8_t>(3 * i));
        out.U8(0);
    }
    // Fills the gap up to a pixelOffset set further on: with a 108-byte header and 16 entries 186
    // bytes are written, so an offset of 400 needs 214 more. An offset below the bytes already
    // written would wrap.
    out.Zeros(offset - out.Size());
    out.Zeros(static_cast<size_t>(rowBytes * (std::abs(spec.height) - spec.missingRows)));
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

class BmpTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests share no files; the cases within one
    // test overwrite the same name.
    testsupport::TempFolder m_folder;
};

struct OpenCase {
    const char* label;
    BmpSpec spec;
    // Given as a literal, independent of the calculation in BmpFile.
    int64_t rowBytes;
    uint32_t paletteAt;
};

TEST_F(BmpTest, HeadersGiveSizeRowBytesPaletteAndWhereTheRowsStart) {
    const OpenCase cases[] = {
        {"24 bits, 101 wide", {40, 101, 7, 24, 0, 3780}, 304, 0},
        {"1 bit, 9 wide", {40, 9, 3, 1, 2, 2835}, 4, 54},
        {"4 bits, 5 wide", {40, 5, 2, 4, 16}, 4, 54},
        {"8 bits, 3 colours used", {40, 10, 10, 8, 3}, 12, 54},
        {"16 bits", {40, 3, 2, 16}, 8, 0},
        {"32 bits, stored top-down", {40, 3, -2, 32}, 12, 0},
        {"version 5 header", {124, 6, 4, 8, 256}, 8, 138},
        {"version 4 header, rows further on", {108, 6, 4, 4, 16, 3780, 400}, 4, 122},
    };
    for (const OpenCase& test : cases) {
        SCOPED_TRACE(test.label);
        const std::string file = m_folder.write("image.bmp", BmpFile(test.spec));
        Tbmp bitmap;
        bitmap.Open(file);
        // Open is asked for its outcome through IsOpen, and ErrorText supplies the reason when it
        // failed.
        ASSERT_TRUE(bitmap.IsOpen()) << bitmap.ErrorText();
        EXPECT_EQ(bitmap.Width(), test.spec.width);
        // The sign survives: the top-down case has to report -2, so callers that need a row count
        // must take the absolute value.
        EXPECT_EQ(bitmap.Height(), test.spec.height);
        EXPECT_EQ(bitmap.BitCount(), test.spec.bits);
        EXPECT_EQ(bitmap.RowBytes(), test.rowBytes);
        // The row buffer holds the header, the resolution and the palette.
        const TbDraw& buffer = bitmap.RowBuffer();
        // Dots per inch rounded to a whole number: 2835 * 0.0254 = 72.009 gives 72.
        EXPECT_EQ(buffer.Resolution, std::nearbyint(test.spec.pixelsPerMetre * 0.0254));
        EXPECT_EQ(buffer.BitCount, test.spec.bits);
        EXPECT_EQ(buffer.Header.info.size, test.spec.headerSize);
        EXPECT_EQ(buffer.Header.info.height, test.spec.height);
        const uint32_t offset = test.spec.pixelOffset != 0 ? test.spec.pixelOffset
                                                           : 14 + test.spec.headerSize + 4 * test.spec.stored;
        EXPECT_EQ(bitmap.PixelDataOffset(), offset);
        // Entries as stored; those the file does not list are 0.
        const auto& palette = buffer.Header.palette;
        // No case above 8 bits stores a palette, so the entries have to be 0, and stored - 1 would
        // wrap as an index below.
        if (test.spec.bits > 8) {
            EXPECT_EQ(palette[1].green, 0);
            continue;
        }
        // Entry 1 was written as the bytes 1, 2, 3, so swapped channels would show here.
        EXPECT_EQ(palette[1].green, 2);
        EXPECT_EQ(palette[1].red, 3);
        EXPECT_EQ(palette[test.spec.stored - 1].blue, test.spec.stored - 1);
        // With 256 entries stored there is no next one to look at.
        if (test.spec.stored < 256) {
            EXPECT_EQ(palette[test.spec.stored].red, 0);
        }
    }
}

TEST_F(BmpTest, FilesThatAreNoDrawableBitmapStayClosed) {
    BmpSpec truncated{40, 20, 20, 24};
    truncated.missingRows = 1;
    BmpSpec shortPalette{40, 4, 4, 8, 256};
    // Keeps both headers and 25 of the 256 palette entries.
    std::string cutPalette = BmpFile(shortPalette).substr(0, 14 + 40 + 100);
    // The zeros bring it to 68 bytes, more than the 54 of the bitmap headers, so it cannot be
    // refused merely for being short.
    std::string png = "\x89PNG\r\n\x1a\n" + std::string(60, '\0');
    const std::pair<const char*, std::string> cases[] = {
        {"a PNG file", png},
        {"2-bit pixels", BmpFile({40, 4, 4, 2})},
        {"a 12-byte header", BmpFile({12, 4, 4, 24})},
        {"no pixels", BmpFile({40, 0, 4, 24})},
        {"rows cut short", BmpFile(truncated)},
        {"palette cut short", cutPalette},
        {"empty", ""},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        Tbmp bitmap;
        bitmap.Open(m_folder.write("bad.bmp", bytes));
        EXPECT_FALSE(bitmap.IsOpen());
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_NE(bitmap.ErrorText().find("bad.bmp"), std::string::npos);
    }
    // A failed open after a good one keeps the size it had.
    Tbmp bitmap;
    bitmap.Open(m_folder.write("good.bmp", BmpFile({40, 8, 5, 24})));
    bitmap.Open(m_folder.file("missing.bmp"));
    EXPECT_FALSE(bitmap.IsOpen());
    // Width and Height therefore do not tell whether a file is open; only IsOpen does.
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.Height(), 5);
}

struct WriteCase {
    const char* label;
    QImage bitmap;
    int bitCount;
    // Palette entries: 2 to the power of bitCount up to 8 bits, otherwise 0.
    int entries;
    int64_t rowLength;
    // The toolkit's reader widens 5-bit channels its own way.
    int tolerance = 0;
};

QImage Filled(int width, int height, QImage::Format format) {
    QImage bitmap(width, height, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(i, 255 - i, (i * 3) & 255));
        // The table has to be set before the pixels, because setPixel takes an index for this
        // format and rejects one that the table lacks.
        bitmap.setColorTable(table);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, y, static_cast<uint>((x * 11 + y * 7) & 255));
    } else if (format == QImage::Format_Mono) {
        // A checkerboard of indexes: every pixel differs from its direct neighbours, so a row or
        // bit shifted by one is noticed.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, y, static_cast<uint>((x + y) & 1));
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, y, rasterfixtures::PatternColour(x, y));
    }
    return bitmap;
}

TEST_F(BmpTest, WrittenFilesHaveTheirLayoutAndReadBackElsewhere) {
    const WriteCase cases[] = {
        {"256 colours, 10 x 10", Filled(10, 10, QImage::Format_Indexed8), 8, 256, 12},
        {"1 bit, 10 wide", Filled(10, 6, QImage::Format_Mono), 1, 2, 4},
        {"24 bits, 3 wide", Filled(3, 5, QImage::Format_RGB888), 24, 0, 12},
        {"16 bits", Filled(5, 4, QImage::Format_RGB555), 16, 0, 12, 1},
        {"32 bits", Filled(7, 3, QImage::Format_RGB32), 32, 0, 28},
    };
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(test.label);
        TbmpWrite writer;
        writer.SetBitmap(test.bitmap);
        EXPECT_EQ(writer.BitCount(), test.bitCount);
        EXPECT_EQ(writer.Entries(), test.entries);
        EXPECT_EQ(writer.RowLength(), test.rowLength);
        const std::string file = m_folder.file("written.bmp");
        Tbmp bitmap;
        ASSERT_TRUE(bitmap.SaveBitmap(file, test.bitmap));
        const std::string bytes = m_folder.read("written.bmp");
        // For 10 x 10 pixels in 256 colours this is 10 * 12 + 54 + 4 * 256 = 1198 bytes.
        const int64_t size = test.bitmap.height() * test.rowLength + 54 + 4 * test.entries;
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), size);
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        // The header fields at their fixed places: file size at 2, start of the rows at 10,
        // horizontal resolution at 38. In the 1-bit case the rows start at 54 + 8 = 62.
        EXPECT_EQ(platform::ReadU32LE(data + 2), size);
        EXPECT_EQ(platform::ReadU32LE(data + 10), 54u + 4 * test.entries);
        EXPECT_EQ(platform::ReadI32LE(data + 38), 3780);

        bitmap.Open(file);
        ASSERT_TRUE(bitmap.IsOpen()) << bitmap.ErrorText();
        EXPECT_EQ(bitmap.Width(), test.bitmap.width());
        EXPECT_EQ(bitmap.Height(), test.bitmap.height());
        EXPECT_EQ(bitmap.BitCount(), test.bitCount);
        // The widget toolkit's own reader sees the same picture.
        const QImage read(QString::fromStdString(file));
        ASSERT_FALSE(read.isNull());
        for (int y = 0; y < test.bitmap.height(); ++y)
            for (int x = 0; x < test.bitmap.width(); ++x) {
                // pixel() resolves palette indexes to colours, so the comparison holds even if the
                // reader picks another image format than the one saved.
                const QRgb got = read.pixel(x, y);
                const QRgb expected = test.bitmap.pixel(x, y);
                ASSERT_NEAR(qRed(got), qRed(expected), test.tolerance) << x << ", " << y;
                ASSERT_NEAR(qGreen(got), qGreen(expected), test.tolerance) << x << ", " << y;
                ASSERT_NEAR(qBlue(got), qBlue(expected), test.tolerance) << x << ", " << y;
            }
    }
}

TEST_F(BmpTest, RowZeroIsTheBottomRowAndAFailedSaveKeepsTheOldFile) {
    const QImage bitmap = Filled(3, 4, QImage::Format_RGB888);
    TbmpWrite writer;
    writer.SetBitmap(bitmap);
    const auto bottom = writer.ReadRow(0);
    ASSERT_EQ(bottom.size(), 12u);
    // Row 0 is the image's last line, y = 3 of 4, with its bytes in the order blue, green, red.
    EXPECT_EQ(qRgb(bottom[2], bottom[1], bottom[0]), bitmap.pixel(0, 3));
    // Three pixels fill bytes 0 to 8; the remaining three pad the row to 12.
    EXPECT_EQ(bottom[9] | bottom[10] | bottom[11], 0) << "padding";
    // A row the bitmap lacks leaves the buffer as it was.
    const std::vector<uint8_t> before(bottom.begin(), bottom.end());
    // Valid rows are 0 to 3.
    const auto again = writer.ReadRow(9);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), again.begin()));

    const std::string kept = m_folder.write("kept.bmp", "old");
    TbmpWrite empty;
    // A null image has nothing to write, so the save has to fail before it touches the existing
    // file.
    empty.SetBitmap(QImage());
    EXPECT_FALSE(empty.SaveToFile(kept));
    EXPECT_EQ(m_folder.read("kept.bmp"), "old");
    // The folder in this path does not exist, and the save reports failure instead of creating it.
    EXPECT_FALSE(writer.SaveToFile(m_folder.file("missing/new.bmp")));
}

} // namespace
