// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapKeys.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/MessageService.h"
#include "tests/app/MapFrameCommands.h"

#include <string>
#include <vector>

namespace {

// The frame's panel shows ground (4600 + column, 5300 - row).
class MapFrameEditKeysTest : public apptest::MapFrameCommandTest {
protected:
    void SetUp() override {
        MapFrameCommandTest::SetUp();
        // Recorded messages and the undo store outlive a single test, so both are emptied before
        // and after each one; tests here compare exact message counts.
        platform::ClearRecordedMessages();
        UndoClear();
        IniWriteYesNo(PathOfConfigFile(), "New object", "show parameters", false);
    }
    void TearDown() override {
        UndoClear();
        platform::ClearRecordedMessages();
        MapFrameCommandTest::TearDown();
    }
    TMapPanel& Panel() { return *m_frame->MapPanel(); }
    Tlive& Editing() { return *m_frame->EditingState(); }
    TliveLay& Live() { return *m_frame->LiveLayer(); }
    void Tool(int tool) { m_frame->DoCommand(tool, 0); }
    // Sets both the last point and the pointer, so a key pressed afterwards acts at the clicked
    // place. The current tool is copied to toolAtEvent before the command goes out. Click(100,
    // 100) stands for ground (4700, 5200).
    void Click(int column, int row) {
        Panel().lastPointX = Panel().mouseX = column;
        Panel().lastPointY = Panel().mouseY = row;
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelClickCommand, 0);
    }
    // Moves only the pointer and leaves the last clicked point alone. The left button counts as
    // up, so a move event is not a drag.
    void Mouse(int kind, int column, int row) {
        Panel().mouseX = column;
        Panel().mouseY = row;
        Panel().eventKind = kind;
        Panel().leftDown = false;
        Panel().toolAtEvent = Panel().tool;
        m_frame->DoCommand(kPanelMouseCommand, 0);
    }
    // A live line from (100, 100) to (300, 100), taken into edit with "Edit object".
    void LineInEdit() {
        // Three clicks make three points and the right button ends the line as a live object; only
        // then can the edit tool and command 8513 load it back. The closing ASSERT leaves just
        // this helper, so a test calling it runs on after a failure.
        Tool(LiveToolLine);
        Click(100, 100);
        Click(200, 100);
        Click(300, 100);
        Mouse(kRightButtonDownEvent, 300, 100);
        Tool(LiveToolEditObject);
        Live().RereadCurrent();
        m_frame->DoCommand(8513, 0);
        ASSERT_EQ(Editing().PointCount(), 3);
    }
    // Copies the texts in the order they were recorded and clears nothing, so a second call in the
    // same test also returns the earlier ones.
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& each : platform::RecordedMessages())
            texts.push_back(each.request.text);
        return texts;
    }
};

} // namespace

TEST_F(MapFrameEditKeysTest, BackspaceTakesBackTheLastPointInEveryDrawingTool) {
    for (int mode : {5, 12, 20, 21, 22, 41, 43, 44, 45, 61, 66}) {
        Panel().SetTool(mode);
        // The points are planted directly, because the loop sets the panel's tool without
        // clicking. Each round starts again from three, so one Backspace must leave two whatever
        // the round before did.
        Editing().points = {{4700, 5200, 0}, {4800, 5200, 0}, {4900, 5150, 0}};
        EXPECT_TRUE(m_frame->KeyPress(kKeyBackspace, true, false, false)) << mode;
        EXPECT_EQ(Editing().PointCount(), 2) << mode;
    }
    Editing().ClearPoints();
}

TEST_F(MapFrameEditKeysTest, EscapeClearsALineOnReleaseAsOnPress) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 100);
    // The second argument is true for a press and false for a release. The line tool stays chosen
    // after Escape, so the next click starts a new line.
    EXPECT_TRUE(m_frame->KeyPress(kKeyEscape, false, false, false));
    EXPECT_FALSE(Editing().HasPoints());
    Click(100, 100);
    EXPECT_TRUE(m_frame->KeyPress(kKeyEscape, true, false, false));
    EXPECT_FALSE(Editing().HasPoints());

    LineInEdit();
    EXPECT_FALSE(m_frame->KeyPress(kKeyEscape, true, false, false)) << "an edit is not dropped by Escape";
    EXPECT_EQ(Editing().PointCount(), 3);
}

