// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nEMFpreview.h"

#include "app/nEMFframe.h"
#include "app/nMapBut.h"
#include "styles/nEmf.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ModalDialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using PreviewTest = apptest::AppTest;

// The preview runs as a modal dialog, so every check sits in a callback that must be registered
// before ShowImagePreview is called. The callback ends by rejecting the form, which lets that call
// return.
TEST_F(PreviewTest, ThePreviewShowsTheFileFullScreenWithReadoutAndToolButtons) {
    Temf page;
    page.SetWidthMm(100);
    page.SetHeightMm(60);
    page.Canvas().Rectangle(100, 100, 500, 400);
    const std::string file = path("picture.emf");
    ASSERT_TRUE(page.SaveToFile(file));

    bool seen = false;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* form = dynamic_cast<TemfPre*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle().toStdString(), "Image preview");
        EXPECT_EQ(form->size(), QGuiApplication::primaryScreen()->size());
        // The form is already up before the file is loaded, so the picture is waited for, for at
        // most five seconds, while events keep running.
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->Frame->HasPicture(); }, 5000));
        EXPECT_EQ(form->Frame->FileName(), file);
        EXPECT_EQ(form->Frame->size(), form->size()) << "the frame fills the form";
        EXPECT_FALSE(form->Frame->KeepHandle);
        EXPECT_TRUE(form->Frame->HandleLoaded());
        EXPECT_FALSE(form->Frame->xyPanel->isHidden()) << "the coordinate readout is on";
        ASSERT_NE(form->Frame->zoomTool, nullptr);
        EXPECT_EQ(form->Frame->showAllBut->command, 1136);
        EXPECT_FALSE(form->Timer->isActive()) << "the file is opened once";
        // A failed ASSERT leaves just the callback, not the test. This flag is set after the last
        // check, so it shows that the callback ran to its end.
        seen = true;
        form->reject();
    });
    ShowImagePreview(nullptr, file);
    EXPECT_TRUE(seen);
}

} // namespace
