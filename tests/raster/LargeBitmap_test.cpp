// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/LargeBitmap.h"

#include "base/nOS.h"
#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/StretchPixels.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"
#include "raster/ab_jpeg.h"
#include "raster/nbRead.h"
#include "tests/raster/EcwFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImageReader>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using platform::PainterCanvas;

// Rising and falling ramps of one level a pixel across (red) and down (green), so that a pixel
// drawn from the wrong place differs, and a slow ramp down (blue).
int Triangle(int value, int period) {
    // With period 512 the level rises from 0 at phase 0 to 255 at phase 256 and falls back to 0 at
    // phase 511. The integer division makes phase 255 give 254. Values must not be negative, as %
    // would then give a negative phase.
    const int phase = value % period;
    return phase < period / 2 ? phase * 510 / period : (period - phase) * 510 / period;
}

QRgb RampColour(int x, int y) {
    // Red and green repeat every 512 pixels; the blue ramp tells one repeat from the next in
    // height. It reaches 255 at row 2999, the last row of the tallest picture used here, and a
    // taller one would wrap it.
    return qRgb(Triangle(x, 512), Triangle(y, 512), y * 255 / 2999);
}

QImage RampPicture(int width, int height) {
    // RGB888 stores red, green and blue bytes in that order, so the loop can write them directly.
    // Each row is fetched by scanLine because Qt may pad rows to a multiple of 4 bytes.
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = RampColour(x, y);
            line[3 * x] = static_cast<uint8_t>(qRed(colour));
            line[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
            line[3 * x + 2] = static_cast<uint8_t>(qBlue(colour));
        }
    }
    return picture;
}

// A tiled RGB TIFF of the picture, tiles of 256 x 256.
bool WriteTiledTiff(const std::string& file, const QImage& picture) {
    // Returns false when the file cannot be created or a tile cannot be written. The handle is
    // closed in the second case too, since the loops run to their end instead of returning early.
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (tif == nullptr)
        return false;
    const auto width = static_cast<uint32_t>(picture.width()),
               height = static_cast<uint32_t>(picture.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 256);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 256);
    // One buffer serves all tiles. A TIFF tile is stored at full size even where it hangs over the
    // image's edge, so the buffer always holds 256 x 256 pixels of 3 bytes.
    std::vector<uint8_t> tile(256 * 256 * 3);
    bool written = true;
    for (uint32_t ty = 0; ty < height; ty += 256)
        for (uint32_t tx = 0; tx < width; tx += 256) {
            // Tiles at the right and bottom edges are filled only in part. Without clearing, they
            // would carry pixels of the tile before: a picture 4000 wide uses only 160 columns of
            // its sixteenth tile column.
            std::fill(tile.begin(), tile.end(), 0);
            for (uint32_t y = ty; y < std::min(height, ty + 256); ++y)
                for (uint32_t x = tx; x < std::min(width, tx + 256); ++x)
                    std::memcpy(&tile[((y - ty) * 256 + (x - tx)) * 3], picture.constScanLine(int(y)) + 3 * x,
                                3);
            // Once a write has failed, the && keeps TIFFWriteTile from being called again and
            // keeps the result false.
            written = written && TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
        }
    TIFFClose(tif);
    return written;
}

// The bytes of a bottom-up bitmap file turned into the same picture stored top-down.
std::string TopDownCopy(const std::string& bytes) {
    // The fields read here are the offset of the pixel rows (byte 10), the width (18), the height
    // (22) and the bits per pixel (28), all little-endian. The height must be positive on entry,
    // as it is in a bottom-up file.
    const uint32_t offset = platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 10);
    const auto width =
        static_cast<int32_t>(platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 18));
    const auto height =
        static_cast<int32_t>(platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 22));
    const auto bits = platform::ReadU16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 28);
    // Rows are padded to 4 bytes: 90 pixels of 24 bits are 2160 bits, giving 68 words or 272 bytes
    // for 270 bytes of colour. Leaving out the padding would shear the copied picture.
    const size_t rowLength = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    std::string copy = bytes.substr(0, offset);
    // A negative height is how a bitmap header says that its rows run from top to bottom.
    platform::WriteU32LE(reinterpret_cast<uint8_t*>(copy.data()) + 22, static_cast<uint32_t>(-height));
    // The last stored row is the picture's top row, so copying from the end puts the top row
    // first. Each row is moved whole, padding included.
    for (int32_t row = height - 1; row >= 0; --row)
        copy += bytes.substr(offset + static_cast<size_t>(row) * rowLength, rowLength);
    return copy;
}

// What a view of width x height pixels at the zoom, centred on image pixel (column, row), shows
// of the picture loaded whole. Enlarged: the pixel under each canvas pixel's centre. Shrunk (the
// window's edges on whole pixels): the window cut out and averaged down as the canvas averages.
QImage FullLoadView(const QImage& picture, double column, double row, double zoom, int width, int height) {
    QImage view(width, height, QImage::Format_RGB32);
    // The 0.5 takes the middle of the canvas pixel: at zoom 1, column 2000 and width 320, canvas
    // column 0 looks at 2000 + 0.5 - 160 = 1840.5, so image column 1840. The view must lie inside
    // the picture, as nothing here clips it.
    if (zoom >= 1) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                view.setPixel(
                    x, y,
                    picture.pixel(static_cast<int>(std::floor(column + (x + 0.5 - width / 2.0) / zoom)),
                                  static_cast<int>(std::floor(row + (y + 0.5 - height / 2.0) / zoom))));
        return view;
    }
    // For 400 x 300 canvas pixels at zoom 0.125 around (2000, 1500) the window is 3200 x 2400
    // pixels from (400, 300).
    const double left = column - width / zoom / 2, top = row - height / zoom / 2;
    // A window starting within a pixel would be truncated by the cut below, and the reference
    // would then be shifted against the drawing.
    EXPECT_EQ(left, std::floor(left));
    EXPECT_EQ(top, std::floor(top));
    // The size is rounded because a zoom such as 1 / 2.7 is not exact: 270 / zoom has to count as
    // 729 pixels even if the division comes out slightly below.
    const QImage window = picture.copy(static_cast<int>(left), static_cast<int>(top),
                                       static_cast<int>(std::lround(width / zoom)),
                                       static_cast<int>(std::lround(height / zoom)));
    return platform::StretchedPixels(window.convertToFormat(QImage::Format_RGB32), width, height,
                                     platform::StretchMode::Halftone)
        .convertToFormat(QImage::Format_RGB32);
}

