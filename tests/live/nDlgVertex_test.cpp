// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgVertex.h"
#include "live/nGobActions.h"

#include "app/nMapPanel.h"
#include "base/OwnerDrawItems.h"
#include "base/nUnits.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

namespace {

using testsupport::WhenModalShows;

// Drives the vertex dialog as a user would: a test puts points or markers into the shared state,
// opens the dialog over a ground position, works its widgets and then checks the stored points,
// the marker names or the recorded messages. The dialog is modal, so Open registers the test's
// step first, and that step has to end the dialog by OK, Cancel or an action before the call
// returns. The unit, the scale and the vertex actions are globals, which set-up replaces and
// tear-down puts back.
class VertexDialog : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_savedUnit = LinearUnit;
        m_savedScale = CurrentScaleValue;
        LinearUnit = 0;
        CurrentScaleValue = 10000;
        live.SetNumber(4);
        // With one metre to a pixel the tolerance of 3 reads the same in both. A pick at (91, 11)
        // lies about 1.4 from a marker at (90, 10) and hits it; one at (200, 200) misses.
        live.metresPerPixel = 1;
        live.pickTolerance = 3;
        state.live = &live;
        state.metresPerPixel = 1;
        // Tests start with no actions at all; those that need some install their own callbacks.
        VertexActions = {};
    }
    void TearDown() override {
        // The callbacks a test installs capture its locals by reference, so they must not stay in
        // the global after the test body has returned.
        VertexActions = LiveLayerVertexActions();
        LinearUnit = m_savedUnit;
        CurrentScaleValue = m_savedScale;
        LiveTest::TearDown();
    }
    // Opens the dialog at the point and runs the step on it once it shows; false when nothing
    // opened.
    bool Open(bool marker, double x, double y, const std::function<void(TKTdlg&, TDlgVertex&)>& step) {
        // Stays false when the callback never runs, which is how the caller learns that no dialog
        // came up.
        bool opened = false;
        WhenModalShows([&](QWidget* modal) {
            opened = true;
            auto& shell = static_cast<TKTdlg&>(*modal);
            auto* frame = dynamic_cast<TDlgVertex*>(shell.HostedFrame);
            ASSERT_NE(frame, nullptr);
            step(shell, *frame);
        });
        OpenVertexDialog(state, marker, x, y);
        return opened;
    }
    // Sends real key strokes, which count as user edits where setText would not emit textEdited.
    // Events are processed after setFocus so that the box has the focus before the first key, and
    // selecting everything makes the new text replace the coordinate already shown.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->window()->activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // state.live points at this member. Declared before state, it is also destroyed after it.
    TliveLay live;
    Tlive state;
    int m_savedUnit = 0;
    double m_savedScale = 0;
};

