// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nScreenConfig.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"

#include <QEventLoop>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

// Starts a main window through its start window and checks what start-up makes of the
// configuration: menu choice, borders, live spots, menu text size, and the project or drawing that
// is opened. A test first writes its preferences and files, then calls Start(), which builds and
// shows the window, adds the map frame, runs the start and waits for Timer2. The results are read
// from the window, its map frame, the frame's working copy and process-wide switches. As those
// switches and the screen configuration outlive a window, the fixture puts them back between
// tests.
constexpr char kValley[] = "[Project]\ntype=map\ntitle=Valley\n"
                           "[Map]\nlayers=0\nmetres per pixel=2.5\nx min limit=100\nx max limit=900\n"
                           "y min limit=200\ny max limit=800\ncentre x=500\ncentre y=500\n";

// A main window with its map frame, started by the start window over the test folder's main
// configuration file.
class StartWindowTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ConfigFileOverride.clear();
        ForgetScreenConfiguration();
        platform::ClearRecordedMessages();
        m_folder.write("ktx.stl", "library styles");
        m_folder.write("screen.ini", "[screen]\npixels per mm=4\n");
        m_folder.write("ktd.ini", "[screen]\nmaximized=no\n");
        // The value is typed as "file,filter,path"; "none" in the path's place means that no
        // project is to load.
        Preference("Start up:Load project", "file,Projects (*.geo)|*.geo,none");
    }
    // Deferred work is run while the window still exists, then the window goes, and the
    // process-wide settings are put back last so that the next test does not inherit them.
    void TearDown() override {
        Settle();
        m_window.reset();
        ForgetScreenConfiguration();
        PreferenceSwitches.liveSpots = false;
        AppTest::TearDown();
    }
    // Runs the start window as start-up step 13 does and lets its deferred work pass.
    // The window is shown before its map frame exists, as start-up's form creation shows it.
    void Start(const std::string& parameter = "") {
        // The new window is built before the assignment frees the old one, so a test that starts
        // twice resets m_window first; otherwise two main windows would exist for a moment.
        m_window = std::make_unique<TKartolo>();
        m_window->resize(640, 480);
        m_window->show();
        m_window->CreateMapFrame(0);
        m_window->StartWindow(PathOfConfigFile(), parameter);
        Settle();
    }
    // Returns as soon as Timer2 is idle and gives up silently after 1.5 seconds, leaving the
    // caller's expectations to report it. With no window, as after a reset, it goes straight to
    // draining.
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (m_window && m_window->Timer2().isActive() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        apptest::Drain();
    }
    // The file the map frame's working copy says it was opened from (empty: none).
    std::string OpenedFile() const {
        return platform::GetPrivateProfileString("project", "filename", "",
                                                 m_window->MapFrame()->workingCopy);
    }

    std::unique_ptr<TKartolo> m_window;
};

TEST_F(StartWindowTest, MenuChoiceFrameSettingsAndLiveSpotsFollowTheConfiguration) {
    struct Row {
        const char* label;
        std::string configuration; // typed preference; empty: none
        std::string hideScrollBars;
        int menuChoice;
        bool hideBorders;
        bool liveSpots;
    };
    const Row rows[] = {
        {"full menu", "", "boolean,no", 0, false, true},
        {"full menu without scroll bars", "config,0", "boolean,yes", 0, true, true},
        {"viewing configuration", "config,1002", "boolean,no", 1002, false, false},
        {"user configuration: its menu", "config,2", "boolean,no", 1001, false, false},
    };
    // The last row's "config,2" leads to the section "Configuration 2", whose menu name gives
    // choice 1001. The row before has no such section and keeps its number 1002 as the choice.
    platform::WritePrivateProfileString("Configuration 2", "menu", "Ombrin", PathOfConfigFile());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ForgetScreenConfiguration();
        // Set to true before the start, so that a false afterwards can come only from the start
        // itself.
        PreferenceSwitches.liveSpots = true;
        if (row.configuration.empty())
            platform::DeleteProfileKey(PathOfConfigFile(), "preferences", "Screen:Configuration");
        else
            Preference("Screen:Configuration", row.configuration);
        Preference("Screen:Hide scroll bars", row.hideScrollBars);
        Start();
        EXPECT_EQ(m_window->MenuChoice(), row.menuChoice);
        EXPECT_EQ(m_window->MapFrame()->menuChoice, row.menuChoice) << "the frame is given the choice";
        EXPECT_EQ(m_window->MapFrame()->hideBorders, row.hideBorders);
        EXPECT_EQ(PreferenceSwitches.liveSpots, row.liveSpots);
        // isVisibleTo() looks at the bar's own hidden state relative to the frame, so the check
        // holds whether or not the window is on screen.
        if (row.hideBorders) {
            EXPECT_FALSE(m_window->MapFrame()->HorizontalBar()->isVisibleTo(m_window->MapFrame()));
        }
        EXPECT_TRUE(platform::RecordedMessages().empty());
        m_window.reset();
    }
}

