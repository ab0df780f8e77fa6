// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTransform.h"

#include "base/npWait.h"
#include "base/nFilePick2.h"
#include "surface/nsBlank.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/surface/GridFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <filesystem>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

// Checks the making of blank surfaces, the shift-and-multiply transform and the dialog that fronts
// it. The tests write a small grid file, or have one made, run the code on it, then reopen the
// result through `nsTer::Tter` and compare header and cells, so what counts is what reached the
// disk. Refused or stopped runs are judged by the files instead: no target appears, or the source
// keeps its bytes. The dialog tests queue their clicks in a `ModalScript` before the dialog opens,
// because the opening call returns only once the dialog is done.
TEST(MakeBlankSurface, EveryCellIsAHeightOf0AndTheTrailerHoldsTheNullValue) {
    testsupport::TempFolder folder;
    const std::string target = folder.file("blank.ter");
    ASSERT_TRUE(MakeBlankSurface(target, 100, 100, -32000, 50, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(target));
    EXPECT_EQ(grid.Columns(), 100);
    EXPECT_EQ(grid.Rows(), 100);
    EXPECT_EQ(grid.Header().cellWidth, 50);
    EXPECT_EQ(grid.NullValue(), -32000);
    // The range covers the zero heights only; the null value -32000 must not leak into the
    // minimum.
    EXPECT_EQ(grid.Header().minimum, 0);
    EXPECT_EQ(grid.Header().maximum, 0);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            ASSERT_EQ(Cell(grid, c, r), 0) << c << "," << r;
    // A zero grid dimension and, below, a zero cell width are each refused. Both calls name the
    // same file, so one existence check covers them.
    EXPECT_FALSE(MakeBlankSurface(folder.file("none.ter"), 0, 10, -999, 50, 0, 0));
    EXPECT_FALSE(MakeBlankSurface(folder.file("none.ter"), 10, 10, -999, 0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.ter")));
}

class ShiftAndMultiplyTest : public ::testing::Test {
protected:
    // 101 x 3 points at cell 10 from (0, 500): heights c, the node (4, 1) null.
    void SetUp() override {
        // Heights equal to the column make each expected result easy to work out. The grid spans X
        // 0 to 1000 and Y 500 to 520.
        WriteGrid(m_source, 0, 500, 10, 101, 3, [](int c, int r) { return c == 4 && r == 1 ? -999 : c; });
    }
    // Must stay declared ahead of the two paths, whose initialisers call it.
    testsupport::TempFolder m_folder;
    std::string m_source = m_folder.file("hills.ter");
    std::string m_target = m_folder.file("moved.ter");
};

TEST_F(ShiftAndMultiplyTest, MovesScalesAndMirrorsKeepingNulls) {
    // The numbers are the vertical and horizontal multipliers, then the shifts up, north and east.
    ASSERT_TRUE(ShiftAndMultiplySurface(m_source, m_target, -1, 2, 5, 30, 100));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(grid.Columns(), 101);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.XMin(), 100);
    // The cell grows from 10 to 20, so 100 steps span 2000 from the new minimum of 100.
    EXPECT_EQ(grid.XMax(), 2100);
    // 500 + 30: the corner is only shifted, not multiplied, so the grid grows away from its lower
    // left corner.
    EXPECT_EQ(grid.YMin(), 530);
    EXPECT_EQ(grid.Header().cellWidth, 20);
    EXPECT_EQ(grid.NullValue(), -999);
    // A null node skips the arithmetic; as a height, -999 would have become 5 + 999 = 1004.
    EXPECT_EQ(Cell(grid, 4, 1), -999);
    EXPECT_EQ(Cell(grid, 4, 0), 5 - 4);
    EXPECT_EQ(Cell(grid, 100, 2), 5 - 100);
}

// Source and target are the same surface when their names differ only in case, and the result goes
// under the source's existing name.
TEST_F(ShiftAndMultiplyTest, ATargetNamingTheSourceReplacesIt) {
    const std::string sameIgnoringCase = m_folder.file("HILLS.TER");
    ASSERT_TRUE(ShiftAndMultiplySurface(m_source, sameIgnoringCase, 2, 1, 0, 0, 0));
    // Can hold only on a case-sensitive file system, where the two spellings are separate files.
    EXPECT_FALSE(std::filesystem::exists(sameIgnoringCase));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_source));
    EXPECT_EQ(Cell(grid, 7, 0), 14);
}

