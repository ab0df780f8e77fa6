// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/npStretch.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "actions/nAction.h"
#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/bReadDRA.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using livetest::MakeObject;

// Stands in for the three coordinate actions: keeps the step's keys, and fails for a factor of
// 0 (a stretch to nothing).
std::vector<std::string> StepKeys;
int KeepKeys(TactionStep& step) {
    // Clearing first means the list describes the latest run only. The order below is fixed, and
    // tests rely on it: index 0 is the code and index 3 the factor.
    StepKeys.clear();
    for (const char* key : {"code", "x", "y", "factor", "angle"})
        StepKeys.push_back(step.Straight(key));
    // The factor is compared as text, so this depends on the step being written with six decimals;
    // a plain "0" would count as success.
    return step.Straight("factor") == "0.000000" ? kActionFailed : kActionDone;
}
// The codes do not follow the order of the dialog's modes: mode 1 runs 3406, mode 2 runs 3405 and
// mode 3 runs 3407.
constexpr TactionEntry kCoordinateActions[] = {
    {.code = 3405, .title = "Stretch", .run = KeepKeys},
    {.code = 3406, .title = "Shift", .run = KeepKeys},
    {.code = 3407, .title = "Revolve", .run = KeepKeys},
};

// Puts recording actions in place of the real ones and writes a drawing with one line. The action
// table, the unit and StepKeys are shared by the whole process, so the first two are restored in
// TearDown and the last is cleared for each test.
class StretchFrame : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_savedUnit = LinearUnit;
        // A fixed unit keeps the expected coordinates and texts independent of whatever unit an
        // earlier test left set.
        LinearUnit = 0;
        RegisterActions(kCoordinateActions);
        // Extents 100..300 by 50..150: the centre is 200, 100.
        source = m_folder.file("source.dra");
        draFileRecPtr file;
        // If this ASSERT fails the test body is skipped but TearDown still runs, so the registered
        // actions and the unit are put back.
        ASSERT_TRUE(CreateDrawingFile(file, source));
        gobRecPtr line = MakeObject(ObjectLine, "L1", "100 50, 300 150");
        WriteDrawingObject(file.get(), line.get());
        ASSERT_TRUE(CloseDrawingFile(file));
        StepKeys.clear();
    }
    void TearDown() override {
        UnregisterActions(kCoordinateActions);
        LinearUnit = m_savedUnit;
        LiveTest::TearDown();
    }
    std::string source;
    int m_savedUnit = 0;
};

TEST_F(StretchFrame, EachModeWritesItsActionAndKeys) {
    struct Row {
        int mode;
        const char* third;
        std::vector<std::string> keys;
    };
    // A shift starts at 0, 0 and has neither factor nor angle. The other two start at the centre
    // of the extents, (100 + 300) / 2 = 200 and (50 + 150) / 2 = 100. A key that the mode does not
    // use reads "none".
    const Row rows[] = {
        {1, "", {"3406", "0.000000", "0.000000", "none", "none"}},
        {2, "2.5", {"3405", "200.000000", "100.000000", "2.500000", "none"}},
        {3, "30", {"3407", "200.000000", "100.000000", "none", "30.000000"}},
    };
    for (const Row& row : rows) {
        TpStretch frame(nullptr, row.mode, source, m_folder.file("target.dra"));
        // The frame is never shown, so isVisible would be false for all its children. isVisibleTo
        // asks whether the box would appear once the frame does.
        EXPECT_EQ(frame.Edit3->isVisibleTo(&frame), row.mode != 1) << row.mode;
        EXPECT_EQ(frame.Label5->isVisibleTo(&frame), row.mode == 3) << row.mode;
        if (row.mode != 1)
            frame.Edit3->setText(row.third);
        EXPECT_TRUE(frame.Run()) << row.mode;
        EXPECT_EQ(StepKeys, row.keys) << row.mode;
        // The frame ends 30 pixels below its last box.
        const QLineEdit* last = row.mode == 1 ? frame.Edit2 : frame.Edit3;
        // QRect::bottom is the last row inside the box, one less than top plus height, hence the +
        // 1. A box from 100 with height 20 has bottom 119, and the frame would be 150 high.
        EXPECT_EQ(frame.height(), last->geometry().bottom() + 1 + 30) << row.mode;
    }
}

