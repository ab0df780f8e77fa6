// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_ECW.h"

#include "base/bbase.h"
#include "tests/raster/EcwFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using ab_ECW::Tecw;
using ab_ECW::TecwCompress;
using ecwfixture::FakeEcw;
using rasterfixtures::InTempFolderTest;

// Runs the ECW and JPEG 2000 reader and compressor in three settings: without plugins, with a fake
// ECW library, and on real JPEG 2000 files. The fixture points the global program folder at one
// with an empty plugin folder, and puts the old value back afterwards because the global outlives
// the test. Where a test declares a fake, it sets the image data or errors the library reports,
// calls the reader or compressor, and then looks at the views and settings the fake recorded.
class EcwTest : public InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        m_savedBase = BaseFolder;
        // An empty program folder: no plugins there.
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder + "plugins");
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        InTempFolderTest::TearDown();
    }
    std::string m_savedBase;
};

// The colour is computed from the pixel's position, so rows or columns read from the wrong place
// can be told apart.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rasterfixtures::PatternColour(x, y));
    return image;
}

} // namespace

TEST_F(EcwTest, WithoutThePluginsEcwFilesNeitherOpenNorSave) {
    const std::string file = m_folder.write("scan.ecw", std::string(64, 'x'));
    Tecw reader;
    EXPECT_FALSE(reader.Available());
    EXPECT_FALSE(reader.Open(file));
    EXPECT_FALSE(reader.IsOpen());
    // After the failed open the reader must still take calls, and refuse them by returning false.
    uint8_t line[16] = {};
    EXPECT_FALSE(reader.ReadLines(0, 1, line, 1, 0));
    EXPECT_FALSE(reader.SetScreenView(10, 10, 1, 0, 0));
    TecwCompress compressor;
    EXPECT_FALSE(compressor.Available());
    compressor.SetBitmap(Pattern(4, 4));
    EXPECT_FALSE(compressor.Compress(m_folder.file("out.ecw")));
    EXPECT_FALSE(reader.SaveBitmap(m_folder.file("out.ecw"), Pattern(4, 4), 1, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("out.ecw")));
}

TEST_F(EcwTest, FeetCellsArePlacedInMetres) {
    FakeEcw fake;
    // Unit 3 scales all lengths by 0.3048: cells of 2 become 0.6096, and the origin (1000, 5000)
    // becomes (304.8, 1524). The origin is the top left corner, so the 30 rows are counted down
    // from it.
    fake.info.cellSizeUnits = 3;
    fake.info.cellIncrementX = 2;
    fake.info.cellIncrementY = -2;
    fake.info.originX = 1000;
    fake.info.originY = 5000;
    Tecw reader;
    ASSERT_TRUE(reader.Open(m_folder.write("feet.ecw", "e")));
    EXPECT_DOUBLE_EQ(reader.PixelSize(), 0.6096);
    EXPECT_DOUBLE_EQ(reader.Xmin(), 304.8);
    EXPECT_DOUBLE_EQ(reader.Ymax(), 1524);
    EXPECT_DOUBLE_EQ(reader.Xmax(), 304.8 + 40 * 0.6096);
    EXPECT_DOUBLE_EQ(reader.Ymin(), 1524 - 30 * 0.6096);
    EXPECT_EQ(reader.Width(), 40);
    EXPECT_EQ(reader.Height(), 30);
    EXPECT_EQ(reader.RowBuffer().BitCount, 24);

    // The same reader opens the file again and must take the new unit, not keep the old factor.
    // With unit 1 the numbers stay as they are.
    fake.info.cellSizeUnits = 1;
    ASSERT_TRUE(reader.Open(m_folder.file("feet.ecw")));
    EXPECT_DOUBLE_EQ(reader.Xmin(), 1000);
    EXPECT_DOUBLE_EQ(reader.Ymin(), 5000 - 60);
    // A failed open also drops the image opened before, so the name is empty afterwards.
    EXPECT_FALSE(reader.Open(m_folder.file("missing.ecw")));
    EXPECT_EQ(reader.FileName(), "");
}

