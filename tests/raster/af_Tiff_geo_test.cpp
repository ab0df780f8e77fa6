// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/af_Tiff.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <tiffio.h>

using af_Tiff::TgeoTiff;
using af_Tiff::TreadTiff;
using af_Tiff::TwriteTiff;

namespace {

class GeoTiffTest : public ::testing::Test {
protected:
    // An 8-bit grey image of 40 x 30 written by the writer with the given position.
    std::string Written(const std::string& name, double pixelSize, double leftX, double topY) {
        TwriteTiff writer;
        writer.width = 40;
        writer.height = 30;
        writer.bitCount = 8;
        writer.pixelSize = pixelSize;
        writer.leftX = leftX;
        writer.topY = topY;
        const std::string file = m_folder.file(name);
        EXPECT_TRUE(writer.Begin(file, PHOTOMETRIC_MINISBLACK));
        const std::vector<uint8_t> row(40, 100);
        for (int y = 0; y < 30; ++y)
            EXPECT_TRUE(writer.WriteLine(row, y));
        EXPECT_TRUE(writer.Finish()) << writer.ErrorText();
        return file;
    }

    // The same image written without a position.
    std::string Plain(const std::string& name) { return Written(name, 1, 0, 0); }

    static int FirstDirectoryEntries(const std::string& file) {
        TIFFSetWarningHandler(nullptr);
        TIFF* tif = TIFFOpen(file.c_str(), "r");
        if (tif == nullptr)
            return -1;
        TIFFClose(tif);
        const std::string bytes = platform::ReadWholeFile(file).value_or("");
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        return platform::ReadU16LE(data + platform::ReadU32LE(data + 4));
    }

