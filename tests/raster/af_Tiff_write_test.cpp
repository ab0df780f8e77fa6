// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_Tiff.h"

#include "base/bbase.h"
#include "platform/DibRows.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <tiffio.h>

using af_Tiff::TreadTiff;
using af_Tiff::TwriteTiff;
using rasterfixtures::PatternColour;

namespace {

// Fills each pixel from PatternColour, so a test that reads the rows back can recompute the
// expected colour from x and y alone instead of keeping the bitmap.
QImage PatternBitmap(int width, int height) {
    QImage bitmap(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, PatternColour(x, y));
    return bitmap;
}

// The bitmap's row y from the top in its device-independent layout.
std::vector<uint8_t> DibRow(const QImage& bitmap, int bitCount, int y) {
    // The bitmap is first brought to the form for bitCount; the row length and the fetch below
    // both rely on that same depth.
    const QImage source = platform::DibSourceImage(bitmap, bitCount);
    std::vector<uint8_t> row(platform::DibRowLength(source.width(), bitCount));
    // Rows are fetched counting from the bottom, so y is turned over: in a bitmap of 20 rows, y =
    // 0 asks for row 19.
    platform::FetchDibRow(source, bitCount, source.height() - 1 - y, row.data());
    return row;
}

// Writes the bitmap row by row as the writer's callers do: rows in their device-independent
// layout, top row first. The rows handed in stay as they were.
bool WriteRows(TwriteTiff& writer, const std::string& file, const QImage& bitmap, int bitCount) {
    // Size and depth are plain fields of the writer and are set before Begin, which takes only the
    // file and a photometric.
    writer.width = bitmap.width();
    writer.height = bitmap.height();
    writer.bitCount = bitCount;
    // PHOTOMETRIC_RGB is passed whatever the depth. The tests of 1 and 8 bits still expect
    // min-is-black, min-is-white or a palette in the file, so the writer has to settle it from
    // depth and palette.
    if (!writer.Begin(file, PHOTOMETRIC_RGB))
        return false;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::vector<uint8_t> row = DibRow(bitmap, bitCount, y);
        // WriteLine gets a copy that it could change, and the comparison after the call shows a
        // reordering of channels done in the caller's buffer.
        std::vector<uint8_t> handedIn = row;
        if (!writer.WriteLine(handedIn, y))
            return false;
        EXPECT_EQ(handedIn, row) << "row " << y;
    }
    // Only Finish completes the file; the early returns above leave it uncalled.
    return writer.Finish();
}

// A failed run gives an empty text, so the searches for expected phrases fail in the calling test.
std::string TiffInfo(const std::string& file) {
    return rasterfixtures::Run(rasterfixtures::Tool("tiffinfo"), {file}).value_or("");
}

// GoogleTest builds a new fixture for each test, so each has its own folder and file names can
// recur between tests.
class TiffWriterTest : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
};

TEST_F(TiffWriterTest, ColourBitmapsBecomeLzwStripsOfEightRowsAt300Dpi) {
    REQUIRE_RASTER_TOOL("tiffinfo");
    // Neither size comes out even: 37 pixels take 111 bytes, not a multiple of four, and 20 rows
    // at 8 a strip leave a last strip of 4.
    const QImage bitmap = PatternBitmap(37, 20);
    TwriteTiff writer;
    const std::string file = m_folder.file("colour.tif");
    ASSERT_TRUE(WriteRows(writer, file, bitmap, 24)) << writer.ErrorText();

    const std::string info = TiffInfo(file);
    EXPECT_NE(info.find("Image Width: 37 Image Length: 20"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: RGB color"), std::string::npos) << info;

    TreadTiff reader;
    reader.Open(file);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_FALSE(reader.IsGeoTiff());
    for (int y = 0; y < 20; ++y) {
        const auto row = reader.ReadLine(y);
        ASSERT_EQ(row.size(), 37u * 3);
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]), PatternColour(x, y))
                << x << ", " << y;
    }
}

// The palette stands apart from the bitmap because rows carry only indices and the writer is told
// the colours through SetPalette. The photometric is the wording tiffinfo prints.
struct FormatCase {
    const char* label;
    QImage bitmap;
    int bitCount;
    std::vector<QRgb> palette;
    const char* photometric;
    bool colourMap;
};

