// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_File.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "platform/ByteOrder.h"
#include "raster/ImageCalibration.h"
#include "raster/af_Tiff.h"
#include "tests/raster/EcwFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using rasterfixtures::InTempFolderTest;

// Drives TbitmapFile, the common front for the image kinds, through opening and saving in a
// temporary folder. Opening takes the kind from the file name and then settles the position, from
// the file's header or from a world file, a trailer or a tile name. Saving writes the image
// together with the georeference its mode asks for, and the tests open the result again to see
// what was stored. The fixture changes the global program folder and restores it, and its helpers
// write small bitmaps and world files.
class BitmapFileTest : public InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(BaseFolder + "plugins");
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        // One test switches this preference on. Resetting it here, not in that test, also covers
        // the case where the test stops early at a failed assertion.
        PreferenceSwitches.assumeWorldFilesInFeet = false;
        InTempFolderTest::TearDown();
    }
    // Writes a bitmap into the test folder and returns its full path. The colours step by 8 per
    // pixel, so they stay distinct up to 32 columns or rows.
    std::string Bmp(const std::string& name, int width, int height, bool eightBit = false) const {
        QImage image(width, height, QImage::Format_RGB888);
        // More colours than a 4-bit file holds, so that an 8-bit file is written.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(8 * x, 8 * y, 30));
        if (eightBit)
            image = image.convertToFormat(QImage::Format_Indexed8);
        const std::string path = m_folder.file(name);
        // This has to be an EXPECT: the ASSERT macros return without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    // The six lines of a world file are pixel width, two rotation terms, negative pixel height,
    // left and top. The minus sign is put in as text, so the pixel size must be positive. The
    // tests read left and top back as the outer edges of the image.
    std::string World(const std::string& name, double pixel, double left, double top) const {
        return m_folder.write(name, std::to_string(pixel) + "\r\n0\r\n0\r\n-" + std::to_string(pixel) +
                                        "\r\n" + std::to_string(left) + "\r\n" + std::to_string(top) +
                                        "\r\n");
    }
    static QImage Picture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, rasterfixtures::PatternColour(x, y));
        return image;
    }
    std::string m_savedBase;
};

} // namespace

TEST_F(BitmapFileTest, BitmapsAreSoughtInWorldFileThenTrailerThenTileName) {
    const std::string image = Bmp("x.bmp", 10, 5);
    TbitmapFile front;
    front.OpenFile(image);
    EXPECT_EQ(front.Kind, FileTypeBitmap);
    // With no position to be found, the extent is the size in pixels and a pixel measures 1.
    EXPECT_EQ(front.Width, 10);
    EXPECT_EQ(front.BitDepth(), 24);
    EXPECT_EQ(front.CalibrationSource, CalibrationNone);
    EXPECT_DOUBLE_EQ(front.Xmax, 10);
    EXPECT_DOUBLE_EQ(front.Ymax, 5);
    EXPECT_DOUBLE_EQ(front.PixelSizeX, 1);

    // The position is looked up when the file is opened, so each new source is followed by another
    // OpenFile on the same object.
    ASSERT_TRUE(front.AppendTrailer(image, 10, 2, 100, 50, 5));
    front.OpenFile(image);
    EXPECT_EQ(front.CalibrationSource, CalibrationTrailer);
    EXPECT_NEAR(front.Xmin, 50, 1e-6);
    EXPECT_NEAR(front.Ymin, 100, 1e-6);
    EXPECT_NEAR(front.PixelSizeX, 2, 1e-9);

    // The trailer is still in the image, so this shows that a world file goes before it. It also
    // shows that the .bmw name is accepted while no .bpw exists.
    World("x.bmw", 3, 7000, 9000);
    front.OpenFile(image);
    EXPECT_EQ(front.CalibrationSource, CalibrationWorldFile);
    EXPECT_DOUBLE_EQ(front.Xmin, 7000);
    // Now both world files lie beside the image, and their different numbers tell which one was
    // taken: .bpw wins over .bmw.
    World("x.bpw", 4, 1000, 2000);
    // World files here are metres whatever the preference says.
    PreferenceSwitches.assumeWorldFilesInFeet = true;
    front.OpenFile(image);
    EXPECT_EQ(front.CalibrationSource, CalibrationWorldFile);
    EXPECT_DOUBLE_EQ(front.PixelSizeX, 4);
    EXPECT_DOUBLE_EQ(front.Xmin, 1000);
    EXPECT_DOUBLE_EQ(front.Ymax, 2000);
    // The extent follows from the top left corner: 1000 + 10 x 4 = 1040 and 2000 - 5 x 4 = 1980.
    EXPECT_DOUBLE_EQ(front.Xmax, 1040);
    EXPECT_DOUBLE_EQ(front.Ymin, 1980);
}