QImage DrawnView(TLargeBitmap& image, double column, double row, double zoom, int width, int height) {
    // The view is set in ground coordinates. Ground y grows upwards while rows count downwards, so
    // the row is taken off YMax where the column is added to XMin. The image must be open, and its
    // settings stay changed after the call.
    image.CentreX = image.XMin() + column * image.MetresPerPixel();
    image.CentreY = image.YMax() - row * image.MetresPerPixel();
    image.Zoom = zoom;
    QImage canvasImage = testsupport::WhiteImage(width, height);
    PainterCanvas canvas(&canvasImage);
    // DrawView is expected to succeed also for a view that misses the image; the canvas then keeps
    // its white.
    EXPECT_TRUE(image.DrawView(canvas, width, height));
    return canvasImage;
}

class LargeBitmapTest : public rasterfixtures::InTempFolderTest {};

// Draws windows from the two file kinds and compares them with the same window cut from the
// picture in memory. Both files hold the same pixels, so one set of expected views serves both.
TEST_F(LargeBitmapTest, WindowedDrawingMatchesTheWholeImageStretched) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(4000, 3000);
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("large.bmp"), picture));
    ASSERT_TRUE(WriteTiledTiff(m_folder.file("large.tif"), picture));

    struct View {
        const char* label;
        double column, row, zoom;
        int width, height;
    };
    // The corner case starts exactly at image pixel (0, 0), since 160 and 100 are half the canvas.
    // The enlarged view begins at column 3001.2 - 150 / 2.5 = 2941.2, within a pixel. Shrunk views
    // need window edges on whole pixels: 1234.5 - 135 x 2.7 = 870 and 987 - 100 x 2.7 = 717.
    const View views[] = {
        {"zoom 1 in the middle", 2000, 1500, 1, 320, 200},
        {"zoom 1 at the top-left corner", 160, 100, 1, 320, 200},
        {"enlarged 2.5 times", 3001.2, 1700.6, 2.5, 300, 180},
        {"shrunk 8 times over many blocks", 2000, 1500, 0.125, 400, 300},
        {"shrunk 2.7 times", 1234.5, 987, 1 / 2.7, 270, 200},
    };
    for (const char* name : {"large.bmp", "large.tif"}) {
        TLargeBitmap image;
        image.Open(m_folder.file(name));
        ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
        // Without this, white pixels would leave the canvas showing instead of being copied.
        image.OpaqueCopy = true;
        // The picture is 36 million bytes as a bitmap, so this bound shows that it is not held
        // whole.
        EXPECT_LE(image.BlockBufferBytes(), static_cast<size_t>(TLargeBitmap::kBlockBytes));
        for (const View& view : views) {
            SCOPED_TRACE(std::string(name) + ": " + view.label);
            const QImage drawn = DrawnView(image, view.column, view.row, view.zoom, view.width, view.height);
            const QImage expected =
                FullLoadView(picture, view.column, view.row, view.zoom, view.width, view.height);
            EXPECT_EQ(testsupport::DifferingPixelShareWithSlack(drawn, expected, 1, 1), 0.0);
        }
    }
}

// Bands of 64 black rows in every 256, the other rows white: a canvas row that stands for 256
// rows is 191 grey only when every one of them counts.
QImage BandedPicture(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    // The pixels written below are indices 0 and 1 into this table.
    if (format == QImage::Format_Indexed8)
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y) {
        // 64 black rows of 256 leave 192 white ones: 192 x 255 / 256 = 191.25. Sampling one row,
        // or dropping a block of rows, gives another grey.
        const bool black = y % 256 < 64;
        if (format == QImage::Format_Indexed8)
            std::memset(picture.scanLine(y), black ? 0 : 1, static_cast<size_t>(width));
        else
            std::memset(picture.scanLine(y), black ? 0 : 255, static_cast<size_t>(picture.bytesPerLine()));
    }
    return picture;
}

TEST_F(LargeBitmapTest, AShrunkViewAveragesEveryRowUnderEachCanvasRow) {
    testsupport::QtTestApp();
    // 2816 x 1024 pixels drawn 256 times smaller: 11 x 4 canvas pixels. A 24-bit row is 8448
    // bytes, so a block holds 124 rows and some blocks lie wholly within one canvas row.
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(
        writer.SaveBitmap(m_folder.file("bands.bmp"), BandedPicture(2816, 1024, QImage::Format_RGB888)));
    ASSERT_TRUE(
        writer.SaveBitmap(m_folder.file("bands8.bmp"), BandedPicture(2816, 1024, QImage::Format_Indexed8)));
    ASSERT_TRUE(WriteTiledTiff(m_folder.file("bands.tif"), BandedPicture(2816, 1024, QImage::Format_RGB888)));
    struct Case {
        const char* label;
        const char* file;
        double redPercent, opacity;
        QRgb expected;
    };
    const Case cases[] = {
        {"24-bit bitmap", "bands.bmp", 100, 100, qRgb(191, 191, 191)},
        {"8-bit bitmap", "bands8.bmp", 100, 100, qRgb(191, 191, 191)},
        {"tiled TIFF", "bands.tif", 100, 100, qRgb(191, 191, 191)},
        // Colour changes apply to each pixel before it is averaged: white's red becomes 128.
        {"tiled TIFF, red halved", "bands.tif", 50, 100, qRgb(96, 191, 191)},
        {"24-bit bitmap, half opaque over white", "bands.bmp", 100, 50, qRgb(223, 223, 223)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        TLargeBitmap image;
        image.Open(m_folder.file(test.file));
        ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
        image.OpaqueCopy = true;
        // The percentages count while drawing only when NaturalColours is off. Halving red gives
        // 128 x 0.75 = 96; half opacity gives (191 + 255) / 2 = 223 over the white canvas.
        image.NaturalColours = test.redPercent == 100;
        image.RedPercent = test.redPercent;
        image.Opacity = test.opacity;
        // The centre (1408, 512) is the middle of the picture, so 11 x 4 canvas pixels cover it
        // exactly and each canvas row takes in one whole period of the bands.
        const QImage drawn = DrawnView(image, 1408, 512, 1.0 / 256, 11, 4);
        // Every row is read, and none twice, although blocks and canvas rows do not share their
        // boundaries.
        EXPECT_EQ(image.RowsRead(), 1024);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 11; ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                // One level of slack allows for rounding in the adjustment, the averaging and the
                // blending.
                EXPECT_NEAR(qRed(pixel), qRed(test.expected), 1) << x << ", " << y;
                EXPECT_NEAR(qGreen(pixel), qGreen(test.expected), 1) << x << ", " << y;
                EXPECT_NEAR(qBlue(pixel), qBlue(test.expected), 1) << x << ", " << y;
            }
    }
}

