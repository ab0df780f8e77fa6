// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "app/nTracker.h"
#include "base/nUtils.h"
#include "platform/WindowMessages.h"
#include "tests/actions/ActionFixture.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

using actiontest::ActionTest;

// Checks the tracker actions on both of their outputs: the points kept in the track file and the
// command posted to the main form. A message window stands in for the main form and records the
// internal commands it receives. Update and delete are checked by reading the file; a display
// request is checked by the recorded messages.
class TrackerActions : public ActionTest {
protected:
    // The base fixture comes first. The messages are registered before the window is made, because
    // its handler compares against InternalCommandMessage. Setting the main form last means that
    // the window is ready before an action can post to it.
    void SetUp() override {
        ActionTest::SetUp();
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        RegisterCommandMessages();
        m_mainForm = std::make_unique<platform::MessageWindow>(
            "", [this](uint32_t message, platform::MessageParam wParam, platform::MessageLong lParam) {
                if (message == InternalCommandMessage)
                    m_posted.emplace_back(static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam));
                return platform::MessageLong(0);
            });
        SetMainFormWindow(m_mainForm->Handle());
    }
    // Undoes SetUp in reverse. The main form handle is cleared before the window is destroyed, so
    // that nothing can be posted to a window that is gone.
    void TearDown() override {
        SetMainFormWindow(0);
        m_mainForm.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
        ActionTest::TearDown();
    }
    std::string Key(const std::string& section, const std::string& key) {
        return Read(TrackIniPath(), section, key);
    }
    // Posted messages arrive only when the event loop runs, so a few rounds are processed first.
    // The record isn't cleared: it holds all commands since the start of the test.
    std::vector<std::pair<intptr_t, intptr_t>> Posted() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return m_posted;
    }

    testsupport::TempFolder m_runtime;
    std::unique_ptr<platform::MessageWindow> m_mainForm;
    std::vector<std::pair<intptr_t, intptr_t>> m_posted;
};

// The data item has "=" signs in its own value. It is split at the commas, and each part becomes a
// key of the point: driver and speed. Coordinates are written with six decimals, and a datetime is
// added although the step gives none.
TEST_F(TrackerActions, UpdateWritesPositionStyleAndDataIntoThePointsSection) {
    ASSERT_EQ(Run({"code=5411\nid=Van 1\nx=100.5\ny=200\nz=3\nstyle=7\ndata=driver=Smith,speed=40\n"}),
              kActionDone);
    EXPECT_EQ(Key("tracker", "points"), "1");
    EXPECT_EQ(Key("point 1", "id"), "Van 1");
    EXPECT_EQ(Key("point 1", "x"), "100.500000");
    EXPECT_EQ(Key("point 1", "y"), "200.000000");
    EXPECT_EQ(Key("point 1", "z"), "3.000000");
    EXPECT_EQ(Key("point 1", "style"), "7");
    EXPECT_EQ(Key("point 1", "driver"), "Smith");
    EXPECT_EQ(Key("point 1", "speed"), "40");
    EXPECT_NE(Key("point 1", "datetime"), "(missing)");

    // The same id in other letters moves that point; its section is rewritten whole.
    ASSERT_EQ(Run({"code=5411\nid=VAN 1\nx=110\ny=210\nstyle=8\n"}), kActionDone);
    EXPECT_EQ(Key("tracker", "points"), "1");
    EXPECT_EQ(Key("point 1", "x"), "110.000000");
    // A z left out is written as zero; the earlier 3 is not kept.
    EXPECT_EQ(Key("point 1", "z"), "0.000000");
    EXPECT_EQ(Key("point 1", "style"), "8");
    EXPECT_EQ(Key("point 1", "driver"), "(missing)");
    // A new id is appended.
    ASSERT_EQ(Run({"code=5411\nid=Van 2\nx=1\ny=2\nstyle=1\n"}), kActionDone);
    EXPECT_EQ(Key("tracker", "points"), "2");
    EXPECT_EQ(Key("point 2", "id"), "Van 2");
    // An item that would add a line to the file is refused, and the point stays.
    EXPECT_EQ(Run({"code=5411\nid=Van 2\nx=5\ny=5\nstyle=1\ndata=[tracker]=1\n"}), kActionFailed);
    // The refusal comes before the new position is written: x is still 1, not 5.
    EXPECT_EQ(Key("point 2", "x"), "1.000000");
    EXPECT_TRUE(Posted().empty()) << "only the file changes";
}

// Deleting "B" finds "b", as ids are matched without regard to case. Point numbers must stay
// without gaps, so c moves from section 3 to 2, section 3 goes and the count drops to 2.
TEST_F(TrackerActions, DeleteMovesLaterPointsDownAndIgnoresUnknownIds) {
    for (const char* id : {"a", "b", "c"})
        ASSERT_EQ(Run({std::string("code=5411\nid=") + id + "\nx=1\ny=1\nstyle=1\n"}), kActionDone);
    ASSERT_EQ(Run({"code=5412\nid=B\n"}), kActionDone);
    EXPECT_EQ(Key("tracker", "points"), "2");
    EXPECT_EQ(Key("point 1", "id"), "a");
    EXPECT_EQ(Key("point 2", "id"), "c");
    EXPECT_FALSE(platform::ProfileSectionExists(TrackIniPath(), "point 3"));
    const std::string before = m_folder.read("config/track.ini");
    // An unknown id counts as done, and the file stays the same to the byte.
    ASSERT_EQ(Run({"code=5412\nid=nobody\n"}), kActionDone);
    EXPECT_EQ(m_folder.read("config/track.ini"), before);
}

// Only "no" posts 1 as the second value; "yes" and a missing key both post 0. The three pairs are
// expected in the order of the steps.
TEST_F(TrackerActions, RequestPostsTheViewCommand) {
    ASSERT_EQ(Run({"code=5413\nupdate extent=no\n"}), kActionDone);
    ASSERT_EQ(Run({"code=5413\n"}), kActionDone);
    ASSERT_EQ(Run({"code=5413\nupdate extent=yes\n"}), kActionDone);
    const std::vector<std::pair<intptr_t, intptr_t>> expected{
        {kTrackerViewCommand, 1}, {kTrackerViewCommand, 0}, {kTrackerViewCommand, 0}};
    EXPECT_EQ(Posted(), expected);
}

// Uses the plain base fixture, as catalogue queries post nothing and need no main form window.
TEST_F(ActionTest, TrackerCatalogueEntries) {
    const struct {
        int32_t code;
        const char* title;
        std::string list;
    } rows[] = {
        {5411, "Update tracker point",
         "id=  !required\r\nx=  !required\r\ny=  !required\r\nz=  !optional\r\nstyle=  !required\r\n"
         "data=  !optional\r\n"},
        {5412, "Delete tracker point", "id=  !required\r\n"},
        {5413, "Request update of tracker display", ""},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(DispatchAction(row.code, "", "", kActionTitle), kActionDone);
        EXPECT_EQ(TitleText, row.title);
        ASSERT_TRUE(WriteActionParameterList(row.code, Path("list.txt")));
        // The three actions share one date line, so the table holds only what follows it. For 5413
        // that is nothing: its optional "update extent" key isn't listed.
        EXPECT_EQ(m_folder.read("list.txt"), "Last updated: 7/3/2001\r\n" + row.list) << row.code;
    }
}

} // namespace