TEST_F(StretchFrame, StretchStartsAtTheCentreOfTheFile) {
    TpStretch frame(nullptr, 2, source, source);
    // The expected text goes through GroundLengthText, the same formatting as the box, so that the
    // check does not depend on how lengths are written.
    EXPECT_EQ(frame.Edit1->text().toStdString(), GroundLengthText(200));
    EXPECT_EQ(frame.Edit2->text().toStdString(), GroundLengthText(100));
    EXPECT_EQ(frame.Edit3->text(), "1");
    EXPECT_EQ(frame.Label1->text(), "Stretch the coordinates about point...");
    TpStretch shift(nullptr, 1, source, source);
    // For a shift the boxes hold an offset and not a point, so they start at 0 although the file
    // has a centre.
    EXPECT_EQ(shift.Edit1->text(), "0");
    EXPECT_EQ(shift.Label2->text(), "X = X +");
}

TEST_F(StretchFrame, AFailedRunKeepsTheDialogOpenAndIsNoSuccess) {
    int attempts = 0;
    // MultiplyVectors blocks until its dialog closes, so the clicks are handed over beforehand and
    // run while the dialog is open.
    std::function<void(QWidget*)> step = [&](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = static_cast<TpStretch*>(shell->HostedFrame);
        ++attempts;
        if (attempts == 1) {
            // Text that is not a number runs with factor 0, which the action refuses.
            frame->Edit3->setText("twice");
            shell->OKBut->click();
            EXPECT_TRUE(shell->isVisible());
            // The refused run left the dialog open; without this click MultiplyVectors would not
            // return. Cancelling is also what makes it report false.
            shell->CancelBut->click();
        }
    };
    testsupport::WhenModalShows(step);
    EXPECT_FALSE(MultiplyVectors(source, source));
    EXPECT_EQ(attempts, 1);
    // Shows that the action really ran with factor 0 and refused, and that the dialog did not stop
    // the text earlier. The one recorded message tells the user of the failure.
    EXPECT_EQ(StepKeys[3], "0.000000");
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_TRUE(ShiftVectors(source, source));
    EXPECT_EQ(StepKeys[0], "3406");
}

// The program's own rows of the three actions move the file's vertices: the line from
// (100, 50) to (300, 150) shifted, stretched about its centre and turned about it.
TEST_F(StretchFrame, TheProgramsRowsMoveTheFile) {
    // With the recording actions gone, the program's own ones do the work. They are registered
    // again at the end because TearDown unregisters them.
    UnregisterActions(kCoordinateActions);
    struct Row {
        int mode;
        const char* first;
        const char* second;
        const char* third;
        Real48 x1, y1, x2, y2;
    };
    // Shift: 100 + 10 = 110 and 50 - 5 = 45. Stretch by 2 about 200, 100: 200 + (100 - 200) * 2 =
    // 0 and 100 + (50 - 100) * 2 = 0. A half turn about the same point swaps the two ends of the
    // line, since it is their midpoint.
    const Row rows[] = {{1, "10", "-5", "", 110, 45, 310, 145},
                        {2, "200", "100", "2", 0, 0, 400, 200},
                        {3, "200", "100", "180", 300, 150, 100, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const std::string target = m_folder.file("moved.dra");
        TpStretch frame(nullptr, row.mode, source, target);
        frame.Edit1->setText(row.first);
        frame.Edit2->setText(row.second);
        if (row.mode != 1)
            frame.Edit3->setText(row.third);
        ASSERT_TRUE(frame.Run());
        draFileRecPtr file;
        ASSERT_TRUE(OpenDrawingFile(file, target));
        gobRecPtr line = NewObjectRecord();
        ASSERT_TRUE(ReadDrawingObject(file.get(), line.get()));
        // With exactly two vertices, first and last are the two ends of the line, so the four
        // checks below cover all its coordinates.
        ASSERT_EQ(line->count, 2);
        // A tolerance is needed because a turn goes through sines and cosines, which are not exact
        // for 180 degrees.
        EXPECT_NEAR(line->first->x, row.x1, 1e-6);
        EXPECT_NEAR(line->first->y, row.y1, 1e-6);
        EXPECT_NEAR(line->last->x, row.x2, 1e-6);
        EXPECT_NEAR(line->last->y, row.y2, 1e-6);
        CloseDrawingFile(file);
    }
    RegisterActions(kCoordinateActions);
}

// The boxes show the centre of the source file, so the picture depends on the drawing and the unit
// chosen in SetUp as well as on the layout.
TEST_F(StretchFrame, FrameLooksAsBefore) {
    auto* frame = new TpStretch(nullptr, 3, source, source);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, QString::fromStdString(StretchCaption(3))),
                                          std::string(KTX_LIVE_TEST_DATA) + "/revolve.png"),
              "");
}

} // namespace
