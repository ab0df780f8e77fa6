// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenuStrip.h"

#include "app/MapKeys.h"
#include "app/basicwin.h"
#include "app/dButton.h"
#include "app/nCustom.h"
#include "app/nMapFrame.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ScopedEnvironment.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using Commands = std::vector<std::pair<intptr_t, intptr_t>>;

// Checks the floating menu strip, its buttons and the status strip beside it. A strip borrows a
// menu bar from its window, holds it in an inner form and hands it back when another bar or none
// is set; most tests build such a bar on a hidden owner widget. Button presses are seen as
// commands posted to the main window, and places through the configuration file. The last tests
// use the shared strips made by CreateMenuStrips together with a real main window or map frame.
class MenuStripTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        m_savedFactor = ScreenScalingFactor;
        // Pixel sizes such as the 200 minimum or the folded 40 by 14 hold at a factor of 1. The
        // factor is global, so TearDown puts the old value back.
        ScreenScalingFactor = 1.0;
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(640, 480);
    }
    void TearDown() override {
        m_owner.reset();
        ScreenScalingFactor = m_savedFactor;
        AppTest::TearDown();
    }
    // A menu bar of the owner with the given top-level items.
    QMenuBar* Bar(const std::vector<const char*>& captions) {
        auto* bar = new QMenuBar(m_owner.get());
        // The bar must stay an ordinary widget inside its window; a platform's own global menu bar
        // would leave no geometry or parent to check.
        bar->setNativeMenuBar(false);
        for (const char* caption : captions)
            bar->addMenu(QString::fromLatin1(caption))->addAction(QStringLiteral("Item"));
        return bar;
    }
    // Null when no button has the command. The tests use the result unchecked, so they may ask
    // only for commands the strip has: 1001, 8624 and 1133.
    TmyButton* ButtonOf(TMenuStrip& strip, int32_t command) {
        for (TmyButton* button : strip.Buttons())
            if (button->command == command)
                return button;
        return nullptr;
    }
    std::unique_ptr<QWidget> m_owner;
    double m_savedFactor = 1;
};

// The strip is as wide as its menu bar's items and the caption button room, at least 200.
TEST_F(MenuStripTest, StripIsAsWideAsItsMenuButNeverNarrowerThan200) {
    TMenuStrip strip(m_owner.get());
    QMenuBar* shortBar = Bar({"A"});
    strip.SetMainMenu(shortBar);
    EXPECT_EQ(strip.width(), 200);
    EXPECT_EQ(shortBar->parentWidget(), strip.InnerForm());

    QMenuBar* longBar = Bar({"File", "Edit", "Navigate", "Tools", "Utilities", "Help", "Settings", "About"});
    strip.SetMainMenu(longBar);
    // Setting a second bar first returns the one already held, so no window loses its menu to the
    // strip.
    EXPECT_EQ(shortBar->parentWidget(), m_owner.get()) << "the first bar went back to its window";
    // QRect::right() is the last column inside the rectangle, so one is added to get the width up
    // to the end of the last item.
    const int right = longBar->actionGeometry(longBar->actions().back()).right() + 1;
    EXPECT_GT(right, 200);
    EXPECT_EQ(strip.width(), right + QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) - 1);
    EXPECT_EQ(strip.height(), strip.MenuBarHeight() + 16);

    strip.show();
    strip.PlaceMenu();
    EXPECT_TRUE(strip.InnerForm()->isVisible());
    // The inner form fills the bottom of the strip, one pixel in from the left and right edges.
    EXPECT_EQ(strip.InnerForm()->geometry(),
              QRect(1, strip.height() - strip.MenuBarHeight(), strip.width() - 2, strip.MenuBarHeight()));
    strip.SetMainMenu(nullptr);
    EXPECT_EQ(longBar->parentWidget(), m_owner.get());
    EXPECT_EQ(strip.Menu(), nullptr);
}

TEST_F(MenuStripTest, StoredPlaceOfMinusOneKeepsTheDesignPlace) {
    // Taken from a strip made before a place is stored, so it shows the built-in position.
    const QPoint designed = TMenuStrip(m_owner.get()).pos();
    struct Row {
        const char* x;
        const char* y;
        QPoint place;
    };
    // The two values are not treated alike: -1 for x drops the whole stored place, even a valid y,
    // while -1 for y drops only y and keeps the stored x.
    const Row rows[] = {
        {"120", "80", {120, 80}},
        {"-1", "80", designed},
        {"120", "-1", {120, designed.y()}},
    };
    for (const Row& row : rows) {
        platform::WritePrivateProfileString("defaults", "menu x", row.x, PathOfConfigFile());
        platform::WritePrivateProfileString("defaults", "menu y", row.y, PathOfConfigFile());
        // The place is read when a strip is made, so each row needs a new one.
        EXPECT_EQ(TMenuStrip(m_owner.get()).pos(), row.place) << row.x << "," << row.y;
    }
}