TEST_F(BitmapFileTest, TileNamedBitmapsTakeTheirSquareAndEightBitOnesAQuarterOfIt) {
    const struct {
        const char* name;
        bool eightBit;
        double side;
    } rows[] = {{"SU12.bmp", false, 20000}, {"SU12.bmp", true, 10000}, {"SU1234.bmp", true, 1000}};
    for (const auto& row : rows) {
        TbitmapFile front;
        front.OpenFile(Bmp(row.name, 8, 8, row.eightBit));
        EXPECT_EQ(front.CalibrationSource, CalibrationTileName) << row.name;
        EXPECT_EQ(front.CoordinateSystem, "ordnance survey");
        EXPECT_DOUBLE_EQ(front.Xmax - front.Xmin, row.side) << row.name << " " << row.eightBit;
        EXPECT_DOUBLE_EQ(front.Ymax - front.Ymin, row.side);
        EXPECT_DOUBLE_EQ(front.PixelSizeX, row.side / 8);
        fs::remove(m_folder.file(row.name));
    }
}

TEST_F(BitmapFileTest, KindsByNameAndFailedOpens) {
    TbitmapFile front;
    // Any other name counts as a bitmap; not being one, it opens with no size.
    front.OpenFile(m_folder.write("photo.png", "\x89PNG not a bitmap"));
    EXPECT_EQ(front.Kind, FileTypeBitmap);
    EXPECT_EQ(front.Width, 0);
    EXPECT_TRUE(front.OpenFailed);
    // A TIFF that does not open is a failed open, kind 0, not only for an empty name.
    front.OpenFile(m_folder.write("broken.tif", "II*\0garbage"));
    // Unlike the bitmap above, which keeps its kind when it fails to open, a failed TIFF resets
    // the kind to 0 and offers no row buffer.
    EXPECT_TRUE(front.OpenFailed);
    EXPECT_EQ(front.Kind, 0);
    EXPECT_EQ(front.RowBuffer(), nullptr);
    front.OpenFile("");
    EXPECT_TRUE(front.OpenFailed);
    // An ECW without its plugin and a MrSID image without either means: no size, no crash.
    front.OpenFile(m_folder.write("scan.ecw", std::string(100, 'e')));
    EXPECT_EQ(front.Kind, FileTypeEcw);
    EXPECT_EQ(front.Width, 0);
    EXPECT_TRUE(front.OpenFailed);
    front.OpenFile(m_folder.write("scan.sid", std::string(100, 's')));
    EXPECT_EQ(front.Kind, FileTypeMrSid);
    EXPECT_EQ(front.Width, 0);
    EXPECT_EQ(front.CalibrationSource, CalibrationNone);
    // A good TIFF after them opens afresh.
    ASSERT_TRUE(rasterfixtures::WritePatternTiff(m_folder.file("good.tif"), 6, 4));
    front.OpenFile(m_folder.file("good.tif"));
    // The same object has just failed several times, so this checks that the failure mark and the
    // old kind do not carry over.
    EXPECT_FALSE(front.OpenFailed);
    EXPECT_EQ(front.Kind, FileTypeTiff);
    EXPECT_EQ(front.Width, 6);
    EXPECT_EQ(front.Resolution, 300);
    EXPECT_EQ(front.FileSize, static_cast<int64_t>(fs::file_size(m_folder.file("good.tif"))));
    front.Close();
    EXPECT_EQ(front.FileName, "");
}