    testsupport::TempFolder m_folder;
};

TEST_F(GeoTiffTest, APositionOfPixelSizeOneAtTheOriginWritesNoTags) {
    const std::string file = Plain("plain.tif");
    TgeoTiff geo;
    double pixelSize = 0, topY = 9, leftX = 9;
    EXPECT_FALSE(geo.ReadTags(file, pixelSize, topY, leftX));
    EXPECT_EQ(pixelSize, 1);
    EXPECT_EQ(topY, 0);
    EXPECT_EQ(leftX, 0);
    TreadTiff reader;
    reader.Open(file);
    EXPECT_FALSE(reader.IsGeoTiff());
    // Without a position the extent is the pixel extent.
    EXPECT_EQ(reader.LeftX(), 0);
    EXPECT_EQ(reader.LowerY(), 0);
    EXPECT_EQ(reader.RightX(), 40);
    EXPECT_EQ(reader.UpperY(), 30);
}

TEST_F(GeoTiffTest, AWrittenPositionIsReadBackHereAndByOutsideReaders) {
    REQUIRE_RASTER_TOOL("gdalinfo");
    REQUIRE_RASTER_TOOL("tiffdump");
    const std::string plain = Plain("plain.tif");
    const std::string file = Written("placed.tif", 2, 1000, 5000);
    // The writer appends one directory: the image's own entries and the three position tags.
    const int64_t plainSize = static_cast<int64_t>(platform::StatPath(plain).size);
    EXPECT_EQ(static_cast<int64_t>(platform::StatPath(file).size),
              plainSize + plainSize % 2 + TgeoTiff::AppendedBytes(FirstDirectoryEntries(plain)));
    EXPECT_EQ(FirstDirectoryEntries(file), FirstDirectoryEntries(plain) + 3);

    TreadTiff reader;
    reader.Open(file);
    ASSERT_TRUE(reader.IsOpen()) << reader.ErrorText();
    EXPECT_TRUE(reader.IsGeoTiff());
    EXPECT_DOUBLE_EQ(reader.PixelSize(), 2);
    EXPECT_DOUBLE_EQ(reader.LeftX(), 1000);
    EXPECT_DOUBLE_EQ(reader.UpperY(), 5000);
    EXPECT_DOUBLE_EQ(reader.RightX(), 1000 + 2 * 40);
    EXPECT_DOUBLE_EQ(reader.LowerY(), 5000 - 2 * 30);
    EXPECT_EQ(reader.ReadLine(29)[39], 100) << "the image is whole";

    // tiffdump lists the tags in the first directory; GDAL places the image by them.
    const std::string dump = rasterfixtures::Run(rasterfixtures::Tool("tiffdump"), {file}).value_or("");
    const size_t first = dump.find("Directory 0:");
    ASSERT_NE(first, std::string::npos) << dump;
    EXPECT_NE(dump.find("33550 (0x830e) DOUBLE (12) 3<2 2 2>", first), std::string::npos) << dump;
    EXPECT_NE(dump.find("33922 (0x8482) DOUBLE (12) 6<0 0 0 1000 5000 0>", first), std::string::npos) << dump;
    EXPECT_NE(dump.find("34735 (0x87af) SHORT (3) 12<"), std::string::npos) << dump;
    const std::string info = rasterfixtures::Run(rasterfixtures::Tool("gdalinfo"), {file}).value_or("");
    EXPECT_NE(info.find("Origin = (1000.000000000000000,5000.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (2.000000000000000,-2.000000000000000)"), std::string::npos) << info;
}

// A position in a directory of its own after the image's, as older files of this program carry
// it: 102 bytes at the end, the last directory's link pointed at them.
void AppendSeparateDirectory(const std::string& file, double pixelSize, double leftX, double topY) {
    std::string bytes = platform::ReadWholeFile(file).value_or("");
    const auto place = static_cast<uint32_t>(bytes.size());
    platform::ByteWriter out;
    out.U16(2);
    out.U16(33550);
    out.U16(12);
    out.U32(3);
    out.U32(place + 30);
    out.U16(33922);
    out.U16(12);
    out.U32(6);
    out.U32(place + 54);
    out.U32(0);
    for (int i = 0; i < 3; ++i)
        out.F64(pixelSize);
    for (const double value : {0.0, 0.0, 0.0, leftX, topY, 0.0})
        out.F64(value);
    ASSERT_EQ(out.Size(), 102u);
    uint8_t link[4];
    platform::WriteU32LE(link, place);
    bytes.replace(rasterfixtures::FirstDirectoryLink(bytes), 4, reinterpret_cast<const char*>(link), 4);
    bytes.append(out.Bytes().begin(), out.Bytes().end());
    ASSERT_TRUE(platform::ReplaceFileContent(file, bytes));
}

TEST_F(GeoTiffTest, APositionInADirectoryOfItsOwnIsFoundByTheWalk) {
    const std::string file = Plain("older.tif");
    AppendSeparateDirectory(file, 0.5, -250.5, 7000.25);
    TgeoTiff geo;
    double pixelSize = 0, topY = 0, leftX = 0;
    ASSERT_TRUE(geo.ReadTags(file, pixelSize, topY, leftX));
    EXPECT_DOUBLE_EQ(pixelSize, 0.5);
    EXPECT_DOUBLE_EQ(leftX, -250.5);
    EXPECT_DOUBLE_EQ(topY, 7000.25);
    // Writing a position again puts it into the image's directory, which the walk meets first.
    ASSERT_TRUE(geo.AppendTags(file, 10, 20, 3)) << geo.ErrorText();
    ASSERT_TRUE(geo.ReadTags(file, pixelSize, topY, leftX));
    EXPECT_DOUBLE_EQ(pixelSize, 3);
    EXPECT_DOUBLE_EQ(leftX, 20);
    EXPECT_DOUBLE_EQ(topY, 10);
}

TEST_F(GeoTiffTest, TiePointsOffTheCornerAndBigEndianFilesAreRead) {
    REQUIRE_RASTER_TOOL("tiffcp");
    const std::string file = Written("placed.tif", 2, 1000, 5000);
    const std::string swapped = m_folder.file("swapped.tif");
    // tiffcp drops tags it does not know, so the position is given again to the big-endian copy.
    ASSERT_TRUE(rasterfixtures::Run(rasterfixtures::Tool("tiffcp"), {"-B", file, swapped}).has_value());
    TgeoTiff geo;
    ASSERT_TRUE(geo.AppendTags(swapped, 5000, 1000, 2)) << geo.ErrorText();
    double pixelSize = 0, topY = 0, leftX = 0;
    ASSERT_TRUE(geo.ReadTags(swapped, pixelSize, topY, leftX));
    EXPECT_DOUBLE_EQ(pixelSize, 2);
    EXPECT_DOUBLE_EQ(leftX, 1000);
    EXPECT_DOUBLE_EQ(topY, 5000);
    TreadTiff reader;
    reader.Open(swapped);
    EXPECT_EQ(reader.ReadLine(0)[0], 100) << "the big-endian copy still reads";

    // A tie point at pixel (10, 4): left x = X - 10 x size, top y = Y + 4 x size.
    std::string bytes = platform::ReadWholeFile(file).value_or("");
    const size_t at = bytes.size() - 48 - 24; // the tie point, then the key directory, end the file
    uint8_t value[8];
    platform::WriteF64LE(value, 10);
    bytes.replace(at, 8, reinterpret_cast<const char*>(value), 8);
    platform::WriteF64LE(value, 4);
    bytes.replace(at + 8, 8, reinterpret_cast<const char*>(value), 8);
    ASSERT_TRUE(platform::ReplaceFileContent(file, bytes));
    ASSERT_TRUE(geo.ReadTags(file, pixelSize, topY, leftX));
    EXPECT_DOUBLE_EQ(leftX, 1000 - 10 * 2);
    EXPECT_DOUBLE_EQ(topY, 5000 + 4 * 2);
}

TEST_F(GeoTiffTest, BrokenChainsEndTheWalk) {
    const std::string file = Plain("loop.tif");
    std::string bytes = platform::ReadWholeFile(file).value_or("");
    // The directory's link points back at itself.
    uint8_t link[4];
    platform::WriteU32LE(link, platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 4));
    bytes.replace(rasterfixtures::FirstDirectoryLink(bytes), 4, reinterpret_cast<const char*>(link), 4);
    ASSERT_TRUE(platform::ReplaceFileContent(file, bytes));
    TgeoTiff geo;
    double pixelSize = 0, topY = 0, leftX = 0;
    EXPECT_FALSE(geo.ReadTags(file, pixelSize, topY, leftX));
    // Directories past the end, files that are no TIFF, and BigTIFF headers.
    for (const std::string& broken :
         {std::string("II*\0\xF0\xFF\0\0", 8), std::string("MM\0*\0\0\0\x08\0\x40", 10), std::string("hello"),
          std::string("II+\0\x08\0\0\0\0\0\0\0", 12)}) {
        const std::string name = m_folder.write("broken.tif", broken);
        EXPECT_FALSE(geo.ReadTags(name, pixelSize, topY, leftX));
        EXPECT_FALSE(geo.AppendTags(name, 1, 2, 3));
    }
}

} // namespace