TEST_F(LargeBitmapTest, ShrunkInkKeepsTheLinesOfEveryRowUnderACanvasRow) {
    testsupport::QtTestApp();
    // 69,888 x 512 one-bit pixels (8,736 bytes a row, 120 rows a block) drawn 256 times smaller
    // onto 273 x 2 canvas pixels; a one-pixel line in rows 100 and 300 lies in blocks that hold
    // no canvas row of their own.
    const auto lined = [](bool blackLines) {
        QImage picture(69888, 512, QImage::Format_Mono);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        picture.fill(blackLines ? 1 : 0);
        for (const int row : {100, 300})
            std::memset(picture.scanLine(row), blackLines ? 0 : 0xFF,
                        static_cast<size_t>(picture.bytesPerLine()));
        return picture;
    };
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("black lines.bmp"), lined(true)));
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("white lines.bmp"), lined(false)));
    const QRgb ink = qRgb(200, 0, 0);
    struct Case {
        const char* file;
        int oneBitMode;
        QRgb expected; // in both canvas rows
    };
    // Black on white keeps a black pixel among those a canvas pixel takes in, white on black a
    // white one; black draws the ink, white leaves the canvas.
    const Case cases[] = {{"black lines.bmp", 0, ink}, {"white lines.bmp", 1, qRgb(255, 255, 255)}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        TLargeBitmap image;
        image.Open(m_folder.file(test.file));
        ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
        // The test depends on this block height. Counted from the top, row 100 lies in the block
        // of rows 0 to 119, while the middle of the first canvas row is row 128 in the next block.
        ASSERT_EQ(image.RowsPerBlock(), 120);
        // The mode has to suit the picture. With white lines on black, losing the line would turn
        // the row into ink; keeping it leaves the canvas white, which is what the second case
        // expects.
        image.OneBitMode = test.oneBitMode;
        image.InkColour = platform::RgbColour(qRed(ink), qGreen(ink), qBlue(ink));
        const QImage drawn = DrawnView(image, 34944, 256, 1.0 / 256, 273, 2);
        EXPECT_EQ(image.RowsRead(), 512);
        for (const int y : {0, 1}) {
            // CountColour includes its far corner: columns 0 to 272 of the single row y are 273
            // pixels. The line spans the full width, so no pixel may differ.
            EXPECT_EQ(testsupport::CountColour(drawn, QColor(test.expected), 0, y, 272, y), 273) << y;
        }
    }
}

// A marker file in the program folder switches shrunk views from averaging to picking single rows.
// The test draws the same view with and without it and tells the two apart by the count of rows
// read.
TEST_F(LargeBitmapTest, StretchingStraightShowsAndReadsOnlyTheRowsUnderTheCanvasRows) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(4000, 3000);
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("large.bmp"), picture));
    ASSERT_TRUE(WriteTiledTiff(m_folder.file("large.tif"), picture));
    // The 3200 x 2400 pixels around the middle, 8 times smaller, each canvas pixel the image
    // pixel under its centre.
    const QImage expected =
        platform::StretchedPixels(picture.copy(400, 300, 3200, 2400).convertToFormat(QImage::Format_RGB32),
                                  400, 300, platform::StretchMode::ColourOnColour);
    nOS::Tos& os = nOS::OS();
    // ProgramFolder is global. It is pointed at the temporary folder so that the marker can be
    // made and removed there, and is put back at the end.
    const std::string programFolder = os.ProgramFolder;
    os.ProgramFolder = m_folder.path();
    for (const char* name : {"large.bmp", "large.tif"}) {
        SCOPED_TRACE(name);
        TLargeBitmap image;
        image.Open(m_folder.file(name));
        ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
        image.OpaqueCopy = true;
        // The marker takes effect on an image already open, and removing it below does too, so it
        // is looked up after Open.
        m_folder.write(TLargeBitmap::kStraightStretchMarker, "");
        const QImage drawn = DrawnView(image, 2000, 1500, 0.125, 400, 300);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
        // 300 canvas rows need one image row each, out of the 2400 in the window.
        EXPECT_EQ(image.RowsRead(), 300);
        // Without the marker every row of the window is averaged in.
        platform::RemoveFile(m_folder.file(TLargeBitmap::kStraightStretchMarker));
        DrawnView(image, 2000, 1500, 0.125, 400, 300);
        // RowsRead adds up over the life of the image, hence the 300 of the first drawing plus 300
        // x 8 = 2400 for this one.
        EXPECT_EQ(image.RowsRead(), 300 + 2400);
    }
    os.ProgramFolder = programFolder;
}

