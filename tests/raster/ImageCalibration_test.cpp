// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ImageCalibration.h"

#include "base/Real48.h"
#include "base/nDefault.h"
#include "platform/ByteOrder.h"
#include "platform/MessageService.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;

// Bytes of a file, built from parts.
std::string Real(double value) {
    // The length is passed explicitly because the encoded bytes can include zeros, where a plain C
    // string would end.
    uint8_t bytes[6];
    EncodeReal48Double(value, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), 6);
}
// Low byte first: 300 becomes 2C 01 in hexadecimal. The cast keeps only the low 16 bits.
std::string Word(int value) {
    uint8_t bytes[2];
    platform::WriteU16LE(bytes, static_cast<uint16_t>(value));
    return std::string(reinterpret_cast<const char*>(bytes), 2);
}
// The braces choose the character-list constructor, so a zero byte is kept as content. As a
// trailer mark the first byte is the version and the second is 237.
std::string Pair(int first, int second) {
    return {static_cast<char>(first), static_cast<char>(second)};
}
// The four fields every trailer version holds.
std::string Group(double x, double y, double scale, int dpi) {
    // Three reals of 6 bytes and a word of 2 make 20 bytes.
    return Real(x) + Real(y) + Real(scale) + Word(dpi);
}
// The group, two zero bytes and the version 4 mark make 24 bytes. The third field is a scale, not
// a pixel size.
std::string PositionBlock(double x, double top, double scale, int dpi) {
    return Group(x, top, scale, dpi) + Pair(0, 0) + Pair(4, 237);
}
// 26 bytes with its mark. Together with a position block this gives the 50 bytes that a saved
// trailer adds to an untrailed image.
std::string ReservedBlock() {
    return std::string(24, '\0') + Pair(4, 237);
}
// Image data that ends in nothing a reader would take for a trailer.
std::string ImageData(size_t size = 100) {
    // The remainder keeps each byte below 200, so the mark byte 237 cannot occur; the default 100
    // bytes end in 86 and 93.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 200);
    return bytes;
}
// The scale of a pixel size at a dpi.
double ScaleOf(double pixelSize, int dpi) {
    // Converts metres to millimetres and divides by the printed size of a pixel, 25.4 / dpi
    // millimetres. A pixel of 0.5 m at 254 dpi gives 500 * 254 / 25.4 = 5000.
    return pixelSize * 1000 * dpi / 25.4;
}

// The edges and the result of one read. The edges matter even when `found` is false, since several
// tests check the pixel extent given then.
struct Extent {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool found = false;
};
// The reader also sets the global `ImageCalibrationSource`, so a test must check that before it
// reads another image.
Extent Read(const std::string& image, int width, int height) {
    Extent extent;
    extent.found =
        ReadImageCalibration(image, extent.xmin, extent.ymin, extent.xmax, extent.ymax, width, height);
    return extent;
}

// The precision of a 6-byte real near the values used here.
constexpr double kRealTolerance = 1e-6;

// The feet switch is global, so it is reset on both sides of a test: a failed ASSERT leaves the
// test body early, but `TearDown` still runs. Recorded messages are cleared first so that tests
// can count them from zero.
class ImageCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearRecordedMessages();
        PreferenceSwitches.assumeWorldFilesInFeet = false;
    }
    void TearDown() override { PreferenceSwitches.assumeWorldFilesInFeet = false; }
    TempFolder folder;
};

