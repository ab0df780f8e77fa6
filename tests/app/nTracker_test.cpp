// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nTracker.h"

#include "app/nTrackShow.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "tests/app/AppFixture.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ImageCompare.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Sends tracker commands and checks the result in the tracker ini file, in the shared tracker
// state, in the posted view commands and in the drawing made from the points. A command rewrites
// the sections of the file; the settings, the hit test and the drawing then read it back. Fitting
// the view works on the extent held in the shared state, so those tests can set it without a file.
// Since there is one Tracker() for all tests, each fixture resets it before and after a test. The
// later fixture repeats the view command on a real map frame, and a last test compares a point's
// window with a stored picture.
class TrackerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Gives the defaults the tests count on, among them tracking off and no last hit.
        Tracker() = TrackerState{};
    }
    void TearDown() override {
        // The windows go first, while the tracker state and the application fixture they were
        // opened under still exist.
        CloseAllTrackWindows();
        Tracker() = TrackerState{};
        AppTest::TearDown();
    }
    std::string Key(const std::string& section, const std::string& key) {
        // The default text tells a key that is absent from one that is present but empty.
        return platform::GetPrivateProfileString(section, key, "<missing>", TrackIniPath());
    }
    // Replaces the whole file. The stream is a temporary, so the text is flushed and the file
    // closed at the end of the statement, before the tracker reads it.
    void WriteFile(const std::string& text) { std::ofstream(TrackIniPath()) << text; }
};

