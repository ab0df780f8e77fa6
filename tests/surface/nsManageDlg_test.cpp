// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsManage.h"

#include "base/nFilePick2.h"
#include "platform/MessageService.h"
#include "surface/nSurface.h"
#include "surface/nsManage1.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalScript.h"
#include "tests/surface/GridFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

// Drives the merge form the way a user would: files are listed, the window is typed or dragged,
// and a grid is saved. Results are read from the frame's fields, the recorded messages, a picture
// or the written file. The fixture writes two fresh grids for each test, whose union is 0..200 by
// 0..100. Fill lists them on a frame and changes tab, after which the frame holds a window
// covering both. Tests of the modal dialog build a ModalScript first, because OpenMergeDialog
// returns only once the dialog has closed.
class MergeDialog : public testsupport::DialogTest {
protected:
    // "west" 0..100 x 0..100 at cell 10, height 1; "east" 80..200 x 20..60 at cell 20, height 2.
    void SetUp() override {
        DialogTest::SetUp();
        // Points the picker at the temporary folder, so the bare name "merged.ter" typed by the
        // save test ends up beside the two sources.
        RememberLocation(kGeneralPickSlot, m_folder.path());
        WriteGrid(m_west, 0, 0, 10, 11, 11, [](int, int) { return 1; });
        WriteGrid(m_east, 80, 20, 20, 7, 3, [](int, int) { return 2; });
    }
    // The frame with both files listed (and one that does not open), on its Settings tab.
    void Fill(TsManage& frame) {
        frame.FilePage->AddFile(m_west);
        frame.FilePage->AddFile(m_folder.file("absent.ter"));
        frame.FilePage->AddFile(m_east);
        frame.Tabs->setCurrentIndex(1);
    }
    // The folder belongs to the base class, which is constructed first, so it exists when these
    // paths are formed.
    std::string m_west = m_folder.file("west.ter");
    std::string m_east = m_folder.file("east.ter");
};

TEST_F(MergeDialog, LoadingMakesTheSnappedBoxTheWindow) {
    TsManage frame;
    frame.resize(500, 400);
    Fill(frame);
    EXPECT_EQ(frame.Pages->currentIndex(), 1);
    EXPECT_EQ(frame.cell, 10);
    EXPECT_EQ(frame.minX, 0);
    EXPECT_EQ(frame.maxX, 200);
    EXPECT_EQ(frame.maxY, 100);
    // Columns count cells, not nodes: 200 / 10 = 20, although the saved grid has 21 nodes across.
    EXPECT_EQ(frame.columns, 20);
    EXPECT_EQ(frame.rows, 10);
    EXPECT_EQ(frame.MaxXLine->text(), "metres   Max X: 200");
    EXPECT_EQ(frame.CellEdit->text(), "10");
    // The cell box keeps the window's origin and rounds its size to whole cells.
    ShowActive(&frame);
    frame.CellEdit->setFocus();
    frame.CellEdit->setText("30");
    frame.EditChange(frame.CellEdit);
    // 200 / 30 = 6.67 rounds up to 7 columns, so the right edge moves out to 7 x 30 = 210; 100 /
    // 30 = 3.33 rounds down to 3 rows and the top comes in to 90.
    EXPECT_EQ(frame.columns, 7);
    EXPECT_EQ(frame.maxX, 210);
    EXPECT_EQ(frame.rows, 3);
    EXPECT_EQ(frame.maxY, 90);
}

TEST_F(MergeDialog, AnEmptyListKeepsTheFilesTab) {
    TsManage frame;
    frame.Tabs->setCurrentIndex(1);
    // The request for tab 1 is undone: the tab bar and the page stack must both end on index 2, or
    // the form would show a page that doesn't match its tab.
    EXPECT_EQ(frame.Tabs->currentIndex(), 2);
    EXPECT_EQ(frame.Pages->currentIndex(), 2);
    // Has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "No files have been selected");
}

