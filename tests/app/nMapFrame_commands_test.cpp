// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/nZoomBar.h"
#include "base/nCursors.h"
#include "tests/app/MapFrameCommands.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using apptest::MapFrameCommandTest;

// The first eight commands carry fixed shares, 80 or 20 percent of the view: 0.8 * 800 = 640 and
// 0.2 * 600 = 120. 1160 and 1161 take a signed percentage as their argument, so 50 gives half the
// height, 300, and -25 a quarter of the width, -200.
TEST_F(MapFrameCommandTest, MoveCommandsShiftTheCentreByTheirShareOfTheView) {
    struct Row {
        int32_t command;
        int32_t argument;
        double dx;
        double dy;
    };
    // The view is 800 by 600 metres.
    const Row rows[] = {
        {1112, 0, -640, 0}, {1113, 0, -160, 0},  {1114, 0, 160, 0},    {1115, 0, 640, 0},
        {1116, 0, 0, 480},  {1117, 0, 0, 120},   {1118, 0, 0, -120},   {1119, 0, 0, -480},
        {1160, 50, 0, 300}, {1160, -10, 0, -60}, {1161, -25, -200, 0},
    };
    for (const Row& row : rows) {
        // Resetting the view for each row keeps the shifts from adding up. With the centre at 5000
        // and 800 metres across, the left edge starts at 4600.
        View(5000, 5000, 1);
        m_draws = 0;
        m_frame->DoCommand(row.command, row.argument);
        EXPECT_DOUBLE_EQ(m_frame->CentreX(), 5000 + row.dx) << row.command;
        EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5000 + row.dy) << row.command;
        EXPECT_DOUBLE_EQ(m_frame->viewLeft, 4600 + row.dx) << row.command << ": the extent follows";
        EXPECT_EQ(m_draws, 1) << row.command;
    }
}

// The step is 0.8 * 800 * 0.37 = 236.8 metres, so rounding comes into play and the centre is
// compared with EXPECT_DOUBLE_EQ.
TEST_F(MapFrameCommandTest, LeftThenRightByEightTenthsReturnsTheCentre) {
    View(1234.5, 678.25, 0.37);
    m_frame->DoCommand(1112, 0);
    m_frame->DoCommand(1115, 0);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1234.5);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 678.25);
}

TEST_F(MapFrameCommandTest, ScaleCommandsSetMetresPerPixel) {
    // The argument counts thousandths of a metre per pixel: 2500 gives 2.5, and 800 pixels then
    // span 2000 metres.
    m_frame->DoCommand(1120, 2500);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 2.5);
    EXPECT_EQ(m_draws, 1);
    EXPECT_DOUBLE_EQ(m_frame->viewRight - m_frame->viewLeft, 2000) << "the extent follows";

    // 1159 multiplies the present scale by thousandths, so 500 halves 2.5 to 1.25.
    m_frame->DoCommand(1159, 500);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1.25);
    EXPECT_EQ(m_draws, 2);

    // 1141 takes a scale denominator. Converting it to metres per pixel and back rounds, hence the
    // tolerance.
    m_frame->DoCommand(1141, 25000);
    EXPECT_NEAR(Denominator(), 25000, 1e-6);
    EXPECT_DOUBLE_EQ(m_frame->viewRight - m_frame->viewLeft, m_frame->MetresPerPixel() * 800);
    m_frame->DoCommand(1141, -250000);
    EXPECT_NEAR(Denominator(), 0.25, 1e-12) << "a negative scale counts millionths";
    EXPECT_EQ(m_draws, 2) << "1141 draws only with the live editing state, which this build lacks";
}

TEST_F(MapFrameCommandTest, ScaleZeroTakesTheZoomBarsLastValue) {
    // Zero cannot be a denominator, so it stands for the zoom bar's value, taken over unchanged.
    m_frame->ZoomBar()->SetValue(2.5);
    m_frame->DoCommand(1141, 0);
    EXPECT_EQ(m_frame->MetresPerPixel(), 2.5);
}

TEST_F(MapFrameCommandTest, CentreAndExtentCommands) {
    // 9681 and 9682 each set one coordinate and leave the drawing to the caller, which is why the
    // draw count stays 0.
    m_frame->DoCommand(9681, 1200);
    m_frame->DoCommand(9682, -300);
    EXPECT_EQ(m_frame->CentreX(), 1200);
    EXPECT_EQ(m_frame->CentreY(), -300);
    EXPECT_EQ(m_draws, 0);
    // The limits are 10000 metres high around (5000, 5000). The panel's 600 rows are fewer than
    // its 800 columns, so the height decides the scale.
    m_frame->DoCommand(1144, 0);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_frame->CentreY(), 5000);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 10000.0 / 600) << "the limits fitted by height";
}

TEST_F(MapFrameCommandTest, GoToPointCentresWithoutMarkerAndKeepsTheAtom) {
    // The point travels as "x,y" text in a global atom. The command leaves the atom alone, so the
    // sender has to delete it, as the test does at the end.
    const uint16_t atom = platform::GlobalAddAtom("1234.5,6789");
    ASSERT_NE(atom, 0);
    m_frame->DoCommand(8511, atom);
    EXPECT_EQ(m_frame->CentreX(), 1234.5);
    EXPECT_EQ(m_frame->CentreY(), 6789);
    EXPECT_DOUBLE_EQ(m_frame->viewLeft, 1234.5 - 400);
    EXPECT_EQ(m_draws, 1);
    EXPECT_TRUE(platform::GlobalGetAtomName(atom).has_value()) << "the atom stays in the table";
    platform::GlobalDeleteAtom(atom);
}