TEST_F(MapFrameEditKeysTest, OtherKeysDoNothingOnTheirRelease) {
    Tool(LiveToolLine);
    Click(100, 100);
    EXPECT_FALSE(m_frame->KeyPress('M', false, false, false));
    // A false result means the key was not taken; the point count and the empty marker list show
    // that nothing changed either.
    EXPECT_FALSE(m_frame->KeyPress(kKeyBackspace, false, false, false));
    EXPECT_EQ(Editing().PointCount(), 1);
    EXPECT_TRUE(Live().markers.empty());
}

TEST_F(MapFrameEditKeysTest, MPlacesANumberedMarkerAtThePointer) {
    Mouse(kMouseMoveEvent, 150, 250);
    EXPECT_TRUE(m_frame->KeyPress('M', true, false, false));
    ASSERT_EQ(Live().markers.size(), 1u);
    EXPECT_EQ(Live().markerNames[0], "1") << "no caption: the marker's number";
    // Column 150 gives 4600 + 150 = 4750 and row 250 gives 5300 - 250 = 5050.
    EXPECT_EQ(Live().markers[0].x, 4750);
    EXPECT_EQ(Live().markers[0].y, 5050);
    EXPECT_FALSE(m_frame->KeyPress('M', true, true, false)) << "Ctrl+M without points";

    Tool(LiveToolLine);
    Click(100, 100);
    EXPECT_TRUE(m_frame->KeyPress('M', true, false, false));
    EXPECT_EQ(Live().markerNames.back(), "2");
    EXPECT_EQ(Editing().PointCount(), 1) << "the line being drawn goes on";
}

TEST_F(MapFrameEditKeysTest, VertexKeysShowTheirRefusalAndTPostsThePreviousTool) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(200, 100);
    // Far from both vertices, at (100, 100) and (200, 100), so neither can be picked.
    Mouse(kMouseMoveEvent, 500, 400);
    m_mainForm->received.clear();
    // Nothing under the pointer: each vertex action is refused with its own message.
    EXPECT_TRUE(m_frame->KeyPress('C', true, false, false));
    EXPECT_TRUE(m_frame->KeyPress('J', true, false, false));
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with start 0 can match only at the very beginning, which makes this a prefix test; the
    // rest of the wording is free to change.
    EXPECT_EQ(texts[0].rfind("You cannot cut", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("You cannot join this vertex", 0), 0u) << texts[1];
    EXPECT_EQ(Editing().PointCount(), 2);

    m_frame->previousMode = kPanTool;
    // The result is dropped on purpose: the call empties the list, so the comparison below sees
    // just the command posted by T.
    PostedCommands();
    EXPECT_TRUE(m_frame->KeyPress('T', true, false, false));
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{kPanTool, 0}}));
}

TEST_F(MapFrameEditKeysTest, TTogglesTheVertexUnderThePointerOfTheObjectInEdit) {
    LineInEdit();
    Mouse(kMouseMoveEvent, 200, 100);
    // Masking keeps the comparison to the one bit that T flips. Index 1 is the middle vertex,
    // clicked at (200, 100), where the pointer now stands.
    const uint16_t before = Editing().points[1].flags & LiveKeyVertex;
    EXPECT_TRUE(m_frame->KeyPress('T', true, false, false));
    EXPECT_NE(Editing().points[1].flags & LiveKeyVertex, before);
    EXPECT_TRUE(platform::RecordedMessages().empty());
}

TEST_F(MapFrameEditKeysTest, InsertDuplicatesTheSelectionOnlyAfterYes) {
    Tool(LiveToolLine);
    Click(100, 100);
    Click(300, 100);
    Mouse(kRightButtonDownEvent, 300, 100);
    ASSERT_EQ(Live().ObjectCount(), 1);
    Tool(LiveToolSelect);
    // Fills the selection by hand, with one hit record for each live object, instead of going
    // through clicks of the select tool.
    Live().ForEachObject([&](const gobRec& object, int64_t position) {
        ThitRec hit;
        hit.position = static_cast<int32_t>(position);
        hit.kind = object.kind;
        hit.id = GetObjectString(object.id);
        hit.selected = 1;
        Live().selection.push_back(hit);
    });
    // The answer has to be set before the key press, since the question is asked and answered
    // inside KeyPress. Insert counts as taken even when the answer is No, and the selection
    // survives for the second try.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    EXPECT_TRUE(m_frame->KeyPress(kKeyInsert, true, false, false));
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Do you want to duplicate the selected objects?"});
    EXPECT_EQ(Live().ObjectCount(), 1);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_TRUE(m_frame->KeyPress(kKeyInsert, true, false, false));
    EXPECT_EQ(Live().ObjectCount(), 2);
}
