// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapUtilities.h"

#include "base/nTypes.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"

#include <QDialog>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace rasterfixtures;

// Covers the bitmap utilities from the codes that select them to the files they write. Tables
// check which file types a code offers, which code is acted on afterwards and which operation a
// target type maps to. The operations then run on small patterned images in a temporary folder,
// and the results are read back by GDAL, by Qt and by the program's own extent reader. Refused
// images and cancelled questions are covered as well.
TEST(BitmapUtilityCodes, FileTypesAndTheCodeActedOn) {
    struct Row {
        int32_t code;
        const char* types;
        int32_t after;
    };
    const Row rows[] = {
        {1, "*.bmp,*.tif,*.jpg", 1},
        {100, "*.bmp", 100},
        {101, "*.tif", 101},
        {104, "*.ecw", 104},
        {200, "*.bmp", 0},
        {203, "*.rst,*.img", 0},
        {299, "*.bmp,*.tif,*.jpg,*.rst,*.doq", 0},
        {302, "*.jpg", 9},
        {305, "doq,nes,ses,sws,nws", 9},
        {399, "*.bmp,*.tif,*.jpg,*.rst,*.doq", 9},
        {3, "*.bmp,*.tif,*.jpg,*.rst,*.doq", 3},
        {11, "*.bmp,*.tif,*.jpg,*.rst,*.doq", 11},
        {400, "*.bmp,*.tif,*.jpg,*.rst,*.doq", 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(UtilityFileTypes(row.code), row.types);
        EXPECT_EQ(UtilityCodeAfterChoice(row.code), row.after);
    }
}

// The source's own type is left out of the list, and the flag adds ECW and JPEG 2000, as the JPEG
// row shows. An ECW source gets the three plain types even with the flag set.
TEST(BitmapUtilityCodes, ConversionTargetsLeaveOutTheSourceKind) {
    EXPECT_EQ(ConversionTargetTypes(FileTypeBitmap, false), "*.tif,*.jpg,*.rst");
    EXPECT_EQ(ConversionTargetTypes(FileTypeTiff, false), "*.bmp,*.jpg,*.rst");
    EXPECT_EQ(ConversionTargetTypes(FileTypeJpeg, true), "*.bmp,*.tif,*.rst,*.ecw,*.jp2");
    EXPECT_EQ(ConversionTargetTypes(FileTypeIdrisiRaster, false), "*.bmp,*.tif,*.jpg");
    EXPECT_EQ(ConversionTargetTypes(FileTypeEcw, true), "*.bmp,*.tif,*.jpg");
    EXPECT_EQ(ConversionOperation(FileTypeBitmap), 20);
    EXPECT_EQ(ConversionOperation(FileTypeTiff), 21);
    EXPECT_EQ(ConversionOperation(FileTypeJpeg), 22);
    EXPECT_EQ(ConversionOperation(FileTypeIdrisiRaster), 23);
    EXPECT_EQ(ConversionOperation(FileTypeJpeg2000), 23);
}

class BitmapOperationTest : public InTempFolderTest {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        InTempFolderTest::SetUp();
        // Recorded messages outlive a single test, so they are cleared to keep those of an earlier
        // one out.
        platform::ClearRecordedMessages();
    }
    // A 24-bit BMP of the pattern.
    std::string PatternBmp(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, PatternColour(x, y));
        const std::string path = m_folder.file(name);
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a string.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    struct Extent {
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0, metresPerPixel = 0;
        int32_t source = 0;
    };
    // ImageExtent leaves the origin of the calibration in a global, so it is copied right after
    // the call, before another image is read.
    static Extent ExtentOf(const std::string& image) {
        Extent extent;
        extent.metresPerPixel = ImageExtent(image, extent.xmin, extent.ymin, extent.xmax, extent.ymax);
        extent.source = ImageCalibrationSource;
        return extent;
    }
};

