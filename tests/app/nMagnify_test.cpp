// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMagnify.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/EnhancedMetafile.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalDialog.h"

#include <QPushButton>

namespace {

using MagnifierTest = apptest::MapFrameCommandTest;

} // namespace

// Double-clicks with tool 13 and checks the magnifier dialog that opens. DoCommand does not return
// while the modal dialog is up, so the handler given to WhenModalShows must be registered first;
// it copies what it sees into locals and presses the button that ends the dialog. The checks after
// the command then compare those locals with the expected geometry, and confirm that the metafile
// is gone.
TEST_F(MagnifierTest, ADoubleClickOfToolThirteenMagnifiesAHundredTimesAndLeavesNoMetafile) {
    TMapPanel& panel = *m_frame->MapPanel();
    m_frame->DoCommand(13, 0);
    // No mouse event is sent; the panel's fields are filled in by hand with the state the click
    // command works from.
    panel.lastPointX = panel.mouseX = 400;
    panel.lastPointY = panel.mouseY = 300;
    panel.toolAtEvent = 13;
    panel.leftDown = true;
    std::string title, button;
    bool cancelShown = true;
    bool metafileThere = false;
    int metafileWidth = 0;
    int frameWidth = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string viewerFile;
    double viewerZoom = 0, wholePageZoom = 0;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        // A failed ASSERT inside the lambda leaves only the lambda, not the test.
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        button = dialog->OKBut->text().toStdString();
        cancelShown = dialog->CancelBut->isVisible();
        TMagnify* magnifier = nullptr;
        for (QWidget* each : dialog->findChildren<QWidget*>())
            magnifier = magnifier ? magnifier : dynamic_cast<TMagnify*>(each);
        ASSERT_NE(magnifier, nullptr);
        frameWidth = magnifier->width();
        ASSERT_NE(magnifier->Viewer, nullptr);
        viewerFile = magnifier->Viewer->FileName();
        // Read before ZoomToExtent, which replaces the zoom the dialog opened with.
        viewerZoom = magnifier->Viewer->Zoom();
        magnifier->Viewer->ZoomToExtent();
        wholePageZoom = magnifier->Viewer->Zoom();
        magnifier->GroundBox(x1, y1, x2, y2);
        // Has to be asked while the dialog is open, as the file no longer exists once the command
        // returns.
        metafileThere = FileIsThere(TMagnify::MetafilePath());
        platform::EnhancedMetafile metafile;
        std::string message;
        if (metafile.LoadFromFile(TMagnify::MetafilePath(), message))
            metafileWidth = metafile.HundredthMmWidth();
        dialog->OKBut->click();
    });
    m_frame->DoCommand(kPanelClickCommand, 1);
    EXPECT_EQ(title, "Magnify");
    EXPECT_EQ(button, "Close");
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(metafileThere);
    // The viewer shows the metafile four times larger than the whole page (the whole page is
    // measured again with the zoomed view's scroll bars taking some of the window).
    EXPECT_EQ(viewerFile, TMagnify::MetafilePath());
    ASSERT_GT(wholePageZoom, 0);
    EXPECT_NEAR(viewerZoom / wholePageZoom, 4, 0.1);
    // With a frame 500 pixels wide the metafile has 4000 pixels, or 400 mm, which is 40000
    // hundredths. The ground box is then 8 x 500 x 0.01 = 40 metres wide, so a metafile pixel
    // covers 0.01 metre against the panel's 1 metre: a hundred times larger.
    ASSERT_GT(frameWidth, 0);
    // 8 times the frame's pixels, at 10 pixels per millimetre.
    EXPECT_NEAR(metafileWidth, 8 * frameWidth * 10, 10) << "8 times the frame";
    // The panel's (400, 300) is the ground point (5000, 5000) at 1 metre per pixel.
    EXPECT_DOUBLE_EQ((x1 + x2) / 2, 5000);
    EXPECT_DOUBLE_EQ((y1 + y2) / 2, 5000);
    EXPECT_NEAR(x2 - x1, 8 * frameWidth * 0.01, 1e-9) << "half-width 4 x frame width x m/px / 100";
    EXPECT_FALSE(FileIsThere(TMagnify::MetafilePath()));
    EXPECT_FALSE(panel.leftDown);
    const auto posted = PostedCommands();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), (std::pair<intptr_t, intptr_t>{8637, 1})) << "the live layer repainted";
}