TEST_F(EcwTest, LinesReadLandBottomUpAtTheirColumns) {
    FakeEcw fake;
    Tecw reader;
    ASSERT_TRUE(reader.Open(m_folder.write("rows.ecw", "e")));
    const int64_t stride = reader.Stride();
    EXPECT_EQ(stride, 120);
    // The fill value marks bytes that no read has touched; the checks on the neighbouring columns
    // rely on it.
    std::vector<uint8_t> buffer(3 * stride, 0xee);
    // The column bounds are both included, so 5 to 9 are five columns. Three lines from row 10
    // make the view end at row 12.
    ASSERT_TRUE(reader.ReadLines(5, 9, buffer.data(), 3, 10));
    ASSERT_EQ(fake.views.size(), 1u);
    EXPECT_EQ(fake.views[0].left, 5u);
    EXPECT_EQ(fake.views[0].right, 9u);
    EXPECT_EQ(fake.views[0].top, 10u);
    EXPECT_EQ(fake.views[0].bottom, 12u);
    EXPECT_EQ(fake.views[0].width, 5u);
    // The checks find the column in a pixel's first byte and the image row in its second. Columns
    // keep their place in the full-width row, so column 5 starts at byte 15 even though the view
    // begins there.
    for (int bufferRow = 0; bufferRow < 3; ++bufferRow) {
        const uint8_t* row = buffer.data() + bufferRow * stride;
        EXPECT_EQ(row[5 * 3], 5) << bufferRow;
        EXPECT_EQ(row[9 * 3], 9);
        EXPECT_EQ(row[5 * 3 + 1], 12 - bufferRow) << "row 10 is the last buffer row, row 12 the first";
        EXPECT_EQ(row[4 * 3], 0xee) << "columns outside stay";
        EXPECT_EQ(row[10 * 3], 0xee);
    }
    // The image is 40 x 30, so the last column is 39, and three lines from row 28 would need row
    // 30.
    EXPECT_FALSE(reader.ReadLines(0, 40, buffer.data(), 1, 0)) << "a column past the image";
    EXPECT_FALSE(reader.ReadLines(0, 1, buffer.data(), 3, 28)) << "lines past the bottom";
}

TEST_F(EcwTest, ScreenViewsCoverTheWindowOrRefuseIt) {
    FakeEcw fake;
    fake.info.cellIncrementX = 1;
    fake.info.cellIncrementY = -1;
    fake.info.originX = 0;
    fake.info.originY = 30;
    Tecw reader;
    ASSERT_TRUE(reader.Open(m_folder.write("view.ecw", "e")));
    // The window wholly left of the image.
    EXPECT_FALSE(reader.SetScreenView(10, 10, 1, 0, -100));
    // Two screen pixels a cell: the view is read at full resolution and magnified.
    ASSERT_TRUE(reader.SetScreenView(20, 10, 0.5, 10, 5));
    // The window starts at x = 5 and spans 20 x 0.5 = 10 units. Cells are 1 unit wide and screen
    // pixels 0.5, hence the factor 2; the window starts inside the image, hence no left offset.
    EXPECT_DOUBLE_EQ(reader.MagnificationX(), 2);
    EXPECT_DOUBLE_EQ(reader.MagnificationY(), 2);
    EXPECT_EQ(reader.ViewLeftOffset(), 0);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.Line().size(), static_cast<size_t>(reader.ViewWidth()) * 3);
    // Four cells a screen pixel: a reduced view, offset where the window starts left of the image.
    ASSERT_TRUE(reader.SetScreenView(10, 10, 4, 0, -8));
    // The window runs from x = -8 to 32, so its first 8 / 4 = 2 screen pixels lie left of the
    // image. The view itself starts at column 0, and the offset tells where to draw it. Reduction
    // happens in the view, so the magnification stays 1.
    EXPECT_DOUBLE_EQ(reader.MagnificationX(), 1);
    EXPECT_GT(reader.ViewLeftOffset(), 0);
    EXPECT_LE(reader.ViewWidth(), 11);
    const ecwfixture::SetView& last = fake.views.back();
    EXPECT_EQ(last.left, 0u);
    EXPECT_LE(last.right, 39u);
}

