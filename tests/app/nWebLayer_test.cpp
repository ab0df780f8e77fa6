// SPDX-License-Identifier: GPL-3.0-or-later
// The news-layer window: its settings, the marks it draws, the click on a mark, the page viewer,
// and the window opened by a configuration that uses web pages.
#include "links/nWebLayer.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "links/nBrowser.h"
#include "platform/Canvas.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Writes small web pages with a map point, priority, feature and date into a temporary folder,
// opens the news window on them and reads the marks back from a picture it draws. Settings pass
// through one configuration section of the ini file: a test writes them before the window opens
// and reads back what the window's controls change. Other tests cover the click on a mark, the
// date text, the page viewer with its two buttons, and the window's opening and closing with a
// configuration. Pages and drawing share one fixed time, so ages do not drift while a test runs.
constexpr char kSection[] = "Configuration 1";

std::string Meta(const std::string& name, const std::string& content) {
    return "<META NAME=\"" + name + "\" CONTENT=\"" + content + "\">\n";
}

// Milliseconds are dropped, so a page can be a fraction of a second older than asked for, but not
// newer.
std::string IsoOf(TDateTime when) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDate(when, year, month, day);
    DecodeTime(when, hour, minute, second, ms);
    // The text needs 19 characters and the closing zero, and snprintf never writes past the array.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

class WebLayerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        web = path("news/");
        std::filesystem::create_directories(web);
        config = PathOfConfigFile();
        Set("web directory", web);
        Set("web interval", "0"); // the store keeps every page: the window's own limit is tested
        // Taken once, so the page dates and the drawing count ages from the same moment.
        now = Now();
    }
    void TearDown() override {
        // The window is closed before the base fixture takes down the application it belongs to.
        CloseWebLayerWindow();
        AppTest::TearDown();
    }
    void Set(const std::string& key, const std::string& value) { IniWriteText(config, kSection, key, value); }
    std::string Get(const std::string& key) {
        std::string value;
        IniText(config, kSection, key, value);
        return value;
    }
    // A page at the map point with the priority, feature and age (hours before now).
    std::string Page(const std::string& name, double x, double y, int priority, const std::string& feature,
                     double hoursOld, const std::string& title = "Flood warning") {
        // The label is the first letter of the file name. The date is the fixed time less the age,
        // with hours divided by 24 because a TDateTime counts days.
        const std::string file = web + name;
        std::ofstream(file) << "<HTML><HEAD>\n<TITLE>" << title << "</TITLE>\n"
                            << Meta("GEO REFERENCE", std::to_string(x) + ", " + std::to_string(y))
                            << Meta("GEO PRIORITY", std::to_string(priority)) << Meta("GEO FEATURE", feature)
                            << Meta("GEO LABEL", name.substr(0, 1))
                            << Meta("GEO DATETIME", IsoOf(now - hoursOld / 24)) << "</HEAD><BODY><P>" << title
                            << "</P></BODY></HTML>\n";
        return file;
    }
    // Pages and settings must be written before this call, since the window reads them when it
    // opens.
    TWebLayer& Open() {
        OpenWebLayerWindow(config, kSection);
        TWebLayer* frame = WebLayerFrame();
        // ASSERT_NE works only in functions that return nothing, so this one has to use EXPECT_NE.
        EXPECT_NE(frame, nullptr);
        QTest::qWait(150); // the frame selects the shown features a moment after it opens
        return *frame;
    }
    // The marks on a black 200 x 200 picture of the ground from (0, 0) to (200, 200).
    QImage Marks(TWebLayer& frame) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::black);
        platform::PainterCanvas canvas(&image);
        // The top left corner is ground point (0, 200) at 1 m per pixel, with the fixed time as
        // the moment ages are counted to.
        frame.Draw(canvas, 0, 200, 1, now);
        return image;
    }
    // Takes ground coordinates. Ground y grows upwards and picture rows grow downwards, so ground
    // (50, 150) is read at pixel (50, 50).
    static QColor At(const QImage& image, double x, double y) {
        return image.pixelColor(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(200 - y)));
    }

    std::string web, config;
    TDateTime now = 0;
};

