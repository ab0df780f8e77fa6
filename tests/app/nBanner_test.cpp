// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nBanner.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include <fstream>

namespace {

// The banners over a program folder of the test's own, with the posted commands recorded.
class BannerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        // BaseFolder is a global, so its old value is saved before the test folder replaces it.
        // TearDown puts it back.
        AppTest::SetUp();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path();
    }
    void TearDown() override {
        // Some tests end with a banner still open, such as the caption and golden picture tests.
        // It is deleted while BaseFolder still names the test's folder.
        if (TBanner* banner = CurrentBanner())
            delete banner;
        apptest::Drain();
        BaseFolder = m_savedBase;
        AppTest::TearDown();
    }
    // Returns the command numbers without their arguments and empties the record, so each call
    // reports only what was posted since the previous one.
    std::vector<intptr_t> Commands() {
        std::vector<intptr_t> numbers;
        for (const auto& [command, argument] : PostedCommands())
            numbers.push_back(command);
        m_mainForm->received.clear();
        return numbers;
    }
    // The picture is plain white so that dark pixels found later can only come from a caption. Its
    // width and height matter too, as the picture banner takes its size from them.
    void Picture(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(path(name)), "JPG"));
    }
    std::string m_savedBase;
};

TEST_F(BannerTest, LogoExpiryLeadsToThePictureBanner) {
    ShowLogoBanner(false);
    TBanner* logo = CurrentBanner();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->Timer1.isActive());
    EXPECT_EQ(logo->Timer1.interval(), 2500);
    EXPECT_EQ(logo->Label1->text(), "K  A  R  T  O  L  O");
    EXPECT_TRUE(logo->Label2->text().startsWith("Version: "));
    // The timer's handler is called directly, so the test does not wait out the 2500 milliseconds.
    logo->Timer1Timer();
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kPictureBannerCommand});
    // Kept (the L key): no timer, it stays until clicked, and the click ends the chain.
    ShowLogoBanner(true);
    ASSERT_NE(CurrentBanner(), nullptr);
    EXPECT_FALSE(CurrentBanner()->Timer1.isActive());
    CurrentBanner()->FormClick();
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kBannerChainEndCommand});
}

TEST_F(BannerTest, ClickedPictureLeadsToTheFirstTimeMessageAndATimeoutSkipsIt) {
    Picture("banner.jpg", 120, 80);
    std::ofstream(path("welcome.txt")) << "Welcome to the program.";
    // The stored value holds the preference's type, the file filter and last the file name,
    // separated by commas.
    Preference("Start up:first time message", "file,Text (*.txt)|*.txt,welcome.txt");
    Preference("Start up:Clear start up banner", "boolean,yes");
    ShowBanner("banner.jpg", "");
    TBanner* picture = CurrentBanner();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->pictureMode);
    EXPECT_EQ(picture->size(), QSize(120, 80));
    EXPECT_TRUE(picture->Timer1.isActive());
    // The click opens the message at once instead of posting a command. That is why the record is
    // still empty below, and the chain's end is posted only when the message itself is clicked.
    picture->FormClick();
    TBanner* message = CurrentBanner();
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message, picture);
    EXPECT_TRUE(message->firstTimeMode);
    EXPECT_EQ(message->size(), QSize(300, 300));
    EXPECT_FALSE(message->CheckBox1->isHidden());
    EXPECT_EQ(message->Memo1->toPlainText(), "Welcome to the program.");
    // The memo leaves 25 of the banner's 300 pixels of height free, which makes it 275 high.
    EXPECT_EQ(message->Memo1->height(), 300 - 25);
    EXPECT_FALSE(message->Timer1.isActive());
    EXPECT_TRUE(Commands().empty());
    message->FormClick();
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kBannerChainEndCommand});
    // A picture banner that times out ends the chain without the message.
    ShowBanner("banner.jpg", "");
    CurrentBanner()->Timer1Timer();
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kBannerChainEndCommand});
}

TEST_F(BannerTest, MissingFilesSkipTheirBanner) {
    ShowBanner("missing.jpg", "");
    EXPECT_EQ(CurrentBanner(), nullptr);
    // A missing picture still posts the end of the chain, so the start-up sequence goes on
    // although no banner was shown.
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kBannerChainEndCommand});
    // A name without a dot goes straight to the first-time message, here a missing one: nothing.
    Preference("Start up:first time message", "file,Text (*.txt)|*.txt,none");
    ShowBanner("nodot", "");
    EXPECT_EQ(CurrentBanner(), nullptr);
    EXPECT_TRUE(Commands().empty());
    // Switched off, the message posts the chain's end at once.
    Preference("Start up:show first time message", "boolean,no");
    ShowFirstTimeMessage();
    EXPECT_EQ(Commands(), std::vector<intptr_t>{kBannerChainEndCommand});
}

TEST_F(BannerTest, TickingTheCheckBoxSwitchesTheMessageOff) {
    std::ofstream(path("welcome.txt")) << "Hello";
    Preference("Start up:first time message", "file,Text (*.txt)|*.txt,welcome.txt");
    ShowFirstTimeMessage();
    ASSERT_NE(CurrentBanner(), nullptr);
    CurrentBanner()->CheckBox1->click();
    // The raw entry is read here, with its type in front of the value. ReadPreference below
    // returns the value alone, so the second click is checked against a plain "yes".
    EXPECT_EQ(platform::GetPrivateProfileString("preferences", "Start up:show first time message", "",
                                                PathOfConfigFile()),
              "boolean,no");
    CurrentBanner()->CheckBox1->click();
    EXPECT_EQ(ReadPreference("Start up:show first time message"), "yes");
}

TEST_F(BannerTest, PictureCaptionOnlyWithACaptionTop) {
    Picture("banner.jpg", 200, 100);
    // Outside user configurations the caption top is 0: no caption is drawn.
    ShowBanner("banner.jpg", "Jane Smith");
    TBanner* banner = CurrentBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->caption, "Jane Smith");
    EXPECT_EQ(banner->captionTop, 0);
    // Returns the topmost row with a pixel darker than grey 100, or -1 if there is none. The break
    // leaves only the inner loop; the test of first in the outer loop's condition ends the search.
    const auto darkRows = [&] {
        const QImage shot = banner->JpegBox->grab().toImage();
        int first = -1;
        for (int y = 0; y < shot.height() && first < 0; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) {
                    first = y;
                    break;
                }
        return first;
    };
    EXPECT_EQ(darkRows(), -1);
    // The caption top is set by hand, and the next grab paints the box anew with it. The first
    // dark row must then lie from 40 to 55, at or just below the caption top.
    banner->captionTop = 40;
    EXPECT_GE(darkRows(), 40);
    EXPECT_LT(darkRows(), 56);
}

} // namespace

namespace {

TEST_F(BannerTest, LogoBannerMatchesItsGoldenPicture) {
    ShowLogoBanner(true);
    ASSERT_NE(CurrentBanner(), nullptr);
    // The logo banner is 104 by 140 pixels. Checking the size first tells a wrong layout apart
    // from a wrong drawing.
    EXPECT_EQ(CurrentBanner()->size(), QSize(96 + 8, 96 + 44));
    EXPECT_EQ(testsupport::GoldenMismatch(CurrentBanner()->grab().toImage(),
                                          std::string(KTX_APP_TEST_DATA) + "/logo_banner.png"),
              "");
}

} // namespace