TEST_F(MergeDialog, ThePointerPicksEdgesAndDraggingSnapsOnRelease) {
    TsManage frame;
    frame.resize(600, 500);
    ShowActive(&frame);
    Fill(frame);
    frame.Tabs->setCurrentIndex(0);
    frame.DrawLayout();
    const auto pixelX = [&](double x) { return (x - frame.leftX) / frame.metresPerPixel; };
    // Screen rows grow downwards while y grows upwards, so y is subtracted from the top.
    const auto pixelY = [&](double y) { return (frame.topY - y) / frame.metresPerPixel; };
    // Flags of a corner are the sum of its two sides; a point inside takes the whole window and
    // one outside takes nothing.
    const struct {
        double x, y;
        int flags;
        Qt::CursorShape cursor;
    } cases[] = {
        {0, 50, TsManage::kLeft, Qt::SizeHorCursor},
        {200, 50, TsManage::kRight, Qt::SizeHorCursor},
        {100, 100, TsManage::kTop, Qt::SizeVerCursor},
        {0, 0, TsManage::kLeft + TsManage::kBottom, Qt::SizeBDiagCursor},
        {200, 0, TsManage::kRight + TsManage::kBottom, Qt::SizeFDiagCursor},
        {100, 50, TsManage::kWhole, Qt::SizeAllCursor},
        {-50, 50, 0, Qt::ArrowCursor},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(std::to_string(one.x) + "," + std::to_string(one.y));
        frame.MouseMove(pixelX(one.x), pixelY(one.y));
        EXPECT_EQ(frame.flags, one.flags);
        EXPECT_EQ(frame.View->cursor().shape(), one.cursor);
    }
    // Relies on the last row of the table, which left the pointer at x = -50.
    EXPECT_EQ(frame.XReadout->text(), "X = -50");
    // The whole window moved by 13.7 east and 6 south, then snapped to the cell of 10.
    frame.MouseMove(pixelX(100), pixelY(50));
    frame.MousePress();
    frame.MouseMove(pixelX(113.7), pixelY(44));
    // During the drag the window follows the pointer unsnapped, to within one pixel.
    EXPECT_NEAR(frame.minX, 13.7, frame.metresPerPixel);
    frame.MouseRelease();
    EXPECT_EQ(frame.minX, 10);
    EXPECT_EQ(frame.maxX, 210);
    // The bottom went from 0 to -6, and the nearest multiple of 10 is -10; the size stays 200 by
    // 100.
    EXPECT_EQ(frame.minY, -10);
    EXPECT_EQ(frame.maxY, 90);
    EXPECT_EQ(frame.columns, 20);
    // The left edge dragged: the columns follow.
    frame.MouseMove(pixelX(10), pixelY(40));
    // The press must take hold of the left edge, otherwise the drag below would move something
    // else.
    ASSERT_EQ(frame.flags, TsManage::kLeft);
    frame.MousePress();
    frame.MouseMove(pixelX(52), pixelY(40));
    frame.MouseRelease();
    EXPECT_EQ(frame.minX, 50);
    // 52 snaps to 50 while the right edge stays at 210, which leaves (210 - 50) / 10 = 16 columns.
    EXPECT_EQ(frame.columns, 16);
}

TEST_F(MergeDialog, SaveWritesTheWindowsNodesIncludingItsMaxima) {
    // One step per modal window: the first handles the merge dialog, the second answers the picker
    // opened by the click on Save.
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* frame = testsupport::HostedFrameOf<TsManage>(modal);
                                         ASSERT_NE(frame, nullptr);
                                         EXPECT_EQ(modal->windowTitle(), "Merge, trim, and resample surfaces");
                                         EXPECT_EQ(static_cast<TKTdlg*>(modal)->OKBut->text(), "Quit");
                                         Fill(*frame);
                                         frame->SaveButton->click();
                                     },
                                     testsupport::TypeIntoPicker("merged.ter")});
    ASSERT_TRUE(OpenMergeDialog());
    EXPECT_EQ(script.Left(), 0u);
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_folder.file("merged.ter")));
    // The nodes on the maxima are written too: 200 / 10 + 1 = 21 columns and 100 / 10 + 1 = 11
    // rows.
    EXPECT_EQ(grid.Columns(), 21);
    EXPECT_EQ(grid.Rows(), 11);
    EXPECT_EQ(grid.NullValue(), -999);
    // Node (9, 3) is the point (90, 30), inside both grids; (15, 3) is (150, 30) and (20, 10) is
    // (200, 100), above the top of east at 60.
    EXPECT_EQ(Cell(grid, 9, 3), 1);    // west, listed first, where both lie
    EXPECT_EQ(Cell(grid, 15, 3), 2);   // east alone
    EXPECT_EQ(Cell(grid, 20, 10), -999); // neither
}

TEST_F(MergeDialog, QuitWritesNothing) {
    testsupport::ModalScript script({[&](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); }});
    // Quit is the dialog's OK button, yet the result is false because nothing was saved.
    EXPECT_FALSE(OpenMergeDialog());
}

TEST_F(MergeDialog, TheTileLayoutLooksAsDesigned) {
    auto* frame = new TsManage;
    // The size is fixed because the picture is compared with a stored image.
    frame->resize(600, 450);
    for (const std::string& file : {m_west, m_east})
        frame->FilePage->AddFile(file);
    frame->Tabs->setCurrentIndex(0);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Merge, trim, and resample surfaces"),
                                          std::string(KTX_SURFACE_TEST_DATA) + "/merge_form.png"),
              "");
}

} // namespace