TEST_F(TrackerTest, FirstUpdateWritesThePointAndTheCount) {
    // The quotes cover the whole item, which keeps the comma inside the caption from starting a
    // new item.
    TrackerCommand("command=update,id=Van 1,x=100.5,y=200,\"caption=Smith, J\"");
    EXPECT_EQ(Key("tracker", "points"), "1");
    EXPECT_EQ(Key("point 1", "id"), "Van 1");
    EXPECT_EQ(Key("point 1", "x"), "100.5");
    EXPECT_EQ(Key("point 1", "caption"), "Smith, J");
    // The command gave no time, so the update itself added this key.
    EXPECT_NE(Key("point 1", "datetime"), "<missing>");
    // Only the file changed: the display is not asked to refresh.
    EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(TrackerTest, UpdateOfAnIdInOtherCaseRewritesThatPoint) {
    TrackerCommand("cmd=update,id=van1,x=1,y=2,colour=red");
    // The id is looked up without regard to case, but it is stored as last written: no second
    // point appears and the name becomes VAN1.
    TrackerCommand("cmd=update,id=VAN1,x=3,y=4");
    EXPECT_EQ(Key("tracker", "points"), "1");
    EXPECT_EQ(Key("point 1", "id"), "VAN1");
    EXPECT_EQ(Key("point 1", "x"), "3");
    // The section is rewritten whole: keys of the earlier update are gone.
    EXPECT_EQ(Key("point 1", "colour"), "<missing>");
}

TEST_F(TrackerTest, UpdateWithoutPositionKeepsTheLastPosition) {
    TrackerCommand("cmd=update,id=a,x=10,y=20");
    // A rewrite drops the old keys, so the position has to be carried over from the old section
    // when the command brings none.
    TrackerCommand("cmd=update,id=a,speed=40");
    EXPECT_EQ(Key("point 1", "x"), "10");
    EXPECT_EQ(Key("point 1", "y"), "20");
    EXPECT_EQ(Key("point 1", "speed"), "40");
    // Each coordinate is carried over by itself: y becomes 25 while x stays 10.
    TrackerCommand("cmd=update,id=a,y=25");
    EXPECT_EQ(Key("point 1", "x"), "10");
    EXPECT_EQ(Key("point 1", "y"), "25");
}

TEST_F(TrackerTest, RefusesItemsThatWouldChangeTheFileLayout) {
    TrackerCommand("cmd=update,id=a,x=1,y=2");
    // Each value would break the ini format or exceed what is accepted. The first, written as it
    // stands, would add a second tracker section with a count of 0.
    const struct {
        const char* label;
        std::string command;
    } refused[] = {
        {"line break in a value", "cmd=update,id=a,x=5,note=one\r\n[tracker]\r\npoints=0"},
        {"bracket in a key", "cmd=update,id=a,x=5,[tracker]=1"},
        {"comment key", "cmd=update,id=a,x=5,;k=1"},
        {"overlong value", "cmd=update,id=a,x=5,note=" + std::string(300, 'v')},
        {"line break in the id", "cmd=update,id=a\nb,x=5"},
    };
    for (const auto& row : refused) {
        TrackerCommand(row.command);
        // The rows also carry x=5, except that the point keeps x=1: one bad item refuses the
        // command as a whole, not just that item.
        EXPECT_EQ(Key("point 1", "x"), "1") << row.label;
        EXPECT_EQ(Key("tracker", "points"), "1") << row.label;
    }
    // An "id" item does not rename the point.
    TrackerCommand("cmd=update,id=a,id=b,x=7");
    EXPECT_EQ(Key("point 1", "id"), "a");
    EXPECT_EQ(Key("point 1", "x"), "7");
}

TEST_F(TrackerTest, RefusesPointsBeyondTheLimit) {
    // A count without any point sections is enough, since the limit is held against the count in
    // the file.
    WriteFile("[tracker]\npoints=" + std::to_string(kTrackMaxPoints) + "\n");
    EXPECT_FALSE(UpdateTrackPoint("new one", "x=1"));
    EXPECT_EQ(Key("tracker", "points"), std::to_string(kTrackMaxPoints));
}

TEST_F(TrackerTest, ActionPositionAndStyleGoIntoTheirKeys) {
    // The position passed as an argument wins over the x=999 in the item text, and route is kept
    // as an ordinary key. The four numbers are style, x, y and z.
    ASSERT_TRUE(UpdateTrackPoint("bus", "route=12,x=999", TtrackPosition{7, 1.5, 2.5, 30}));
    EXPECT_EQ(Key("point 1", "style"), "7");
    // Compared as a number, so the test does not depend on how many decimals are written.
    EXPECT_DOUBLE_EQ(std::stod(Key("point 1", "x")), 1.5);
    EXPECT_DOUBLE_EQ(std::stod(Key("point 1", "z")), 30);
    EXPECT_EQ(Key("point 1", "route"), "12");
}

TEST_F(TrackerTest, DeletingPointTwoOfFourMovesTheLaterOnesUp) {
    for (const char* id : {"a", "b", "c", "d"})
        TrackerCommand(std::string("cmd=update,id=") + id + ",x=1,y=1");
    // Matches "b" without regard to case. Points 3 and 4 move to sections 2 and 3, and section 4
    // has to go, or the file would hold a point beyond its count.
    TrackerCommand("cmd=delete,id=B");
    EXPECT_EQ(Key("tracker", "points"), "3");
    EXPECT_EQ(Key("point 1", "id"), "a");
    EXPECT_EQ(Key("point 2", "id"), "c");
    EXPECT_EQ(Key("point 3", "id"), "d");
    EXPECT_FALSE(platform::ProfileSectionExists(TrackIniPath(), "point 4"));
    // An unknown id must leave the file as it is, not remove the last point.
    TrackerCommand("cmd=delete,id=unknown");
    EXPECT_EQ(Key("tracker", "points"), "3");
}

TEST_F(TrackerTest, VerbsSwitchTrackingAndPostTheViewCommand) {
    // The verb is the value of the item; the key in front of it does not matter here, nor does its
    // case.
    TrackerCommand("x=START");
    EXPECT_TRUE(Tracker().tracking);
    TrackerCommand("x=refresh");
    TrackerCommand("x=jump");
    TrackerCommand("x=stop");
    EXPECT_FALSE(Tracker().tracking);
    const auto posted = PostedCommands();
    // Four verbs were sent, yet just one view command with argument 1 is waiting.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(intptr_t{kTrackerViewCommand}, intptr_t{1}));
}

TEST_F(TrackerTest, SettingsAndTimerPeriod) {
    // The period is in milliseconds: 2 minutes give 2 * 60 * 1000 = 120000. A number without a
    // unit gives 0, as does an empty interval.
    const struct {
        const char* interval;
        int period;
    } rows[] = {
        {"30 seconds", 30000}, {"2 Minutes", 120000}, {"0.5 seconds", 500}, {"30", 0}, {"", 0},
    };
    for (const auto& row : rows) {
        WriteFile(std::string("[tracker]\npoints=0\npolling=yes\ninterval=") + row.interval + "\n");
        ReadTrackerSettings();
        // Tracking is switched on by hand because the settings file does not start it.
        Tracker().tracking = true;
        EXPECT_EQ(TrackTimerPeriod(), row.period) << row.interval;
    }
    // There is no points key here, and the read answers false. A min scale of 0 is not taken over;
    // 5000 stands in its place.
    WriteFile("[tracker]\npolling=Yes\ninterval=5 seconds\nmin scale=0\n");
    EXPECT_FALSE(ReadTrackerSettings());
    EXPECT_FALSE(Tracker().polling);
    EXPECT_EQ(Tracker().margin, 5);
    EXPECT_EQ(Tracker().minScale, 5000);
    EXPECT_EQ(TrackTimerPeriod(), 0);
}

TEST_F(TrackerTest, SettingsReadTheExtentOfAllPoints) {
    // Point 2 has no y. The expected range of y, from -2 to 9, comes from points 1 and 3, and x
    // runs from the -1 of point 2 to the 5 of point 1.
    WriteFile("[tracker]\npoints=3\nmargin=10\n[point 1]\nx=5\ny=-2\n[point 2]\nx=-1\n[point 3]\nx=3\ny=9\n");
    ASSERT_TRUE(ReadTrackerSettings());
    EXPECT_EQ(Tracker().margin, 10);
    EXPECT_EQ(Tracker().minX, -1);
    EXPECT_EQ(Tracker().maxX, 5);
    EXPECT_EQ(Tracker().minY, -2);
    EXPECT_EQ(Tracker().maxY, 9);
}

// One row of the fitting table: the extent of the points and the map scale go in, and the last
// three numbers are the view expected afterwards, whether or not it was refitted.
struct FitCase {
    const char* label;
    int points;
    double minX, minY, maxX, maxY;
    double scale;
    bool refit;
    double centreX, centreY, metresPerPixel;
};

TEST_F(TrackerTest, FitTrackedPointsTable) {
    // View 1000 x 800 pixels at 1 m per pixel round (0, 0); default margin 5 %, min scale 5000.
    const FitCase rows[] = {
        {"one point inside", 1, 100, 100, 100, 100, 10000, false, 0, 0, 1},
        {"one point outside: recentred, same scale", 1, 600, 50, 600, 50, 10000, true, 600, 50, 1},
        {"one point in the margin", 1, 460, 0, 460, 0, 10000, true, 460, 0, 1},
        {"two points spread, inside", 2, -300, -300, 300, 300, 10000, false, 0, 0, 1},
        {"two close points: zoom to 60 %", 2, -30, -10, 30, 10, 1000000, true, 0, 0, 0.1},
        {"two close points: not below min scale", 2, -30, -10, 30, 10, 10000, true, 0, 0, 0.5},
        {"two close points at min scale: no zoom", 2, -30, -10, 30, 10, 5000, false, 0, 0, 1},
        {"two points outside: centred, zoomed out", 2, 0, 0, 1200, 480, 10000, true, 600, 240, 2},
        {"no points", 0, 0, 0, 0, 0, 10000, false, 0, 0, 1},
    };
    for (const FitCase& row : rows) {
        // Only the count and the extent are set, so the margin and the minimum scale keep their
        // defaults.
        TrackerState& state = Tracker();
        state.pointCount = row.points;
        state.minX = row.minX;
        state.minY = row.minY;
        state.maxX = row.maxX;
        state.maxY = row.maxY;
        // The fit changes these in place, so every row needs a fresh start view.
        double cx = 0, cy = 0, mpp = 1;
        EXPECT_EQ(FitTrackedPoints(1000, 800, cx, cy, mpp, row.scale), row.refit) << row.label;
        EXPECT_DOUBLE_EQ(cx, row.centreX) << row.label;
        EXPECT_DOUBLE_EQ(cy, row.centreY) << row.label;
        // The zoomed value comes from divisions that are not exact in binary, hence the small
        // tolerance.
        EXPECT_NEAR(mpp, row.metresPerPixel, 1e-12) << row.label;
    }
}

TEST_F(TrackerTest, FollowingMakesOneCentredPoint) {
    Tracker().follow = true;
    FollowSinglePoint(500, 300);
    EXPECT_EQ(PostedCommands().back(), std::make_pair(intptr_t{kTrackerViewCommand}, intptr_t{2}));
    // Margin 20: the middle 60 % of the view is kept; 280 m off a 1000 m wide view leaves it.
    double cx = 0, cy = 0, mpp = 1;
    // The kept part reaches 300 m to either side of the centre, so x=500 is enough to move the
    // view.
    EXPECT_TRUE(FitTrackedPoints(1000, 1000, cx, cy, mpp, 10000));
    EXPECT_EQ(cx, 500);
    EXPECT_EQ(cy, 300);
    // Following recentres the view but leaves its zoom alone.
    EXPECT_EQ(mpp, 1);
    const std::string drawing = path("track.dra");
    ASSERT_TRUE(WriteTrackDrawing(drawing));
    Tvector in;
    ASSERT_TRUE(in.Open(drawing));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(object.get()));
    EXPECT_DOUBLE_EQ(static_cast<double>(object->first->x), 500);
    // The followed point is the only object in the drawing, although no point was ever written to
    // the tracker file.
    EXPECT_FALSE(in.ReadObject(object.get()));
}