TEST_F(WebLayerTest, PrioritySettingHidesLowPagesAndSizesTheMarks) {
    // One page lies on each side of the limit and one exactly on it: priority 2 must still show,
    // while 1 and 0 must not.
    Set("web priorities", "2");
    Page("a.htm", 50, 50, 4, "roads", 1);
    Page("b.htm", 150, 50, 1, "roads", 1);
    Page("c.htm", 150, 150, 0, "roads", 1);
    Page("d.htm", 50, 150, 2, "roads", 1);
    TWebLayer& frame = Open();
    EXPECT_EQ(frame.PriorityBox->currentItem()->text(), "Show medium and above");
    const QImage marks = Marks(frame);
    // Priority 4: a radius of 10 pixels, the fill reaching 8 pixels out and the ground at 12.
    EXPECT_NE(At(marks, 58, 50), QColor(Qt::black));
    // The probe is 12 pixels from the centre of a mark with radius 10. Together with the one at 8
    // pixels it holds the size between two bounds.
    EXPECT_EQ(At(marks, 62, 50), QColor(Qt::black));
    EXPECT_NE(At(marks, 50, 150), QColor(Qt::black)) << "priority 2 is medium";
    EXPECT_EQ(At(marks, 150, 50), QColor(Qt::black)) << "priority 1 is hidden";
    EXPECT_EQ(At(marks, 150, 150), QColor(Qt::black)) << "priority 0 is hidden";
    std::string page;
    EXPECT_FALSE(frame.store->HitTest(150, 50, 4, page)) << "a hidden page cannot be clicked";

    // "Show all" is written back and brings the low pages in.
    frame.PriorityBox->setCurrentRow(4);
    // Choosing a row from code does not raise the click signal, so it is sent by hand to reach the
    // window's handler.
    emit frame.PriorityBox->itemClicked(frame.PriorityBox->item(4));
    EXPECT_EQ(Get("web priorities"), "0");
    EXPECT_NE(At(Marks(frame), 150, 150), QColor(Qt::black));
    EXPECT_EQ(PostedCommands().back(), std::make_pair(intptr_t{8637}, intptr_t{0}));
}

TEST_F(WebLayerTest, AgeShadesTheMarksAndOldPagesAreNotDrawn) {
    Set("web interval", "0");
    Set("web time units", "DAYS");
    // With a limit of 3 days these pages are at half the limit, at the limit and new.
    Page("a.htm", 50, 50, 2, "roads", 36);
    Page("b.htm", 150, 50, 2, "roads", 72);
    Page("c.htm", 150, 150, 2, "roads", 0);
    TWebLayer& frame = Open();
    // The setting was written as "DAYS", so the unit is recognised without regard to case and
    // shown in the list's own spelling.
    EXPECT_EQ(frame.UnitBox->currentText(), "Days");
    // Three days, chosen on the Age tab, are written back.
    frame.NumBox->setCurrentIndex(2);
    EXPECT_EQ(Get("web interval"), "3");
    EXPECT_EQ(Get("web time units"), "Days");
    // Nothing wrote this key before; choosing an age switches the limit on as well.
    EXPECT_EQ(Get("web discard"), "yes");
    EXPECT_DOUBLE_EQ(frame.ageLimit, 3);
    QImage marks = Marks(frame);
    const QColor half = At(marks, 50, 50);
    // A new mark is white, 255, and ageing darkens it evenly. Half-way to a mid grey near 128 lies
    // about 191.5, hence the tolerance of 1.
    EXPECT_NEAR(half.red(), 192, 1) << "36 hours of 3 days: half-way to grey";
    EXPECT_EQ(half.red(), half.blue());
    EXPECT_EQ(At(marks, 150, 150), QColor(Qt::white));
    // An age equal to the limit already counts as too old, since the dropped milliseconds can only
    // add to the 72 hours.
    EXPECT_EQ(At(marks, 150, 50), QColor(Qt::black)) << "3 days old";
    // Age is applied when drawing, not by removing pages, so switching the limit off below can
    // bring this one back.
    EXPECT_EQ(frame.store->pages.size(), 3u) << "the store keeps the old page";

    // The number 3 stays and only its unit changes, so the limit falls to 3 / 24 of a day and the
    // page of 36 hours disappears.
    frame.UnitBox->setCurrentIndex(1); // Hours: every page is older than 3 hours but the newest
    EXPECT_DOUBLE_EQ(frame.ageLimit, 3.0 / 24);
    EXPECT_EQ(At(Marks(frame), 50, 50), QColor(Qt::black));
    frame.CheckBox1->setChecked(false);
    EXPECT_EQ(Get("web discard"), "no");
    EXPECT_FALSE(frame.NumBox->isEnabled());
    marks = Marks(frame);
    // With the limit off there is nothing to measure an age against, so even the oldest page is
    // drawn in full white.
    EXPECT_EQ(At(marks, 150, 50), QColor(Qt::white)) << "without the limit no page ages";
}

