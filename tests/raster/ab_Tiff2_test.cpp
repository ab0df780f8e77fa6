// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Tiff2.h"

#include "base/bbase.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using rasterfixtures::PatternColour;

namespace {

// Round trips bitmaps through the TIFF writer and reader: pictures are saved into the fixture's
// temporary folder, opened again, and checked for size, depth, position, palette and pixel bytes.
// One reader object is reopened on file after file, so its state has to follow the file opened
// last. The last test opens one deep image with both readers to show which of them decodes data
// while opening.
class TiffFrontTest : public rasterfixtures::InTempFolderTest {};

TEST_F(TiffFrontTest, CompressionsHaveTheirNames) {
    const std::pair<int, const char*> names[] = {
        {1, "uncompressed"}, {2, "CCITT group 3"}, {3, "Facsimile compatible CCITT group 3"},
        {5, "LZW"},          {32773, "PackBits"},  {4, "Facsimile compatible CCITT group 4"},
        {8, "compressed"},   {7, "compressed"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(af_Tiff::CompressionName(code), name) << code;
}

TEST_F(TiffFrontTest, SavedBitmapsOpenWithTheirSizeAndPosition) {
    QImage bitmap(50, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            bitmap.setPixel(x, y, PatternColour(x, y));
    ab_Tiff2::TwriteTiff writer;
    const std::string plain = m_folder.file("plain.tif");
    ASSERT_TRUE(writer.SaveBitmap(plain, bitmap)) << writer.ErrorText();
    const std::string placed = m_folder.file("placed.tif");
    ab_Tiff2::TwriteTiff geoWriter;
    // The position goes in as pixel size, lower y, left x: 180000 comes back from LowerY and
    // 420000 from LeftX.
    ASSERT_TRUE(geoWriter.SaveGeoBitmap(placed, bitmap, 0.25, 180000, 420000)) << geoWriter.ErrorText();

    ab_Tiff2::TreadTiff reader;
    reader.Open(plain);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_EQ(reader.Width(), 50);
    EXPECT_EQ(reader.Height(), 20);
    EXPECT_EQ(reader.BitsPerPixel(), 24);
    EXPECT_EQ(reader.CompressionName(), "LZW");
    EXPECT_EQ(reader.Resolution(), 300);
    EXPECT_EQ(reader.RowBuffer().BitCount, 24);
    EXPECT_EQ(reader.RowBuffer().Header.info.width, 50);
    EXPECT_EQ(reader.RowBuffer().Header.info.height, 20);
    EXPECT_EQ(reader.RowBuffer().Header.info.xPixelsPerMetre, 3000);
    EXPECT_FALSE(reader.IsGeoTiff());
    const auto row = reader.ReadLine(7);
    // Rows are packed blue, green, red, so pixel 31 starts at byte 93 and its red is byte 95.
    EXPECT_EQ(qRgb(row[3 * 31 + 2], row[3 * 31 + 1], row[3 * 31]), PatternColour(31, 7));

    reader.Open(placed);
    ASSERT_TRUE(reader.IsGeoTiff());
    EXPECT_DOUBLE_EQ(reader.LeftX(), 420000);
    EXPECT_DOUBLE_EQ(reader.LowerY(), 180000);
    EXPECT_DOUBLE_EQ(reader.UpperY(), 180000 + 20 * 0.25);
    EXPECT_DOUBLE_EQ(reader.PixelSize(), 0.25);

    // A palette bitmap's colours reach the row buffer as blue, green, red.
    QImage indexed(8, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Entry 200 is red 200, green 10, blue 255 - 200 = 55; the three values differ, so swapped
    // channels would show.
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, 10, 255 - i));
    indexed.setColorTable(table);
    indexed.fill(200);
    ab_Tiff2::TwriteTiff paletteWriter;
    ASSERT_TRUE(paletteWriter.SaveBitmap(m_folder.file("palette.tif"), indexed));
    reader.Open(m_folder.file("palette.tif"));
    EXPECT_EQ(reader.RowBuffer().BitCount, 8);
    const TpaletteEntry entry = reader.RowBuffer().Header.palette[200];
    EXPECT_EQ(entry.blue, 55);
    EXPECT_EQ(entry.green, 10);
    EXPECT_EQ(entry.red, 200);
    // The row holds the palette index itself, not a colour looked up from it.
    EXPECT_EQ(reader.ReadLine(1)[7], 200);
}

TEST_F(TiffFrontTest, OpeningDoesNotMeasureSixteenBitImages) {
    rasterfixtures::TiffSpec spec;
    spec.width = 30;
    spec.height = 30;
    spec.bits = 16;
    spec.samples = 3;
    spec.sample = [](int x, int y, int) -> uint32_t { return static_cast<uint32_t>(x * y); };
    const std::string file = m_folder.file("deep.tif");
    ASSERT_TRUE(rasterfixtures::WriteTiff(file, spec));
    ab_Tiff2::TreadTiff front;
    front.Open(file);
    // 48 bits are 3 samples of 16, while the row buffer is laid out at 8 bits a channel.
    EXPECT_EQ(front.BitsPerPixel(), 48);
    EXPECT_EQ(front.RowBuffer().BitCount, 24);
    EXPECT_EQ(front.BlocksDecoded(), 0);
    // The reader of the raster reader front measures at once.
    af_Tiff::TreadTiff rows;
    rows.Open(file);
    EXPECT_GT(rows.BlocksDecoded(), 0);
    // The largest sample in the image is 29 * 29 = 841 at its last corner, so 812 pins a search
    // that does not take in that pixel.
    EXPECT_EQ(rows.MaxSampleValue(), 29 * 28) << "x 29 is searched in its first two samples";
}

} // namespace