// Only the top 15 pixels are the drag bar; a drag ends by keeping the place.
TEST_F(MenuStripTest, OnlyTheTopFifteenPixelsDragTheStrip) {
    TMenuStrip strip(m_owner.get());
    strip.SetMainMenu(Bar({"File"}));
    strip.move(100, 100);
    strip.show();
    const QPoint start = strip.pos();
    // Row 15 is the first one below the drag bar and row 14, used further down, the last one in
    // it.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(50, 15));
    QTest::mouseMove(&strip, QPoint(90, 40));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(90, 40));
    EXPECT_EQ(strip.pos(), start);
    // No drag took place, so no position was stored and the empty default comes back.
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "menu x", "", PathOfConfigFile()), "");

    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(50, 14));
    // The event is built by hand so that it carries the held left button and a global position
    // that matches the strip's place.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 34), strip.mapToGlobal(QPointF(80, 34)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &move);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(80, 34));
    // From (50, 14) to (80, 34) is 30 columns and 20 rows.
    EXPECT_EQ(strip.pos(), start + QPoint(30, 20));
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "menu x", "", PathOfConfigFile()),
              std::to_string(strip.x()));
    EXPECT_EQ(platform::GetPrivateProfileString("defaults", "menu y", "", PathOfConfigFile()),
              std::to_string(strip.y()));
}

// Folding makes the strip a small square at the map's corner beside the tool box; the clock is
// not repainted while folded, and unfolding puts the strip back with its buttons.
TEST_F(MenuStripTest, FoldingShrinksToTheMapsCornerAndStopsTheClock) {
    // A global that the folded position depends on; it is put back at the end of the test.
    const int savedBox = CustomBoxWidth;
    CustomBoxWidth = 38;
    m_owner->show();
    TMenuStrip strip(m_owner.get());
    strip.SetMainMenu(Bar({"File", "Edit"}));
    strip.move(200, 150);
    strip.show();
    const QRect unfolded = strip.geometry();
    // The return value tells whether the clock was repainted; it is false below both while the
    // strip is folded and when the clock is switched off.
    EXPECT_TRUE(strip.TimerTimer());
    std::vector<QPolygon> frames;
    // The hook gets the outline of each animation step. Folding and unfolding both take 20.
    strip.onAnimationFrame = [&](const QPolygon& frame) { frames.push_back(frame); };
    ButtonOf(strip, 1133)->setVisible(true);
    QTest::mouseClick(ButtonOf(strip, 1133), Qt::LeftButton);
    EXPECT_TRUE(strip.Folded());
    EXPECT_EQ(frames.size(), 20u);
    // The folded strip sits at the owner's top left, moved right by the 38 pixels of the tool box.
    // The position is in screen coordinates because the strip is a window of its own.
    EXPECT_EQ(strip.geometry(), QRect(m_owner->mapToGlobal(QPoint(38, 0)), QSize(40, 14)));
    EXPECT_EQ(strip.toolTip().toStdString(), "Click to show menu bar");
    EXPECT_FALSE(strip.InnerForm()->isVisible());
    for (TmyButton* button : strip.Buttons())
        EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(strip.TimerTimer());
    EXPECT_TRUE(PostedCommands().empty()) << "folding posts nothing";

    frames.clear();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(strip.Folded());
    EXPECT_EQ(frames.size(), 20u);
    // Unfolding must bring back the exact place and size from before, not the design values.
    EXPECT_EQ(strip.geometry(), unfolded);
    EXPECT_TRUE(strip.InnerForm()->isVisible());
    for (TmyButton* button : strip.Buttons())
        EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(strip.toolTip().isEmpty());
    strip.clock = false;
    EXPECT_FALSE(strip.TimerTimer());
    CustomBoxWidth = savedBox;
}

TEST_F(MenuStripTest, TheAnimationTurnsARightAngleOnTheWay) {
    const QRect from(0, 0, 100, 20);
    const QRect to(200, 100, 40, 14);
    // The last of 20 steps: the corner has reached the target and the outline is turned by a full
    // right angle. The 40 pixel width runs up from (200, 100) to (200, 60) and the height of 14
    // runs to the right. The other direction mirrors this, down and to the left.
    EXPECT_EQ(FoldFrame(from, to, 20, true), QPolygon({QPoint(200, 100), QPoint(200, 60), QPoint(214, 60),
                                                       QPoint(214, 100), QPoint(200, 100)}));
    EXPECT_EQ(FoldFrame(from, to, 20, false), QPolygon({QPoint(200, 100), QPoint(200, 140), QPoint(186, 140),
                                                        QPoint(186, 100), QPoint(200, 100)}));
    // Half way: the rectangle (100, 50) to (170, 67), turned 45 degrees.
    const QPolygon half = FoldFrame(from, to, 10, true);
    EXPECT_EQ(half[0], QPoint(100, 50));
    // 70 times the cosine of 45 degrees is 49.5. That gives 149.5 across and 0.5 down, which round
    // to 149 and 1.
    EXPECT_EQ(half[1], QPoint(149, 1)) << "70 pixels along at 45 degrees";
    // The fifth point repeats the first, so the outline is closed.
    EXPECT_EQ(half[4], half[0]);
}