// The leading zeros fill the buffer without changing the number. With the comma lost, the first
// field reads as 123 and the second falls back to 0.
TEST_F(MapFrameCommandTest, GoToPointReadsNoMoreThanItsBuffer) {
    // 131 characters: the buffer of 128 keeps 127 of them, cutting "1234,77" to "123".
    const std::string text = std::string(124, '0') + "1234,77";
    const uint16_t atom = platform::GlobalAddAtom(text);
    ASSERT_NE(atom, 0);
    m_frame->DoCommand(8511, atom);
    EXPECT_EQ(m_frame->CentreX(), 123);
    EXPECT_EQ(m_frame->CentreY(), 0) << "the second field was cut off";
    platform::GlobalDeleteAtom(atom);
}

TEST_F(MapFrameCommandTest, NavigationFileBoxIsShownAndTheFileDeleted) {
    const std::string file = path("ktnav.ini");
    IniWriteText(file, "box", "x1", "20000");
    IniWriteText(file, "box", "y1", "30000");
    IniWriteText(file, "box", "x2", "21600");
    IniWriteText(file, "box", "y2", "30100");
    m_frame->DoCommand(8606, 0);
    EXPECT_EQ(m_frame->CentreX(), 20800);
    EXPECT_EQ(m_frame->CentreY(), 30050);
    // The box is 1600 by 100 metres, so its width decides: spread over 80 percent of 800 pixels,
    // it gives 2.5 metres per pixel.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 1600 / (0.8 * 800));
    EXPECT_EQ(m_draws, 1);
    EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(MapFrameCommandTest, ClearingTheMapEmptiesBothViewListsAndRedraws) {
    m_frame->zoomBoxStack.push_back({1, 2, 3});
    // A redraw puts an entry into zoomHistory, so the clear has something to remove there.
    m_frame->Redraw();
    ASSERT_FALSE(m_frame->zoomHistory.empty());
    m_draws = 0;
    m_frame->DoCommand(1000, 0);
    EXPECT_TRUE(m_frame->zoomBoxStack.empty());
    EXPECT_EQ(m_frame->zoomHistory.size(), 1u) << "only the redraw after the clear";
    EXPECT_EQ(m_draws, 1);
}

TEST_F(MapFrameCommandTest, WindowCommandsGoToTheMainWindow) {
    m_frame->DoCommand(1041, 0);
    EXPECT_TRUE(m_frame->modified);
    m_frame->DoCommand(1109, 8592);
    ASSERT_EQ(m_mainForm->received.size(), 1u) << "1109 is sent at once";
    EXPECT_EQ(m_mainForm->received[0].command, 1109);
    EXPECT_EQ(m_mainForm->received[0].argument, 8592);
    // 1001 and 8624 are passed on with argument 0, whatever argument they came with; 1109 keeps
    // its own.
    m_frame->DoCommand(1001, 5);
    m_frame->DoCommand(8624, 5);
    EXPECT_EQ(PostedCommands(),
              (std::vector<std::pair<intptr_t, intptr_t>>{{1109, 8592}, {1001, 0}, {8624, 0}}));
}

TEST_F(MapFrameCommandTest, UnknownCommandChangesNothing) {
    // The centre and scale compared here are the ones the fixture starts with.
    for (int32_t command : {100, 7777, -5}) {
        m_frame->DoCommand(command, 3);
        EXPECT_EQ(m_frame->CentreX(), 5000);
        EXPECT_EQ(m_frame->MetresPerPixel(), 1);
    }
    EXPECT_EQ(m_draws, 0);
    EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(MapFrameCommandTest, ToolCommandsSelectTheToolAndRememberTheLastOne) {
    // Small command numbers are tool numbers. Choosing a tool moves the one before it into
    // previousMode and updates the global CurrentToolNumber.
    m_frame->DoCommand(2, 0);
    EXPECT_EQ(m_frame->MapPanel()->tool, 2);
    m_frame->DoCommand(99, 0);
    EXPECT_EQ(m_frame->MapPanel()->tool, 99);
    EXPECT_EQ(m_frame->previousMode, 2);
    EXPECT_EQ(CurrentToolNumber, 99);
}

TEST_F(MapFrameCommandTest, WindowCommandMessagesReachTheDispatcher) {
    ASSERT_NE(m_frame->FrameWindow(), 0u);
    EXPECT_EQ(m_frame->MapPanel()->FrameWindow(), m_frame->FrameWindow()) << "the panel reports here";
    platform::PostMessage(m_frame->FrameWindow(), platform::kCommandMessage, 1120, 4000);
    // 1041 sets the modified flag when it is dispatched, so a flag still clear shows that this
    // message kind was not taken as a command.
    platform::PostMessage(m_frame->FrameWindow(), InternalCommandMessage, 1041, 0);
    apptest::Drain();
    EXPECT_EQ(m_frame->MetresPerPixel(), 4);
    EXPECT_FALSE(m_frame->modified) << "only WM_COMMAND carries commands";
}

} // namespace
