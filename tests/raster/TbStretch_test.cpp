// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TbStretch.h"
#include "raster/TbStretchDlg.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "raster/ImageCalibration.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace rasterfixtures;

// Checks the four corner stretch twice over: the class that maps and resamples the image, and the
// dialogue that feeds it from text fields. The path is open the image, set corners and resolution,
// compute the extent, prepare a white bitmap, then stretch row by row under a callback that may
// stop it. Changed corners count only once the extent is computed again, and this must happen
// before the bitmap is prepared. Sources are small generated bitmaps, so results can be compared
// pixel by pixel. The temporary folder is a setting shared by the whole program, so it is saved
// and put back around each test.
class StretchTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        SetTempFolder(m_folder.path());
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        DialogTest::TearDown();
    }
    // An uncalibrated 24-bit BMP of the pattern.
    std::string Pattern(const std::string& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, PatternColour(x, y));
        const std::string path = m_folder.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }
    // Acts as a user typing: setText alone emits no textEdited, so the signal is sent by hand and
    // the dialogue's handlers run.
    static void Type(QLineEdit* field, const std::string& text) {
        field->setText(QString::fromStdString(text));
        emit field->textEdited(field->text());
    }
    // Output that no source pixel reached stays white, so this counts the gaps a stretch has left.
    static int WhitePixels(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 255, 255);
        return count;
    }
    std::string m_savedTemp;
};

TEST(StretchSizes, TheFileSizeFollowsTheDepth) {
    // 1000 * 1000 pixels * 3 bytes / 1048576 = 2.86. The 32-bit case below gives the same figure,
    // since it too is counted at 3 bytes a pixel.
    EXPECT_EQ(StretchFileSizeText(1000, 1000, 24), "File size = 2.86 Mb");
    EXPECT_EQ(StretchFileSizeText(1000, 1000, 32), "File size = 2.86 Mb");
    EXPECT_EQ(StretchFileSizeText(1000, 1000, 8), "File size = 0.95 Mb");
    // Depths below 8 share bytes: 4096 * 2048 / 8 = 1048576 bytes, exactly 1 Mb. At 4 bits, 2048 *
    // 1024 / 2 comes to the same.
    EXPECT_EQ(StretchFileSizeText(4096, 2048, 1), "File size = 1.00 Mb");
    EXPECT_EQ(StretchFileSizeText(2048, 1024, 4), "File size = 1.00 Mb");
    // A depth of 16 has no size rule and gives an empty text.
    EXPECT_EQ(StretchFileSizeText(10, 10, 16), "");
}

