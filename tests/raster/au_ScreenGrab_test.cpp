// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/au_ScreenGrab.h"

#include "base/nCursors.h"
#include "platform/SpecialFolders.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points XDG_CACHE_HOME at a temporary folder, grabs a small coloured label into the bitmap named
// by the grabber, and reads that file back to check its size, one pixel and the permissions of the
// folder around it.
TEST(ScreenGrabTest, TheControlIsSavedInThePrivateGrabFolder) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the same variable.
    const std::string savedCache = saved ? saved : "";
    setenv("XDG_CACHE_HOME", folder.path().c_str(), 1);
    {
        // Created after the variable is set, because FileName is expected under the temporary
        // folder straight away.
        Tscreengrab grabber;
        EXPECT_EQ(grabber.FileName, GrabFolder() + "1a_screengrab.bmp");
        EXPECT_EQ(grabber.FileName.rfind(folder.path(), 0), 0u);
        EXPECT_FALSE(grabber.Grab(nullptr));
        QLabel label("grab me");
        label.resize(70, 30);
        label.setStyleSheet("background: rgb(10, 200, 30)");
        ASSERT_TRUE(grabber.Grab(&label));
        const QImage picture = QImageReader(QString::fromStdString(grabber.FileName), "BMP").read();
        ASSERT_EQ(picture.size(), QSize(70, 30));
        EXPECT_EQ(picture.pixel(2, 2), qRgb(10, 200, 30));
        // Nobody but the user reaches into the folder.
        const QFileInfo info(QString::fromStdString(GrabFolder()));
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
    }
    // A variable that was unset at the start is removed again, not left behind as an empty string.
    if (saved)
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

} // namespace