TEST_F(ShiftAndMultiplyTest, WritesNothingForANonPositiveScaleOrAStoppedRun) {
    // Kept as whole file contents, so that even a rewritten header would show at the end.
    const std::string before = m_folder.read("hills.ter");
    for (const double horizontal : {0.0, -1.0})
        EXPECT_FALSE(ShiftAndMultiplySurface(m_source, m_target, 1, horizontal, 0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(m_target));
    // The progress window is a widget and needs the Qt application first.
    testsupport::QtTestApp();
    ProgressStart(nullptr, "Moving", 1);
    ASSERT_NE(ProgressWindow(), nullptr);
    // Pressed before the run starts, so the transform meets a stop request that is already there.
    ProgressWindow()->AbortButtonClick();
    // The source is its own target here, the case where a stopped run could destroy data.
    EXPECT_FALSE(ShiftAndMultiplySurface(m_source, m_source, 3, 1, 0, 0, 0));
    ProgressClose();
    EXPECT_EQ(m_folder.read("hills.ter"), before);
}

class TransformDialog : public testsupport::DialogTest {
protected:
    // 11 x 6 points at cell 10 from (200, 300), heights 50 + c (null at (1, 1)).
    void SetUp() override {
        DialogTest::SetUp();
        // Points the file picker at the test folder, so the bare name "moved.ter" typed later
        // lands there.
        RememberLocation(kGeneralPickSlot, m_folder.path());
        // Spans X 200 to 300 and Y 300 to 350, with heights 50 to 60; the dialog's lines are
        // worked out from these.
        WriteGrid(m_source, 200, 300, 10, 11, 6, [](int c, int r) { return c == 1 && r == 1 ? -999 : 50 + c; });
    }
    std::string m_source = m_folder.file("hills.ter");
};

TEST_F(TransformDialog, TheLinesShowTheResultAndOkWritesIt) {
    // One step per modal window, in order of appearance: the transform dialog, then the file
    // picker that OK brings up.
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* frame = testsupport::HostedFrameOf<TsTransform>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         EXPECT_EQ(modal->windowTitle(), "Shift and multiply surface");
                                         frame->EastEdit->setText("100");
                                         frame->HorizontalEdit->setText("2");
                                         frame->VerticalEdit->setText("-1");
                                         // Text that is no number counts as a shift of 0, so the
                                         // heights below are only mirrored.
                                         frame->UpEdit->setText("not a number");
                                         // 200 + 100 = 300, and ten cells of 20 reach 500. Y is
                                         // not shifted: 300 plus five cells of 20 is 400.
                                         EXPECT_EQ(frame->XLine->text(), "Min X: 300.000   Max X: 500.000");
                                         EXPECT_EQ(frame->YLine->text(), "Min Y: 300.000   Max Y: 400.000");
                                         // Mirrored heights: the shown minimum is above the maximum.
                                         EXPECT_EQ(frame->ZLine->text(), "Min Z: -50.000   Max Z: -60.000");
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     },
                                     testsupport::TypeIntoPicker("moved.ter")});
    ASSERT_TRUE(OpenTransformDialog(m_source));
    // Zero steps left proves that both windows really appeared.
    EXPECT_EQ(script.Left(), 0u);
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_folder.file("moved.ter")));
    EXPECT_EQ(grid.XMin(), 300);
    EXPECT_EQ(grid.Header().cellWidth, 20);
    EXPECT_EQ(Cell(grid, 3, 2), -53);
    EXPECT_EQ(Cell(grid, 1, 1), -999);
}

// A multiplier of 0 makes the call report failure. The unused steps are not counted here, so the
// test leaves open whether the picker appears before the refusal.
TEST_F(TransformDialog, ANonPositiveHorizontalMultiplierWritesNothing) {
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         testsupport::HostedFrameOf<TsTransform>(modal)->HorizontalEdit->setText("0");
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     },
                                     testsupport::TypeIntoPicker("moved.ter")});
    EXPECT_FALSE(OpenTransformDialog(m_source));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("moved.ter")));
}

TEST_F(TransformDialog, TheFrameLooksAsDesigned) {
    auto* frame = new TsTransform(m_source);
    frame->NameLabel->setText("hills.ter"); // not the test's own folder, which differs at each run
    // An empty string means the drawn frame matches the stored picture; otherwise the text lands
    // in the failure message.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Shift and multiply surface"),
                                          std::string(KTX_SURFACE_TEST_DATA) + "/transform_form.png"),
              "");
}

} // namespace