TEST_F(LargeBitmapTest, AJpegWindowDecodesTheColumnsOfTheWholeImage) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(640, 400);
    ab_jpeg::Tjpeg writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("photo.jpg"), picture.convertToFormat(QImage::Format_RGB32)));
    // JPEG loses detail, so the reference is the saved file decoded again and not the picture it
    // was made from.
    const QImage whole = QImageReader(QString::fromStdString(m_folder.file("photo.jpg"))).read();
    ASSERT_EQ(whole.size(), QSize(640, 400));
    TLargeBitmap image;
    image.Open(m_folder.file("photo.jpg"));
    ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
    image.OpaqueCopy = true;
    // Windows starting inside a block of the codec and at the image's right edge.
    for (const double column : {333.0, 540.0}) {
        SCOPED_TRACE(column);
        const QImage drawn = DrawnView(image, column, 200, 1, 200, 100);
        const QImage expected = whole.copy(static_cast<int>(column) - 100, 150, 200, 100);
        // Decoders may round a level or two apart.
        EXPECT_EQ(testsupport::DifferingPixelShareWithSlack(drawn, expected, 3, 0), 0.0);
    }
}

TEST_F(LargeBitmapTest, ReadsOnlyTheRowsUnderTheView) {
    testsupport::QtTestApp();
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("tall.bmp"), RampPicture(600, 2000)));
    TLargeBitmap image;
    image.Open(m_folder.file("tall.bmp"));
    ASSERT_TRUE(image.IsOpen());
    // 1,800 bytes a row: 582 rows a block.
    EXPECT_EQ(image.RowLength(), 1800);
    EXPECT_EQ(image.RowsPerBlock(), 582);
    DrawnView(image, 300, 1000, 1, 100, 50);
    // The view covers rows 975 to 1024, which fit in one block. Reading a full block would have
    // counted 582.
    EXPECT_EQ(image.RowsRead(), 50);
    EXPECT_EQ(image.BlocksDrawn(), 1);
    // A view beside the image reads nothing.
    DrawnView(image, 300, 2100, 1, 100, 50);
    // The view starts at row 2075, below the last row 1999. The count stays at the 50 of the
    // drawing before.
    EXPECT_EQ(image.RowsRead(), 50);
}

TEST_F(LargeBitmapTest, TopDownAndBottomUpBitmapsDrawAlike) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(90, 70);
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("up.bmp"), picture));
    // The copy differs from the original only in the sign of the height and the order of the rows,
    // so a difference between the drawings comes from how the order is handled.
    m_folder.write("down.bmp", TopDownCopy(m_folder.read("up.bmp")));
    TLargeBitmap up, down;
    up.Open(m_folder.file("up.bmp"));
    down.Open(m_folder.file("down.bmp"));
    ASSERT_TRUE(up.IsOpen());
    ASSERT_TRUE(down.IsOpen());
    EXPECT_FALSE(up.TopDown());
    EXPECT_TRUE(down.TopDown());
    // The three zooms cover plain copying, enlarging and shrinking.
    for (const double zoom : {1.0, 3.0, 0.5}) {
        SCOPED_TRACE(zoom);
        const QImage fromUp = DrawnView(up, 45, 35, zoom, 120, 100);
        const QImage fromDown = DrawnView(down, 45, 35, zoom, 120, 100);
        // Comparing the two drawings alone would miss an error that turns both upside down; the
        // corner pixels checked at zoom 1 rule that out.
        EXPECT_EQ(fromUp, fromDown);
        if (zoom == 1.0) {
            // The top row of the picture is at the top of the drawing.
            EXPECT_EQ(fromDown.pixel(15, 15), RampColour(0, 0) | 0xFF000000u);
            // The image is 90 x 70 on a canvas of 120 x 100, leaving margins of 15. Its last pixel
            // is therefore at (15 + 89, 15 + 69) = (104, 84).
            EXPECT_EQ(fromDown.pixel(104, 84), RampColour(89, 69) | 0xFF000000u);
        }
    }
}

TEST_F(LargeBitmapTest, BesideTheImageOnlyTheBackgroundIsFilled) {
    testsupport::QtTestApp();
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("small.bmp"), RampPicture(40, 30)));
    TLargeBitmap image;
    image.Open(m_folder.file("small.bmp"));
    // The view spans columns 190 to 209, well to the right of the 40 columns of the image.
    const QImage plain = DrawnView(image, 200, 15, 1, 20, 20);
    // The far corner (20, 20) is one past the last pixel and adds nothing; the canvas has 20 x 20
    // = 400 pixels.
    EXPECT_EQ(testsupport::CountColour(plain, Qt::white, 0, 0, 20, 20), 400);
    image.BackgroundFill = true;
    const QImage filled = DrawnView(image, 200, 15, 1, 20, 20);
    EXPECT_EQ(testsupport::CountColour(filled, QColor(192, 192, 192), 0, 0, 20, 20), 400);
}

TEST_F(LargeBitmapTest, OneBitImagesWithoutDistinctPaletteDrawBlackAndWhite) {
    testsupport::QtTestApp();
    // Palette entries whose first (blue) bytes are equal: drawn black and white.
    QImage mono(16, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(200, 30, 10), qRgb(20, 220, 10)});
    mono.fill(0);
    // The left half keeps index 0 and the right half gets index 1, so one pixel from each half
    // shows what a palette entry is drawn as.
    for (int x = 8; x < 16; ++x)
        for (int y = 0; y < 8; ++y)
            mono.setPixel(x, y, 1);
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("same.bmp"), mono));
    // Only the second entry's blue changes, from 10 to 90. That is enough for the palette to count
    // as distinct and be used as it stands.
    mono.setColorTable({qRgb(200, 30, 10), qRgb(20, 220, 90)});
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("distinct.bmp"), mono));
    struct Case {
        const char* file;
        QRgb left, right;
    };
    const Case cases[] = {{"same.bmp", qRgb(0, 0, 0), qRgb(255, 255, 255)},
                          {"distinct.bmp", qRgb(200, 30, 10), qRgb(20, 220, 90)}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        TLargeBitmap image;
        image.Open(m_folder.file(test.file));
        ASSERT_TRUE(image.IsOpen());
        EXPECT_EQ(image.BitsPerPixel(), 1);
        // The view is the whole 16 x 8 image at its own size, so canvas and image coordinates are
        // the same.
        const QImage drawn = DrawnView(image, 8, 4, 1, 16, 8);
        EXPECT_EQ(drawn.pixel(2, 3), test.left | 0xFF000000u);
        EXPECT_EQ(drawn.pixel(12, 3), test.right | 0xFF000000u);
    }
}

