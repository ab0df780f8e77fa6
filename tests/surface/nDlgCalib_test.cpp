// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nDlgCalib.h"

#include "base/nKTdlg.h"
#include "base/nTypes.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// The question blocks until it is answered, so the handler that answers it is registered before
// the call. What the tests want to know about the frame is copied into members while the dialog is
// up, and these hold the state of the latest Ask only.
class CalibrationChoice : public testsupport::DialogTest {
protected:
    // Runs the question; while it shows, records the frame's state, selects the option named
    // (-1: none) and presses OK, or Cancel when `cancel`.
    int Ask(int32_t type, bool allowNone, int select, bool cancel = false) {
        testsupport::WhenModalShows([this, select, cancel](QWidget* modal) {
            auto* dialog = dynamic_cast<TKTdlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            m_title = dialog->windowTitle().toStdString();
            // The frame sits somewhere below the dialog, so all descendants are searched for it by
            // type.
            TDlgCalib* frame = nullptr;
            for (QWidget* child : dialog->findChildren<QWidget*>())
                if (auto* calib = dynamic_cast<TDlgCalib*>(child))
                    frame = calib;
            ASSERT_NE(frame, nullptr);
            m_worldCaption = frame->WorldButton->text().toStdString();
            m_geoTiffEnabled = frame->GeoTiffButton->isEnabled();
            m_noneEnabled = frame->NoneButton->isEnabled();
            m_ownSelected = frame->OwnButton->isChecked();
            // The order fixes what `select` means: 0 none, 1 own, 2 world file, 3 GeoTIFF.
            // Reordering it would change the answers the tests below expect.
            QRadioButton* buttons[] = {frame->NoneButton, frame->OwnButton, frame->WorldButton,
                                       frame->GeoTiffButton};
            if (select >= 0)
                buttons[select]->setChecked(true);
            (cancel ? dialog->CancelBut : dialog->OKBut)->click();
        });
        return AskCalibrationOption(type, allowNone);
    }

    std::string m_title, m_worldCaption;
    bool m_geoTiffEnabled = false, m_noneEnabled = false, m_ownSelected = false;
};

// With -1 nothing is selected before OK, so the answer is the preselected option, own calibration.
// The world file's extension follows the image type, GeoTIFF is enabled for TIFF alone, and the
// none button follows allowNone.
TEST_F(CalibrationChoice, OptionsFollowTheFileType) {
    const struct {
        const char* label;
        int32_t type;
        bool allowNone;
        const char* worldCaption;
        bool geoTiff;
    } rows[] = {
        {"BMP", FileTypeBitmap, true, "\"World\" file (*.bpw)", false},
        {"JPEG", FileTypeJpeg, true, "\"World\" file (*.jgw)", false},
        {"TIFF without none", FileTypeTiff, false, "\"World\" file (*.tfw)", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Ask(row.type, row.allowNone, -1), CalibrationOwn) << row.label;
        EXPECT_EQ(m_title, "Select calibration option");
        EXPECT_EQ(m_worldCaption, row.worldCaption) << row.label;
        EXPECT_EQ(m_geoTiffEnabled, row.geoTiff) << row.label;
        EXPECT_EQ(m_noneEnabled, row.allowNone) << row.label;
        EXPECT_TRUE(m_ownSelected) << row.label;
    }
}

TEST_F(CalibrationChoice, AnswersTheOptionChosenAndMinusOneOnCancel) {
    EXPECT_EQ(Ask(FileTypeTiff, true, 0), CalibrationNone);
    EXPECT_EQ(Ask(FileTypeTiff, true, 2), CalibrationWorldFile);
    EXPECT_EQ(Ask(FileTypeTiff, true, 3), CalibrationGeoTiff);
    // GeoTIFF is selected first, so this shows that Cancel discards a selection already made.
    EXPECT_EQ(Ask(FileTypeTiff, true, 3, true), CalibrationCancelled);
}

// The stored picture belongs to a bitmap with none allowed; a changed caption, layout or enabled
// state for that case needs a new picture.
TEST_F(CalibrationChoice, LooksAsDesignedForABitmap) {
    EXPECT_EQ(testsupport::GoldenMismatch(
                  ShellPicture(new TDlgCalib(FileTypeBitmap, true), "Select calibration option"),
                  std::string(KTX_SURFACE_TEST_DATA) + "/calibration_choice.png"),
              "");
}

// No handler is registered here, since the answer must come back without a dialog; one that did
// open would have nothing to press its buttons.
TEST_F(CalibrationChoice, EcwCarriesItsOwnCalibrationWithoutAsking) {
    EXPECT_EQ(AskCalibrationOption(FileTypeEcw), CalibrationOwn);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