TEST_F(MenuStripTest, ButtonsCloseMinimiseAndFoldedRightClickShowsTheFileMenu) {
    TMenuStrip strip(m_owner.get());
    strip.SetMainMenu(Bar({"File"}));
    strip.show();
    EXPECT_EQ(ButtonOf(strip, 1001)->toolTip().toStdString(), "Exit");
    EXPECT_EQ(ButtonOf(strip, 8624)->toolTip().toStdString(), "Minimize program");
    EXPECT_EQ(ButtonOf(strip, 1133)->toolTip().toStdString(), "Minimize menu bar");
    EXPECT_GT(ButtonOf(strip, 1001)->x(), ButtonOf(strip, 1133)->x()) << "exit at the right end";
    QTest::mouseClick(ButtonOf(strip, 1001), Qt::LeftButton);
    QTest::mouseClick(ButtonOf(strip, 8624), Qt::LeftButton);
    EXPECT_EQ(PostedCommands(), (Commands{{1001, 0}, {8624, 0}}));
    m_mainForm->received.clear();

    strip.Fold(true);
    QTest::mouseClick(&strip, Qt::RightButton, {}, QPoint(3, 3));
    const QPoint corner = strip.mapToGlobal(QPoint(strip.width(), 0));
    // The screen position travels in one number, x in the low 16 bits and y in the next 16. The
    // masks keep a negative coordinate, as on a second monitor, from spilling into the other half.
    EXPECT_EQ(PostedCommands(), (Commands{{1142, (corner.x() & 0xFFFF) | ((corner.y() & 0xFFFF) << 16)}}));
    EXPECT_TRUE(strip.Folded()) << "the right button leaves it folded";
}