TEST_F(WebLayerTest, ADeselectedFeatureHidesItsPagesAndTheTabsSwapTheLists) {
    // Only rivers has a setting. Roads has none and must come up selected, so a feature counts as
    // shown until it is switched off.
    Set("web feature-rivers", "no");
    Page("a.htm", 50, 50, 2, "roads", 1);
    Page("b.htm", 150, 50, 2, "rivers", 1);
    TWebLayer& frame = Open();
    ASSERT_EQ(frame.ListBox1->count(), 2);
    // Rivers comes first although the page for roads was written first and has the lower file
    // name.
    EXPECT_EQ(frame.ListBox1->item(0)->text(), "rivers");
    EXPECT_FALSE(frame.ListBox1->item(0)->isSelected());
    EXPECT_TRUE(frame.ListBox1->item(1)->isSelected());
    QImage marks = Marks(frame);
    EXPECT_EQ(At(marks, 150, 50), QColor(Qt::black));
    EXPECT_NE(At(marks, 50, 50), QColor(Qt::black));

    QListWidgetItem* roads = frame.ListBox1->item(1);
    roads->setSelected(false);
    // Changing the selection from code raises no click signal, so the handler that stores the
    // setting is reached by sending it.
    emit frame.ListBox1->itemClicked(roads);
    EXPECT_EQ(Get("web feature-roads"), "no");
    EXPECT_EQ(At(Marks(frame), 50, 50), QColor(Qt::black));
    std::string page;
    // A page hidden by its feature must not answer a click either, just like one hidden by its
    // priority.
    EXPECT_FALSE(frame.store->HitTest(50, 50, 4, page));

    frame.TabControl1->setCurrentIndex(1);
    // The tab index counts from 0 and the page number from 1. Unlike the list clicks, a change of
    // tab raises its own signal, so nothing is sent by hand.
    EXPECT_EQ(frame.page, 2);
    // Asks whether the list would show inside the frame, which does not depend on the state of the
    // window around it.
    EXPECT_TRUE(frame.PriorityBox->isVisibleTo(&frame));
    EXPECT_FALSE(frame.ListBox1->isVisibleTo(&frame));
    frame.TabControl1->setCurrentIndex(2);
    EXPECT_TRUE(frame.UnitBox->isVisibleTo(&frame));
}