TEST_F(BitmapFileTest, HeaderPlacedKindsComeWithTheirOwnPosition) {
    // The fake image is 40 x 30 cells of 2 units with its top left corner at (500, 900), so its
    // bottom lies at 900 - 60 = 840.
    ecwfixture::FakeEcw fake;
    fake.info.cellIncrementX = 2;
    fake.info.cellIncrementY = -2;
    fake.info.originX = 500;
    fake.info.originY = 900;
    TbitmapFile front;
    front.OpenFile(m_folder.write("scan.ecw", "e"));
    EXPECT_EQ(front.CalibrationSource, CalibrationHeader);
    EXPECT_EQ(front.Width, 40);
    EXPECT_EQ(front.BitCount, 24);
    EXPECT_DOUBLE_EQ(front.Xmin, 500);
    EXPECT_DOUBLE_EQ(front.Ymin, 900 - 60);
    EXPECT_DOUBLE_EQ(front.PixelSizeY, 2);

    ASSERT_TRUE(ecwfixture::WriteJp2(m_folder.file("photo.jp2"), Picture(12, 9)));
    front.OpenFile(m_folder.file("photo.jp2"));
    EXPECT_EQ(front.Kind, FileTypeJpeg2000);
    EXPECT_EQ(front.Width, 12);
    EXPECT_EQ(front.Height, 9);
    EXPECT_DOUBLE_EQ(front.Xmax, 12);

    // The last numbers are pixel size, bottom and left. Four columns of 5 reach from 200 to 220,
    // and two rows from 100 to 110. No world file is needed, since this format keeps the position
    // in its header.
    ASSERT_TRUE(front.SaveImage(m_folder.file("saved.rst"), Picture(4, 2), 0, 5, 100, 200));
    front.OpenFile(m_folder.file("saved.rst"));
    EXPECT_EQ(front.Kind, FileTypeIdrisiRaster);
    EXPECT_EQ(front.CalibrationSource, CalibrationHeader);
    EXPECT_DOUBLE_EQ(front.Xmin, 200);
    EXPECT_DOUBLE_EQ(front.Xmax, 220);
    EXPECT_DOUBLE_EQ(front.Ymax, 110);
    EXPECT_DOUBLE_EQ(front.PixelSizeX, 5);
}

