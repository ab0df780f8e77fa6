// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap utility items of the main menu reach the utilities through command 1137.
#include "app/basicwin.h"
#include "app/nMenuCommand.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "raster/BitmapCorners.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "tests/app/AppFixture.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ModalScript.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the bitmap utility items against a real main window built over a temporary program folder.
// SetUp points internal commands at the recording window, so the first test can compare the code
// each item posts without a utility opening. The second test calls DoMenuCommand itself, answers
// the picker and the calibration dialogue through actions queued beforehand, and reads the
// calibration back from the image. The third covers items whose dialogues open while the item is
// being triggered, so they need no dispatcher for posted commands.
class BitmapUtilityMenu : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::ClearRecordedMessages();
        // AppTest does not save this program-wide folder, so the fixture keeps the old value for
        // TearDown.
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path() + "program/";
        std::filesystem::create_directories(BaseFolder);
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->CreateMapFrame(0);
        apptest::Drain();
        // What the items post goes to the recorder, not to the window's own dispatcher.
        SetMainFormWindow(m_mainForm->Handle());
        // AppTest attached this same recorder before the window was built, so commands from
        // building it may already be in the list.
        m_mainForm->received.clear();
    }
    void TearDown() override {
        // The window goes while its program folder is still set and the recorder still exists;
        // AppTest::TearDown, which frees the recorder, has to come last.
        apptest::Drain();
        m_window.reset();
        BaseFolder = m_savedBase;
        platform::ClearRecordedMessages();
        AppTest::TearDown();
    }
    std::unique_ptr<TKartolo> m_window;
    std::string m_savedBase;
};

TEST_F(BitmapUtilityMenu, ItemsPostTheirUtilityCode) {
    const std::pair<const char*, int> rows[] = {
        {"BMP", 200},
        {"SinglePointKnownDistance", 2},
        {"KnownExtentOfImage", 3},
        {"TwoKnownPoints", 5},
        {"MultiplePoints", 6},
        {"FromTIF", 101},
        {"FromECW", 104},
        {"Revolve", 10},
        {"ReduceSizeOfOneFile", 11},
        {"BitmapUtilitiesMakeExtractBMP", 300},
    };
    for (const auto& [name, code] : rows) {
        SCOPED_TRACE(name);
        QAction* item = m_window->MenuItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        // PostedCommands processes pending events before it looks, so the post has arrived.
        // Comparing whole lists also catches an item that posts twice; the clear below keeps one
        // row's command out of the next.
        EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{1137, code}}));
        m_mainForm->received.clear();
    }
}

// Known extent of image: the image is chosen, its corners typed, and its trailer written.
TEST_F(BitmapUtilityMenu, KnownExtentCalibratesTheChosenImage) {
    const std::string folder = m_folder.path() + "scans/";
    std::filesystem::create_directories(folder);
    const std::string image = folder + "scan.bmp";
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB888).save(QString::fromStdString(image), "BMP"));
    RememberLocation(5, folder);
    testsupport::WhenModalShows([](QWidget* picker) {
        auto* files = testsupport::PickerFrameOf(picker);
        ASSERT_NE(files, nullptr);
        // Called by hand so that the list can be searched at once, without waiting for the timer.
        files->Timer1Timer();
        for (int i = 0; i < files->FileView->topLevelItemCount(); ++i)
            if (files->FileView->topLevelItem(i)->text(0) == "scan.bmp")
                files->FileViewClick(files->FileView->topLevelItem(i));
        // Queued before the picker's OK is clicked, because that click leads to the calibration
        // dialogue, which has to find its answer ready.
        testsupport::WhenModalShows([](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            auto* frame = dynamic_cast<TBMPcalib2*>(dialog->HostedFrame);
            ASSERT_NE(frame, nullptr);
            frame->LeftX->setText("1000");
            // In Qt, setText emits textChanged but not textEdited, so the signal for typing by the
            // user is sent explicitly.
            emit frame->LeftX->textEdited(frame->LeftX->text());
            frame->BottomY->setText("2000");
            emit frame->BottomY->textEdited(frame->BottomY->text());
            frame->PixelSize->setText("2");
            emit frame->PixelSize->textEdited(frame->PixelSize->text());
            dialog->OKBut->click();
        });
        static_cast<TKTdlg*>(picker)->OKBut->click();
    });
    DoMenuCommand(m_window.get(), m_window->MapFrame(), "", 1137, 3, 0, "");
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The result is the pixel size typed above. With 40 pixels across at 2 each, the image is 80
    // wide, so xmax is 1000 + 80 = 1080.
    EXPECT_NEAR(ImageExtent(image, xmin, ymin, xmax, ymax), 2, 1e-9);
    EXPECT_EQ(ImageCalibrationSource, CalibrationTrailer);
    EXPECT_NEAR(xmin, 1000, 1e-6);
    EXPECT_NEAR(ymin, 2000, 1e-6);
    EXPECT_NEAR(xmax, 1080, 1e-6);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

// Mosaic and clip opens the mosaic dialogue; Stretch by the four corners asks for the image
// first and opens the stretch dialogue on it.
TEST_F(BitmapUtilityMenu, MosaicAndStretchItemsOpenTheirDialogues) {
    const std::string folder = m_folder.path() + "scans/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB888).save(QString::fromStdString(folder + "scan.bmp"), "BMP"));
    RememberLocation(5, folder);
    std::vector<std::string> titles;
    const auto closeShell = [&titles](QWidget* modal) {
        titles.push_back(modal->windowTitle().toStdString());
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    };
    const auto closeStretch = [&titles](QWidget* modal) {
        titles.push_back(modal->windowTitle().toStdString());
        static_cast<TKTdlg*>(modal)->OKBut->click();
    };
    // The first answer belongs to MosaicAndClip, the other two to StretchByTheFourCorners. The
    // picker's answer adds no title, which is why three windows leave two titles.
    testsupport::ModalScript script({closeShell, testsupport::ChooseInPicker("scan.bmp"), closeStretch});
    for (const char* name : {"MosaicAndClip", "StretchByTheFourCorners"}) {
        SCOPED_TRACE(name);
        QAction* item = m_window->MenuItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
    }
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(titles, (std::vector<std::string>{"Mosaic and clip calibrated bitmaps", "Four corner stretch"}));
}

} // namespace
