// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "tests/app/MapFrameCommands.h"

namespace {

class MapFrameToolTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        Show();
    }
    TMapPanel* Panel() { return m_frame->MapPanel(); }
    // A left-button drag, the posted press and move handled before the release, as the event
    // loop does between the user's moves.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Panel(), Qt::LeftButton, {}, from);
        apptest::Drain();
        QTest::mouseMove(Panel(), to);
        apptest::Drain();
        QTest::mouseRelease(Panel(), Qt::LeftButton, {}, to);
        apptest::Drain();
    }
    void RightClick(QPoint at) {
        QTest::mousePress(Panel(), Qt::RightButton, {}, at);
        apptest::Drain();
        QTest::mouseRelease(Panel(), Qt::RightButton, {}, at);
        apptest::Drain();
    }
};

TEST_F(MapFrameToolTest, ZoomToBoxPushesTheViewAndRightReleasePopsIt) {
    m_frame->DoCommand(kZoomToBoxTool, 0);
    // The band keeps the panel's shape: 400 columns wide, so 300 rows high.
    Drag({100, 100}, {500, 350});
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 0.5);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 4600 + 300);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5300 - 250);
    ASSERT_EQ(m_frame->zoomBoxStack.size(), 1u);
    EXPECT_EQ(m_frame->zoomBoxStack[0].metresPerPixel, 1);
    EXPECT_EQ(m_draws, 1);

    RightClick({10, 10});
    EXPECT_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_frame->CentreY(), 5000);
    EXPECT_DOUBLE_EQ(m_frame->viewLeft, 4600) << "the extent follows";
    EXPECT_TRUE(m_frame->zoomBoxStack.empty());
    EXPECT_EQ(m_draws, 2);
}

TEST_F(MapFrameToolTest, RightReleaseWithAnEmptyStackDoublesMetresPerPixel) {
    m_frame->DoCommand(kZoomToBoxTool, 0);
    RightClick({200, 200});
    EXPECT_EQ(m_frame->MetresPerPixel(), 2);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_draws, 1);
    RightClick({200, 200});
    EXPECT_EQ(m_frame->MetresPerPixel(), 4);
}

TEST_F(MapFrameToolTest, PanMovesTheViewOnlyFromNinePixels) {
    struct Row {
        int dx;
        int dy;
        bool moves;
    };
    const Row rows[] = {{8, 0, false}, {0, -8, false}, {8, 8, false},
                        {9, 0, true},  {0, -9, true},  {-3, 12, true}};
    m_frame->DoCommand(kPanTool, 0);
    for (const Row& row : rows) {
        View(5000, 5000, 2);
        m_draws = 0;
        Drag({300, 300}, {300 + row.dx, 300 + row.dy});
        const double expectedX = row.moves ? 5000 - 2 * row.dx : 5000;
        const double expectedY = row.moves ? 5000 + 2 * row.dy : 5000;
        EXPECT_EQ(m_frame->CentreX(), expectedX) << row.dx << "," << row.dy;
        EXPECT_EQ(m_frame->CentreY(), expectedY) << row.dx << "," << row.dy;
        EXPECT_EQ(m_draws, row.moves ? 1 : 0) << row.dx << "," << row.dy;
    }
}

TEST_F(MapFrameToolTest, EveryEventSetsThePointerGroundPoint) {
    m_frame->DoCommand(kPanTool, 0);
    QTest::mouseMove(Panel(), {40, 60});
    apptest::Drain();
    EXPECT_EQ(m_frame->cursorX, 4600 + 40);
    EXPECT_EQ(m_frame->cursorY, 5300 - 60);
    EXPECT_FALSE(m_frame->StatusPanel()->text().isEmpty()) << "the position is shown";
}

} // namespace