TEST_F(EcwTest, SavingEnlargesABitmapTheCompressorFindsTooSmallWithinABound) {
    FakeEcw fake;
    const QImage bitmap = Pattern(3, 2);
    Tecw writer;
    fake.smallestWidth = 9; // k = 2 gives 6 columns (refused), k = 3 gives 9
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("small.ecw"), bitmap, 6, 100, 50));
    EXPECT_EQ(fake.opens, 3);
    // The extent must not change when the bitmap is enlarged. Three times the columns means a
    // third of the cell size, 6 / 3 = 2, and 9 x 2 is again 3 x 6 = 18 units. The top edge is the
    // bottom plus six rows of 2, which is 112.
    EXPECT_EQ(fake.lastClient.width, 9u);
    EXPECT_EQ(fake.lastClient.height, 6u);
    EXPECT_DOUBLE_EQ(fake.lastClient.cellIncrementX, 2);
    EXPECT_DOUBLE_EQ(fake.lastClient.cellIncrementY, -2);
    EXPECT_DOUBLE_EQ(fake.lastClient.originX, 50);
    EXPECT_DOUBLE_EQ(fake.lastClient.originY, 100 + 2 * 6);
    EXPECT_FLOAT_EQ(fake.lastClient.targetRatio, 10);
    // Input bands are red, green, blue of the enlarged picture.
    const QRgb topLeft = rasterfixtures::PatternColour(0, 0);
    ASSERT_GE(fake.compressedRgb.size(), 3u);
    EXPECT_EQ(fake.compressedRgb[0], qRed(topLeft));
    EXPECT_EQ(fake.compressedRgb[1], qGreen(topLeft));
    EXPECT_EQ(fake.compressedRgb[2], qBlue(topLeft));

    // A compressor that always asks for more is tried up to k = 4 and no further.
    fake.opens = 0;
    // Even k = 4 gives only 12 columns, so the refusal never ends and the bound has to stop the
    // loop.
    fake.smallestWidth = 1000;
    EXPECT_FALSE(writer.SaveBitmap(m_folder.file("never.ecw"), bitmap, 6, 100, 50));
    EXPECT_EQ(fake.opens, 4);
    // Another open error ends at once.
    fake.opens = 0;
    // Only the complaint about size is worth another try; a larger bitmap would not cure other
    // errors, so one open is all that is expected.
    fake.openError = 12;
    EXPECT_FALSE(writer.SaveBitmap(m_folder.file("never.ecw"), bitmap, 6, 100, 50));
    EXPECT_EQ(fake.opens, 1);
}

TEST_F(EcwTest, CompressionTargetsJpeg2000LosslesslyAndSurvivesAThrowingCompressor) {
    FakeEcw fake;
    TecwCompress compressor;
    ASSERT_TRUE(compressor.Available());
    compressor.SetBitmap(Pattern(4, 4));
    fake.throwInCompress = true;
    EXPECT_TRUE(compressor.Compress(m_folder.file("image.jp2")));
    // The target ratio follows from the file name: 1 for .jp2 and 10 for .ecw, as the second
    // compressor below shows.
    EXPECT_FLOAT_EQ(fake.lastClient.targetRatio, 1);
    EXPECT_EQ(fake.lastFile, m_folder.file("image.jp2"));
    TecwCompress another;
    another.SetBitmap(Pattern(4, 4));
    int polls = 0;
    another.OnProgress = [&](int value) {
        EXPECT_EQ(value, 0);
        ++polls;
    };
    another.Cancel = false;
    fake.throwInCompress = false;
    EXPECT_TRUE(another.Compress(m_folder.file("image.ecw")));
    EXPECT_FLOAT_EQ(fake.lastClient.targetRatio, 10);
    // The picture has four lines, and the callback is expected four times.
    EXPECT_EQ(polls, 4);
}