TEST_F(BitmapFileTest, SavesEachKindWithTheGeoreferenceOfItsMode) {
    struct Row {
        const char* name;
        int mode;
        const char* worldFile; // expected beside the image, or ""
        int32_t source;        // read back
    };
    // Mode 1 gives a trailer and mode 2 a world file for each of the three formats. Modes 3 and 5
    // depend on the format: a TIFF holds the position in its header for both, while BMP and JPEG
    // get a trailer for 3 and a world file for 5.
    const Row rows[] = {
        {"view.bmp", 1, "", CalibrationTrailer}, {"view.bmp", 2, "view.bpw", CalibrationWorldFile},
        {"view.bmp", 3, "", CalibrationTrailer}, {"view.bmp", 5, "view.bpw", CalibrationWorldFile},
        {"view.tif", 1, "", CalibrationTrailer}, {"view.tif", 2, "view.tfw", CalibrationWorldFile},
        {"view.tif", 3, "", CalibrationHeader},  {"view.tif", 5, "", CalibrationHeader},
        {"view.jpg", 1, "", CalibrationTrailer}, {"view.jpg", 2, "view.jgw", CalibrationWorldFile},
        {"view.jpg", 3, "", CalibrationTrailer}, {"view.jpg", 5, "view.jgw", CalibrationWorldFile},
    };
    const QImage picture = Picture(20, 10);
    for (const Row& row : rows) {
        const std::string label = std::string(row.name) + " mode " + std::to_string(row.mode);
        // A world file of an earlier save must not outlive a save of another mode.
        for (const char* old : {"view.bpw", "view.bmw", "view.tfw", "view.jgw", "view.jpw"})
            World(old, 9, 1, 1);
        TbitmapFile front;
        ASSERT_TRUE(front.SaveImage(m_folder.file(row.name), picture, row.mode, 0.5, 1000, 2000)) << label;
        // Five characters are "view.", so the extension is what remains.
        const std::string extension = std::string(row.name).substr(5);
        const std::string ownWorld = extension == "bmp"   ? "view.bpw"
                                     : extension == "tif" ? "view.tfw"
                                                          : "view.jgw";
        // An empty name in the row means that no world file may be left, not even the one put
        // there before the save.
        EXPECT_EQ(fs::exists(m_folder.file(ownWorld)), *row.worldFile != 0) << label;
        // A second object reads the files, so nothing remembered from the save can stand in for
        // what was written. The old world files have a pixel size of 9, so taking one of them by
        // mistake would show in the position checks.
        TbitmapFile reopened;
        reopened.OpenFile(m_folder.file(row.name));
        EXPECT_EQ(reopened.Width, 20) << label;
        EXPECT_EQ(reopened.CalibrationSource, row.source) << label;
        EXPECT_NEAR(reopened.Xmin, 2000, 1e-5) << label;
        EXPECT_NEAR(reopened.Ymin, 1000, 1e-5) << label;
        EXPECT_NEAR(reopened.Ymax, 1005, 1e-5) << label;
        EXPECT_NEAR(reopened.PixelSizeX, 0.5, 1e-9) << label;
        for (const char* name :
             {"view.bmp", "view.tif", "view.jpg", "view.bpw", "view.bmw", "view.tfw", "view.jgw", "view.jpw"})
            fs::remove(m_folder.file(name));
    }
}

TEST_F(BitmapFileTest, WorldFilesHoldTheTopEdgeAndAFailedImageKeepsTheOldGeoreference) {
    TbitmapFile front;
    ASSERT_TRUE(front.SaveImage(m_folder.file("view.jpg"), Picture(8, 4), 2, 2.5, 100, 300));
    // The last line is the top edge, computed from the bottom: 100 + 4 x 2.5 = 110. Each number is
    // padded to 20 characters with eight decimals, and the lines end in CR LF.
    EXPECT_EQ(m_folder.read("view.jgw"),
              "          2.50000000\r\n          0.00000000\r\n          0.00000000\r\n"
              "         -2.50000000\r\n        300.00000000\r\n        110.00000000\r\n");
    // This kind has no world file name to write to, so the call returns false.
    EXPECT_FALSE(front.WriteWorldFile(m_folder.file("view.rst"), 8, 1, 0, 0, 4));

    // The image cannot be written (its name is taken by a folder): the world file beside it stays
    // and no trailer goes anywhere.
    fs::create_directories(m_folder.file("old.bmp"));
    World("old.bpw", 7, 1, 1);
    // Mode 1 removes an old world file when it succeeds, as the test above shows. The removal must
    // therefore wait until the new image is in place, or a failed save would lose the old
    // position.
    EXPECT_FALSE(front.SaveImage(m_folder.file("old.bmp"), Picture(8, 4), 1, 1, 0, 0));
    EXPECT_TRUE(fs::exists(m_folder.file("old.bpw")));
    EXPECT_FALSE(front.SaveImage(m_folder.file("missing/new.jpg"), Picture(8, 4), 2, 1, 0, 0));
    EXPECT_FALSE(fs::exists(m_folder.file("missing/new.jgw")));
    // Kinds not written here and ECW without its compressor give false.
    EXPECT_FALSE(front.SaveImage(m_folder.file("view.png"), Picture(8, 4), 1, 1, 0, 0));
    EXPECT_FALSE(front.SaveImage(m_folder.file("view.ecw"), Picture(8, 4), 1, 1, 0, 0));
    EXPECT_FALSE(fs::exists(m_folder.file("view.ecw")));
}