TEST_F(TrackerTest, TrackDrawingHoldsEveryPointWithItsCaption) {
    WriteFile("[tracker]\npoints=2\n[point 1]\nid=a\ncaption=none\nx=1\ny=2\n[point "
              "2]\nid=b\ncaption=Bus\nx=3\ny=4\n");
    const std::string drawing = path("track.dra");
    ASSERT_TRUE(WriteTrackDrawing(drawing));
    Tvector in;
    ASSERT_TRUE(in.Open(drawing));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(object.get()));
    EXPECT_EQ(object->kind, 3);
    // The caption "none" counts as no caption, so the id takes its place as the name. The second
    // point has a real caption and shows that instead.
    EXPECT_EQ(GetObjectString(object->name), "a");
    ASSERT_TRUE(in.ReadObject(object.get()));
    EXPECT_EQ(GetObjectString(object->id), "b");
    EXPECT_EQ(GetObjectString(object->name), "Bus");
    EXPECT_DOUBLE_EQ(static_cast<double>(object->first->y), 4);
    in.Close();
    WriteFile("[tracker]\npoints=0\n");
    // Without points there is no drawing, and the caller learns it from the answer.
    EXPECT_FALSE(WriteTrackDrawing(path("none.dra")));
}

TEST_F(TrackerTest, HitFindsTheLowerNumberedPointAndOpensItsWindow) {
    WriteFile("[tracker]\npoints=2\n[point 1]\nid=a\nx=10\ny=10\n[point 2]\nid=b\nx=11\ny=10\n"
              "datetime=1/2/2026 3:04:05\n");
    // The squares of both points contain 10.5, and the lower number wins. At 13.5 point 1 is 3.5
    // away and drops out, while point 2 is 2.5 away.
    EXPECT_EQ(HitTrackPoint(10.5, 10, 3), 1);
    EXPECT_EQ(HitTrackPoint(13.5, 10, 3), 2);
    EXPECT_EQ(HitTrackPoint(14, 10, 3), -1); // on the square's edge: not inside
    EXPECT_EQ(Tracker().lastHit, -1);
    ShowTrackPoint(2);
    // Asking again for the same point must reuse its window, so the count below stays 1.
    ShowTrackPoint(2);
    ASSERT_EQ(TrackWindowCount(), 1);
    TTrackShow* frame = TrackWindowFrame(FindTrackWindow("b"));
    ASSERT_NE(frame, nullptr);
    // The window shows the keys of the section in file order, one line each, which also fixes its
    // height.
    EXPECT_EQ(frame->Lines(), QStringList({"id=b", "x=11", "y=10", "datetime=1/2/2026 3:04:05"}));
    EXPECT_EQ(frame->height(), 4 * TTrackShow::kLineHeight);
    EXPECT_EQ(FindTrackWindow("B"), -1); // window captions compare exactly
    // Deleting the point closes its window; stopping closes all.
    ShowTrackPoint(1);
    TrackerCommand("cmd=delete,id=b");
    // Only the window of point "a" is left; the one captioned "b" went with its point.
    EXPECT_EQ(TrackWindowCount(), 1);
    SetTracking(false);
    EXPECT_EQ(TrackWindowCount(), 0);
}

} // namespace