TEST_F(EcwTest, Jpeg2000ImagesReadThroughOpenJpegOnTheirPixelExtent) {
    // Odd and unequal sides make mistakes in the row length or swapped sides visible. The file
    // carries no position, so the extent is the size in pixels.
    const QImage picture = Pattern(37, 23);
    const std::string file = m_folder.file("photo.jp2");
    ASSERT_TRUE(ecwfixture::WriteJp2(file, picture));
    Tecw reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.Width(), 37);
    EXPECT_EQ(reader.Height(), 23);
    EXPECT_DOUBLE_EQ(reader.Xmin(), 0);
    EXPECT_DOUBLE_EQ(reader.Ymin(), 0);
    EXPECT_DOUBLE_EQ(reader.Xmax(), 37);
    EXPECT_DOUBLE_EQ(reader.Ymax(), 23);
    EXPECT_DOUBLE_EQ(reader.PixelSize(), 1);
    std::vector<uint8_t> buffer(2 * reader.Stride());
    // Rows 20 and 21 land bottom up: row 21 in the first buffer row, row 20 in the second. Pixels
    // are stored as blue, green, red.
    ASSERT_TRUE(reader.ReadLines(0, 36, buffer.data(), 2, 20));
    for (int x = 0; x < 37; ++x) {
        const QRgb row20 = picture.pixel(x, 20);
        const uint8_t* pixel = buffer.data() + reader.Stride() + 3 * x; // the last buffer row
        EXPECT_EQ(pixel[0], qBlue(row20)) << x;
        EXPECT_EQ(pixel[1], qGreen(row20)) << x;
        EXPECT_EQ(pixel[2], qRed(row20)) << x;
        const QRgb row21 = picture.pixel(x, 21);
        EXPECT_EQ(buffer[3 * x + 2], qRed(row21)) << x;
    }
    // A grey image gives equal channels; a screen view of it reduced 4 times.
    ASSERT_TRUE(ecwfixture::WriteJp2(m_folder.file("grey.jp2"), Pattern(64, 64), true));
    ASSERT_TRUE(reader.Open(m_folder.file("grey.jp2")));
    ASSERT_TRUE(reader.SetScreenView(16, 16, 4, 0, 0));
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.Line()[0], reader.Line()[1]);
    EXPECT_EQ(reader.Line()[0], reader.Line()[2]);
    // A size marker naming more tiles than the file could hold is refused before the library
    // sets them up: 60000 tiles of one pixel (within what the format allows, beyond what the
    // file's bytes could describe).
    // The bare code stream of the file, which names no size of its own beside the marker.
    std::string bytes = m_folder.read("photo.jp2");
    // A code stream starts with the marker FF 4F, followed by the size marker FF 51. Cutting off
    // what lies before them removes the container.
    bytes.erase(0, bytes.find("\xff\x4f\xff\x51"));
    // The unpatched stream has to open first; otherwise the refusal below could be due to the
    // missing container and not to the tile count.
    ASSERT_TRUE(reader.Open(m_folder.write("stream.jp2", bytes)));
    // The size segment starts after the two markers of two bytes each. Counted from there, the
    // image width and height lie at 4 and 8 and the tile width and height at 20 and 24, so 60000 x
    // 1 pixels in tiles of 1 x 1 give 60000 tiles.
    const size_t siz = 4;
    // JPEG 2000 stores numbers with the highest byte first: 60000 is written as 00 00 EA 60.
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    put32(siz + 4, 60000);
    put32(siz + 8, 1);
    put32(siz + 20, 1);
    put32(siz + 24, 1);
    EXPECT_FALSE(reader.Open(m_folder.write("tiles.jp2", bytes)));
    // Not a JPEG 2000 file.
    EXPECT_FALSE(reader.Open(m_folder.write("fake.jp2", "not an image at all")));
    std::string cut = m_folder.read("photo.jp2");
    cut.resize(cut.size() / 2);
    ASSERT_TRUE(reader.Open(m_folder.write("cut.jp2", cut))) << "the header is whole";
    EXPECT_FALSE(reader.ReadLines(0, 36, buffer.data(), 2, 20)) << "the data is not";
}