TEST_F(VertexDialog, OpensOnlyOverAPointAndNamesTheMarkerByItsNumber) {
    live.markers = {{10, 10, 0}, {50, 10, 0}, {90, 10, 0}};
    live.markerNames = {"1", "2", "3"};
    // Nowhere near a marker: a dialog that opened anyway would be closed by the timer.
    auto openedAnyway = std::make_shared<bool>(false);
    // The flag is shared with the lambda, so it stays valid even if the timer fires after the test
    // has returned.
    QTimer::singleShot(300, [openedAnyway] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *openedAnyway = true;
            modal->reject();
        }
    });
    OpenVertexDialog(state, true, 200, 200);
    // Runs the event loop past the 300 ms of the timer, so the flag is final when it is checked.
    QTest::qWait(350);
    EXPECT_FALSE(*openedAnyway);
    QString caption;
    // Nearest to the third marker, index 2, whose present name the text box must show.
    const bool opened = Open(true, 91, 11, [&](TKTdlg& shell, TDlgVertex& frame) {
        caption = shell.windowTitle();
        EXPECT_TRUE(frame.Edit3->isVisibleTo(&frame));
        EXPECT_FALSE(frame.CornerBox->isVisibleTo(&frame));
        EXPECT_EQ(frame.Edit3->text(), "3");
        frame.Edit3->setText("well");
        shell.OKBut->click();
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(caption, "Edit marker 3");
    EXPECT_EQ(live.markerNames[2], "well");
}

TEST_F(VertexDialog, OkWithoutTypingKeepsTheCoordinatesToTheLastBit) {
    // The coordinates have more digits than a text box need show. Storing the displayed text on OK
    // could shorten them, so boxes nobody typed in must leave the point alone, and the comparison
    // below is exact. The flag 0x10 marks a corner, hence the ticked box.
    state.points = {{4600.123456789, 5300.987654321, 0x10}, {4700.5, 5300.25, 0}};
    const TliveList before = state.points;
    ASSERT_TRUE(Open(false, 4600, 5301, [](TKTdlg& shell, TDlgVertex& frame) {
        EXPECT_EQ(frame.Edit1->text().toStdString(), GroundLengthTextDecimals(3, 4600.123456789));
        EXPECT_TRUE(frame.CornerBox->isChecked());
        EXPECT_TRUE(frame.CornerBox->isVisibleTo(&frame));
        EXPECT_FALSE(frame.changed) << "filling the boxes is no change";
        shell.OKBut->click();
    }));
    EXPECT_EQ(state.points[0].x, before[0].x);
    EXPECT_EQ(state.points[0].y, before[0].y);
}

struct TypedCase {
    const char* label;
    int unit;
    double scale;
    const char* typed;
    // The ground coordinate expected in the stored point. It is in metres whatever the unit: "2"
    // typed with unit 1 (kilometres) gives 2000.
    double metres;
};

TEST_F(VertexDialog, TypedCoordinatesAreReadInTheLinearUnitAtAnyScale) {
    const TypedCase cases[] = {
        {"metres", 0, 10000, "4650.5", 4650.5},
        {"kilometres", 1, 10000, "2", 2000},
        // A page drawn near full size shows ground coordinates; they are read back as such, not
        // as a paper measure.
        {"large scale", 0, 10, "150", 150},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.label);
        LinearUnit = c.unit;
        CurrentScaleValue = c.scale;
        // Set anew for each case, because OK has moved the second point in the case before.
        state.points = {{4600, 5300, 0}, {4700, 5300, 0}};
        ASSERT_TRUE(Open(false, 4700, 5300, [&](TKTdlg& shell, TDlgVertex& frame) {
            Type(frame.Edit2, c.typed);
            EXPECT_TRUE(frame.changed);
            shell.OKBut->click();
        }));
        EXPECT_DOUBLE_EQ(state.points[1].y, c.metres);
        // Only Y was typed, so X must keep its value.
        EXPECT_EQ(state.points[1].x, 4700);
    }
}

TEST_F(VertexDialog, ASinglePointHasNoCornerBoxAndNoActionsWithoutTheLiveLayerActions) {
    // The point carries the corner flag, yet the box stays hidden because there is only one point.
    state.points = {{4600, 5300, 0x10}};
    ASSERT_TRUE(Open(false, 4600, 5300, [](TKTdlg& shell, TDlgVertex& frame) {
        EXPECT_FALSE(frame.CornerBox->isVisibleTo(&frame));
        EXPECT_FALSE(frame.Tabs->isTabEnabled(1));
        shell.CancelBut->click();
    }));
}

