// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_jpeg.h"

#include "base/bbase.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using ab_jpeg::Tjpeg;

namespace {

// Checks the JPEG reader and writer against the outside tools cjpeg and djpeg. Compressed turns a
// fixed 131 x 40 pattern into a file with cjpeg, Decoded has djpeg unpack a whole file, and
// ExpectSameColumns compares one cropped row from Tjpeg with that reference. The remaining tests
// cover refused arguments, damaged files and saving, where djpeg reads back what Tjpeg wrote.
// Files live in a temporary folder held by the fixture, and some names are reused within a test.
class JpegTest : public ::testing::Test {
protected:
    // The pattern compressed by cjpeg (the image the row decoding is compared on):
    //   cjpeg -quality 90 [options] pattern.ppm > <name>
    std::string Compressed(const std::string& name, const std::vector<std::string>& options = {}) {
        const std::string ppm = m_folder.write("pattern.ppm", rasterfixtures::PatternPpm(131, 40));
        std::vector<std::string> arguments = {"-quality", "90"};
        // The options go before the file name, where cjpeg expects its switches; with no output
        // file named, the JPEG arrives on standard output.
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(ppm);
        const auto jpeg = rasterfixtures::Run(rasterfixtures::Tool("cjpeg"), arguments);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed run is
        // recorded here and an empty file is written below.
        EXPECT_TRUE(jpeg.has_value());
        return m_folder.write(name, jpeg.value_or(""));
    }

    // The whole image as djpeg decodes it.
    rasterfixtures::Pnm Decoded(const std::string& file) {
        const auto bytes = rasterfixtures::Run(rasterfixtures::Tool("djpeg"), {"-pnm", file});
        const auto pnm = rasterfixtures::ReadPnm(bytes.value_or(""));
        EXPECT_TRUE(pnm.has_value());
        return pnm.value_or(rasterfixtures::Pnm{});
    }

    // The row's columns against djpeg's, blue, green, red against its red, green, blue.
    static void ExpectSameColumns(const rasterfixtures::Pnm& reference, const std::vector<uint8_t>& buffer,
                                  int row, int first, int last) {
        // The buffer starts at column first while the reference holds the full row: with first 17,
        // column 130 is at byte 3 * 113 = 339.
        for (int x = first; x <= last; ++x) {
            const uint8_t* expected = reference.Pixel(x, row);
            const uint8_t* got = buffer.data() + 3 * (x - first);
            // A grey reference has one channel, so all three bytes of the buffer's pixel are
            // compared with that one value.
            const int channels = reference.channels;
            ASSERT_EQ(got[2], expected[0]) << x << ", " << row;
            ASSERT_EQ(got[1], expected[channels == 3 ? 1 : 0]) << x << ", " << row;
            ASSERT_EQ(got[0], expected[channels == 3 ? 2 : 0]) << x << ", " << row;
        }
    }

    testsupport::TempFolder m_folder;
};

TEST_F(JpegTest, CroppedRowsAreTheReferenceDecodersColumnsWithTheirPadding) {
    REQUIRE_RASTER_TOOL("cjpeg");
    REQUIRE_RASTER_TOOL("djpeg");
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"baseline.jpg", {}}, {"progressive.jpg", {"-progressive"}}, {"grey.jpg", {"-grayscale"}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string file = Compressed(test.name, test.options);
        const rasterfixtures::Pnm reference = Decoded(file);
        Tjpeg jpeg;
        ASSERT_TRUE(jpeg.Open(file)) << jpeg.ErrorText();
        EXPECT_EQ(jpeg.Width(), 131);
        EXPECT_EQ(jpeg.Height(), 40);
        // The grey file gives 24-bit rows too.
        EXPECT_EQ(jpeg.RowBuffer().BitCount, 24);
        EXPECT_EQ(jpeg.RowBuffer().Resolution, 300);
        // Row 5, columns 0 to 98: 99 pixels and 3 bytes of padding; 0 to 99 need none.
        std::vector<uint8_t> buffer(400, 0xAA);
        // Both column numbers are inclusive, so 0 and 98 mean 99 pixels: 297 bytes, filled with
        // zeros to 300, the next multiple of four.
        ASSERT_TRUE(jpeg.ReadLine(5, 0, buffer, 98));
        ExpectSameColumns(reference, buffer, 5, 0, 98);
        EXPECT_EQ(buffer[297] | buffer[298] | buffer[299], 0);
        // The first byte after the padded row must keep its fill value, which shows a write past
        // the row's end.
        EXPECT_EQ(buffer[300], 0xAA);
        std::fill(buffer.begin(), buffer.end(), 0xAA);
        ASSERT_TRUE(jpeg.ReadLine(5, 0, buffer, 99));
        ExpectSameColumns(reference, buffer, 5, 0, 99);
        EXPECT_EQ(buffer[300], 0xAA);
        // Later rows, then an earlier one, then the last column alone.
        ASSERT_TRUE(jpeg.ReadLine(39, 17, buffer, 130));
        ExpectSameColumns(reference, buffer, 39, 17, 130);
        ASSERT_TRUE(jpeg.ReadLine(2, 40, buffer, 60));
        ExpectSameColumns(reference, buffer, 2, 40, 60);
        ASSERT_TRUE(jpeg.ReadLine(2, 130, buffer, 130));
        ExpectSameColumns(reference, buffer, 2, 130, 130);
    }
}