// Rows stored from the top (a negative height) open with the height as a count of rows.
TEST_F(BitmapFileTest, TopDownBitmapsOpenWithTheirRowCount) {
    // The helper returns a full path, while the folder's read takes a name inside it.
    const std::string bytes = m_folder.read(FileNameOf(Bmp("up.bmp", 6, 4)));
    std::string flipped = bytes;
    // The height is a 32-bit number at byte 22: 14 bytes of file header, then 8 bytes into the
    // information header. The rows themselves are not reordered, as only the row count and the
    // sign are checked.
    platform::WriteU32LE(reinterpret_cast<uint8_t*>(flipped.data()) + 22, static_cast<uint32_t>(-4));
    TbitmapFile front;
    front.OpenFile(m_folder.write("down.bmp", flipped));
    EXPECT_FALSE(front.OpenFailed);
    EXPECT_EQ(front.Width, 6);
    EXPECT_EQ(front.Height, 4);
    // An assertion, because the next line follows this pointer.
    ASSERT_NE(front.RowBuffer(), nullptr);
    EXPECT_EQ(front.RowBuffer()->Header.info.height, -4) << "the header keeps its sign";
}

// The image and its world file are one set: a world file that cannot be written keeps the old
// image too, and no temporary file stays. Numbers are written with a point under any locale.
TEST_F(BitmapFileTest, ImageAndWorldFileAreReplacedTogetherInAnyLocale) {
    TbitmapFile front;
    ASSERT_TRUE(front.SaveImage(m_folder.file("pair.bmp"), Picture(8, 4), 2, 2.5, 100, 300));
    const std::string oldImage = m_folder.read("pair.bmp");
    const std::string oldWorld = m_folder.read("pair.bpw");
    // A pixel size that is not a number cannot go into a world file, so the whole save must fail.
    // The picture has another size than the stored one, so an image replaced too early would
    // change the bytes.
    EXPECT_FALSE(front.SaveImage(m_folder.file("pair.bmp"), Picture(16, 8), 2, NAN, 0, 0));
    EXPECT_EQ(m_folder.read("pair.bmp"), oldImage);
    EXPECT_EQ(m_folder.read("pair.bpw"), oldWorld);
    // The same picture with a valid pixel size does replace both files, which shows that the
    // refusal came from the number alone.
    ASSERT_TRUE(front.SaveImage(m_folder.file("pair.bmp"), Picture(16, 8), 2, 5, 0, 0));
    EXPECT_NE(m_folder.read("pair.bmp"), oldImage);
    EXPECT_NE(m_folder.read("pair.bpw"), oldWorld);
    // A file name with a leading dot counts as a temporary file left behind by one of the saves,
    // including the failed one.
    for (const auto& entry : fs::directory_iterator(m_folder.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    {
        // This locale writes a decimal comma. The block keeps it in force for the save alone, so
        // the checks after it run under the usual locale.
        testsupport::GermanLocale german;
        ASSERT_TRUE(front.SaveImage(m_folder.file("pair.bmp"), Picture(8, 4), 2, 2.5, 100, 300));
    }
    // The first save used the same arguments under the usual locale, so the world file must come
    // out byte for byte the same.
    EXPECT_EQ(m_folder.read("pair.bpw"), oldWorld);
    EXPECT_NE(oldWorld.find("2.50000000"), std::string::npos);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The calibration reader is called directly here, with the image size of 8 x 4 passed in, and
    // must find the same left edge of 300 and top edge of 100 + 4 x 2.5 = 110.
    ASSERT_TRUE(ReadImageCalibration(m_folder.file("pair.bmp"), xmin, ymin, xmax, ymax, 8, 4));
    EXPECT_DOUBLE_EQ(xmin, 300);
    EXPECT_DOUBLE_EQ(ymax, 110);
}
