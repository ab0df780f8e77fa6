// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nEMFbanner.h"

#include "base/nKTdlg.h"
#include "styles/nEmf.h"
#include "tests/support/DialogFixture.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>

namespace {

using testsupport::WhenModalShows;

// Checks the picture banner, a frame sized to 0.85 of its picture and shown in a modal shell with
// a single Continue button. The size rule is tested alone, then through a loaded metafile and
// through the banner itself, whose callback must click OK to let ShowBanner return.
class PictureBanner : public testsupport::DialogTest {};

TEST_F(PictureBanner, FrameIsPointEightyFiveOfThePicture) {
    EXPECT_EQ(BannerFrameSize(QSize(400, 300)), QSize(340, 255));
    EXPECT_EQ(BannerFrameSize(QSize(101, 7)), QSize(86, 6)); // 85.85 and 5.95 rounded

    const std::string metafile = m_folder.file("plan.emf");
    ASSERT_TRUE(SaveBlankEmf(metafile, 120, 80));
    int width = 0, height = 0;
    ASSERT_TRUE(EmfFileSizePixels(metafile, width, height));
    TEMFbanner frame;
    ASSERT_TRUE(frame.LoadPicture(metafile));
    // Expects the size the file itself reports, not 120 by 80, so rounding in the metafile header
    // does no harm.
    EXPECT_EQ(frame.size(), BannerFrameSize(QSize(width, height)));
    EXPECT_FALSE(frame.LoadPicture(m_folder.file("missing.emf")));
}

TEST_F(PictureBanner, ShowsTheBitmapWithContinue) {
    const std::string bitmap = m_folder.file("banner.bmp");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(bitmap)));
    QSize frameSize;
    QString okText, title;
    // Starts as true, so the last check fails if the callback never ran.
    bool cancelShown = true;
    WhenModalShows([&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        frameSize = shell.HostedFrame->size();
        okText = shell.OKBut->text();
        title = shell.windowTitle();
        // Visibility has to be read while the dialog is up.
        cancelShown = shell.CancelBut->isVisible();
        shell.OKBut->click();
    });
    nEMFbanner::ShowBanner("Site plan", bitmap);
    EXPECT_EQ(frameSize, QSize(340, 255));
    EXPECT_EQ(okText, "Continue");
    EXPECT_EQ(title, "Site plan");
    EXPECT_FALSE(cancelShown);
}

TEST_F(PictureBanner, HelpBookFileIsNotShownAsAPicture) {
    nEMFbanner::ShowBanner("Help", m_folder.file("guide.LFN"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