TEST_F(LargeBitmapTest, WhiteLeavesTheCanvasAndOpacityBlendsOverIt) {
    testsupport::QtTestApp();
    QImage picture(10, 10, QImage::Format_RGB888);
    picture.fill(qRgb(255, 255, 255));
    // Columns 0 to 4 are black and 5 to 9 white; the checks below look at columns 2 and 7.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("half.bmp"), picture));
    TLargeBitmap image;
    image.Open(m_folder.file("half.bmp"));
    const auto drawOver = [&](bool opaque, double opacity) {
        // Five ground units stand for five pixels here, which holds as long as this image, saved
        // without a position, counts one metre a pixel.
        image.CentreX = image.XMin() + 5;
        image.CentreY = image.YMax() - 5;
        image.Zoom = 1;
        image.OpaqueCopy = opaque;
        image.Opacity = opacity;
        QImage canvasImage(10, 10, QImage::Format_RGB32);
        // A blue canvas separates the outcomes: white copied over it brings in red and green,
        // white left out keeps pure blue, and black removes the blue.
        canvasImage.fill(qRgb(0, 0, 255));
        PainterCanvas canvas(&canvasImage);
        EXPECT_TRUE(image.DrawView(canvas, 10, 10));
        return canvasImage;
    };
    const QImage anded = drawOver(false, 100);
    // Without OpaqueCopy black still covers the canvas; only white lets it through.
    EXPECT_EQ(anded.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(anded.pixel(7, 2), qRgb(0, 0, 255)); // white leaves the blue
    const QImage copied = drawOver(true, 100);
    EXPECT_EQ(copied.pixel(7, 2), qRgb(255, 255, 255));
    const QImage half = drawOver(true, 50);
    // Half of white's 255 red over a canvas with none is 127.5. Blue stays 255, being full in
    // both, and over black half of the canvas's blue remains.
    EXPECT_NEAR(qRed(half.pixel(7, 2)), 128, 1);
    EXPECT_NEAR(qBlue(half.pixel(7, 2)), 255, 1);
    EXPECT_NEAR(qBlue(half.pixel(2, 2)), 127, 1);
    // At opacity 0 the drawing succeeds but changes nothing.
    const QImage none = drawOver(true, 0);
    EXPECT_EQ(none.pixel(7, 2), qRgb(0, 0, 255));
}

TEST(LargeBitmapColourTest, AdjustmentScalesChannelsWashesAndGreys) {
    struct Case {
        const char* label;
        double red, green, blue, intensity;
        bool grey;
        platform::ColourRef in, out;
    };
    // Halves go to the even neighbour in these cases: 101 x 0.5 = 50.5 gives 50, while half
    // intensity, which moves a channel halfway to 255, turns 0 into 127.5 and so 128, and 100 into
    // 177.5 and so 178. Grey is the plain mean, (10 + 20 + 40) / 3 = 23, not a weighted one.
    const Case cases[] = {
        {"natural", 100, 100, 100, 100, false, platform::RgbColour(10, 20, 30),
         platform::RgbColour(10, 20, 30)},
        {"red halved", 50, 100, 100, 100, false, platform::RgbColour(101, 20, 30),
         platform::RgbColour(50, 20, 30)},
        {"blue doubled, capped", 100, 100, 200, 100, false, platform::RgbColour(0, 0, 200),
         platform::RgbColour(0, 0, 255)},
        {"half intensity", 100, 100, 100, 50, false, platform::RgbColour(0, 100, 255),
         platform::RgbColour(128, 178, 255)},
        {"grey", 100, 100, 100, 100, true, platform::RgbColour(10, 20, 40), platform::RgbColour(23, 23, 23)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        TLargeBitmap image;
        image.RedPercent = test.red;
        image.GreenPercent = test.green;
        image.BluePercent = test.blue;
        image.Intensity = test.intensity;
        image.Greyscale = test.grey;
        // NaturalColours is left at its default in this loop, so AdjustColour applies the settings
        // whatever that switch says.
        EXPECT_EQ(image.AdjustColour(test.in), test.out);
        // A row of blue, green, red bytes (and a fourth) is adjusted pixel by pixel.
        uint8_t row[8] = {static_cast<uint8_t>(platform::BlueOf(test.in)),
                          static_cast<uint8_t>(platform::GreenOf(test.in)),
                          static_cast<uint8_t>(platform::RedOf(test.in)),
                          77,
                          1,
                          2,
                          3,
                          4};
        // First and last are both pixel 0 and a pixel has 32 bits, so bytes 0 to 2 may change. The
        // fourth byte, 77, and the second pixel have to stay.
        image.AdjustRow(row, 0, 0, 32);
        EXPECT_EQ(platform::RgbColour(row[2], row[1], row[0]), test.out);
        EXPECT_EQ(row[3], 77);
        EXPECT_EQ(row[4], 1); // pixel 1 is outside first .. last
    }
    TLargeBitmap natural;
    EXPECT_FALSE(natural.HasColourChanges());
    // The switch alone counts as a change, even with the percentages still at their defaults.
    natural.NaturalColours = false;
    EXPECT_TRUE(natural.HasColourChanges());
}

TEST_F(LargeBitmapTest, ColourChangesApplyWhileDrawing) {
    testsupport::QtTestApp();
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(qRgb(200, 100, 50));
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("flat.bmp"), picture));
    TLargeBitmap image;
    image.Open(m_folder.file("flat.bmp"));
    image.OpaqueCopy = true;
    image.NaturalColours = false;
    image.RedPercent = 50;
    // Halving red takes 200 to 100. The other channels stay, which also shows that red and blue
    // are not swapped while drawing.
    const QImage drawn = DrawnView(image, 4, 4, 1, 8, 8);
    EXPECT_EQ(drawn.pixel(3, 3), qRgb(100, 100, 50));
}