TEST_F(BitmapOperationTest, SixteenBitImagesAreRefused) {
    // A 2 x 2 bitmap of 16-bit 5-5-5 pixels (rows of 4 bytes need no padding).
    std::string bytes = "BM";
    // BMP headers are little endian, so the lowest byte goes first whatever machine runs the test.
    const auto put32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&bytes](uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    // The file size: 54 bytes of headers and two rows of 4 bytes.
    put32(54 + 8);
    put32(0);
    // The pixels start after the 14 byte file header and the 40 byte info header.
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    // The bit depth, which is what the refusal is about; the rest of the header is valid.
    put16(16);
    // Six zero fields of 4 bytes complete the 40 byte info header: 16 written so far and 24 here.
    // Zero in the first of them means uncompressed.
    for (int i = 0; i < 6; ++i)
        put32(0);
    bytes += std::string(8, '\x7f');
    const std::string deep = m_folder.write("deep.bmp", bytes);
    EXPECT_EQ(ImageRefusal(deep), "16 bit bitmaps not supported");
    // An accepted image gives an empty text, so the refusal text doubles as the yes or no answer.
    EXPECT_EQ(ImageRefusal(PatternBmp("plain.bmp", 4, 3)), "");
    EXPECT_EQ(ImageRefusal(m_folder.file("missing.bmp")),
              m_folder.file("missing.bmp") + " could not be read");
}

// Every source kind converted to every other with each calibration option, read back by GDAL
// (pixels whole; world files and GeoTIFF tags placed) and by our own calibration reader.
TEST_F(BitmapOperationTest, ConversionMatrixKeepsPixelsAndPlacesTheTarget) {
    REQUIRE_RASTER_TOOL("gdal_translate");
    REQUIRE_RASTER_TOOL("gdalinfo");
    constexpr int kWidth = 40, kHeight = 30;
    constexpr double kLeft = 1000, kBottom = 2000, kPixel = 2;
    const std::string sources[] = {"bmp", "tif", "jpg"};
    const std::string targets[] = {"bmp", "tif", "jpg"};
    for (const std::string& from : sources) {
        for (const std::string& to : targets) {
            if (from == to)
                continue;
            // Option 0 writes no calibration, 1 the trailer, 2 a world file and 3 GeoTIFF tags.
            // The last applies to TIFF targets, so six pairs of types give 6 x 3 + 2 = 20 cases.
            for (int option = 0; option <= 3; ++option) {
                if (option == 3 && to != "tif")
                    continue;
                const std::string label = from + " to " + to + " option " + std::to_string(option);
                SCOPED_TRACE(label);
                const std::string folder = m_folder.path() + label + "/";
                // Each case gets its own folder, so a world file left by one cannot place the
                // target of another.
                std::filesystem::create_directories(folder);
                const std::string source = folder + "source." + from;
                const std::string bmp = PatternBmp(label + ".bmp", kWidth, kHeight);
                if (from == "bmp")
                    std::filesystem::copy_file(bmp, source);
                else if (from == "tif")
                    ASSERT_TRUE(WritePatternTiff(source, kWidth, kHeight));
                else
                    ASSERT_TRUE(
                        QImage(QString::fromStdString(bmp)).save(QString::fromStdString(source), "JPG"));
                // The source is calibrated in each case, also for option 0, so a target without
                // calibration shows that the option was obeyed. The top is 2000 + 30 x 2 = 2060.
                ASSERT_TRUE(WriteWorldFile(source, kLeft, kBottom, 0, kBottom + kHeight * kPixel, kPixel));
                const std::string target = folder + "target." + to;
                ASSERT_EQ(BitmapOperation(source, target, ConversionOperation(FileTypeOf(target)), option),
                          TbitmapResult::Written);
                const std::optional<Pnm> pixels = GdalPixels(target, folder + "pixels.pnm");
                ASSERT_TRUE(pixels.has_value());
                EXPECT_EQ(pixels->width, kWidth);
                EXPECT_EQ(pixels->height, kHeight);
                // JPEG is lossy, so exact colours are compared when neither end is a JPEG; the
                // size is checked for all pairs.
                if (from != "jpg" && to != "jpg") {
                    const QRgb expected = PatternColour(7, 5);
                    EXPECT_EQ(pixels->Pixel(7, 5)[0], qRed(expected));
                    EXPECT_EQ(pixels->Pixel(7, 5)[2], qBlue(expected));
                }
                const Extent placed = ExtentOf(target);
                if (option == 0) {
                    EXPECT_EQ(placed.source, CalibrationNone);
                    EXPECT_FALSE(WorldFileExists(target));
                    // Without a calibration there is no placement to compare, so the remaining
                    // checks are skipped.
                    continue;
                }
                EXPECT_NEAR(placed.xmin, kLeft, 1e-6);
                EXPECT_NEAR(placed.ymin, kBottom, 1e-6);
                EXPECT_NEAR(placed.metresPerPixel, kPixel, 1e-9);
                if (option == 1)
                    EXPECT_EQ(placed.source, CalibrationTrailer);
                if (option == 2) {
                    EXPECT_EQ(placed.source, CalibrationWorldFile);
                    const std::string worldFile = WorldFileName(target);
                    // The extension of the world file follows the image type, and other programs
                    // find the file by that name.
                    EXPECT_EQ(worldFile.substr(worldFile.size() - 3), to == "jpg"   ? "jgw"
                                                                      : to == "tif" ? "tfw"
                                                                                    : "bpw");
                }
                if (option >= 2) {
                    // The program's world files hold the outer edge, which GDAL reads as the
                    // centre of the corner pixel: half a pixel up and left of the GeoTIFF origin.
                    const double shift = option == 2 ? kPixel / 2 : 0;
                    const std::optional<GdalRaster> info = GdalInfo(target);
                    ASSERT_TRUE(info.has_value());
                    // For the world file GDAL moves the origin out by half a pixel of 2 units,
                    // giving 999 and 2061; the GeoTIFF gives 1000 and 2060.
                    EXPECT_NEAR(info->transform[0], kLeft - shift, 1e-6);
                    EXPECT_NEAR(info->transform[1], kPixel, 1e-9);
                    EXPECT_NEAR(info->transform[3], kBottom + kHeight * kPixel + shift, 1e-6);
                }
            }
        }
    }
}