namespace {

// Runs the view command on a real map frame. The tracker state is reset after the frame is set up
// and again before it is taken down, so no test leaves tracking on for the next.
class TrackerFrameTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        Tracker() = TrackerState{};
    }
    void TearDown() override {
        Tracker() = TrackerState{};
        MapFrameCommandTest::TearDown();
    }
};

TEST_F(TrackerFrameTest, RefitCommandMovesTheViewOntoThePointsAndDrawsThem) {
    // The point is placed away from the start view, so the first command has to move it.
    std::ofstream(TrackIniPath()) << "[tracker]\npoints=1\n[point 1]\nid=van\nx=9000\ny=5100\n";
    Tracker().tracking = true;
    platform::ClearRecordedMessages();
    m_frame->DoCommand(kTrackerViewCommand, 0);
    // An empty live layer beside the tracked points is no drawing failure.
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 9000);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5100);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(m_draws, 1);
    // The live layer drew the point into the tracker drawing beside the map.
    Tvector in;
    ASSERT_TRUE(in.Open(TempFolder() + "track.dra"));
    gobRecPtr object = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(object.get()));
    EXPECT_EQ(GetObjectString(object->id), "van");
    // A point already in view changes nothing.
    m_frame->DoCommand(kTrackerViewCommand, 0);
    // The count of draws is still 1, so the second command found the point in view and did not
    // draw again.
    EXPECT_EQ(m_draws, 1);
}

