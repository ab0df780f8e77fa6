// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BMPcalib.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::WhenModalShows;

// Plays the user of the scan calibration and extract frames: a test types into an edit field,
// emits its edit signal and reads what the other fields and the answer then hold. The calibration
// tests start from one shared question, an image 100 pixels high with its top at 2100 and one
// ground unit per pixel. The modal path is covered by a cancelled dialog, and the look by row
// heights and a stored picture.
class ScanDialogs : public testsupport::DialogTest {};

TscanQuestion Question() {
    TscanQuestion question;
    question.pixelX = 10;
    question.pixelY = 20;
    question.leftX = 1000;
    question.topY = 2100;
    question.pixelSize = 1;
    question.imageHeight = 100;
    question.dpi = 300;
    return question;
}

TEST_F(ScanDialogs, TheScaleFollowsThePixelSizeAndBack) {
    TBMPcalib frame(Question(), 1);
    // At 300 dpi a metre holds 300 / 0.0254 = 11811.024 pixels, so a pixel size of 1 gives this
    // scale.
    EXPECT_EQ(frame.Scale->text().toStdString(), "11811.024");
    EXPECT_EQ(frame.ImageY->text().toStdString(), "20.00");
    // The X ordinate follows the pixel at the pixel size of the moment (1000 + 40 x 1).
    frame.ImageX->setText("40");
    // Qt emits textEdited for typing but not for setText, so the signal has to be sent by hand.
    emit frame.ImageX->textEdited(frame.ImageX->text());
    EXPECT_EQ(frame.XOrdinate->text().toStdString(), "1040.00");
    frame.Scale->setText("5905.512");
    emit frame.Scale->textEdited(frame.Scale->text());
    EXPECT_EQ(frame.PixelSize->text().toStdString(), "0.500000");
    // The answer puts pixel (40, 20) at the ordinates (1040, 2020) with the new pixel size.
    const TscanQuestion answer = frame.Answer();
    EXPECT_DOUBLE_EQ(answer.pixelX, 40);
    // The scale was typed with three decimals, hence a tolerance instead of equality.
    EXPECT_NEAR(answer.pixelSize, 0.5, 1e-6);
    EXPECT_NEAR(answer.leftX, 1040 - 40 * 0.5, 1e-4);
    // Pixel rows count up from the bottom: row 20 lay at 2100 - (100 - 20) x 1 = 2020, and at size
    // 0.5 the top becomes 2020 - 10 + 50 = 2060.
    EXPECT_NEAR(answer.topY, 2020 - 20 * 0.5 + 100 * 0.5, 1e-4);
}

TEST_F(ScanDialogs, ACancelledDialogLeavesTheCalibration) {
    TscanQuestion question = Question();
    WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(CalibrateScan(question, 1));
    EXPECT_DOUBLE_EQ(question.leftX, 1000);
    EXPECT_DOUBLE_EQ(question.topY, 2100);
    EXPECT_DOUBLE_EQ(question.pixelSize, 1);
}

TEST_F(ScanDialogs, TheKindSetsTheRowsShown) {
    EXPECT_EQ(TBMPcalib(Question(), 1).height(), 198);
    EXPECT_EQ(TBMPcalib(Question(), 2).height(), 109);
    EXPECT_EQ(TBMPcalib(Question(), 3).height(), 31);
}

TEST_F(ScanDialogs, TheCalibrateScanFrameLooksAsDesigned) {
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(new TBMPcalib(Question(), 1), "Calibrate scan"),
                                          std::string(KTX_RASTER_TEST_DATA) + "/calibrate_scan.png"),
              "");
}

TEST_F(ScanDialogs, ExtractFieldsFollowEachOther) {
    TBMPextract frame({10, 5, 30, 25}, 100, 2, 5000, 1000);
    // The box counts rows down from the top and the field counts up from the bottom: 100 - 5 = 95.
    EXPECT_EQ(frame.TopY->text().toStdString(), "95");
    EXPECT_EQ(frame.BottomY->text().toStdString(), "75");
    frame.RightX->setText("40");
    emit frame.RightX->textEdited(frame.RightX->text());
    EXPECT_EQ(frame.Box().east, 40);
    frame.North->setText("4980");
    emit frame.North->textEdited(frame.North->text());
    // The top edge lies at 5000 with 2 units per pixel, so 4980 is (5000 - 4980) / 2 = 10 rows
    // down.
    EXPECT_EQ(frame.Box().north, 10);
    EXPECT_EQ(frame.TopY->text().toStdString(), "90");
}

} // namespace