TEST_F(WebLayerTest, ClosingTheWindowEndsTheProgramButClosingTheConfigurationDoesNot) {
    Set("web size", "10,20,300,240");
    Open();
    QWidget* window = WebLayerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "webFloat");
    EXPECT_EQ(window->windowTitle(), "News layer");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // The last two numbers of "web size" are the width and height of the frame. The first two do
    // not set the position checked next.
    EXPECT_EQ(WebLayerFrame()->size(), QSize(300, 240));
    EXPECT_EQ(window->pos(), QPoint(80, 80));
    // Called only to empty the list, so the check after closing sees just what the closing posted.
    PostedCommands();
    m_mainForm->received.clear();
    // Closing from the program must post nothing, in contrast to the close of the window itself
    // further down, which posts command 1001.
    CloseWebLayerWindow();
    EXPECT_EQ(WebLayerWindow(), nullptr);
    EXPECT_EQ(WebLayerFrame(), nullptr);
    EXPECT_TRUE(PostedCommands().empty());

    Open();
    m_mainForm->received.clear();
    WebLayerWindow()->close();
    const auto posted = PostedCommands();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front().first, 1001);
}

TEST_F(WebLayerTest, AClickOnAMarkShowsThePageCaptionedWithItsTitleAndDate) {
    Page("a.htm", 100, 100, 2, "roads", 2, "Road closed");
    TWebLayer& frame = Open();
    EXPECT_FALSE(WebLayerHit(150, 150, 4)) << "nothing there";
    Marks(frame);
    std::string caption;
    // The page viewer is modal and holds up the click until it is closed. The handler that reads
    // its title and accepts it must therefore be in place before the click.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->accept();
    });
    // The click is 2 m off the mark in each direction, within the reach of 4.
    EXPECT_TRUE(WebLayerHit(102, 98, 4));
    EXPECT_EQ(caption, "Road closed  " + WebPageDateText(frame.store->current->dateTime));

    CloseWebLayerWindow();
    EXPECT_FALSE(WebLayerHit(100, 100, 4)) << "no window, no hit";
}

struct DateCase {
    int hour, minute;
    const char* text;
};

TEST(WebPageDate, DayAndHourWithoutLeadingZeroOnTheTwelveHourClock) {
    // The cases sit at the turns of the twelve-hour clock: 0:05 is 12:05 am and 12:00 is 12:00 pm.
    // The month keeps its leading zero while the day and the hour have none.
    const DateCase cases[] = {
        {0, 5, "3/02/2026  12:05 am"},
        {9, 30, "3/02/2026  9:30 am"},
        {12, 0, "3/02/2026  12:00 pm"},
        {23, 59, "3/02/2026  11:59 pm"},
    };
    for (const DateCase& each : cases)
        EXPECT_EQ(WebPageDateText(EncodeDate(2026, 2, 3) + EncodeTime(each.hour, each.minute, 0)), each.text)
            << each.hour;
}

class PageViewerTest : public apptest::AppTest {};

TEST_F(PageViewerTest, AMissingPageIsReportedWithoutTheViewer) {
    platform::ClearRecordedMessages();
    // A viewer shown here would wait for the user and never return.
    ShowPageWithCaption(path("gone.htm") + "#part", "Gone");
    // Stops the test when nothing was recorded, because back() below needs an entry.
    ASSERT_FALSE(platform::RecordedMessages().empty());
    // The message names the file without the "#part", so the anchor is cut off before the file is
    // looked for.
    EXPECT_EQ(platform::RecordedMessages().back().request.text, "\"" + path("gone.htm") + "\" not found.");
}