TEST_F(LargeBitmapTest, ConvertsAnEightBitTiffToABottomUpBitmap) {
    testsupport::QtTestApp();
    rasterfixtures::TiffSpec spec;
    spec.width = 13;
    spec.height = 5;
    spec.bits = 8;
    spec.samples = 1;
    // Photometric 3 marks a palette image, so each sample is an index into the colour map.
    spec.photometric = 3;
    // With 2 rows a strip the 5 rows need three strips, the last one holding a single row.
    spec.rowsPerStrip = 2;
    // Every pixel gets its own value, at most 12 + 20 x 4 = 92, so a misplaced row or column
    // shows.
    spec.sample = [](int x, int y, int) -> uint32_t { return static_cast<uint32_t>(x + 20 * y); };
    // A TIFF colour map lists all reds, then all greens, then all blues, in 16 bits. Multiplying
    // by 257 stretches 0 to 255 exactly over 0 to 65535. Entry i becomes red i, green 255 - i and
    // blue 128.
    for (int i = 0; i < 256; ++i)
        spec.colourMap.push_back(static_cast<uint16_t>(i * 257));
    for (int i = 0; i < 256; ++i)
        spec.colourMap.push_back(static_cast<uint16_t>((255 - i) * 257));
    for (int i = 0; i < 256; ++i)
        spec.colourMap.push_back(static_cast<uint16_t>(128 * 257));
    ASSERT_TRUE(rasterfixtures::WriteTiff(m_folder.file("indexed.tif"), spec));
    ASSERT_TRUE(ConvertImageToBmp(m_folder.file("indexed.tif"), m_folder.file("indexed.bmp")));
    const std::string bytes = m_folder.read("indexed.bmp");
    // 14 + 40 + 256 x 4 header bytes, then 5 rows of 16 bytes.
    ASSERT_EQ(bytes.size(), 14u + 40 + 1024 + 5 * 16);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(platform::ReadU32LE(data + 2), bytes.size());
    EXPECT_EQ(platform::ReadU32LE(data + 10), 14u + 40 + 1024);
    // The first stored row is the image's bottom row.
    EXPECT_EQ(data[1078], 80);
    // Four rows of 16 bytes further on is the image's top row, and its last pixel, column 12, has
    // the value 12.
    EXPECT_EQ(data[1078 + 4 * 16 + 12], 12);
    const QImage back = QImageReader(QString::fromStdString(m_folder.file("indexed.bmp"))).read();
    ASSERT_FALSE(back.isNull());
    // Pixel (3, 1) has index 3 + 20 = 23, so red 23, green 255 - 23 = 232 and blue 128.
    EXPECT_EQ(back.pixel(3, 1), qRgb(23, 232, 128));

    TLargeBitmap closed;
    EXPECT_FALSE(closed.SaveAsBmp(m_folder.file("nothing.bmp")));
}

TEST_F(LargeBitmapTest, ExtractsAreCutAtTheImageAndPlacedWhereTheyLie) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(30, 20);
    TbmRead writer;
    // 30 x 20 pixels of 2 metres cover 60 x 40 metres, matching the corners given.
    ASSERT_TRUE(writer.SaveBitmap(picture, m_folder.file("placed.bmp"), 1000, 2000, 1060, 2040, 2.0,
                                  TbmRead::SaveWorldFile));
    TLargeBitmap image;
    image.Open(m_folder.file("placed.bmp"));
    ASSERT_TRUE(image.IsOpen());
    EXPECT_EQ(image.CalibrationSource(), CalibrationWorldFile);
    // Columns 25 .. 40 are cut at the last column, 29.
    ASSERT_TRUE(image.SaveExtract(m_folder.file("cut.bmp"), 25, 4, 40, 9));
    const QImage cut = QImageReader(QString::fromStdString(m_folder.file("cut.bmp"))).read();
    // Both ends of the range belong to the extract: columns 25 to 29 are five, rows 4 to 9 six.
    ASSERT_EQ(cut.size(), QSize(5, 6));
    EXPECT_EQ(cut.pixel(0, 0), RampColour(25, 4) | 0xFF000000u);
    EXPECT_EQ(cut.pixel(4, 5), RampColour(29, 9) | 0xFF000000u);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ASSERT_TRUE(ReadImageCalibration(m_folder.file("cut.bmp"), xmin, ymin, xmax, ymax, 5, 6));
    // The extract's position follows from its first pixel: xmin is 1000 + 25 x 2 and ymax is 2040
    // - 4 x 2. The other two edges use the size after cutting, 5 x 2 = 10 metres across and 6 x 2
    // = 12 down; uncut, xmax would be 1082.
    EXPECT_DOUBLE_EQ(xmin, 1050);
    EXPECT_DOUBLE_EQ(xmax, 1060);
    EXPECT_DOUBLE_EQ(ymax, 2032);
    EXPECT_DOUBLE_EQ(ymin, 2020);
    // An extract that starts beyond the last column has nothing left after cutting and fails.
    EXPECT_FALSE(image.SaveExtract(m_folder.file("empty.bmp"), 31, 0, 40, 5));
}