TEST_F(StretchTest, UntouchedCornersGiveACopyAtOneMetrePerPixel) {
    TbStretchDlg frame;
    ASSERT_TRUE(frame.Load(Pattern("scan.bmp", 30, 20)));
    // Untouched corners span the pixel size at 1 metre per pixel, so the top edge is at 20, the
    // right edge at 30 and the left edge at 0.
    EXPECT_EQ(frame.Edit2->text(), "20");
    EXPECT_EQ(frame.Edit7->text(), "30");
    EXPECT_EQ(frame.Edit8->text(), "0");
    EXPECT_EQ(frame.Edit9->text(), "1.0");
    EXPECT_EQ(frame.Label22->text(), "Width = 30 pixels");
    EXPECT_EQ(frame.Label23->text(), "Height = 20 pixels");
    const std::string target = m_folder.file("copy.bmp");
    ASSERT_TRUE(frame.ApplyStretch(target));
    EXPECT_TRUE(frame.Applied());
    const QImage& output = frame.Stretch.output;
    ASSERT_EQ(output.size(), QSize(30, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(output.pixel(x, y), PatternColour(x, y)) << x << ", " << y;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(ReadImageCalibration(target, x1, y1, x2, y2, 30, 20));
    // The corners come from the trailer of the saved file, so the copy is calibrated although its
    // source was not.
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    EXPECT_NEAR(x2 - x1, 30, 1e-6);
    EXPECT_NEAR(y2, 20, 1e-6);
}

// Each corner pixel of the source lands on its ground corner (within half a pixel), whatever
// the quadrilateral.
TEST_F(StretchTest, TheCornersLandOnTheirGroundPositions) {
    TbStretch stretch;
    ASSERT_TRUE(stretch.Open(Pattern("corners.bmp", 40, 30)));
    // The order is top left, top right, bottom right, bottom left of the source, as in
    // sourceCorners below. Ground Y grows upwards.
    stretch.corners = {QPointF(1000, 2080), QPointF(1070, 2090), QPointF(1060, 2010), QPointF(1005, 2000)};
    stretch.metresPerPixel = 0.5;
    stretch.ComputeExtent();
    // The bounding box sets the size: (1070 - 1000) / 0.5 = 140 across and (2090 - 2000) / 0.5 =
    // 180 down.
    EXPECT_DOUBLE_EQ(stretch.outputWidth, 140);
    EXPECT_DOUBLE_EQ(stretch.outputHeight, 180);
    ASSERT_TRUE(stretch.PrepareBitmap());
    const QPointF sourceCorners[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QPointF mapped = stretch.MapSourcePixel(sourceCorners[i].x(), sourceCorners[i].y());
        const double groundX = stretch.xmin + mapped.x() * stretch.metresPerPixel;
        // Output rows count down from the top while ground Y counts up, so the row is taken from
        // the whole-pixel height. Row 0 gives 2000 + 180 * 0.5 = 2090.
        const double groundY = stretch.ymin + (std::nearbyint(stretch.outputHeight) - mapped.y()) * stretch.metresPerPixel;
        EXPECT_NEAR(groundX, stretch.corners[static_cast<size_t>(i)].x(), 0.5 * stretch.metresPerPixel);
        EXPECT_NEAR(groundY, stretch.corners[static_cast<size_t>(i)].y(), 0.5 * stretch.metresPerPixel);
    }
    // The middle of the source lands where the bilinear map puts it.
    const QPointF middle = stretch.MapSourcePixel(20, 15);
    // At the middle all four corners weigh a quarter: 4135 / 4 = 1033.75, which is output column
    // 67.5.
    EXPECT_NEAR(stretch.xmin + middle.x() * 0.5, (1000 + 1070 + 1060 + 1005) / 4.0, 1e-9);
}

TEST_F(StretchTest, ARotatedSquareFillsItsBoundingBoxWithWhiteOutside) {
    TbStretch stretch;
    ASSERT_TRUE(stretch.Open(Pattern("square.bmp", 20, 20)));
    // The source's top left goes to the middle of the left side, which makes a diamond touching
    // the box at four points. Pixels near the box corners, such as (1, 1), lie outside it.
    stretch.corners = {QPointF(0, 10), QPointF(10, 20), QPointF(20, 10), QPointF(10, 0)};
    stretch.ComputeExtent();
    ASSERT_TRUE(stretch.PrepareBitmap());
    ASSERT_TRUE(stretch.Stretch([](int, int) { return true; }));
    const QImage& output = stretch.output;
    ASSERT_EQ(output.size(), QSize(20, 20));
    for (const QPoint corner : {QPoint(1, 1), QPoint(18, 1), QPoint(1, 18), QPoint(18, 18)})
        EXPECT_EQ(output.pixel(corner), qRgb(255, 255, 255)) << corner.x() << ", " << corner.y();
    EXPECT_NE(output.pixel(10, 10), qRgb(255, 255, 255));
}

// f steps per source pixel along each axis fill the larger stretch without gaps.
TEST_F(StretchTest, TheSamplingStepLeavesNoGaps) {
    TbStretch stretch;
    ASSERT_TRUE(stretch.Open(Pattern("small.bmp", 10, 8)));
    stretch.corners = {QPointF(0, 24), QPointF(50, 24), QPointF(50, 0), QPointF(0, 0)};
    stretch.ComputeExtent();
    ASSERT_TRUE(stretch.PrepareBitmap());
    int rowsAsked = 0;
    ASSERT_TRUE(stretch.Stretch([&](int, int rows) {
        rowsAsked = rows;
        return true;
    }));
    // The callback is told the total number of sampling rows, not source rows: 8 source rows * 5
    // steps = 40.
    EXPECT_EQ(rowsAsked, 40); // f = max(50 / 10, 24 / 8) = 5
    EXPECT_EQ(WhitePixels(stretch.output), 0);
}

TEST_F(StretchTest, StoppingLeavesTheRowsNotDoneWhite) {
    TbStretch stretch;
    ASSERT_TRUE(stretch.Open(Pattern("stop.bmp", 10, 10)));
    // No corners were changed, so the extent set by Open serves and ComputeExtent is not needed.
    ASSERT_TRUE(stretch.PrepareBitmap());
    // The callback is asked with the row number and a false answer ends the work. Rows 0 to 4 pass
    // and row 5 stops it, so row 2 is copied and row 7 is still white.
    EXPECT_FALSE(stretch.Stretch([](int row, int) { return row < 5; }));
    EXPECT_EQ(stretch.output.pixel(4, 2), PatternColour(4, 2));
    for (int x = 1; x < 9; ++x)
        EXPECT_EQ(stretch.output.pixel(x, 7), qRgb(255, 255, 255)) << x;
    // The partial result can still be saved.
    EXPECT_TRUE(stretch.SaveResult(m_folder.file("partial.tif")));
}

TEST_F(StretchTest, AResolutionNotAboveZeroDisablesTheStretch) {
    TbStretchDlg frame;
    ASSERT_TRUE(frame.Load(Pattern("res.bmp", 30, 20)));
    Type(frame.Edit9, "2");
    EXPECT_EQ(frame.Label22->text(), "Width = 15 pixels");
    EXPECT_TRUE(frame.Button1->isEnabled());
    Type(frame.Edit9, "0");
    EXPECT_FALSE(frame.Button1->isEnabled());
    // The label keeps the last usable result, 30 / 2 = 15, because no width can be had from a
    // resolution of 0.
    EXPECT_EQ(frame.Label22->text(), "Width = 15 pixels");
    Type(frame.Edit9, "-1");
    EXPECT_FALSE(frame.Button1->isEnabled());
    // A corner typed while the resolution is not usable counts once it is again.
    Type(frame.Edit7, "60");
    Type(frame.Edit9, "1");
    EXPECT_TRUE(frame.Button1->isEnabled());
    EXPECT_EQ(frame.Label22->text(), "Width = 60 pixels");
    EXPECT_EQ(frame.Label24->text(), QString::fromStdString(StretchFileSizeText(60, 20, 24)));
}

TEST_F(StretchTest, AnImageThatCannotBeLoadedIsNotAValidFormat) {
    // The file starts with the letters of a BMP but holds no image, so the refusal has to come
    // from the loading itself.
    const std::string broken = m_folder.write("broken.bmp", "BM not a bitmap");
    OpenStretchDialog(broken);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "\"" + broken + "\" is not a valid format");
}

TEST_F(StretchTest, TheDialogueShowsCloseAndNoCancel) {
    const std::string image = Pattern("shown.bmp", 16, 16);
    // Starts as true so that the last check cannot pass unless the handler ran.
    bool cancelShown = true;
    QString okCaption, title;
    // The handler must be in place before the dialogue opens, since the opening call waits for it
    // to close. The click on OK is what lets the test go on.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        title = dialog->windowTitle();
        okCaption = dialog->OKBut->text();
        cancelShown = dialog->CancelBut->isVisible();
        dialog->OKBut->click();
    });
    OpenStretchDialog(image);
    EXPECT_EQ(title, "Four corner stretch");
    EXPECT_EQ(okCaption, "Close");
    EXPECT_FALSE(cancelShown);
}

TEST_F(StretchTest, TheStretchFrameLooksAsDesigned) {
    auto* frame = new TbStretchDlg;
    ASSERT_TRUE(frame->Load(Pattern("look.bmp", 40, 30)));
    // GoldenMismatch answers with a text, which is empty when the picture matches the stored one.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Four corner stretch"),
                                          std::string(KTX_RASTER_TEST_DATA) + "/stretch_form.png"),
              "");
}

} // namespace