// Keys on the inner form are the main window's; "#" saves a picture of it instead.
TEST_F(MenuStripTest, InnerFormKeysGoToTheMainWindow) {
    testsupport::ScopedEnvironment environment;
    // The saved picture then lands in the test's temporary folder and not in the user's cache.
    environment.set("XDG_CACHE_HOME", m_folder.path() + "cache");
    TMenuStrip strip(m_owner.get());
    strip.InnerKeyDown(Qt::Key_Home, Qt::ShiftModifier, QString());
    strip.InnerKeyDown(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    // The key code fills the low 16 bits and the modifier is added above them: 1 for Shift, 2 for
    // Control.
    EXPECT_EQ(PostedCommands(), (Commands{{1145, VirtualKeyOf(Qt::Key_Home, Qt::ShiftModifier) | (1 << 16)},
                                          {1145, VirtualKeyOf(Qt::Key_A, Qt::ControlModifier) | (2 << 16)}}));
    m_mainForm->received.clear();
    m_owner->show();
    // The "#" is handled on the spot, so no command may reach the main window; the only trace is
    // the file.
    strip.InnerKeyDown(Qt::Key_NumberSign, Qt::ShiftModifier, QStringLiteral("#"));
    EXPECT_TRUE(PostedCommands().empty());
    EXPECT_TRUE(FileIsThere(GrabFilePath()));
}

TEST_F(MenuStripTest, ButtonWithoutHandlerSendsItsCommandToItsWindowAndGroupsPressOne) {
    TmyButton alone;
    alone.SetCommand(1109);
    // Without a handler of its own the button needs a window to send its command to.
    alone.window = m_mainForm->Handle();
    alone.resize(16, 16);
    QTest::mouseClick(&alone, Qt::LeftButton);
    apptest::Drain();
    EXPECT_EQ(m_mainForm->Commands(platform::kCommandMessage), std::vector<intptr_t>{1109});
    EXPECT_FALSE(alone.pressed);

    QWidget owner;
    TmyButton first(&owner);
    TmyButton second(&owner);
    first.SetCommand(1110);
    second.SetCommand(1111);
    first.group = second.group = 3;
    second.pressed = true;
    // Within the group under this owner, the button with the command goes down and the others come
    // up. Command 0 belongs to neither button, so the second call releases the group.
    TmyButton::SetGroupPressed(3, 1110, &owner);
    EXPECT_TRUE(first.pressed);
    EXPECT_FALSE(second.pressed);
    TmyButton::SetGroupPressed(3, 0, &owner);
    EXPECT_FALSE(first.pressed);
}

TEST_F(MenuStripTest, StripLooksAsBefore) {
    TMenuStrip strip(m_owner.get());
    // A running clock would paint the time and make each picture differ from the stored one.
    strip.clock = false;
    strip.SetMainMenu(Bar({"File", "Edit", "Navigate"}));
    strip.show();
    QApplication::processEvents();
    // An empty result means the two pictures agree.
    EXPECT_EQ(testsupport::GoldenMismatch(strip.grab().toImage(),
                                          std::string(KTX_APP_TEST_DATA) + "/menu_strip.png"),
              "");
}

// In clean-screen mode the main window's menu rides on the strip; back on the normal screen it
// returns to the window and the strips hide.
TEST_F(MenuStripTest, TheCleanScreenShowsTheMenuOnTheStrip) {
    TKartolo window;
    CreateMenuStrips(&window);
    ASSERT_TRUE(MenuStrip());
    ASSERT_TRUE(MenuProgress());
    window.SetWindowMode(1);
    // Compared with the window's current menu and not a fixed one, because the menu choice below
    // swaps it while the strip is showing it.
    EXPECT_EQ(MenuStrip()->Menu(), window.CurrentMainMenu());
    EXPECT_TRUE(MenuStrip()->isVisible());
    window.SetMenuChoice(1001);
    EXPECT_EQ(MenuStrip()->Menu(), window.CurrentMainMenu()) << "the reduced menu follows";
    // The full menu, no longer on the strip, has to be back with its window, or it would stay a
    // child of the strip's inner form.
    EXPECT_EQ(window.MainMenu()->parentWidget(), &window);
    window.SetWindowMode(0);
    EXPECT_EQ(MenuStrip()->Menu(), nullptr);
    EXPECT_FALSE(MenuStrip()->isVisible());
    EXPECT_EQ(window.BabyMenu()->parentWidget(), &window);
}

// Where the map frame shows no status bar, a shown status strip takes the position, and the
// scale always.
TEST_F(MenuStripTest, TheStatusStripTakesThePositionWhereTheFrameShowsNone) {
    CreateMenuStrips(m_owner.get());
    ASSERT_TRUE(MenuProgress());
    TMapFrame frame(m_owner.get());
    frame.OpenProject("", 1, 0);
    frame.SetScreenConfiguration(1002);
    // The strip must be visible to receive the texts; a strip that merely exists is not used.
    MenuProgress()->show();
    frame.cursorX = 4512;
    frame.cursorY = 6789;
    frame.ShowCursorPosition();
    const std::string status = MenuProgress()->status->text().toStdString();
    // The text is the one in the frame's own status panel, followed by two spaces.
    EXPECT_EQ(status, frame.StatusPanel()->text().toStdString() + "  ");
    // A search from position 0 that finds the text at 0 is a test of the beginning only, so the
    // scale figure itself is left open.
    EXPECT_EQ(MenuProgress()->scaleLabel->text().toStdString().rfind("Scale:  1: ", 0), 0u);
    EXPECT_TRUE(frame.CustomBox()->StripTexts().empty()) << "the strip took the texts";
}

// Without the frame's status panel the progress bar runs inside a shown status strip, and the
// strip's buttons go where the configuration withholds the exit.
TEST_F(MenuStripTest, TheFramePutsItsProgressBarInTheStatusStripAndHidesTheStripsExit) {
    CreateMenuStrips(m_owner.get());
    ASSERT_TRUE(MenuStrip());
    TMapFrame frame(m_owner.get());
    frame.OpenProject("", 1, 0);
    ASSERT_TRUE(frame.ProgressBar());
    EXPECT_EQ(frame.ProgressBar()->parentWidget(), &frame);
    MenuProgress()->show();
    frame.ArrangeControls(1002);
    EXPECT_EQ(frame.ProgressBar()->parentWidget(), MenuProgress());
    // The bar fills the status strip but leaves one pixel free on each side for the border.
    EXPECT_EQ(frame.ProgressBar()->geometry(), MenuProgress()->rect().adjusted(1, 1, -1, -1));
    MenuProgress()->hide();
    // The bar's parent is chosen anew on each arrangement. Once the status strip is hidden, the
    // next call takes the bar back into the frame.
    frame.ArrangeControls(0);
    EXPECT_EQ(frame.ProgressBar()->parentWidget(), &frame);

    MenuStrip()->show();
    for (TmyButton* button : MenuStrip()->Buttons())
        EXPECT_TRUE(button->isVisible());
    WritePreference("Screen:No exit", kPreferenceBoolean, true);
    // Writing the preference changes nothing by itself; the buttons go when the frame arranges its
    // controls again.
    frame.ArrangeControls(0);
    for (TmyButton* button : MenuStrip()->Buttons())
        EXPECT_FALSE(button->isVisible());
}

} // namespace