TEST_F(StartWindowTest, MapFrameOpensProjectsOfItsMenusThroughTheWindow) {
    Start();
    const std::string valley = m_folder.write("valley.geo", kValley);
    ASSERT_TRUE(m_window->MapFrame()->openProjectFromMenu);
    m_window->MapFrame()->openProjectFromMenu(valley);
    Settle();
    EXPECT_EQ(OpenedFile(), valley);
}

TEST_F(StartWindowTest, MapFrameMadeAfterTheWindowIsShownAndFillsIt) {
    Start();
    // Qt leaves a child hidden when it is made after its parent was shown, so the frame has to be
    // shown explicitly.
    EXPECT_TRUE(m_window->MapFrame()->isVisible());
    // The client area lies below the menu bar the start window put on the form.
    const int menuHeight = m_window->CurrentMainMenu() && m_window->CurrentMainMenu()->isVisible()
                               ? m_window->CurrentMainMenu()->height()
                               : 0;
    // Without a visible menu the height falls back to 0, and the geometry check below could then
    // pass with no menu bar at all.
    EXPECT_GT(menuHeight, 0);
    // The window's own size: the start puts back the size kept at the last close (here none, so
    // the default) once its timer fires, which a slow run sees before this check.
    EXPECT_EQ(m_window->MapFrame()->geometry(),
              QRect(0, menuHeight, m_window->width(), m_window->height() - menuHeight));
}

TEST_F(StartWindowTest, LargeMenuTextFollowsItsPreference) {
    Preference("Screen:large menu text", "boolean,yes");
    Start();
    EXPECT_TRUE(LargeMenuText);
    // The second start begins with the flag still true, which shows that "no" clears it and not
    // merely that "yes" sets it.
    m_window.reset();
    Preference("Screen:large menu text", "boolean,no");
    Start();
    EXPECT_FALSE(LargeMenuText);
}

TEST_F(StartWindowTest, WithoutAProjectToLoadAndNoConfigurationNothingOpens) {
    Start();
    EXPECT_EQ(OpenedFile(), "");
    EXPECT_TRUE(m_window->MapFrame()->emptyMap || m_window->MapFrame()->projectFile.empty());
}

TEST_F(StartWindowTest, UserConfigurationOpensItsStartProjectWhenNoneIsToLoad) {
    const std::string valley = m_folder.write("maps/valley.geo", kValley);
    const std::string ini = PathOfConfigFile();
    // "config,1" leads to this section. Its project is taken here because SetUp() left the
    // start-up preference at "none".
    platform::WritePrivateProfileString("Configuration 1", "load project", "yes", ini);
    platform::WritePrivateProfileString("Configuration 1", "project", valley, ini);
    Preference("Screen:Configuration", "config,1");
    Start();
    EXPECT_EQ(OpenedFile(), valley);

    // The preference, when it names a project, comes first.
    const std::string hills = m_folder.write("maps/hills.geo", kValley);
    Preference("Start up:Load project", "file,Projects (*.geo)|*.geo," + hills);
    m_window.reset();
    ForgetScreenConfiguration();
    Start();
    EXPECT_EQ(OpenedFile(), hills);
}

TEST_F(StartWindowTest, DrawingParameterOpensAnEmptyMapWithTheDrawingAsItsOnlyLayer) {
    const std::string drawing = m_folder.path() + "maps/roads.dra";
    std::filesystem::create_directories(m_folder.path() + "maps");
    apptest::WriteDrawing(drawing, ObjectLine, {{1000, 3000}, {3000, 4000}});
    Start(drawing);
    EXPECT_EQ(OpenedFile(), "");
    EXPECT_EQ(apptest::MapKey(m_window->MapFrame()->workingCopy, "layers"), "1");
}

} // namespace