TEST_F(PageViewerTest, GoBackAndReturnToStartFollowTheUsersWay) {
    const std::string start = path("start.htm");
    std::ofstream(start) << "<html><head><title>Start page</title></head><body><a href=\"other.htm\">on</a>"
                            "<img src=\"http://example.org/track.png\"></body></html>";
    std::ofstream(path("other.htm")) << "<html><head><title>Other</title></head><body>Other</body></html>";
    Tbrowser browser;
    EXPECT_EQ(browser.windowTitle(), "Dialog");
    EXPECT_FALSE(browser.Button1->isEnabled());
    browser.Navigate(start + "#top");
    EXPECT_EQ(browser.windowTitle(), "Start page");
    // The first page is where the way begins, so there is nothing to go back to yet.
    EXPECT_FALSE(browser.Button1->isEnabled());
    EXPECT_FALSE(browser.web->loadResource(QTextDocument::ImageResource, QUrl("http://example.org/track.png"))
                     .isValid())
        << "nothing is fetched from the network";
    // The link is relative and is resolved against the page being shown. Sending the signal stands
    // for the user's click.
    emit browser.web->anchorClicked(QUrl("other.htm"));
    EXPECT_EQ(browser.windowTitle(), "Other");
    EXPECT_TRUE(browser.Button1->isEnabled());
    EXPECT_TRUE(browser.Button2->isEnabled());
    // Returning to the start also clears the way travelled, so both buttons are disabled again.
    browser.Button2->click();
    EXPECT_EQ(browser.windowTitle(), "Start page");
    EXPECT_FALSE(browser.Button1->isEnabled());
    EXPECT_FALSE(browser.Button2->isEnabled());

    // Once set, this caption stays in place of the titles of the pages opened afterwards.
    browser.fixedCaption = "Fixed";
    emit browser.web->anchorClicked(QUrl("other.htm"));
    EXPECT_EQ(browser.windowTitle(), "Fixed");
    // Goes back one page; after a single link that is the start page, checked by its file because
    // the caption no longer changes.
    browser.Button1->click();
    EXPECT_TRUE(browser.web->source().toLocalFile().endsWith("start.htm"));
}

// The user's way in: a configuration that uses web pages opens the window at start-up, and its
// close-down frees it.
class WebLayerStartUp : public WebLayerTest {
protected:
    void SetUp() override {
        WebLayerTest::SetUp();
        // Selects configuration 1, the section that Set writes to.
        WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{1});
        // Drops what is remembered of the screen configuration, so the preference just written is
        // the one that counts.
        ForgetScreenConfiguration();
        SetStartedWithParameters(false);
    }
    void TearDown() override {
        // Done before the files of the fixture go, so the next test does not start with this
        // configuration.
        ForgetScreenConfiguration();
        WebLayerTest::TearDown();
    }
};

TEST_F(WebLayerStartUp, UseWebPagesOpensTheNewsWindowAndTheCloseDownFreesIt) {
    Page("a.htm", 100, 100, 2, "roads", 1);
    std::string startProject;
    BuildProjectMenu(nullptr, startProject, {});
    EXPECT_EQ(WebLayerWindow(), nullptr) << "\"use web pages\" missing";

    Set("use web pages", "Yes");
    // The same call as before; only the added setting makes the difference, so it is read afresh
    // each time the menu is built.
    BuildProjectMenu(nullptr, startProject, {});
    ASSERT_NE(WebLayerWindow(), nullptr);
    EXPECT_TRUE(WebLayerWindow()->isVisible());
    EXPECT_EQ(WebLayerFrame()->store->pages.size(), 1u);
    ResetConfigurationAtClose();
    EXPECT_EQ(WebLayerWindow(), nullptr);
    // Command 1001 is what the window posts when it is closed itself. Closing the configuration
    // must not post it, or changing the configuration would act like that close.
    for (const auto& [command, argument] : PostedCommands())
        EXPECT_NE(command, 1001);
}

TEST_F(WebLayerTest, WindowFrameLooksAsBefore) {
    Page("a.htm", 100, 100, 2, "roads", 1);
    Page("b.htm", 100, 100, 2, "rivers", 1);
    Set("web size", "0,0,220,160");
    TWebLayer& frame = Open();
    // Both pictures are brought to the same pixel format, so that only colours are compared.
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::string goldenPath = std::string(KTX_APP_TEST_DATA) + "/web_layer_frame.png";
    // With this variable set the test writes the stored picture anew and ends without comparing,
    // so such a run proves nothing about the look.
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        return;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    // A picture that cannot be loaded is null; stopping here names the path instead of reporting a
    // difference.
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    // The pictures need not be identical: less than 1 % of the pixels may differ beyond the slack.
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1), 0.01);
}

} // namespace