TEST_F(TrackerFrameTest, FollowCommandRecentresWithoutZooming) {
    Tracker().tracking = true;
    Tracker().follow = true;
    // The point lies 290 m above a view centred on y=5000.
    FollowSinglePoint(5000, 5290);
    m_frame->SetMetresPerPixel(2);
    m_frame->DoCommand(kTrackerViewCommand, 2);
    // 290 m above the centre at 2 m per pixel stays in the middle 60 % of a 600-pixel panel.
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5000);
    // At 1 m per pixel the same 290 m are 290 pixels, beyond the 180 that the middle 60 % of 600
    // reaches from the centre, so the view now moves. At 2 m per pixel they were 145.
    m_frame->SetMetresPerPixel(1);
    m_frame->DoCommand(kTrackerViewCommand, 2);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5290);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1);
}

} // namespace

namespace {

TEST_F(TrackerTest, PointWindowMatchesItsGoldenPicture) {
    std::ofstream(TrackIniPath()) << "[tracker]\npoints=1\n[point 1]\nid=Van 7\ncaption=Smith\nx=512000.5\n"
                                     "y=204000\nspeed=40\ndatetime=16/12/2026 9:30:05\n";
    ShowTrackPoint(1);
    TTrackShow* frame = TrackWindowFrame(FindTrackWindow("Van 7"));
    ASSERT_NE(frame, nullptr);
    // The section has six keys and so six lines. The size is checked by itself, so a changed width
    // shows up before the pictures are compared.
    EXPECT_EQ(frame->size(), QSize(233, 6 * TTrackShow::kLineHeight));
    // An empty answer means that the pictures agree; otherwise the text tells the difference.
    EXPECT_EQ(testsupport::GoldenMismatch(frame->grab().toImage(),
                                          std::string(KTX_APP_TEST_DATA) + "/track_window.png"),
              "");
}

} // namespace
