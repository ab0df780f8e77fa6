// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageFacts.h"

#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"
#include "raster/ab_jpeg.h"
#include "raster/nbRead.h"
#include "tests/raster/DoqFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Checks what can be learned from an image file by name: its kind, size, bit depth, whether its
// compression can be decoded, and the ground it covers. Each test fills a temporary folder with
// small images, then compares the answers with known values, mostly through a table of cases.
// Outputs start at -1, so a value the code leaves alone can be told from one it sets. The extent
// test also reads the global `ImageCalibrationSource`, which belongs to the latest call and must
// be checked before the next one.
TEST(ImageFactsTest, KindSizeAndDepthComeFromTheHeaders) {
    testsupport::TempFolder folder;
    ab_BMP::Tbmp bitmap;
    QImage indexed(12, 7, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    ASSERT_TRUE(bitmap.SaveBitmap(folder.file("indexed.bmp"), indexed));
    ab_jpeg::Tjpeg jpeg;
    ASSERT_TRUE(jpeg.SaveBitmap(folder.file("photo.jpg"), QImage(33, 5, QImage::Format_RGB32)));
    rasterfixtures::TiffSpec deep;
    deep.width = 9;
    deep.height = 4;
    // The bits are per sample, while the table expects bits per pixel: three samples of 16 make
    // 48.
    deep.bits = 16;
    deep.sample = [](int, int, int) -> uint32_t { return 7; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(folder.file("deep.tif"), deep));
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(folder.file("colour.tiff"), 20, 3));
    folder.write("scan.rdc",
                 "data type   : rgb24\r\nfile type   : binary\r\ncolumns     : 6\r\nrows        : 2\r\n");
    // 6 columns by 2 rows of 3 bytes make 36 bytes; the size itself stands in the documentation
    // file beside the image.
    folder.write("scan.rst", std::string(36, '\0'));
    doqfixture::Spec grey;
    grey.blackAndWhite = true;
    doqfixture::Write(folder.file("quad.doq"), grey);

    struct Case {
        const char* name;
        int32_t kind, width, height, bits;
    };
    // The kind comes from the extension, so files that do not exist still have one, while their
    // size and depth stay at -1.
    const Case cases[] = {
        {"indexed.bmp", FileTypeBitmap, 12, 7, 8},
        {"photo.jpg", FileTypeJpeg, 33, 5, 24},
        {"deep.tif", FileTypeTiff, 9, 4, 48},
        {"colour.tiff", FileTypeTiff, 20, 3, 24},
        {"missing.bmp", FileTypeBitmap, -1, -1, -1},
        {"terrain.rst", FileTypeIdrisiRaster, -1, -1, -1},
        {"scan.rst", FileTypeIdrisiRaster, 6, 2, 24},
        {"quad.doq", FileTypeOrthoquad, grey.width, grey.height, 8},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        int32_t width = -1, height = -1, bits = -1;
        EXPECT_EQ(ImageSizeAndKind(folder.file(test.name), width, height, bits), test.kind);
        EXPECT_EQ(width, test.width);
        EXPECT_EQ(height, test.height);
        EXPECT_EQ(bits, test.bits);
        // The depth alone is 0 for an unreadable file, where the call above leaves -1.
        EXPECT_EQ(ImageBitDepth(folder.file(test.name)), std::max(test.bits, 0));
    }
}

TEST(ImageFactsTest, OnlyTiffsOfAnUndecodableCompressionAreRefused) {
    testsupport::TempFolder folder;
    const std::string file = folder.file("image.tif");
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(file, 4, 4));
    EXPECT_TRUE(TiffCompressionSupported(file));
    std::string bytes = folder.read("image.tif");
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory. They are read low byte
    // first, so the fixture must write that byte order.
    const uint32_t directory = platform::ReadU32LE(data + 4);
    // A directory is a 2-byte count followed by 12-byte entries, with the tag first and the value
    // at byte 8. The third entry thus starts at 26 and its value at 34. Tag 259 is the
    // compression.
    for (int i = 0; i < platform::ReadU16LE(data + directory); ++i)
        if (platform::ReadU16LE(data + directory + 2 + 12 * i) == 259)
            platform::WriteU16LE(data + directory + 2 + 12 * i + 8, 60000);
    EXPECT_FALSE(TiffCompressionSupported(folder.write("odd.tif", bytes)));
    // A file that is no TIFF, or is not there, is not refused: this check rejects only a
    // compression it has read and cannot decode.
    EXPECT_TRUE(TiffCompressionSupported(folder.write("text.tif", "not a tiff")));
    EXPECT_TRUE(TiffCompressionSupported(folder.file("missing.tif")));
}

