// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "platform/Profile.h"
#include "project/nNavigate.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ModalDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using apptest::MapFrameCommandTest;

// Presses the buttons of the next navigation dialog after the action set it up.
void WhenNavigationShows(std::function<void(TKTdlg&, TNavigate&)> action) {
    // The action runs inside the modal dialog, while DoCommand is still waiting for it, so this
    // has to be called before the command.
    testsupport::WhenModalShows([action](QWidget* modal) {
        auto* shell = dynamic_cast<TKTdlg*>(modal);
        ASSERT_NE(shell, nullptr);
        auto* frame = dynamic_cast<TNavigate*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        action(*shell, *frame);
        // An action that pressed OK or Cancel has already closed the dialog. Otherwise it is
        // cancelled here, so that DoCommand can return.
        if (shell->isVisible())
            shell->CancelBut->click();
    });
}

TEST_F(MapFrameCommandTest, NavigationCommandsMoveTheMap) {
    // Saved before View moves the map away, so choosing it later has both a centre and a scale to
    // bring back.
    m_frame->AddView("harbour", 2.5);
    View(1200, 3400, 4);
    int page = 0;
    WhenNavigationShows([&](TKTdlg& shell, TNavigate& frame) {
        // Noted while the dialog is open and compared afterwards: the page carries the number of
        // the command that opened it.
        page = frame.CurrentPage();
        frame.Xedit->setText(QStringLiteral("2000"));
        frame.Yedit->setText(QStringLiteral("3000"));
        shell.OKBut->click();
    });
    m_frame->DoCommand(8603, 0);
    EXPECT_EQ(page, 8603);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 2000);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 3000);
    // Typing a centre leaves the scale at the 4 set by View.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 4);
    // The dialog was told the panel's size and the saved views.
    EXPECT_EQ(platform::ReadProfileValue(m_workingCopy, "screen", "width").value_or(""), "800");
    EXPECT_EQ(platform::ReadProfileValue(m_workingCopy, "screen", "height").value_or(""), "600");
    EXPECT_EQ(platform::ReadProfileValue(m_workingCopy, "views", "views").value_or(""), "1");

    // A saved view chosen takes its centre and scale.
    WhenNavigationShows([&](TKTdlg& shell, TNavigate& frame) {
        page = frame.CurrentPage();
        frame.ListBox1->setCurrentRow(0);
        shell.OKBut->click();
    });
    m_frame->DoCommand(6029, 0);
    EXPECT_EQ(page, 6029);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 5000);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 5000);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 2.5);

    // Views deleted in the dialog are gone from the frame too, even when it is cancelled.
    WhenNavigationShows([](TKTdlg&, TNavigate& frame) { frame.Button1->click(); });
    // Deleting leaves the dialog open, so the helper cancels it and the command ends the cancelled
    // way.
    m_frame->DoCommand(6029, 0);
    EXPECT_TRUE(m_frame->savedViews.empty());
    EXPECT_TRUE(m_frame->savedViewNames.empty());
    // Still the centre of the view chosen before: deleting a view does not move the map.
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 5000);
}

TEST_F(MapFrameCommandTest, CancelledNavigationLeavesTheView) {
    View(1200, 3400, 4);
    WhenNavigationShows([](TKTdlg& shell, TNavigate& frame) {
        // An edit is made first, so the test shows that Cancel drops it, not just that an
        // untouched dialog changes nothing.
        frame.Xedit->setText(QStringLiteral("2000"));
        shell.CancelBut->click();
    });
    m_frame->DoCommand(8603, 0);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 1200);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 4);
}

} // namespace