TEST_F(LargeBitmapTest, ImageViewsOpenOnlyOverTheImage) {
    testsupport::QtTestApp();
    TbmRead writer;
    ASSERT_TRUE(writer.SaveBitmap(RampPicture(40, 20), m_folder.file("placed.bmp"), 1000, 2000, 1080, 2040,
                                  2.0, TbmRead::SaveWorldFile));
    QImage target = testsupport::WhiteImage(60, 40);
    PainterCanvas canvas(&target);
    // Touching the image's right edge is beside it.
    EXPECT_EQ(BeginImageView(canvas, m_folder.file("placed.bmp"), {0, 0, 60, 40}, 1080, 2000, 1100, 2040, 1),
              nullptr);
    // A view of (1020, 2010) .. (1050, 2030) at 0.5 metres a pixel, drawn at (0, 0) .. (60, 40).
    std::unique_ptr<TLargeBitmap> view =
        BeginImageView(canvas, m_folder.file("placed.bmp"), {0, 0, 60, 40}, 1020, 2010, 1050, 2030, 0.5);
    ASSERT_NE(view, nullptr);
    // The zoom is canvas pixels per image pixel: 2 metres a pixel in the image against 0.5 on the
    // canvas gives 4.
    EXPECT_DOUBLE_EQ(view->Zoom, 4);
    // Drawing waits for EndImageView, so settings made between the two calls still take effect.
    view->OpaqueCopy = true;
    EXPECT_TRUE(EndImageView(canvas, view));
    // EndImageView empties the caller's pointer, so the view cannot be drawn a second time.
    EXPECT_EQ(view, nullptr);
    // Ground (1020, 2030) is image pixel (10, 5).
    EXPECT_EQ(target.pixel(1, 1), RampColour(10, 5) | 0xFF000000u);
    // The middle of canvas pixel (58, 38) is 58.5 / 4 = 14.6 columns and 38.5 / 4 = 9.6 rows
    // beyond (10, 5), which falls in image pixel (24, 14).
    EXPECT_EQ(target.pixel(58, 38), RampColour(24, 14) | 0xFF000000u);

    // Cleared first, so that the one message counted below comes from the missing file.
    platform::ClearRecordedMessages();
    EXPECT_EQ(BeginImageView(canvas, m_folder.file("missing.bmp"), {0, 0, 60, 40}, 0, 0, 10, 10, 1), nullptr);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("Prepare bitmap view:"),
              std::string::npos);
}

TEST_F(LargeBitmapTest, FittedDrawingsKeepTheAspect) {
    testsupport::QtTestApp();
    QImage picture(20, 10, QImage::Format_RGB888);
    picture.fill(qRgb(0, 0, 0));
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("wide.bmp"), picture));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "bitmap loaded whole" : "image drawn fitted");
        QImage target = testsupport::WhiteImage(40, 40);
        {
            PainterCanvas canvas(&target);
            if (whole)
                DrawBmpFitted(canvas, m_folder.file("wide.bmp"), 40, 40);
            else
                DrawImageFittedOpaque(canvas, m_folder.file("wide.bmp"), 40, 40);
        }
        // 40 x 20 of black in the middle, margins of 10 above and below.
        EXPECT_EQ(testsupport::CountColour(target, Qt::black, 0, 0, 40, 40), 800);
        // The same 800 pixels are found again within rows 10 to 29, so none lies in the margins
        // and the drawing is centred.
        EXPECT_EQ(testsupport::CountColour(target, Qt::black, 0, 10, 40, 30), 800);
    }
}

TEST_F(LargeBitmapTest, Jpeg2000ImagesDrawAViewAtATimeAndConvertWhole) {
    testsupport::QtTestApp();
    const QImage picture = RampPicture(300, 200);
    ASSERT_TRUE(ecwfixture::WriteJp2(m_folder.file("photo.jp2"), picture));
    TLargeBitmap image;
    image.Open(m_folder.file("photo.jp2"));
    ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
    image.OpaqueCopy = true;
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        const QImage drawn = DrawnView(image, 150, 100, zoom, 120, 80);
        const QImage expected = FullLoadView(picture, 150, 100, zoom, 120, 80);
        // The view is read over the window and the margin of two cells the reader adds, a pixel
        // either way.
        EXPECT_LT(testsupport::DifferingPixelShareWithSlack(drawn, expected, 1, 1), 0.02);
    }
    // A view beside the image draws nothing and is no failure.
    const QImage beside = DrawnView(image, -500, 100, 1, 40, 40);
    EXPECT_EQ(beside.pixel(20, 20), qRgb(255, 255, 255));

    ASSERT_TRUE(image.SaveAsBmp(m_folder.file("photo.bmp")));
    const QImage converted(QString::fromStdString(m_folder.file("photo.bmp")));
    ASSERT_EQ(converted.size(), picture.size());
    // Exact equality also requires that the fixture's JPEG 2000 file lost nothing; a lossy one
    // would fail here.
    EXPECT_EQ(converted.convertToFormat(QImage::Format_RGB888), picture);
}

namespace {

void SidOpen(const char*) {}
int SidWidth() {
    return 100;
}
int SidHeight() {
    return 50;
}
double SidLeft() {
    return 0;
}
double SidTop() {
    return 0;
}
double SidMP() {
    return 1;
}
void SidImage(int, int, int columns, int rows, double zoom, const char* bitmap) {
    // The picture is at least 1 x 1, because a QImage without width or height is null and would
    // not be saved. The window's position is ignored: the result is plain green wherever it lies.
    QImage rendered(std::max(1, static_cast<int>(columns * zoom)), std::max(1, static_cast<int>(rows * zoom)),
                    QImage::Format_RGB888);
    rendered.fill(qRgb(0, 90, 0));
    rendered.save(QString::fromUtf8(bitmap), "BMP");
}
void SidClose() {}
// The order of the functions must follow the fields of TsidEntries. The table is static, so the
// pointer handed to UseSidEntries stays valid.
const ab_Sid::TsidEntries kSid{SidOpen, SidWidth, SidHeight, SidLeft, SidTop, SidMP, SidImage, SidClose};

} // namespace

TEST_F(LargeBitmapTest, MrSidImagesDrawTheirRenderedWindowAtItsOffset) {
    testsupport::QtTestApp();
    // The entries are global; the test withdraws them with nullptr at its end, so that later tests
    // do not meet this decoder.
    ab_Sid::UseSidEntries(&kSid);
    m_folder.write("map.sid", "sid");
    TLargeBitmap image;
    image.Open(m_folder.file("map.sid"));
    ASSERT_TRUE(image.IsOpen()) << image.ErrorText();
    // The window's left 20 pixels lie beside the image.
    const QImage drawn = DrawnView(image, 0, 25, 1, 40, 50);
    EXPECT_EQ(drawn.pixel(5, 25), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(30, 25), qRgb(0, 90, 0));
    ASSERT_TRUE(image.SaveAsBmp(m_folder.file("view.bmp")));
    // After a drawing, SaveAsBmp gives the window rendered for it, 20 x 50, and not the full 100 x
    // 50.
    EXPECT_EQ(QImage(QString::fromStdString(m_folder.file("view.bmp"))).size(), QSize(20, 50));
    ab_Sid::UseSidEntries(nullptr);
}

