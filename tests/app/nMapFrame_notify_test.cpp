// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nAnimate.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/bbase.h"
#include "platform/Profile.h"
#include "tests/app/MapFrameCommands.h"

#include <string>

namespace {

using apptest::MapFrameCommandTest;

// Sets the map's view from the keys in notify.ini and checks the result. A test writes the keys
// first and then runs the command, whose parameter picks what is taken: 1 the centre, 2 the scale,
// 3 both, while 0 places or hides the tracking ring. Keys stay in the file between commands, so a
// test writes just the ones that change.
constexpr int32_t kViewFromNotifyFile = 1148;

class NotifyViewTest : public MapFrameCommandTest {
protected:
    void Notify(const std::string& key, const std::string& value) {
        platform::WritePrivateProfileString("Kartolo", key, value, ConfigFolder + "notify.ini");
    }
};

TEST_F(NotifyViewTest, CentreScaleAndBothComeFromTheNotifyFile) {
    Notify("x", "3000");
    Notify("y", "4000");
    m_frame->DoCommand(kViewFromNotifyFile, 1);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 3000);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 4000);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(m_draws, 1);

    Notify("scale", "50000");
    m_frame->DoCommand(kViewFromNotifyFile, 2);
    EXPECT_NEAR(Denominator(), 50000, 1e-6);
    EXPECT_EQ(m_draws, 2);

    // The view is moved away first, so both values must come from the file, where x, y and scale
    // still stand from above.
    View(100, 100, 1);
    m_frame->DoCommand(kViewFromNotifyFile, 3);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 3000);
    EXPECT_NEAR(Denominator(), 50000, 1e-6);
}

TEST_F(NotifyViewTest, MissingScaleReadsOne) {
    m_frame->DoCommand(kViewFromNotifyFile, 2);
    EXPECT_NEAR(Denominator(), 1, 1e-9);
}

TEST_F(NotifyViewTest, TrackedPointFollowsXAndNoneHidesIt) {
    Notify("x", "5100");
    Notify("y", "5050");
    m_frame->DoCommand(kViewFromNotifyFile, 0);
    // Held by reference, so the check after the second command sees the overlay's new state.
    const Tanimate& overlay = m_frame->MapPanel()->Animation();
    EXPECT_TRUE(overlay.ringShown);
    EXPECT_DOUBLE_EQ(overlay.ringX, 5100);
    EXPECT_DOUBLE_EQ(overlay.ringY, 5050);

    Notify("x", "none");
    m_frame->DoCommand(kViewFromNotifyFile, 0);
    EXPECT_FALSE(overlay.ringShown);
}

} // namespace
