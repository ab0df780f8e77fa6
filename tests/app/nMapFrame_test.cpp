// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/nMapPanel.h"
#include "app/nScreenConfig.h"
#include "app/nZoomBar.h"
#include "links/TInformant.h"
#include "platform/Screen.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A frame whose map panel is 800 by 600 pixels, on the working copy "KT1.geo".
class MapFrameTest : public apptest::AppTest {
protected:
    // Only the project type is written here, so the [Map] keys start out missing unless a test
    // writes them. The frame gets the working copy after the file exists.
    void SetUp() override {
        AppTest::SetUp();
        m_workingCopy = path("KT1.geo");
        IniWriteText(m_workingCopy, "Project", "type", "map");
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->SetWorkingCopy(m_workingCopy, 1);
    }
    void TearDown() override {
        // The frame goes first, so nothing it does while closing meets a fixture that is already
        // torn down.
        m_frame.reset();
        AppTest::TearDown();
    }
    // Sizes the frame before its controls are built. The controls take one scaled item height from
    // each direction, so that much is added to leave the panel exactly 800 by 600, the size on
    // which the worked numbers in the tests rest. Tests that touch neither panel nor zoom bar can
    // do without this call.
    void Build() {
        const int border = ScaledItemHeight();
        m_frame->resize(800 + border, 600 + border);
        m_frame->BuildControls();
        ASSERT_EQ(m_frame->MapPanel()->size(), QSize(800, 600));
    }
    // Gives the text stored in the working copy, so that a test can tell what is on disk from what
    // the frame holds in its fields.
    std::string Key(const std::string& key) const { return apptest::MapKey(m_workingCopy, key); }

    std::string m_workingCopy;
    std::unique_ptr<TMapFrame> m_frame;
};

TEST_F(MapFrameTest, GettersReadMissingKeysAsTheirDefaultsAndWriteThem) {
    struct Row {
        const char* key;
        std::function<double(TMapFrame&)> get;
        double expected;
        const char* written;
    };
    // The default centre of 5000 lies halfway between the default limits 0 and 10000. Reals are
    // stored with six decimals.
    const Row rows[] = {
        {"metres per pixel", [](TMapFrame& f) { return f.MetresPerPixel(); }, 1, "1.000000"},
        {"x min limit", [](TMapFrame& f) { return f.XMinLimit(); }, 0, "0.000000"},
        {"y min limit", [](TMapFrame& f) { return f.YMinLimit(); }, 0, "0.000000"},
        {"x max limit", [](TMapFrame& f) { return f.XMaxLimit(); }, 10000, "10000.000000"},
        {"y max limit", [](TMapFrame& f) { return f.YMaxLimit(); }, 10000, "10000.000000"},
        {"centre x", [](TMapFrame& f) { return f.CentreX(); }, 5000, "5000.000000"},
        {"centre y", [](TMapFrame& f) { return f.CentreY(); }, 5000, "5000.000000"},
    };
    for (const auto& row : rows) {
        // The getter has to run before the key is looked at, because it is the read that writes
        // the default.
        EXPECT_EQ(row.get(*m_frame), row.expected) << row.key;
        EXPECT_EQ(Key(row.key), row.written) << row.key;
    }
}

TEST_F(MapFrameTest, ReadMapRealTakesNumbersAndLeavesOtherTextsAlone) {
    // These texts must be in place before the first getter call, since a field is read from the
    // file only once.
    IniWriteText(m_workingCopy, "Map", "centre x", "1234.5");
    IniWriteText(m_workingCopy, "Map", "centre y", "none");
    IniWriteText(m_workingCopy, "Map", "x min limit", "twelve");
    EXPECT_EQ(m_frame->CentreX(), 1234.5);
    EXPECT_EQ(m_frame->CentreY(), 5000);
    EXPECT_EQ(Key("centre y"), "5000.000000") << "\"none\" counts as missing";
    // Both bad texts give the default, but only "none" is replaced in the file.
    EXPECT_EQ(m_frame->XMinLimit(), 0);
    EXPECT_EQ(Key("x min limit"), "twelve") << "a text that is no number stays as it stands";
    IniWriteText(m_workingCopy, "Map", "centre x", "99");
    EXPECT_EQ(m_frame->CentreX(), 1234.5) << "a field once read is kept";
    // The standard number parsers accept both of these texts, yet neither is a finite value, so
    // the defaults 0 and 10000 are used.
    IniWriteText(m_workingCopy, "Map", "y min limit", "nan");
    IniWriteText(m_workingCopy, "Map", "y max limit", "-inf");
    EXPECT_EQ(m_frame->YMinLimit(), 0) << "no view is built on a number that is none";
    EXPECT_EQ(m_frame->YMaxLimit(), 10000);
}

TEST_F(MapFrameTest, SettersWriteTheWorkingCopyAtOnce) {
    m_frame->SetXMinLimit(-10.25);
    m_frame->SetYMaxLimit(60);
    m_frame->SetCentreX(7.5);
    EXPECT_EQ(Key("x min limit"), "-10.250000");
    EXPECT_EQ(Key("y max limit"), "60.000000");
    EXPECT_EQ(Key("centre x"), "7.500000");
    EXPECT_EQ(m_frame->XMinLimit(), -10.25);
}

