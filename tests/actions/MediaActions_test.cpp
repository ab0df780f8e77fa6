// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "app/nEMFframe.h"
#include "platform/FileSystem.h"
#include "render/nNoteShow.h"
#include "styles/nEmf.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"

#include <QImage>
#include <QPushButton>

namespace {

using actiontest::ActionTest;
using MediaActionTest = ActionTest;

} // namespace

// Runs the actions that show a picture or a metafile and looks into the window they open. The
// window is modal, so each test sets a handler first, which copies out what it needs and presses
// OK. Only then does Run return, and the copied values are compared. The last test sets no
// handler, because a missing source must fail without any window.
TEST_F(MediaActionTest, DisplayBitmapShowsThePictureInTheNoteWindowUnderItsTitle) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const std::string file = Path("temp/site.bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));
    std::string title;
    QSize shown;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* window = dynamic_cast<TnoteShow*>(modal);
        ASSERT_NE(window, nullptr);
        title = window->windowTitle().toStdString();
        // The size is copied while the window is open, since the window may be gone once the
        // action has returned.
        shown = window->Picture().size();
        window->OKBtn->click();
    });
    EXPECT_EQ(Run({"code=1601\nsource=" + file + "\ntitle=Site photo\n"}), kActionDone);
    EXPECT_EQ(title, "Site photo");
    // The window holds the picture at its own 40 by 20 pixels, not scaled.
    EXPECT_EQ(shown, QSize(40, 20));
}

// A metafile opens in the metafile viewer, 450 pixels wide, the window fitted round it.
TEST_F(MediaActionTest, DisplayMetafileShowsThePageInTheViewerFittedToTheWindow) {
    Temf page;
    // A page 297 mm wide and 210 mm high is landscape. At a width of 450 pixels its proportions
    // give a height of about 450 * 210 / 297 = 318, so the viewer must be lower than it is wide.
    page.SetWidthMm(297);
    page.SetHeightMm(210);
    platform::DeviceContext& canvas = page.Canvas();
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 200)});
    canvas.Rectangle(100, 100, 2000, 1500);
    const std::string file = Path("temp/plan.emf");
    ASSERT_TRUE(page.SaveToFile(file));
    std::string shownFile;
    int viewerWidth = 0, viewerHeight = 0, windowWidth = 0, windowHeight = 0, strip = 0;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* window = dynamic_cast<TnoteShow*>(modal);
        ASSERT_NE(window, nullptr);
        // The pointer is set when the window shows a metafile, so this check must come before the
        // viewer is used.
        ASSERT_NE(window->Metafile, nullptr);
        shownFile = window->Metafile->FileName();
        viewerWidth = window->Metafile->width();
        viewerHeight = window->Metafile->height();
        windowWidth = window->width();
        windowHeight = window->height();
        strip = window->Strip();
        window->OKBtn->click();
    });
    EXPECT_EQ(Run({"code=1603\nsource=" + file + "\ntitle=Plan\n"}), kActionDone);
    // The dispatcher hands the action a copy of a source that is also the target.
    EXPECT_EQ(platform::ReadWholeFile(shownFile), platform::ReadWholeFile(file)) << shownFile;
    EXPECT_EQ(viewerWidth, 450);
    EXPECT_LT(viewerHeight, viewerWidth) << "a landscape page";
    // The window is 2 pixels larger than the viewer in both directions, and its height also makes
    // room for the strip.
    EXPECT_EQ(windowWidth, viewerWidth + 2);
    EXPECT_EQ(windowHeight, viewerHeight + 2 + strip);
}

TEST_F(MediaActionTest, AMissingSourceIsAFailureNotAnEmptyWindow) {
    // With no handler set, a window opened here would wait for a click that does not come.
    for (const char* code : {"1601", "1602", "1603"})
        EXPECT_EQ(Run({std::string("code=") + code + "\nsource=" + Path("temp/gone.bmp") + "\ntitle=x\n"}),
                  kActionFailed)
            << code;
}
