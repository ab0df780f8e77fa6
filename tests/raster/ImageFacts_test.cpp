// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageFacts.h"

#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "raster/ab_BMP.h"
#include "raster/ab_jpeg.h"
#include "tests/raster/DoqFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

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
    deep.bits = 16;
    deep.sample = [](int, int, int) -> uint32_t { return 7; };
    ASSERT_TRUE(rasterfixtures::WriteTiff(folder.file("deep.tif"), deep));
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(folder.file("colour.tiff"), 20, 3));
    folder.write("scan.rdc",
                 "data type   : rgb24\r\nfile type   : binary\r\ncolumns     : 6\r\nrows        : 2\r\n");
    folder.write("scan.rst", std::string(36, '\0'));
    doqfixture::Spec grey;
    grey.blackAndWhite = true;
    doqfixture::Write(folder.file("quad.doq"), grey);

    struct Case {
        const char* name;
        int32_t kind, width, height, bits;
    };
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
    const uint32_t directory = platform::ReadU32LE(data + 4);
    for (int i = 0; i < platform::ReadU16LE(data + directory); ++i)
        if (platform::ReadU16LE(data + directory + 2 + 12 * i) == 259)
            platform::WriteU16LE(data + directory + 2 + 12 * i + 8, 60000);
    EXPECT_FALSE(TiffCompressionSupported(folder.write("odd.tif", bytes)));
    EXPECT_TRUE(TiffCompressionSupported(folder.write("text.tif", "not a tiff")));
    EXPECT_TRUE(TiffCompressionSupported(folder.file("missing.tif")));
}

} // namespace
