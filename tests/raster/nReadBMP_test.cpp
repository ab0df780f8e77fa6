// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nReadBMP.h"

#include "platform/ByteOrder.h"
#include "platform/Screen.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Saves small pictures with TbmpWrite and checks the resulting bitmap files, partly byte by byte
// and partly through Qt's own reader. A picture goes to SetBitmap first and is then written by
// SaveToFile or taken row by row with ReadRow; the invert flag and the progress callback are set
// on the writer beforehand. U32At and U16At decode little-endian header fields, and need an offset
// that lies inside the string, since they check nothing themselves.
uint32_t U32At(const std::string& bytes, size_t at) {
    return platform::ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
int U16At(const std::string& bytes, size_t at) {
    return platform::ReadU16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// A picture whose pixels all differ, in the format given.
QImage Pattern(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x % 256, 60 * y % 256, (x * 17 + y * 29) % 256));
    // Threshold dithering maps each pixel on its own, without spreading the rounding error to its
    // neighbours as error diffusion would.
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        return image.convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// A one-bit checkerboard: the pixel index is (x + y) % 2, so (0, 0) takes the first colour and (1,
// 0) the second.
QImage Mono(int width, int height, QRgb first, QRgb second) {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({first, second});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2);
    return image;
}

TEST(TbmpWrite, HeadersSizesAndOffsetsFollowTheBitCount) {
    struct Case {
        const char* label;
        QImage image;
        int bits;
        size_t rowLength;
        uint32_t fileSize, offset;
    };
    // Rows are padded to a multiple of 4 bytes: 10 one-bit pixels take 2 bytes and become 4, 10
    // eight-bit pixels become 12, and 3 pixels of 16 or 24 bits go from 6 to 8 and from 9 to 12.
    // The pixels start after 54 header bytes plus 4 bytes for each palette entry, so at 62 with 2
    // colours and at 1078 with 256.
    const Case cases[] = {
        {"1 bit, 10 wide", Mono(10, 5, qRgb(0, 0, 0), qRgb(255, 255, 255)), 1, 4, 5 * 4 + 62, 62},
        {"8 bits, 10 x 10", Pattern(10, 10, QImage::Format_Indexed8), 8, 12, 10 * 12 + 54 + 1024, 1078},
        {"16 bits", Pattern(3, 2, QImage::Format_RGB555), 16, 8, 2 * 8 + 54, 54},
        {"24 bits, 3 wide", Pattern(3, 2, QImage::Format_RGB888), 24, 12, 2 * 12 + 54, 54},
        {"32 bits", Pattern(2, 3, QImage::Format_ARGB32), 32, 8, 3 * 8 + 54, 54},
    };
    testsupport::TempFolder folder;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        TbmpWrite writer;
        writer.SetBitmap(row.image);
        EXPECT_EQ(writer.BitCount(), row.bits);
        EXPECT_EQ(writer.RowLength(), row.rowLength);
        const std::string file = folder.file("picture.bmp");
        ASSERT_TRUE(writer.SaveToFile(file));
        const std::string bytes = folder.read("picture.bmp");
        // The length has to be right before the fixed offsets below are read, so a mismatch ends
        // the test here.
        ASSERT_EQ(bytes.size(), row.fileSize);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(U32At(bytes, 2), row.fileSize);
        EXPECT_EQ(U32At(bytes, 6), 0u);
        EXPECT_EQ(U32At(bytes, 10), row.offset);
        EXPECT_EQ(U32At(bytes, 14), 40u);
        EXPECT_EQ(static_cast<int>(U32At(bytes, 18)), row.image.width());
        EXPECT_EQ(static_cast<int>(U32At(bytes, 22)), row.image.height()); // bottom-up
        EXPECT_EQ(U16At(bytes, 26), 1);
        EXPECT_EQ(U16At(bytes, 28), row.bits);
        EXPECT_EQ(U32At(bytes, 30), 0u);
        EXPECT_EQ(U32At(bytes, 38), 3780u);
        EXPECT_EQ(U32At(bytes, 42), 3780u);
    }
}

// Qt's own reader of bitmap files gives every pixel back.
TEST(TbmpWrite, AnotherReaderReadsThePixelsBack) {
    testsupport::TempFolder folder;
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB555,
                                  QImage::Format_RGB888, QImage::Format_RGB32}) {
        SCOPED_TRACE(format);
        const QImage picture = Pattern(7, 5, format);
        TbmpWrite writer;
        writer.SetBitmap(picture);
        const std::string file = folder.file("read back.bmp");
        ASSERT_TRUE(writer.SaveToFile(file));
        QImage back;
        ASSERT_TRUE(back.load(QString::fromStdString(file), "BMP"));
        ASSERT_EQ(back.size(), picture.size());
        // Five bits of a channel are widened differently by each reader: compare those five.
        const QRgb mask = format == QImage::Format_RGB555 ? 0xF8F8F8 : 0xFFFFFF;
        // Both masks also drop the alpha byte, so that only the colours are compared.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(back.pixel(x, y) & mask, picture.pixel(x, y) & mask) << x << "," << y;
    }
}

