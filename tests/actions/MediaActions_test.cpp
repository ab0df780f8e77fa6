// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "render/nNoteShow.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"

#include <QImage>
#include <QPushButton>

namespace {

using actiontest::ActionTest;
using MediaActionTest = ActionTest;

} // namespace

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
        shown = window->Picture().size();
        window->OKBtn->click();
    });
    EXPECT_EQ(Run({"code=1601\nsource=" + file + "\ntitle=Site photo\n"}), kActionDone);
    EXPECT_EQ(title, "Site photo");
    EXPECT_EQ(shown, QSize(40, 20));
}

TEST_F(MediaActionTest, AMissingSourceIsAFailureNotAnEmptyWindow) {
    for (const char* code : {"1601", "1602", "1603"})
        EXPECT_EQ(Run({std::string("code=") + code + "\nsource=" + Path("temp/gone.bmp") + "\ntitle=x\n"}),
                  kActionFailed)
            << code;
}
