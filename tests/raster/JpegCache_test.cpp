// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/JpegCache.h"

#include "platform/FileSystem.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"
#include "raster/ab_jpeg.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Tests how a JPEG is turned once into a bitmap file in a cache folder and then served from there.
// The cache's folder and limit are global, so the fixture saves both, points the cache at a
// temporary folder and puts them back afterwards. All but the last test write small JPEGs with
// Jpeg(), ask for them through the cache, and judge the outcome by the bitmap's bytes and file
// times or by JpegCacheHas and JpegCacheScan. Tests that compare ages call Pause() between steps,
// for two writes close together could carry the same time.
class JpegCacheTest : public rasterfixtures::InTempFolderTest {
protected:
    void SetUp() override {
        // The base class comes first: m_folder is used below to name the cache folder.
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
        m_savedLimit = JpegCacheLimit();
        m_savedFolder = JpegCacheFolder();
        SetJpegCacheFolder(m_folder.file("cache"));
    }
    void TearDown() override {
        // The settings are global, so they go back here; otherwise later tests would inherit this
        // test's limit and folder.
        SetJpegCacheLimit(m_savedLimit);
        SetJpegCacheFolder(m_savedFolder);
        InTempFolderTest::TearDown();
    }
    std::string Jpeg(const std::string& name, int width = 12, int height = 8, QRgb colour = qRgb(200, 40, 40)) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        ab_jpeg::Tjpeg writer;
        EXPECT_TRUE(writer.SaveBitmap(m_folder.file(name), picture));
        return m_folder.file(name);
    }
    static int64_t Modified(const std::string& file) {
        const auto times = platform::FileTimesOf(file);
        // A missing file gives -1 instead of dereferencing an empty result.
        return times ? times->modified : -1;
    }
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    int m_savedLimit = 0;
    std::string m_savedFolder;
};

TEST_F(JpegCacheTest, ASecondRequestUsesTheConvertedFile) {
    const std::string jpeg = Jpeg("photo.jpg");
    std::string bmp;
    ASSERT_TRUE(JpegCacheBmp(jpeg, bmp));
    EXPECT_EQ(bmp, m_folder.file("cache/photo.bmp"));
    EXPECT_TRUE(JpegCacheHas("photo"));
    const int64_t made = Modified(bmp);
    Pause();
    ASSERT_TRUE(JpegCacheBmp(jpeg, bmp));
    // An unchanged time shows that the second request neither rewrote nor touched the bitmap.
    EXPECT_EQ(Modified(bmp), made);
    int32_t width = 0, height = 0, bits = 0;
    // Asked about the JPEG, BmpRowInfo answers for its converted bitmap: 12 pixels of 3 bytes are
    // 36, already a multiple of 4.
    EXPECT_EQ(BmpRowInfo(jpeg, width, height, bits), 36);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(Modified(bmp), made);

    // The JPEG written anew is converted anew.
    Pause();
    // The new width makes stale data visible: 20 x 3 = 60 bytes a row instead of 36.
    Jpeg("photo.jpg", 20, 8);
    ASSERT_TRUE(JpegCacheBmp(jpeg, bmp));
    EXPECT_NE(Modified(bmp), made);
    EXPECT_EQ(BmpRowInfo(jpeg, width, height, bits), 60);
}

TEST_F(JpegCacheTest, AJpegOfTheSameNameFromElsewhereIsNotTakenForTheFirst) {
    platform::MakeFolder(m_folder.file("other"));
    const std::string first = Jpeg("scan.jpg", 12, 8);
    const std::string second = Jpeg("other/scan.jpg", 30, 8);
    std::string bmp;
    ASSERT_TRUE(JpegCacheBmp(first, bmp));
    int32_t width = 0, height = 0, bits = 0;
    ASSERT_TRUE(JpegCacheBmp(second, bmp));
    // 30 x 3 = 90 bytes, padded to 92. A bitmap left over from the first JPEG would give 36.
    EXPECT_EQ(BmpRowInfo(second, width, height, bits), 92);
    EXPECT_EQ(width, 30);
    // Both JPEGs map to scan.bmp, so the second conversion replaces the first and one entry
    // remains.
    EXPECT_EQ(JpegCacheScan(), 1);
}

TEST_F(JpegCacheTest, TheFileReadLeastRecentlyGoesAtTheLimitAndNothingElse) {
    SetJpegCacheLimit(2);
    // A bitmap the cache did not make stays, whatever its age.
    m_folder.write("cache/mine.bmp", "not the cache's");
    std::string bmp;
    ASSERT_TRUE(JpegCacheBmp(Jpeg("a.jpg"), bmp));
    Pause();
    ASSERT_TRUE(JpegCacheBmp(Jpeg("b.jpg"), bmp));
    Pause();
    // This request makes b the least recently read, although a was converted earlier. Without it a
    // would be the one to go.
    ASSERT_TRUE(JpegCacheBmp(m_folder.file("a.jpg"), bmp)); // a is read again
    Pause();
    EXPECT_EQ(JpegCacheScan(), 2);
    ASSERT_TRUE(JpegCacheBmp(Jpeg("c.jpg"), bmp));
    EXPECT_EQ(JpegCacheScan(), 2);
    EXPECT_TRUE(JpegCacheHas("a"));
    EXPECT_FALSE(JpegCacheHas("b"));
    EXPECT_TRUE(JpegCacheHas("c"));
    // The file itself must be gone, not only the cache's entry for it.
    EXPECT_FALSE(platform::FileTimesOf(m_folder.file("cache/b.bmp")));
    EXPECT_EQ(m_folder.read("cache/mine.bmp"), "not the cache's");
}