TEST(ImageFactsTest, TheExtentComesFromCalibrationThenTileNameThenHeader) {
    testsupport::TempFolder folder;
    // Placed by a world file at 2 metres a pixel.
    TbmRead writer;
    // 10 pixels across 20 m agree with the 2 m pixel size.
    ASSERT_TRUE(writer.SaveBitmap(QImage(10, 5, QImage::Format_RGB32), folder.file("placed.bmp"), 100, 200, 120,
                                  210, 2.0, TbmRead::SaveWorldFile));
    // A bitmap named as a 1 km tile takes the tile whatever its shape.
    ab_BMP::Tbmp bitmap;
    ASSERT_TRUE(bitmap.SaveBitmap(folder.file("SU1234.bmp"), QImage(10, 5, QImage::Format_RGB32)));
    // Idrisi images named as tiles: the square one takes the tile, the other its documentation.
    const std::string doc = "data type   : byte\r\nfile type   : binary\r\nmin. X      : 5\r\n"
                            "max. X      : 25\r\nmin. Y      : 7\r\nmax. Y      : 17\r\n";
    // Both documents give the same extent, 20 by 10 m, so only the shape decides: 10 by 10 pixels
    // fit a square tile, 10 by 5 do not.
    folder.write("SU1234.rdc", doc + "columns     : 10\r\nrows        : 10\r\n");
    folder.write("SU1234.rst", std::string(100, '\0'));
    folder.write("SU4321.rdc", doc + "columns     : 10\r\nrows        : 5\r\n");
    folder.write("SU4321.rst", std::string(50, '\0'));
    // A plain picture: its pixels.
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(folder.file("plain.tif"), 8, 4));

    struct Case {
        const char* name;
        double xmin, ymin, xmax, ymax, metresPerPixel;
        int32_t source;
    };
    // The last number is the extent's width over the pixel width: 1000 / 10 = 100 for the tiles,
    // 20 / 10 = 2 for the documented image, and 8 / 8 = 1 for the plain one.
    const Case cases[] = {
        {"placed.bmp", 100, 200, 120, 210, 2, CalibrationWorldFile},
        {"SU1234.bmp", 412000, 134000, 413000, 135000, 100, CalibrationTileName},
        {"SU1234.rst", 412000, 134000, 413000, 135000, 100, CalibrationTileName},
        {"SU4321.rst", 5, 7, 25, 17, 2, CalibrationHeader},
        {"plain.tif", 0, 0, 8, 4, 1, CalibrationNone},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        double xmin = -1, ymin = -1, xmax = -1, ymax = -1;
        EXPECT_DOUBLE_EQ(ImageExtent(folder.file(test.name), xmin, ymin, xmax, ymax), test.metresPerPixel);
        EXPECT_DOUBLE_EQ(xmin, test.xmin);
        EXPECT_DOUBLE_EQ(ymin, test.ymin);
        EXPECT_DOUBLE_EQ(xmax, test.xmax);
        EXPECT_DOUBLE_EQ(ymax, test.ymax);
        EXPECT_EQ(ImageCalibrationSource, test.source);
    }
    double xmin = -1, ymin = -1, xmax = -1, ymax = -1;
    // A missing image returns 0 and leaves the edges untouched.
    EXPECT_EQ(ImageExtent(folder.file("missing.bmp"), xmin, ymin, xmax, ymax), 0);
    EXPECT_EQ(xmin, -1);
    // True for the Idrisi image with a documented extent, false for the plain TIFF, although
    // `ImageExtent` fills in edges for both.
    EXPECT_TRUE(ImageExtentViaReader(folder.file("SU4321.rst")));
    EXPECT_FALSE(ImageExtentViaReader(folder.file("plain.tif")));
}

} // namespace