TEST(TbmpWrite, FormatsWithoutABitCountOfTheirOwnAreWrittenAtTheScreensDepth) {
    testsupport::QtTestApp();
    const int screen = platform::ScreenBitsPerPixel();
    ASSERT_TRUE(screen == 24 || screen == 32) << screen;
    // The 5-6-5 colours fit into 24 and 32 bits without loss, so the picture can be compared
    // exactly after the detour through the screen's depth.
    const QImage picture = Pattern(3, 2, QImage::Format_RGB16);
    TbmpWrite writer;
    writer.SetBitmap(picture);
    EXPECT_EQ(writer.BitCount(), screen);
    testsupport::TempFolder folder;
    ASSERT_TRUE(writer.SaveToFile(folder.file("screen.bmp")));
    QImage back;
    ASSERT_TRUE(back.load(QString::fromStdString(folder.file("screen.bmp")), "BMP"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
}

TEST(TbmpWrite, RowZeroIsTheBottomRow) {
    QImage picture(2, 3, QImage::Format_RGB888);
    picture.fill(qRgb(1, 2, 3));
    // Marks the left pixel of the bottom line, which is expected first and in blue, green, red
    // order: 50, 100, 200.
    picture.setPixel(0, 2, qRgb(200, 100, 50));
    TbmpWrite writer;
    writer.SetBitmap(picture);
    const std::vector<uint8_t>& bottom = writer.ReadRow(0);
    ASSERT_EQ(bottom.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>(bottom.begin(), bottom.begin() + 3)),
              (std::vector<uint8_t>{50, 100, 200}));
    // Row 2 is the top line, whose untouched pixels start with their blue value 3; numbers outside
    // 0 .. 2 give an empty row.
    EXPECT_EQ(writer.ReadRow(2)[0], 3);
    EXPECT_TRUE(writer.ReadRow(3).empty());
    EXPECT_TRUE(writer.ReadRow(-1).empty());
}

TEST(TbmpWrite, MonochromePalettes) {
    struct Case {
        const char* label;
        QImage image;
        bool invert;
        std::vector<uint8_t> palette; // bytes 54 to 61
    };
    // Each entry is stored as blue, green, red and a zero byte. In the second case both colours
    // have blue 0, although red and green differ, and the second entry is expected as white. With
    // InvertOneBit a table of white and black is written as black and white.
    const Case cases[] = {
        {"two colours kept",
         Mono(4, 2, qRgb(255, 0, 0), qRgb(0, 0, 255)),
         false,
         {0, 0, 255, 0, 255, 0, 0, 0}},
        {"the same blue twice: the second written white",
         Mono(4, 2, qRgb(0, 0, 0), qRgb(90, 20, 0)),
         false,
         {0, 0, 0, 0, 255, 255, 255, 0}},
        {"inverted: black then white",
         Mono(4, 2, qRgb(255, 255, 255), qRgb(0, 0, 0)),
         true,
         {0, 0, 0, 0, 255, 255, 255, 0}},
    };
    testsupport::TempFolder folder;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        TbmpWrite writer;
        writer.InvertOneBit = row.invert;
        writer.SetBitmap(row.image);
        ASSERT_TRUE(writer.SaveToFile(folder.file("mono.bmp")));
        const std::string bytes = folder.read("mono.bmp");
        // A row of 4 one-bit pixels fills one byte and is padded to 4, so 2 rows and the 62 bytes
        // before them make 70.
        ASSERT_EQ(bytes.size(), 2 * 4 + 62u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 62), row.palette);
    }
}

TEST(TbmpWrite, TheInvertFlagLeavesPicturesOfOtherDepthsAlone) {
    testsupport::TempFolder folder;
    const QImage picture = Pattern(3, 3, QImage::Format_RGB888);
    TbmpWrite plain, inverted;
    inverted.InvertOneBit = true;
    plain.SetBitmap(picture);
    inverted.SetBitmap(picture);
    ASSERT_TRUE(plain.SaveToFile(folder.file("plain.bmp")));
    ASSERT_TRUE(inverted.SaveToFile(folder.file("inverted.bmp")));
    EXPECT_EQ(folder.read("inverted.bmp"), folder.read("plain.bmp"));
}

TEST(TbmpWrite, ProgressBeforeEachRowAndACancelKeepsTheOldFile) {
    testsupport::TempFolder folder;
    const std::string file = folder.write("old.bmp", "the old picture");
    const QImage picture = Pattern(5, 4, QImage::Format_RGB888);

    TbmpWrite writer;
    std::vector<double> seen;
    writer.OnProgress = [&](TbmpWrite& sender) { seen.push_back(sender.ProgressPercent); };
    writer.SetBitmap(picture);
    ASSERT_TRUE(writer.SaveToFile(folder.file("whole.bmp")));
    // The callback runs before a row is written, so 4 rows give 0, 25, 50 and 75, and 100 is not
    // among them.
    EXPECT_EQ(seen, (std::vector<double>{0, 25, 50, 75}));

    TbmpWrite cancelled;
    int rows = 0;
    // Cancelling in the second call makes SaveToFile return false without a third call, and the
    // file already at that path keeps its contents.
    cancelled.OnProgress = [&](TbmpWrite& sender) {
        if (++rows == 2)
            sender.Cancel = true;
    };
    cancelled.SetBitmap(picture);
    EXPECT_FALSE(cancelled.SaveToFile(file));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(folder.read("old.bmp"), "the old picture");
}

TEST(TbmpWrite, NothingToWriteWithoutABitmap) {
    testsupport::TempFolder folder;
    TbmpWrite writer;
    // A null image is accepted here and refused when it comes to saving.
    writer.SetBitmap(QImage());
    EXPECT_FALSE(writer.SaveToFile(folder.file("none.bmp")));
    EXPECT_TRUE(folder.read("none.bmp").empty());
}

} // namespace