TEST_F(VertexDialog, AProtectedCornerStaysTickedAndTheBoxIsDisabled) {
    // A closed ring, its last point equal to its first. The pick at (40, 0) hits index 1, which is
    // a corner.
    state.points = {{0, 0, 0x10}, {40, 0, 0x10}, {40, 40, 0}, {0, 0, 0x10}};
    std::vector<std::pair<int, int>> runs;
    // Stands in for the real action: it notes what was asked and answers 303, the refusal for a
    // protected corner.
    VertexActions.run = [&](Tlive&, int code, int index, int) {
        runs.emplace_back(code, index);
        return 303;
    };
    ASSERT_TRUE(Open(false, 40, 0, [&](TKTdlg& shell, TDlgVertex& frame) {
        ASSERT_TRUE(frame.CornerBox->isEnabled());
        frame.window()->activateWindow();
        frame.CornerBox->setFocus();
        QApplication::processEvents();
        // Five pixels from the left edge, halfway down, lands on the tick mark even if the widget
        // is wider than its text.
        QTest::mouseClick(frame.CornerBox, Qt::LeftButton, {}, QPoint(5, frame.CornerBox->height() / 2));
        EXPECT_TRUE(frame.CornerBox->isChecked());
        EXPECT_FALSE(frame.CornerBox->isEnabled());
        shell.CancelBut->click();
    }));
    // Exactly one run: putting the tick back after the refusal must not count as another toggle.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{303, 1}}));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "You cannot toggle this corner to become a regular vertex.\rIt is a protected corner.");
}

TEST_F(VertexDialog, AnActionChosenOnTheActionsTabRunsOnThePoint) {
    // The pick hits the middle point of three, so the callback must be told that it is not an end.
    state.points = {{0, 0, 0x10}, {40, 0, 0}, {40, 40, 0x10}};
    live.current = NewObjectRecord();
    live.current->kind = ObjectLine;
    int kindAsked = -1;
    bool endAsked = true;
    VertexActions.entries = [&](int kind, bool end) {
        kindAsked = kind;
        endAsked = end;
        return std::vector<std::pair<int, std::string>>{{300, "Delete vertex"}, {301, "Cut here"}};
    };
    std::vector<int> codes;
    VertexActions.run = [&](Tlive&, int code, int, int) {
        codes.push_back(code);
        return code == 301 ? 301 : 0;
    };
    ASSERT_TRUE(Open(false, 40, 0, [&](TKTdlg&, TDlgVertex& frame) {
        frame.Tabs->setCurrentIndex(1);
        // The checks that follow look at the layout after the tab change: the action list takes
        // the place of the coordinate boxes.
        frame.Tabs->OnChange(1);
        EXPECT_EQ(frame.height(), 160);
        EXPECT_TRUE(frame.actions->isVisibleTo(&frame));
        EXPECT_FALSE(frame.Edit1->isVisibleTo(&frame));
        frame.actions->setCurrentRow(1);
        // The step clicks neither OK nor Cancel; the chosen action closes the dialog. Row 1 is
        // "Cut here", so code 301 is run.
        frame.actionsDblClick();
    }));
    EXPECT_EQ(kindAsked, ObjectLine);
    EXPECT_FALSE(endAsked);
    EXPECT_EQ(codes, std::vector<int>{301});
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(
        platform::RecordedMessages()[0].request.text,
        "You cannot cut the edge of a polygon with holes in it.\rYou must disaggregate the polygon first");
}

TEST_F(VertexDialog, OnlyTheFourRefusalsShowAMessage) {
    // The silent codes go first, while the message record is still empty. 299 and 304 lie just
    // outside the refusal codes.
    for (int code : {299, 304, 0})
        ShowVertexRefusal(code);
    EXPECT_TRUE(platform::RecordedMessages().empty());
    ShowVertexRefusal(302);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "You cannot join this vertex.\rNo corresponding vertex was found.");
}

// The dialog as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(VertexDialog, FrameLooksAsBefore) {
    state.points = {{4600.5, 5300.25, 0x10}, {4700, 5300, 0}};
    // Built directly for the picture, without a pick or a modal loop.
    auto* frame = new TDlgVertex(nullptr, state, false, 0);
    // An empty string means the pictures match; otherwise the text says what differs.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Edit vertex"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/vertex_dialog.png"),
              "");
}

} // namespace
