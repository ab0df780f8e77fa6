// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BatchConversion.h"

#include "base/Real48.h"
#include "platform/ByteOrder.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks the forms and helpers of the batch conversion: the choice of target type and calibration,
// the folder picker, target names and the trailer written for rubber sheeted images. The type form
// is driven by clicking its radio buttons, and after each click a snapshot of its state is
// compared. The trailer is checked byte by byte at the end of a real image file.
class BatchForms : public ::testing::Test {
protected:
    void SetUp() override { testsupport::QtTestApp(); }
    testsupport::TempFolder m_folder;
};

// What the form answers together with what its buttons show, taken at one moment, so that later
// clicks do not alter the values under test.
struct ChoiceState {
    std::string extension;
    int mode;
    bool geoTiffEnabled;
    bool anyCalibrationChecked;
};

ChoiceState StateOf(const TbChooseType& form) {
    // Looks at the four calibration buttons themselves, because Mode() can hold a value while none
    // of them is checked.
    bool checked = false;
    for (QRadioButton* button : {form.RadioButton5, form.RadioButton6, form.RadioButton7, form.RadioButton8})
        checked = checked || button->isChecked();
    return {form.Extension(), form.Mode(), form.RadioButton7->isEnabled(), checked};
}

TEST_F(BatchForms, TypeChoicesEnableGeoTiffAndResetTheCalibration) {
    TbChooseType form;
    ChoiceState state = StateOf(form);
    EXPECT_EQ(state.extension, "bmp");
    EXPECT_EQ(state.mode, 1);

    form.RadioButton2->click(); // TIF
    state = StateOf(form);
    EXPECT_EQ(state.extension, "tif");
    EXPECT_TRUE(state.geoTiffEnabled);
    // Choosing a type drops the calibration picked before: mode 1 becomes 0 and the button for it
    // is checked.
    EXPECT_EQ(state.mode, 0);
    EXPECT_TRUE(form.RadioButton8->isChecked());

    form.RadioButton7->click(); // GeoTIFF
    EXPECT_EQ(form.Mode(), 3);

    form.RadioButton3->click(); // JPG
    state = StateOf(form);
    EXPECT_EQ(state.extension, "jpg");
    // GeoTIFF was the choice just before; leaving TIF disables it and also takes the mode from 3
    // back to 0.
    EXPECT_FALSE(state.geoTiffEnabled);
    EXPECT_EQ(state.mode, 0);

    form.RadioButton6->click(); // World file
    form.RadioButton4->click(); // ECW
    state = StateOf(form);
    EXPECT_EQ(state.extension, "ecw");
    // ECW differs from the other types: the mode is 2 while the calibration buttons are all
    // cleared.
    EXPECT_EQ(state.mode, 2);
    EXPECT_FALSE(state.anyCalibrationChecked);
    EXPECT_FALSE(state.geoTiffEnabled);
}

TEST_F(BatchForms, TheTypeFormLooksAsDesigned) {
    TbChooseType form;
    form.RadioButton2->click();
    form.show();
    // Lets Qt carry out the pending show and layout events before the form is grabbed.
    QApplication::processEvents();
    EXPECT_EQ(testsupport::GoldenMismatch(form.grab().toImage(),
                                          std::string(KTX_RASTER_TEST_DATA) + "/choose_type_form.png"),
              "");
}

TEST_F(BatchForms, TheFolderPickerAnswersTheFolderWithItsSeparator) {
    const std::string maps = m_folder.path() + "maps";
    std::filesystem::create_directories(maps);
    TDirPick picker;
    picker.SetFolder(maps);
    EXPECT_EQ(picker.Folder(), maps + "/");
    EXPECT_EQ(picker.Label1->text().toStdString(), maps + "/");
    // The folder is accepted with or without its closing separator, and one separator ends up in
    // the name either way.
    EXPECT_EQ(BatchTargetName(maps, "/data/scan01.tif", "jpg"), maps + "/scan01.jpg");
    EXPECT_EQ(BatchTargetName(maps + "/", "/data/a.jpeg", "bmp"), maps + "/a.jbmp");
}

TEST_F(BatchForms, TheRubberSheetTrailerPlacesTheTopEdge) {
    const std::string image = m_folder.file("warped.bmp");
    ASSERT_TRUE(QImage(30, 200, QImage::Format_RGB888).save(QString::fromStdString(image), "BMP"));
    const uintmax_t before = std::filesystem::file_size(image);
    ASSERT_TRUE(SaveRubberTrailer(image, 0.5, 1000, 2000));
    const std::string bytes = m_folder.read("warped.bmp");
    // The trailer is appended to the image, which grows by exactly 50 bytes. The fields checked
    // here lie in the last 24.
    ASSERT_EQ(bytes.size(), before + 50);
    const auto* tail = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 24);
    EXPECT_DOUBLE_EQ(static_cast<double>(DecodeReal48(tail)), 1000);
    // The trailer holds the top edge although the bottom was passed in: 2000 + 200 rows x 0.5 =
    // 2100. Each Real48 takes six bytes, hence the offsets 0, 6 and 12.
    EXPECT_DOUBLE_EQ(static_cast<double>(DecodeReal48(tail + 6)), 2100);
    EXPECT_DOUBLE_EQ(static_cast<double>(DecodeReal48(tail + 12)), 5000);
    EXPECT_EQ(platform::ReadU16LE(tail + 18), 254);
    EXPECT_FALSE(SaveRubberTrailer(m_folder.file("missing.bmp"), 0.5, 1000, 2000));
}

} // namespace