// Each world file gets its own left edge, so the edge that is read tells which file was chosen.
// Where two exist, the less preferred one is written first, which shows that the order of writing
// does not decide.
TEST_F(ImageCalibration, WorldFilesAreTakenInTheOrderOfTheirKind) {
    struct Case {
        const char* label;
        const char* image;
        std::vector<std::pair<const char*, double>> worldFiles; // extension, left x
        double left;
        const char* worldFileName;
    };
    const Case cases[] = {
        {"bpw before bmw", "a.bmp", {{"bmw", 20}, {"bpw", 10}}, 10, "a.bpw"},
        {"bmw alone", "b.bmp", {{"bmw", 20}}, 20, "b.bmw"},
        {"jgw before jpw", "c.jpg", {{"jpw", 20}, {"jgw", 10}}, 10, "c.jgw"},
        {"jpw alone", "d.jpg", {{"jpw", 20}}, 20, "d.jpw"},
        {"a four-letter extension", "e.jpeg", {{"jgw", 30}}, 30, "e.jgw"},
        {"tfw", "f.TIF", {{"tfw", 40}}, 40, "f.tfw"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const std::string image = folder.write(row.image, ImageData());
        // The stem keeps its dot, so an extension can be added directly. The folder's path is cut
        // off again below because `write` takes a name inside the folder.
        const std::string stem = image.substr(0, image.rfind('.') + 1);
        for (const auto& [extension, left] : row.worldFiles)
            folder.write(stem.substr(folder.path().size()) + extension,
                         "2\n0\n0\n-2\n" + std::to_string(left) + "\n500\n");
        EXPECT_TRUE(WorldFileExists(image));
        EXPECT_EQ(WorldFileName(image), folder.file(row.worldFileName));
        const Extent extent = Read(image, 10, 5);
        ASSERT_TRUE(extent.found);
        EXPECT_EQ(ImageCalibrationSource, CalibrationWorldFile);
        // A pixel size of 2 over 10 columns and 5 rows spans 20 by 10, downwards from the top edge
        // at 500.
        EXPECT_EQ(extent.xmin, row.left);
        EXPECT_EQ(extent.xmax, row.left + 20);
        EXPECT_EQ(extent.ymax, 500);
        EXPECT_EQ(extent.ymin, 490);
    }
}

// For an image without a world file the name is the one a new file would get, the preferred kind
// for its extension. An empty name means that the kind has no world files.
TEST_F(ImageCalibration, WorldFileNamesOfImagesWithoutOne) {
    EXPECT_EQ(WorldFileName(folder.file("new.jpg")), folder.file("new.jgw"));
    EXPECT_EQ(WorldFileName(folder.file("new.bmp")), folder.file("new.bpw"));
    EXPECT_EQ(WorldFileName(folder.file("new.tiff")), folder.file("new.tfw"));
    EXPECT_EQ(WorldFileName(folder.file("new.png")), "");
    EXPECT_FALSE(WorldFileExists(folder.file("new.jpg")));
    EXPECT_FALSE(WorldFileExists(folder.file("new.png")));
}

// None of these first lines is a positive finite number, so the pixel size falls back to 1: 8
// columns from 700.5 end at 708.5, and 4 rows below 300 end at 296. The carriage returns and the
// blanks around the left edge must not disturb the numbers.
TEST_F(ImageCalibration, PixelSizesThatAreNoSizeReadAsOne) {
    for (const char* firstLine : {"0", "size", "-2.5", "", "inf"}) {
        SCOPED_TRACE(firstLine);
        const std::string image = folder.write("sized.bmp", ImageData());
        folder.write("sized.bpw", std::string(firstLine) + "\r\n0\r\n0\r\n-1\r\n  700.5  \r\n300\r\n");
        const Extent extent = Read(image, 8, 4);
        ASSERT_TRUE(extent.found);
        EXPECT_EQ(extent.xmin, 700.5);
        EXPECT_EQ(extent.xmax, 708.5);
        EXPECT_EQ(extent.ymin, 296);
        EXPECT_EQ(extent.ymax, 300);
    }
    // Lines that are missing or no number read as 0.
    const std::string image = folder.write("short.jpg", ImageData());
    // The fifth line is no number and the sixth is missing, so both edges become 0, while the
    // valid size of 3 still gives a width of 2 * 3 = 6.
    folder.write("short.jgw", "3\n0\n0\n-3\nleft\n");
    const Extent extent = Read(image, 2, 2);
    ASSERT_TRUE(extent.found);
    EXPECT_EQ(extent.xmin, 0);
    EXPECT_EQ(extent.ymax, 0);
    EXPECT_EQ(extent.xmax, 6);
}

TEST_F(ImageCalibration, WorldFilesAreWrittenRightAlignedWithEightDecimals) {
    const std::string image = folder.write("written.jpg", ImageData());
    // The arguments are left, bottom, right, top and pixel size. The two -1 values appear nowhere
    // in the file: only the top-left position and the pixel size are stored.
    ASSERT_TRUE(WriteWorldFile(image, 1000.25, -1, -1, 5000, 2.5));
    // Each number is padded to 20 characters, so a line takes 22 bytes with its line end.
    EXPECT_EQ(folder.read("written.jgw"), "          2.50000000\r\n"
                                          "          0.00000000\r\n"
                                          "          0.00000000\r\n"
                                          "         -2.50000000\r\n"
                                          "       1000.25000000\r\n"
                                          "       5000.00000000\r\n");
    // Only the preferred name is written, although a jpw file would be read as well.
    EXPECT_TRUE(folder.read("written.jpw").empty());
    // The world file does not need the image; other kinds have none.
    EXPECT_TRUE(WriteWorldFile(folder.file("absent.tif"), 1, 2, 3, 4, 1));
    EXPECT_FALSE(folder.read("absent.tfw").empty());
    EXPECT_FALSE(WriteWorldFile(folder.write("picture.png", ImageData()), 1, 2, 3, 4, 1));
    // A position that is not a number is refused.
    EXPECT_FALSE(WriteWorldFile(image, NAN, 2, 3, 4, 1));
    EXPECT_TRUE(folder.read("picture.pgw").empty());
}

TEST_F(ImageCalibration, WorldFilesInFeetAreReadAndWrittenInMetres) {
    PreferenceSwitches.assumeWorldFilesInFeet = true;
    const std::string image = folder.write("feet.bmp", ImageData());
    // At 0.3048 m a foot, the size of 10 becomes 3.048 m, the left edge of 1000 becomes 304.8 and
    // the top of 2000 becomes 609.6.
    folder.write("feet.bpw", "10\n0\n0\n-10\n1000\n2000\n");
    const Extent feet = Read(image, 4, 2);
    ASSERT_TRUE(feet.found);
    EXPECT_DOUBLE_EQ(feet.xmin, 304.8);
    EXPECT_DOUBLE_EQ(feet.ymax, 609.6);
    EXPECT_DOUBLE_EQ(feet.xmax, 304.8 + 4 * 3.048);

    ASSERT_TRUE(WriteWorldFile(image, 304.8, 0, 0, 609.6, 3.048));
    // The first 22 bytes are the pixel size line: 3.048 m goes back to 10 feet.
    EXPECT_EQ(folder.read("feet.bpw").substr(0, 22), "         10.00000000\r\n");
    const Extent back = Read(image, 4, 2);
    EXPECT_DOUBLE_EQ(back.xmin, 304.8);
    EXPECT_DOUBLE_EQ(back.ymin, 609.6 - 2 * 3.048);
}

// The reference peer reads our world files beside real images. It takes the two position lines
// as the centre of the top-left pixel, the program as its outer corner: its edges lie half a
// pixel further out, its pixel size is ours.
TEST_F(ImageCalibration, APeerPlacesTheImageByOurWorldFile) {
    // The peer runs as an external program, so the test needs that tool.
    REQUIRE_OGR_TOOL("gdalinfo");
    for (const char* name : {"peer.bmp", "peer.jpg"}) {
        SCOPED_TRACE(name);
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(qRgb(90, 120, 30));
        const std::string image = folder.file(name);
        ASSERT_TRUE(picture.save(QString::fromStdString(image)));
        // `true` asks for a world file instead of a trailer. Bottom and right are passed as 0
        // because the top-left corner and the pixel size are enough.
        ASSERT_TRUE(SaveImageCalibration(image, true, 412000, 0, 0, 134050, 2.5));
        std::string output;
        ASSERT_TRUE(testsupport::RunOgrTool("gdalinfo", {"-json", image}, output)) << output;
        // Warnings, if any, come before the document.
        const std::string document = output.substr(std::min(output.find('{'), output.size()));
        // In the peer's six numbers, 0 and 3 are the left and top edges, 1 is the pixel width and
        // 5 the pixel height, negative because rows run downwards.
        const QJsonArray transform = QJsonDocument::fromJson(QByteArray::fromStdString(document))
                                         .object()
                                         .value("geoTransform")
                                         .toArray();
        ASSERT_EQ(transform.size(), 6);
        EXPECT_DOUBLE_EQ(transform[1].toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(transform[5].toDouble(), -2.5);
        const Extent ours = Read(image, 20, 10);
        ASSERT_TRUE(ours.found);
        // The peer takes 412000 as a pixel centre and puts its edge at 411998.75; adding half a
        // pixel, 1.25, gives our edge back. The top moves the other way.
        EXPECT_DOUBLE_EQ(transform[0].toDouble() + 2.5 / 2, ours.xmin);
        EXPECT_DOUBLE_EQ(transform[3].toDouble() - 2.5 / 2, ours.ymax);
        EXPECT_DOUBLE_EQ(transform[0].toDouble() + 2.5 / 2 + 20 * 2.5, ours.xmax);
    }
}

TEST_F(ImageCalibration, TrailersOfEveryVersionAreRead) {
    // For a trailer that gives no position, the last three fields describe the pixel extent
    // expected instead: left 0, top equal to the height, pixel size 1.
    struct Case {
        const char* label;
        std::string trailer;
        int height;
        bool found;
        double left, top, pixelSize;
    };
    // The version 3 rows store a bottom of 400, and 100 rows of 1 m put the top at 500. The
    // version 2 row stores 20, and 5 rows of 4 m put it at 40; its 43 filler bytes stand between
    // the fields and the mark. The version 5 row cuts the version 4 mark off a position block and
    // puts another in its place.
    const Case cases[] = {
        {"version 4", ReservedBlock() + PositionBlock(1000, 5000, ScaleOf(2, 300), 300), 10, true, 1000, 5000,
         2},
        {"version 4, position block alone", PositionBlock(-20, 70, ScaleOf(0.5, 254), 254), 10, true, -20, 70,
         0.5},
        // Versions 2 and 3 keep the bottom edge: the top is 100 pixels above it.
        {"version 3", Group(300, 400, ScaleOf(1, 72), 72) + Pair(3, 237), 100, true, 300, 500, 1},
        {"version 3 after an older block", Pair(9, 237) + Group(300, 400, ScaleOf(1, 72), 72) + Pair(3, 237),
         100, true, 300, 500, 1},
        {"version 2", Group(10, 20, ScaleOf(4, 96), 96) + std::string(43, 'x') + Pair(2, 237), 5, true, 10,
         40, 4},
        {"a dpi of 0 gives no position", ReservedBlock() + PositionBlock(1, 2, 3, 0), 10, false, 0, 10, 1},
        {"version 1 has no layout", std::string(30, '\1') + Pair(1, 237), 10, false, 0, 10, 1},
        {"version 5 is no trailer", PositionBlock(1, 2, 3, 4).substr(0, 22) + Pair(5, 237), 10, false, 0, 10,
         1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const std::string image = folder.write("trailer.tif", ImageData() + row.trailer);
        const Extent extent = Read(image, 20, row.height);
        ASSERT_EQ(extent.found, row.found);
        // The source is checked for refused trailers too, so a value left by the row before cannot
        // pass unnoticed.
        EXPECT_EQ(ImageCalibrationSource, row.found ? CalibrationTrailer : CalibrationNone);
        EXPECT_NEAR(extent.xmin, row.left, kRealTolerance);
        EXPECT_NEAR(extent.ymax, row.top, kRealTolerance);
        EXPECT_NEAR(extent.xmax, row.left + 20 * row.pixelSize, kRealTolerance);
        EXPECT_NEAR(extent.ymin, row.top - row.height * row.pixelSize, kRealTolerance);
    }
}

// The marks promise more bytes than the files hold: a version 3 trailer takes 22 bytes and gets
// 12, a version 2 trailer takes 65 and gets 2. Such files must fall back to the pixel extent, here
// 3 by 2.
TEST_F(ImageCalibration, FilesTooShortForTheirTrailerAreNotMisread) {
    for (const std::string& bytes :
         {Pair(2, 237), Pair(4, 237), std::string(10, '\0') + Pair(3, 237), Pair(0, 237)}) {
        const std::string image = folder.write("tiny.bmp", bytes);
        const Extent extent = Read(image, 3, 2);
        EXPECT_FALSE(extent.found);
        EXPECT_EQ(extent.xmax, 3);
        EXPECT_EQ(extent.ymax, 2);
    }
}

TEST_F(ImageCalibration, SavedTrailerHoldsItsFieldsByteByByte) {
    const std::string data = ImageData();
    const std::string image = folder.write("saved.bmp", data);
    // `false` asks for a trailer in the image itself.
    ASSERT_TRUE(SaveImageCalibration(image, false, 1000, 4980, 1040, 5000, 2));
    const std::string bytes = folder.read("saved.bmp");
    // The 50 new bytes follow the image data, which must stay as it was. The trailer is written at
    // 300 dpi, with the scale worked out for that.
    ASSERT_EQ(bytes.size(), data.size() + 50);
    EXPECT_EQ(bytes.substr(0, data.size()), data);
    EXPECT_EQ(bytes.substr(data.size()), ReservedBlock() + PositionBlock(1000, 5000, ScaleOf(2, 300), 300));
    const Extent extent = Read(image, 20, 10);
    ASSERT_TRUE(extent.found);
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    // 20 columns of 2 m from 1000 reach 1040, and 10 rows below 5000 reach 4980.
    EXPECT_NEAR(extent.xmax, 1040, kRealTolerance);
    EXPECT_NEAR(extent.ymin, 4980, kRealTolerance);
}

// Only a version 4 trailer is overwritten. Anything else at the end of the file counts as content
// and is kept, with the new trailer placed after it.
TEST_F(ImageCalibration, ResavingReplacesAVersionFourTrailerAndFollowsAnOlderOne) {
    struct Case {
        const char* label;
        std::string tail;
        size_t growth;
    };
    // A full trailer is replaced by another of 50 bytes, so the length stays. A lone position
    // block has 24 bytes, and 50 - 24 = 26. The last two rows keep all their bytes and grow by the
    // whole 50.
    const Case cases[] = {
        {"a full trailer keeps the length", ReservedBlock() + PositionBlock(1, 2, ScaleOf(1, 300), 300), 0},
        {"a lone position block grows by 26", PositionBlock(1, 2, ScaleOf(1, 300), 300), 26},
        {"a version 3 trailer stays", Group(1, 2, ScaleOf(1, 300), 300) + Pair(3, 237), 50},
        {"no trailer: appended", "", 50},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const std::string old = ImageData() + row.tail;
        const std::string image = folder.write("again.jpg", old);
        ASSERT_TRUE(SaveImageCalibration(image, false, 7000, 0, 0, 8000, 3));
        const std::string bytes = folder.read("again.jpg");
        ASSERT_EQ(bytes.size(), old.size() + row.growth);
        // The newest trailer must be the last 50 bytes, because readers look for the mark at the
        // end of the file.
        EXPECT_EQ(bytes.substr(bytes.size() - 50),
                  ReservedBlock() + PositionBlock(7000, 8000, ScaleOf(3, 300), 300));
        EXPECT_EQ(bytes.substr(0, 100), ImageData());
        // A second save changes nothing more.
        ASSERT_TRUE(SaveImageCalibration(image, false, 7000, 0, 0, 8000, 3));
        EXPECT_EQ(folder.read("again.jpg"), bytes);
        const Extent extent = Read(image, 10, 10);
        EXPECT_NEAR(extent.xmin, 7000, kRealTolerance);
        EXPECT_NEAR(extent.ymax, 8000, kRealTolerance);
        EXPECT_NEAR(extent.xmax, 7030, kRealTolerance);
    }
}

TEST_F(ImageCalibration, TrailersOfGivenFieldsAndOfPrintedPages) {
    const std::string image = folder.write("page.bmp", ImageData());
    // The arguments after the image are dpi, scale, left and top. The last one, 0.25, goes into
    // the first 6 bytes of the reserved block, which are zero in a trailer from
    // `SaveImageCalibration`.
    ASSERT_TRUE(AppendCalibrationTrailer(image, 150, 12345.5, -7, 8, 0.25));
    EXPECT_EQ(folder.read("page.bmp").substr(100),
              Real(0.25) + std::string(18, '\0') + Pair(4, 237) + PositionBlock(-7, 8, 12345.5, 150));
    // The dpi must fit an unsigned 16-bit field and must not be 0, which gives no position when
    // read. 65536 would wrap to 0. A refused call leaves the file at 150 bytes.
    for (int dpi : {0, 65536, -300}) {
        EXPECT_FALSE(WriteCalibrationTrailer(image, dpi, 100, 1, 2, 0)) << dpi;
        EXPECT_EQ(folder.read("page.bmp").size(), 150u);
    }
    EXPECT_FALSE(AppendCalibrationTrailer(image, 300, NAN, 1, 2, 0));

    // 254 dpi and a scale of ten thousand times the pixel size; the top edge from the bottom.
    ASSERT_TRUE(SaveTrailerCalibration(image, 40, 100, 200, 0.5));
    // The call gets 40 rows, left 100, bottom 200 and pixel size 0.5, so the top is 200 + 40 * 0.5
    // = 220 and the scale 0.5 * 10000 = 5000.
    EXPECT_EQ(folder.read("page.bmp").substr(100), ReservedBlock() + PositionBlock(100, 220, 5000, 254));
    const Extent extent = Read(image, 60, 40);
    EXPECT_NEAR(extent.ymin, 200, kRealTolerance);
    EXPECT_NEAR(extent.xmax, 130, kRealTolerance);
}

// Saving checks for the image first, even when a world file is asked for. `WriteWorldFile` called
// directly does not, so the two differ for a missing image. No call here may create a file.
TEST_F(ImageCalibration, MissingImagesAreNotCalibrated) {
    const std::string missing = folder.file("missing.bmp");
    EXPECT_FALSE(SaveImageCalibration(missing, false, 1, 2, 3, 4, 1));
    EXPECT_FALSE(SaveImageCalibration(missing, true, 1, 2, 3, 4, 1));
    EXPECT_FALSE(AppendCalibrationTrailer(missing, 300, 1, 2, 3, 0));
    EXPECT_FALSE(WriteCalibrationTrailer("none", 300, 1, 2, 3, 0));
    EXPECT_FALSE(SaveImageCalibration("", false, 1, 2, 3, 4, 1));
    EXPECT_TRUE(folder.read("missing.bmp").empty());
    EXPECT_TRUE(folder.read("missing.bpw").empty());
    // Named after a tile, but not there: no tile-name fallback.
    const Extent extent = Read(folder.file("SU1234.bmp"), 5, 6);
    EXPECT_FALSE(extent.found);
    EXPECT_EQ(extent.xmax, 5);
    EXPECT_EQ(extent.ymax, 6);
}

TEST_F(ImageCalibration, KindsWithoutWorldFilesGetATrailer) {
    // A world file is requested below, but this kind has none, so the image grows by the 50 bytes
    // of a trailer instead.
    const std::string image = folder.write("picture.png", ImageData());
    ASSERT_TRUE(SaveImageCalibration(image, true, 10, 0, 0, 20, 1));
    EXPECT_EQ(folder.read("picture.png").size(), 150u);
    const Extent extent = Read(image, 4, 4);
    EXPECT_TRUE(extent.found);
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
}

// In the British National Grid the letters SU stand for the square whose corner is at 400000,
// 100000. The digits 12 and 34 add kilometres, giving 412000 and 134000, and the tile is 1000 m
// wide and high.
TEST_F(ImageCalibration, TileNamesPlaceImagesWithNothingElse) {
    const std::string tile = folder.write("SU1234.bmp", ImageData());
    Extent extent = Read(tile, 300, 200); // not square: the tile's edges all the same
    ASSERT_TRUE(extent.found);
    EXPECT_EQ(ImageCalibrationSource, CalibrationTileName);
    EXPECT_EQ(extent.xmin, 412000);
    EXPECT_EQ(extent.ymin, 134000);
    EXPECT_EQ(extent.xmax, 413000);
    EXPECT_EQ(extent.ymax, 135000);

    // A trailer comes first.
    ASSERT_TRUE(SaveImageCalibration(tile, false, 5, 0, 0, 9, 1));
    // The same file now carries a trailer, and its left edge of 5 replaces the tile's 412000.
    extent = Read(tile, 300, 200);
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    EXPECT_NEAR(extent.xmin, 5, kRealTolerance);

    // A name that only starts like a tile name keeps the pixel extent.
    extent = Read(folder.write("SU1234 scan.bmp", ImageData()), 300, 200);
    EXPECT_FALSE(extent.found);
    EXPECT_EQ(ImageCalibrationSource, CalibrationNone);
    EXPECT_EQ(extent.xmin, 0);
    EXPECT_EQ(extent.xmax, 300);
    EXPECT_EQ(extent.ymin, 0);
    EXPECT_EQ(extent.ymax, 200);
}

// The user's protection of a file is kept: the calibration is offered as a world file.
TEST_F(ImageCalibration, ReadOnlyImagesKeepTheirBytes) {
    // The bytes are kept for comparison, since the image must come through both answers unchanged.
    const std::string data = ImageData();
    const std::string image = folder.write("locked.bmp", data);
    ASSERT_EQ(::chmod(image.c_str(), 0444), 0);

    // The answer is set before the call because the question is asked inside it. Declining makes
    // the save fail, with neither the image nor a world file written.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_FALSE(SaveImageCalibration(image, false, 1000, 0, 0, 2000, 2));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const platform::RecordedMessage& asked = platform::RecordedMessages().front();
    EXPECT_EQ(asked.request.buttons, platform::MessageButtons::YesNo);
    EXPECT_NE(asked.request.text.find(image + " is read-only"), std::string::npos);
    EXPECT_TRUE(folder.read("locked.bpw").empty());

    platform::SetNextMessageAnswer(platform::AnswerYes);
    // Agreeing counts as success although a trailer was requested: the calibration goes into the
    // world file. Scale and dpi are turned back into the 2 m pixel size, so 10 rows below 2000
    // reach 1980.
    EXPECT_TRUE(WriteCalibrationTrailer(image, 300, ScaleOf(2, 300), 1000, 2000, 0));
    EXPECT_EQ(folder.read("locked.bmp"), data);
    struct stat status {};
    ASSERT_EQ(::stat(image.c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions, which must still be read-only.
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    const Extent extent = Read(image, 10, 10);
    ASSERT_TRUE(extent.found);
    EXPECT_EQ(ImageCalibrationSource, CalibrationWorldFile);
    // The tolerance is finer than for trailers because world files hold eight decimals.
    EXPECT_NEAR(extent.xmin, 1000, 1e-8);
    EXPECT_NEAR(extent.ymin, 1980, 1e-8);

    // A kind without world files can only be told.
    platform::ClearRecordedMessages();
    const std::string png = folder.write("locked.png", data);
    ASSERT_EQ(::chmod(png.c_str(), 0444), 0);
    // With no world file to offer, the message has only an Ok button and the call fails.
    EXPECT_FALSE(AppendCalibrationTrailer(png, 300, 1, 2, 3, 0));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(folder.read("locked.png"), data);
}

// This writer differs from `WriteWorldFile`: the numbers are not padded, and the feet switch is
// ignored, so 1000.125 is written as given.
TEST_F(ImageCalibration, PrintedWorldFilesHaveSixDecimalsAndNoPadding) {
    PreferenceSwitches.assumeWorldFilesInFeet = true; // not for these
    struct Case {
        const char* image;
        const char* worldFile;
    };
    for (const Case& row :
         {Case{"print.BMP", "print.bpw"}, Case{"print.tif", "print.tfw"}, Case{"print.jpg", "print.jgw"}}) {
        SCOPED_TRACE(row.image);
        // No image is created here, so the text depends on the name alone. An upper-case extension
        // is accepted and the world file gets a lower-case one.
        ASSERT_TRUE(WriteWorldFileText(folder.file(row.image), 1000.125, -50, 0.25));
        EXPECT_EQ(folder.read(row.worldFile),
                  "0.250000\r\n0.000000\r\n0.000000\r\n-0.250000\r\n1000.125000\r\n-50.000000\r\n");
    }
    // Only the short extension is taken here, although `WorldFileName` also maps jpeg to jgw.
    EXPECT_FALSE(WriteWorldFileText(folder.file("print.jpeg"), 1, 2, 3));
    EXPECT_FALSE(WriteWorldFileText(folder.file("print.png"), 1, 2, 3));
}

} // namespace