TEST_F(JpegTest, RowsOutsideTheImageOrTooSmallABufferAreRefused) {
    REQUIRE_RASTER_TOOL("cjpeg");
    const std::string file = Compressed("image.jpg");
    Tjpeg jpeg;
    ASSERT_TRUE(jpeg.Open(file));
    std::vector<uint8_t> buffer(400, 0xAA);
    EXPECT_FALSE(jpeg.ReadLine(-1, 0, buffer, 10));
    EXPECT_FALSE(jpeg.ReadLine(40, 0, buffer, 10));
    EXPECT_FALSE(jpeg.ReadLine(0, 0, buffer, 131));
    EXPECT_FALSE(jpeg.ReadLine(0, 20, buffer, 10));
    // 99 pixels need 300 bytes with padding; 299 would hold the 297 bytes of colour but not the
    // whole padding.
    std::vector<uint8_t> small(3 * 99 + 2);
    EXPECT_FALSE(jpeg.ReadLine(0, 0, small, 98));
    // A refused call must leave the buffer untouched, so this has to stand before the read that
    // succeeds and fills it.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAA; }));
    EXPECT_TRUE(jpeg.ReadLine(0, 0, buffer, 10));
}

TEST_F(JpegTest, FilesThatAreNoJpegLeaveTheSizeAtNothing) {
    REQUIRE_RASTER_TOOL("cjpeg");
    const std::string whole = m_folder.read(FileNameOf(Compressed("whole.jpg")));
    // The last entry gives its length of 26 because the bytes contain zeros, at which a plain C
    // string would end.
    const std::pair<const char*, std::string> cases[] = {
        {"text", "this is not a picture"},
        {"empty", ""},
        {"header only", whole.substr(0, 20)},
        {"CMYK", std::string("\xFF\xD8\xFF\xC0\x00\x14\x08\x00\x10\x00\x10\x04"
                             "\x01\x11\x00\x02\x11\x00\x03\x11\x00\x04\x11\x00\xFF\xD9",
                             26)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        Tjpeg jpeg;
        EXPECT_FALSE(jpeg.Open(m_folder.write("bad.jpg", bytes)));
        EXPECT_EQ(jpeg.Width(), 0);
        EXPECT_EQ(jpeg.Height(), 0);
        EXPECT_NE(jpeg.ErrorText().find("bad.jpg"), std::string::npos) << jpeg.ErrorText();
        std::vector<uint8_t> buffer(64);
        EXPECT_FALSE(jpeg.ReadLine(0, 0, buffer, 1));
    }
    // A file cut in its data still gives its rows, grey where the data ended, as the reference
    // decoder does.
    Tjpeg cut;
    ASSERT_TRUE(cut.Open(m_folder.write("cut.jpg", whole.substr(0, whole.size() / 2))));
    // 131 pixels take 393 bytes, 396 with padding, so 400 is enough for a full row.
    std::vector<uint8_t> buffer(400);
    EXPECT_TRUE(cut.ReadLine(39, 0, buffer, 130));
}

TEST_F(JpegTest, SavedBitmapsKeepTheirWidthAndColours) {
    REQUIRE_RASTER_TOOL("djpeg");
    // Rows of 10, 16 and 1 pixels take 30, 48 and 3 bytes, so widths that fill a multiple of four
    // bytes and widths that do not are both covered.
    for (const int width : {10, 16, 1}) {
        SCOPED_TRACE(width);
        QImage bitmap(width, 6, QImage::Format_RGB32);
        bitmap.fill(qRgb(200, 40, 90));
        Tjpeg jpeg;
        const std::string file = m_folder.file("saved.jpg");
        ASSERT_TRUE(jpeg.SaveBitmap(file, bitmap)) << jpeg.ErrorText();
        const rasterfixtures::Pnm decoded = Decoded(file);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, 6);
        // Quality 100 keeps a plain colour within a step or two.
        const uint8_t* pixel = decoded.Pixel(width - 1, 5);
        EXPECT_NEAR(pixel[0], 200, 2);
        EXPECT_NEAR(pixel[1], 40, 2);
        EXPECT_NEAR(pixel[2], 90, 2);
        ASSERT_TRUE(jpeg.Open(file));
        EXPECT_EQ(jpeg.Width(), width);
    }
    // The old content must survive both refusals: an empty image, and a width of 70000 where
    // JPEG's 16-bit size field ends at 65535.
    const std::string kept = m_folder.write("kept.jpg", "old");
    Tjpeg jpeg;
    EXPECT_FALSE(jpeg.SaveBitmap(kept, QImage()));
    EXPECT_FALSE(jpeg.SaveBitmap(kept, QImage(70000, 1, QImage::Format_RGB32))) << "wider than JPEG allows";
    EXPECT_EQ(m_folder.read("kept.jpg"), "old");
}

} // namespace
