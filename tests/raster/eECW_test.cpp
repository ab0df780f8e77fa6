// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/eECW.h"

#include "base/bbase.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_File.h"
#include "tests/raster/EcwFixture.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/AddressLimit.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Converts images served by a fake ECW plugin with ConvertEcwImage and reads the results back
// through TbitmapFile and QImage. The fixture points the global BaseFolder at a program folder
// inside the temporary folder and clears the recorded messages, so a test starts without messages
// and leaves the global as it found it. A FakeEcw has to be alive while an image is converted; the
// tests also cover a conversion with none, a missing source and an image too large for memory.
class ConvertEcw : public rasterfixtures::InTempFolderTest {
protected:
    void SetUp() override {
        InTempFolderTest::SetUp();
        testsupport::QtTestApp();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(BaseFolder + "plugins");
        platform::ClearRecordedMessages();
    }
    void TearDown() override {
        BaseFolder = m_savedBase;
        InTempFolderTest::TearDown();
    }
    std::string m_savedBase;
};

// Gives the fake a ground position of 2 units a pixel with the top-left corner at (1000, 5000).
// The negative Y step makes rows run downwards from there, which is why Ymax is expected to be
// 5000.
void PlaceFake(ecwfixture::FakeEcw& fake) {
    fake.info.cellIncrementX = 2;
    fake.info.cellIncrementY = -2;
    fake.info.originX = 1000;
    fake.info.originY = 5000;
}

} // namespace

TEST_F(ConvertEcw, WholeImagesBecomeCalibratedBitmapsTiffsAndJpegs) {
    ecwfixture::FakeEcw fake;
    PlaceFake(fake);
    const std::string ecw = m_folder.write("scan.ecw", "e");
    // Each target pairs its extension and mode with the place its calibration is expected to come
    // from when reopened; an empty worldFile means that none is looked for.
    const struct {
        const char* target;
        int mode;
        const char* worldFile;
        int32_t source;
    } rows[] = {
        {"plain.bmp", 0, "", CalibrationNone},      {"world.bmp", 2, "world.bpw", CalibrationWorldFile},
        {"trailer.bmp", 1, "", CalibrationTrailer}, {"geo.tif", 3, "", CalibrationHeader},
        {"photo.jpg", 1, "", CalibrationTrailer},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(ConvertEcwImage(ecw, m_folder.file(row.target), row.mode)) << row.target;
        if (*row.worldFile) {
            EXPECT_TRUE(fs::exists(m_folder.file(row.worldFile))) << row.target;
        }
        TbitmapFile image;
        image.OpenFile(m_folder.file(row.target));
        EXPECT_EQ(image.Width, 40) << row.target;
        EXPECT_EQ(image.Height, 30);
        EXPECT_EQ(image.CalibrationSource, row.source) << row.target;
        if (row.source != CalibrationNone) {
            EXPECT_NEAR(image.Xmin, 1000, 1e-5) << row.target;
            EXPECT_NEAR(image.Ymax, 5000, 1e-5) << row.target;
            EXPECT_NEAR(image.PixelSizeX, 2, 1e-6) << row.target;
        }
    }
    // Every row in its place: the fake's pixel (x, y) is blue x, green y, red 7.
    const QImage plain(QString::fromStdString(m_folder.file("plain.bmp")));
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.pixel(0, 0), qRgb(7, 0, 0));
    EXPECT_EQ(plain.pixel(39, 29), qRgb(7, 29, 39));
    EXPECT_EQ(plain.pixel(12, 17), qRgb(7, 17, 12));
    // 40 pixels of 3 bytes make rows of 120 bytes, already a multiple of 4, so 30 rows and the 54
    // header bytes give 3654.
    EXPECT_EQ(fs::file_size(m_folder.file("plain.bmp")), 54u + 120u * 30u) << "mode 0: no trailer";
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ConvertEcw, AnImageThatDoesNotOpenGivesFalseWithoutAMessage) {
    const std::string ecw = m_folder.write("scan.ecw", "e");
    EXPECT_FALSE(ConvertEcwImage(ecw, m_folder.file("out.bmp"), 0)) << "no plugin";
    {
        ecwfixture::FakeEcw fake;
        EXPECT_FALSE(ConvertEcwImage(m_folder.file("missing.ecw"), m_folder.file("out.bmp"), 0));
    }
    EXPECT_FALSE(fs::exists(m_folder.file("out.bmp")));
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(ConvertEcw, AnImageTooLargeToHoldIsReportedInMegabytes) {
    if (!testsupport::AddressLimitAvailable())
        GTEST_SKIP() << "allocation failures end the process under the address sanitizer";
    const std::string ecw = m_folder.write("huge.ecw", "e");
    const std::string target = m_folder.file("huge.bmp");
    // At 3 bytes a pixel the image needs 20000 * 20000 * 3 = 1,200,000,000 bytes, which is 1144
    // whole megabytes and far beyond the limit of 256. The returned code tells the failures apart:
    // 1 for a conversion that succeeded, 2 for a message count other than one, 3 for a different
    // text.
    const auto code = testsupport::ExitCodeUnderAddressLimit(int64_t(256) << 20, [&] {
        ecwfixture::FakeEcw fake;
        fake.info.sizeX = 20000;
        fake.info.sizeY = 20000;
        if (ConvertEcwImage(ecw, target, 0))
            return 1;
        const auto& messages = platform::RecordedMessages();
        if (messages.size() != 1)
            return 2;
        return messages[0].request.text == "Target file is too large: 1144 Mb" ? 0 : 3;
    });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(fs::exists(target));
}