TEST_F(LargeBitmapTest, KindsWithoutAReaderStayClosed) {
    m_folder.write("scan.ecw", std::string(64, 'x'));
    m_folder.write("notes.txt", "text");
    // The three fail for different reasons: bytes that are no ECW image, a kind that is not an
    // image, and a file that does not exist. Each must leave an error text and make DrawView
    // return false.
    for (const char* name : {"scan.ecw", "notes.txt", "missing.bmp"}) {
        SCOPED_TRACE(name);
        TLargeBitmap image;
        image.Open(m_folder.file(name));
        EXPECT_FALSE(image.IsOpen());
        EXPECT_FALSE(image.ErrorText().empty());
        QImage target = testsupport::WhiteImage(4, 4);
        PainterCanvas canvas(&target);
        EXPECT_FALSE(image.DrawView(canvas, 4, 4));
    }
}

} // namespace

namespace {

// A bitmap file of another program drawn whole at zoom 1 onto a white canvas of its size.
QImage DrawnWhole(const std::string& file) {
    TLargeBitmap image;
    image.Open(file);
    EXPECT_TRUE(image.IsOpen()) << image.ErrorText();
    if (!image.IsOpen())
        return {};
    image.OpaqueCopy = true;
    // Halves are kept in the centre: an image 5 pixels wide is centred on 2.5, so canvas and image
    // pixels coincide for odd sizes too.
    return DrawnView(image, image.ImageWidth() / 2.0, image.ImageHeight() / 2.0, 1, image.ImageWidth(),
                     image.ImageHeight());
}

} // namespace

// Bitmap files as other programs write them (tests/data/raster/README.md says how) draw as a
// reference reader reads them: run-length rows, the 12-byte core header, 5-6-5 and 5-5-5 bit
// fields.
TEST_F(LargeBitmapTest, BitmapFilesOfOtherProgramsDrawAsTheReferenceReadsThem) {
    testsupport::QtTestApp();
    for (const char* name : {"rle8.bmp", "os2.bmp", "rgb565.bmp", "rgb555.bmp"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(KTX_RASTER_TEST_DATA) + "/" + name;
        const QImage reference = QImageReader(QString::fromStdString(file)).read();
        ASSERT_FALSE(reference.isNull());
        const QImage drawn = DrawnWhole(file);
        ASSERT_EQ(drawn.size(), reference.size());
        // (A 5-bit channel widens to 8 bits by its top bits repeated, or without them: 248 or 255.)
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = reference.pixel(x, y);
                // The differences of all three channels are added. A full 5-bit channel may be 248
                // or 255, 7 apart, so three make 21, within the 24 allowed.
                ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b)),
                          24)
                    << x << ", " << y << ": " << QColor(a).name().toStdString() << " "
                    << QColor(b).name().toStdString();
            }
    }
    // The fixtures' colours as written, so that the reference cannot agree by losing them too.
    EXPECT_EQ(QColor(DrawnWhole(std::string(KTX_RASTER_TEST_DATA) + "/rgb565.bmp").pixel(7, 5)),
              QColor(0, 4, 0));
    EXPECT_EQ(QColor(DrawnWhole(std::string(KTX_RASTER_TEST_DATA) + "/rle8.bmp").pixel(4, 3)),
              QColor(0, 0, 255));
}

// A header no file can hold (2^31 - 1 pixels square) and a block that cannot be read say which
// file and why, once however often the view is drawn.
TEST_F(LargeBitmapTest, ImagesThatCannotBeReadSayWhichAndWhyOnce) {
    testsupport::QtTestApp();
    platform::ByteWriter out;
    out.U8('B');
    out.U8('M');
    // The fields in order: file size, reserved, offset of the rows, header length, width, height,
    // planes and bits. The 24 zeros complete the 40-byte header, and 64 more stand where the rows
    // begin.
    out.U32(0);
    out.U32(0);
    out.U32(54);
    out.U32(40);
    // A row takes 2147483647 x 3 bytes, padded to 6442450944. Times the height that is about 1.38
    // x 10^19, beyond a signed 64-bit number, so a plain product could wrap and seem to fit.
    out.I32(INT32_MAX);
    out.I32(INT32_MAX);
    out.U16(1);
    out.U16(24);
    out.Zeros(24);
    out.Zeros(64);
    const std::string huge = m_folder.write("huge.bmp", std::string(out.Bytes().begin(), out.Bytes().end()));
    TLargeBitmap image;
    image.Open(huge);
    EXPECT_FALSE(image.IsOpen());
    EXPECT_EQ(image.ErrorText().rfind(huge + ": the rows of its 2147483647 x 2147483647 pixels run past", 0),
              0u)
        << image.ErrorText();

    // A bitmap file cut short after it was opened: its rows are gone when the view is drawn.
    TbmRead writer;
    const std::string file = m_folder.file("shrinking.bmp");
    ASSERT_TRUE(writer.SaveBitmap(RampPicture(40, 30), file, 0, 0, 40, 30, 1.0, TbmRead::SaveWorldFile));
    TLargeBitmap shrinking;
    shrinking.Open(file);
    ASSERT_TRUE(shrinking.IsOpen()) << shrinking.ErrorText();
    // The full file has 54 + 30 x 120 = 3654 bytes. The 100 that remain hold the header and 46
    // bytes, less than one row.
    std::filesystem::resize_file(file, 100);
    platform::ClearRecordedMessages();
    for (int pan = 0; pan < 3; ++pan) {
        QImage canvasImage = testsupport::WhiteImage(40, 30);
        PainterCanvas canvas(&canvasImage);
        // Each attempt must fail, though only the first reports it; a message at every pan would
        // bury the user.
        EXPECT_FALSE(shrinking.DrawView(canvas, 40, 30));
    }
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string& text = platform::RecordedMessages()[0].request.text;
    EXPECT_EQ(text.rfind(file + ": ", 0), 0u) << text;
    EXPECT_NE(text.find("cannot be read"), std::string::npos) << text;
}