TEST_F(MapFrameTest, ZeroMetresPerPixelBecomesANanometreAndEveryoneHearsOfIt) {
    Build();
    // Takes away what building the controls posted, so the list read later holds only what the
    // setter causes.
    PostedCommands();
    m_mainForm->received.clear();
    m_frame->SetMetresPerPixel(0);
    EXPECT_EQ(m_frame->metresPerPixel, 1e-9);
    EXPECT_EQ(static_cast<double>(IniExtended(m_workingCopy, "Map", "metres per pixel")), 1e-9);
    // With six decimals 1e-9 would be stored as 0.000000 and read back as zero, so a value this
    // small is written with an exponent.
    EXPECT_NE(Key("metres per pixel").find("E-"), std::string::npos) << "the scientific form";
    std::string screen;
    IniText(m_workingCopy, "project", "screen", screen);
    // Setting the scale also records the screen size, as width, "x" and height, in the project
    // section.
    EXPECT_EQ(screen,
              std::to_string(platform::ScreenWidth()) + "x" + std::to_string(platform::ScreenHeight()));
    EXPECT_EQ(MapMetresPerPixel, 1e-9);
    EXPECT_TRUE(MapScaleChanging);
    // The expected value is the double 1e-9 widened to long double. A literal of the longer type
    // would be rounded differently and would not compare equal.
    EXPECT_EQ(m_frame->ZoomBar()->Value(), static_cast<long double>(1e-9));
    EXPECT_EQ(m_frame->MapPanel()->Animation().metresPerPixel, 1e-9);
    const auto commands = PostedCommands();
    EXPECT_EQ(commands, (std::vector<std::pair<intptr_t, intptr_t>>{{1143, 0}}))
        << "the zoom bar is not told back";
    // Zero alone is replaced, not everything below the smallest scale.
    m_frame->SetMetresPerPixel(-3);
    EXPECT_EQ(m_frame->metresPerPixel, -3) << "negative values are kept";
}

TEST_F(MapFrameTest, CentreSettersMoveOnlyTheirAxisOfTheOverlay) {
    Build();
    Tanimate& overlay = m_frame->MapPanel()->Animation();
    // Put straight into the overlay, past the frame. If SetCentreY passed on both axes, the
    // frame's own x would overwrite this 11.
    overlay.centreX = 11;
    m_frame->SetCentreY(250);
    EXPECT_EQ(overlay.centreY, 250);
    EXPECT_EQ(overlay.centreX, 11);
    EXPECT_EQ(Key("centre y"), "250.000000");
}

TEST_F(MapFrameTest, MapInDegreesWhenTheLimitsLieWithinTheLatLongRange) {
    struct Row {
        const char* label;
        double limits[4];
        const char* preference;
        bool degrees;
    };
    // The limits stand in the order x min, y min, x max, y max. The expected results alternate, so
    // a value of MapInDegrees left over from the row before would be noticed.
    const Row rows[] = {
        {"within range", {-10, 50, 2, 60}, "boolean,yes", true},
        {"x min beyond -181", {-200, 50, 2, 60}, "boolean,yes", false},
        {"edges included", {-181, -91, 181, 91}, "boolean,yes", true},
        {"switched off", {-10, 50, 2, 60}, "boolean,no", false},
    };
    for (const auto& row : rows) {
        Preference("Miscellaneous:Assume Lat/Long if in range", row.preference);
        m_frame->SetXMinLimit(row.limits[0]);
        m_frame->SetYMinLimit(row.limits[1]);
        m_frame->SetXMaxLimit(row.limits[2]);
        m_frame->SetYMaxLimit(row.limits[3]);
        // The result is returned and also kept in the global, and the two must agree.
        EXPECT_EQ(m_frame->CheckLatLongLimits(), row.degrees) << row.label;
        EXPECT_EQ(MapInDegrees, row.degrees) << row.label;
    }
}

TEST_F(MapFrameTest, PreviousViewRestoresTheViewBeforeTheLastRedraw) {
    Build();
    m_frame->SetCentreX(100);
    m_frame->SetCentreY(200);
    m_frame->SetMetresPerPixel(2);
    // Each redraw appends the current view to the history, so the setters before it only prepare
    // the entry.
    m_frame->Redraw();
    m_frame->SetCentreX(900);
    m_frame->SetMetresPerPixel(8);
    m_frame->Redraw();
    ASSERT_EQ(m_frame->zoomHistory.size(), 2u);
    // The last entry is the view now shown, so the one before it is restored: centre x goes from
    // 900 back to 100 and the scale from 8 to 2.
    m_frame->ReturnToPreviousView();
    EXPECT_EQ(m_frame->CentreX(), 100);
    EXPECT_EQ(m_frame->CentreY(), 200);
    EXPECT_EQ(m_frame->MetresPerPixel(), 2);
    // The history is cut before the restored view, which the redraw appends again: a further
    // step back then reaches the view before it.
    ASSERT_EQ(m_frame->zoomHistory.size(), 1u);
    EXPECT_EQ(m_frame->zoomHistory.back().centreX, 100);
    m_frame->SetCentreX(400);
    m_frame->Redraw();
    m_frame->SetCentreX(500);
    m_frame->Redraw();
    // The history now holds centre x 100, 400, 500. This step leaves 100, 400, and the next one
    // leaves only 100.
    m_frame->ReturnToPreviousView();
    EXPECT_EQ(m_frame->CentreX(), 400);
    m_frame->ReturnToPreviousView();
    EXPECT_EQ(m_frame->CentreX(), 100);
    m_frame->SetCentreX(700);
    m_frame->Redraw();
    // The history holds 100 and 700 here. Returning to the first view drops both, and the redraw
    // then adds 100 again, which leaves one entry.
    m_frame->ReturnToFirstView();
    EXPECT_EQ(m_frame->CentreX(), 100);
    EXPECT_EQ(m_frame->zoomHistory.size(), 1u);
}