TEST_F(BitmapOperationTest, MultiplyingABitmapInPlaceReadsAWorkCopy) {
    const std::string image = PatternBmp("scan.bmp", 20, 10);
    // The extent matches the pixels at 2 units each: 20 columns make 40 and 10 rows make 20.
    ASSERT_TRUE(SaveImageCalibration(image, false, 500, 600, 540, 620, 2));
    // Source and target are the same file, so the pixels must be read from a copy while the
    // original is overwritten. The last argument is the factor here; with 0, as in the next test,
    // the user is asked.
    ASSERT_EQ(BitmapOperation(image, image, 11, 2), TbitmapResult::Written);
    EXPECT_DOUBLE_EQ(LastMultiplicationFactor(), 2);
    const QImage scaled(QString::fromStdString(image));
    ASSERT_EQ(scaled.width(), 40);
    ASSERT_EQ(scaled.height(), 20);
    // Each source pixel becomes a 2 x 2 block.
    EXPECT_EQ(scaled.pixel(2 * 7 + 1, 2 * 3), PatternColour(7, 3));
    const Extent placed = ExtentOf(image);
    EXPECT_EQ(placed.source, CalibrationTrailer);
    EXPECT_NEAR(placed.xmin, 500, 1e-6);
    EXPECT_NEAR(placed.ymin, 600, 1e-6);
    // Twice the pixels over the same ground halves the pixel size, and the lower left corner stays
    // where it was.
    EXPECT_NEAR(placed.metresPerPixel, 1, 1e-9);
    // The work copy must be gone once the operation has finished.
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("image.bmp")));
}

TEST_F(BitmapOperationTest, ACancelledQuestionWritesNothing) {
    const std::string image = PatternBmp("turn.bmp", 8, 8);
    const std::string target = m_folder.file("turned.bmp");
    for (int32_t operation : {10, 11}) {
        SCOPED_TRACE(operation);
        // Registered anew in each round, since one handler answers one dialog. Both operations ask
        // before they write, so rejecting must leave no target behind.
        testsupport::WhenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        EXPECT_EQ(BitmapOperation(image, target, operation, 0), TbitmapResult::Cancelled);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

} // namespace