TEST_F(JpegCacheTest, TheJpegsPositionIsCarriedAsATrailer) {
    std::string bmp;
    // World files of both names JPEG images have.
    for (const char* extension : {"jgw", "jpw"}) {
        SCOPED_TRACE(extension);
        const std::string base = std::string("placed_") + extension;
        const std::string jpeg = Jpeg(base + ".jpg", 10, 4);
        // The first value is the pixel width, the fourth the negative pixel height, the last two
        // the position. They return below as xmin 1000 and ymax 2004 without a half-pixel shift,
        // and 10 columns of 0.5 make the width 5.
        m_folder.write(base + "." + extension, "0.5\r\n0\r\n0\r\n-0.5\r\n1000\r\n2004\r\n");
        ASSERT_TRUE(JpegCacheBmp(jpeg, bmp));
        const std::string bytes = platform::ReadWholeFile(bmp).value_or("");
        ASSERT_GE(bytes.size(), 50u);
        // 254 dpi, the reserved block of zeros, version 4.
        EXPECT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 6]) | static_cast<uint8_t>(bytes[bytes.size() - 5]) << 8,
                  254);
        EXPECT_EQ(bytes.substr(bytes.size() - 50, 24), std::string(24, '\0'));
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        ASSERT_TRUE(ReadImageCalibration(bmp, xmin, ymin, xmax, ymax, 10, 4));
        // No world file lies beside the cached bitmap, so the position has to come from its last
        // 50 bytes.
        EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
        EXPECT_NEAR(xmin, 1000, 1e-6);
        EXPECT_NEAR(ymax, 2004, 1e-6);
        EXPECT_NEAR(xmax - xmin, 5, 1e-6);
    }

    // A JPEG with a trailer of its own gives the bitmap the same bytes.
    const std::string trailered = Jpeg("trailered.jpg", 10, 4);
    ASSERT_TRUE(WriteCalibrationTrailer(trailered, 300, 2500, 512000.25, 180000.5, 0));
    const std::string jpegBytes = m_folder.read("trailered.jpg");
    ASSERT_TRUE(JpegCacheBmp(trailered, bmp));
    const std::string bmpBytes = platform::ReadWholeFile(bmp).value_or("");
    ASSERT_GE(bmpBytes.size(), 50u);
    EXPECT_EQ(bmpBytes.substr(bmpBytes.size() - 50), jpegBytes.substr(jpegBytes.size() - 50));

    // Neither: the bitmap ends with its rows.
    ASSERT_TRUE(JpegCacheBmp(Jpeg("bare.jpg", 10, 4), bmp));
    // 54 header bytes and 4 rows of 10 x 3 = 30 bytes padded to 32, with no trailer after them.
    EXPECT_EQ(platform::ReadWholeFile(bmp).value_or("").size(), 54u + 4 * 32);
}

TEST_F(JpegCacheTest, OnlyJpegsGoThroughTheCache) {
    std::string bmp;
    for (const char* name : {"map.png", "map.bmp", "map.tif", "map.svg"}) {
        SCOPED_TRACE(name);
        // None of these files exists: for other kinds the name comes back as given.
        ASSERT_TRUE(BmpNameFor(m_folder.file(name), bmp));
        EXPECT_EQ(bmp, m_folder.file(name));
    }
    // The extension is recognised in capitals too.
    ASSERT_TRUE(BmpNameFor(Jpeg("upper.JPG"), bmp));
    EXPECT_EQ(bmp, m_folder.file("cache/upper.bmp"));
    EXPECT_FALSE(JpegCacheBmp(m_folder.file("missing.jpg"), bmp));
    m_folder.write("broken.jpg", "not a jpeg at all");
    EXPECT_FALSE(JpegCacheBmp(m_folder.file("broken.jpg"), bmp));
    // A failed conversion must not leave an entry that a later request would take for a good
    // bitmap.
    EXPECT_FALSE(JpegCacheHas("broken"));
    EXPECT_FALSE(JpegCacheError().empty());
}

TEST_F(JpegCacheTest, RowInfoOfABitmapPadsItsRows) {
    QImage indexed(101, 3, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    indexed.fill(0);
    ab_BMP::Tbmp writer;
    ASSERT_TRUE(writer.SaveBitmap(m_folder.file("grey.bmp"), indexed));
    int32_t width = 0, height = 0, bits = 0;
    // 101 one-byte pixels are padded to 104.
    EXPECT_EQ(BmpRowInfo(m_folder.file("grey.bmp"), width, height, bits), 104);
    EXPECT_EQ(width, 101);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(bits, 8);
    // The -1 shows that a failed call returns 0 and leaves the width as it was.
    width = -1;
    EXPECT_EQ(BmpRowInfo(m_folder.file("missing.bmp"), width, height, bits), 0);
    EXPECT_EQ(width, -1);
}

} // namespace