TEST_F(MapFrameTest, ReturningWithoutHistoryDoesNothing) {
    Build();
    // Setting a centre without a redraw adds nothing to the history, so there is no view to go
    // back to.
    m_frame->SetCentreX(300);
    m_frame->ReturnToPreviousView();
    EXPECT_EQ(m_frame->CentreX(), 300);
    EXPECT_TRUE(m_frame->zoomHistory.empty());
}

TEST_F(MapFrameTest, PixelToGroundCountsRowsDownFromTheTopOfTheView) {
    Build();
    m_frame->SetCentreX(1000);
    m_frame->SetCentreY(2000);
    m_frame->SetMetresPerPixel(0.5);
    double x = 0, y = 0;
    // At 0.5 metres per pixel the panel covers 400 by 300 metres. Its left edge is 1000 - 200 =
    // 800 and its top is 2000 + 150 = 2150.
    m_frame->PixelToGround(x, y, 0, 0);
    EXPECT_EQ(x, m_frame->viewLeft);
    EXPECT_EQ(y, m_frame->viewTop);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 2150);
    // Ground y falls as the row number grows: 600 rows down is 2150 - 300 = 1850.
    m_frame->PixelToGround(x, y, 800, 600);
    EXPECT_EQ(x, 1200);
    EXPECT_EQ(y, 1850);
}

// The frame tells an open project's external link the scale, the extent it draws and the
// markers it adds.
TEST_F(MapFrameTest, TheFrameSendsItsViewEventsToTheExternalLink) {
    const std::string plugins = path("plugins/");
    std::filesystem::create_directories(plugins);
    ::chmod(plugins.c_str(), 0755);
    // The configuration names maplink.dll, but the library that gets loaded is libmaplink.so from
    // the same folder.
    std::filesystem::copy_file(ELK_FIXTURE, plugins + "libmaplink.so");
    testsupport::ScopedEnvironment environment;
    // Tells the fixture library where to record its messages, so it is set before the link is
    // loaded.
    environment.set("KTX_ELK_RECORD", path("record.txt"));
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, std::string>>{{"external link", "yes"},
                                                                    {"external method", "DLL"},
                                                                    {"external", plugins + "maplink.dll"},
                                                                    {"on metres per pixel", "yes"},
                                                                    {"on bounds", "yes"},
                                                                    {"on add marker", "yes"}})
        IniWriteText(PathOfConfigFile(), ConfigurationSection(), key, value);
    // This ID opens every message the link receives.
    IniWriteText(m_workingCopy, "project", "project ID", "12");
    Build();
    // The configuration, the ID and the controls must be ready before this call, which sets up the
    // link.
    m_frame->Informant().SetProject(m_workingCopy);
    ASSERT_NE(m_frame->Informant().ExternalLink(), nullptr);
    m_frame->SetMetresPerPixel(2);
    m_frame->SetCentreX(1000);
    m_frame->SetCentreY(500);
    m_frame->Redraw();
    m_frame->AddMarker("Well", 250.5, 125.25);
    std::vector<std::string> messages;
    std::ifstream in(path("record.txt"));
    for (std::string line; std::getline(in, line);)
        messages.push_back(line.substr(line.find('|') + 1));
    // Three messages for five calls: the two centre setters send none, and the bounds go out with
    // the redraw.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "project=12,command=metresperpixel,metres per pixel=2.000000000000");
    // At 2 metres per pixel the panel reaches 800 metres to each side of 1000 and 600 metres above
    // and below 500.
    EXPECT_EQ(messages[1], "project=12,command=bounds,min x=200.000000,min y=-100.000000,max x=1800.000000,"
                           "max y=1100.000000");
    // AddMarker takes y before x: its first number, 250.5, arrives as y. The id is not known
    // beforehand, so only the text up to it is compared.
    const std::string marker = "project=12,command=addmarker,x=125.250000,y=250.500000,id=";
    EXPECT_EQ(messages[2].substr(0, marker.size()), marker);
    EXPECT_GT(messages[2].size(), marker.size()) << "the marker's name follows";
}

} // namespace