// Makes a bitmap of indices that change along both axes, so swapped or shifted rows show up.
QImage Indexed(int bits, int width, int height) {
    QImage bitmap(width, height, bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    // QImage refuses an 8-bit index beyond its colour table, so the table has to be there before
    // setPixel. One-bit images get theirs from the caller.
    if (bits == 8) {
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey.push_back(qRgb(i, i, i));
        bitmap.setColorTable(grey);
    }
    // For indexed formats setPixel takes an index, not a colour: at 1 bit, pixel (2, 1) gets 3 % 2
    // = 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, static_cast<uint>((x + y) % (bits == 1 ? 2 : 256)));
    return bitmap;
}

TEST_F(TiffWriterTest, PixelFormatsGiveTheirPhotometricAndColourMap) {
    REQUIRE_RASTER_TOOL("tiffinfo");
    // Both one-bit bitmaps hold the same indices; only the order of their colours differs, and
    // that alone decides between min-is-black and min-is-white.
    QImage blackFirst = Indexed(1, 10, 4);
    blackFirst.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QImage whiteFirst = Indexed(1, 10, 4);
    whiteFirst.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    QImage grey(10, 4, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage palette = Indexed(8, 10, 4);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, 255 - i, i / 2));
    palette.setColorTable(table);
    const std::vector<QRgb> entries(table.begin(), table.end());
    const FormatCase cases[] = {
        {"1 bit, black first", blackFirst, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, "min-is-black", false},
        {"1 bit, white first", whiteFirst, 1, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, "min-is-white", false},
        {"8 bits without a palette", grey, 8, {}, "min-is-black", false},
        {"8 bits with a palette", palette, 8, entries, "palette color (RGB from colormap)", true},
    };
    // The cases share one file name, so from the second on the writer also replaces an existing
    // file.
    for (const FormatCase& test : cases) {
        SCOPED_TRACE(test.label);
        TwriteTiff writer;
        writer.SetPalette(test.palette);
        const std::string file = m_folder.file("format.tif");
        ASSERT_TRUE(WriteRows(writer, file, test.bitmap, test.bitCount)) << writer.ErrorText();
        const std::string info =
            rasterfixtures::Run(rasterfixtures::Tool("tiffinfo"), {"-c", file}).value_or("");
        EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + test.photometric),
                  std::string::npos)
            << info;
        EXPECT_EQ(info.find("Color Map:") != std::string::npos, test.colourMap) << info;
        // Read back: the same indices (or levels), and the palette's colours.
        TreadTiff reader;
        reader.Open(file);
        ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
        EXPECT_EQ(reader.BitsPerPixel(), test.bitCount);
        for (int y = 0; y < 4; ++y) {
            const auto row = reader.ReadLine(y);
            ASSERT_FALSE(row.empty());
            // The length compared is the reader's, so padding at the end of the device-independent
            // row does not count.
            EXPECT_EQ(std::memcmp(row.data(), DibRow(test.bitmap, test.bitCount, y).data(), row.size()), 0)
                << "row " << y;
        }
        if (test.colourMap) {
            // Entry 200 was made as 200, 255 - 200 = 55 and 200 / 2 = 100, and must survive the
            // way through the colour map unchanged.
            ASSERT_EQ(reader.Palette().size(), 256u);
            EXPECT_EQ(reader.Palette()[200], (af_Tiff::TiffPaletteEntry{200, 55, 100, 0}));
        }
    }
}

TEST_F(TiffWriterTest, SixteenAndThirtyTwoBitRowsAreWrittenAsColour) {
    const QImage bitmap = PatternBitmap(9, 5);
    for (const int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        TwriteTiff writer;
        const std::string file = m_folder.file("deep.tif");
        ASSERT_TRUE(WriteRows(writer, file, bitmap, bits)) << writer.ErrorText();
        TreadTiff reader;
        reader.Open(file);
        ASSERT_EQ(reader.BitsPerPixel(), 24);
        // Sixteen bits cannot hold eight bits a channel, so the expected colours come from the
        // bitmap after its reduction to that depth, not from PatternColour.
        const QImage expected = platform::DibSourceImage(bitmap, bits).convertToFormat(QImage::Format_RGB32);
        const auto row = reader.ReadLine(2);
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]), expected.pixel(x, 2) | 0xFF000000)
                << x;
    }
}

TEST_F(TiffWriterTest, AnUnfinishedOrFailedWriteKeepsTheOldFile) {
    const std::string file = m_folder.write("kept.tif", "the old picture");
    TwriteTiff writer;
    writer.width = 10;
    writer.height = 3;
    writer.bitCount = 8;
    ASSERT_TRUE(writer.Begin(file, PHOTOMETRIC_MINISBLACK));
    const std::vector<uint8_t> row(10, 9);
    EXPECT_TRUE(writer.WriteLine(row, 0));
    // Ten pixels of 8 bits need 10 bytes. The refused row also makes Finish fail, and the old file
    // must outlast both.
    EXPECT_FALSE(writer.WriteLine(std::vector<uint8_t>(4), 1)) << "a short row";
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(m_folder.read("kept.tif"), "the old picture");

    // Here no call to WriteLine fails; Finish itself has to notice that 3 - 1 = 2 rows are
    // missing.
    TwriteTiff missingRows;
    missingRows.width = 10;
    missingRows.height = 3;
    missingRows.bitCount = 8;
    ASSERT_TRUE(missingRows.Begin(file, PHOTOMETRIC_MINISBLACK));
    EXPECT_TRUE(missingRows.WriteLine(row, 0));
    EXPECT_FALSE(missingRows.Finish());
    EXPECT_NE(missingRows.ErrorText().find("2 rows were not written"), std::string::npos);
    EXPECT_EQ(m_folder.read("kept.tif"), "the old picture");

    // Both remaining writers fail in Begin, before any row is handed over, and the second must not
    // leave even an empty file behind.
    TwriteTiff noFolder;
    EXPECT_FALSE(noFolder.Begin(m_folder.file("missing/new.tif"), PHOTOMETRIC_RGB));
    TwriteTiff badDepth;
    badDepth.bitCount = 2;
    EXPECT_FALSE(badDepth.Begin(m_folder.file("new.tif"), PHOTOMETRIC_RGB));
    EXPECT_FALSE(FileIsThere(m_folder.file("new.tif")));
}

} // namespace
