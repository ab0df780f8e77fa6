// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nKTdlg.h"

#include "base/nCursors.h"
#include "base/nUtils.h"
#include "platform/WindowMessages.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdlib>
#include <vector>

namespace {

// Sets the global scaling factor for its own lifetime and puts the old value back afterwards.
// Instances nest: a test's local 1.5 ends before the fixture's 1.0, so each restores what it
// found. Create it before the dialog, because the factor is meant to hold from construction on.
class ScalingFactor {
public:
    explicit ScalingFactor(double factor) : m_saved(ScreenScalingFactor) { ScreenScalingFactor = factor; }
    ~ScalingFactor() { ScreenScalingFactor = m_saved; }

private:
    double m_saved;
};

class DialogShell : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is created.
    void SetUp() override { testsupport::QtTestApp(); }
    // The main form handle is global. Clearing it keeps a later test's dialog from sending its
    // opening command to a window that no longer exists.
    void TearDown() override { SetMainFormWindow(0); }
    ScalingFactor m_factor{1.0};
};

// The owner is the Qt parent and deletes the frame, so tests must not delete it themselves.
QWidget* MakeFrame(QWidget* owner, int width, int height) {
    auto* frame = new QWidget(owner);
    frame->resize(width, height);
    return frame;
}

// sendEvent delivers at once, so the event can live on the stack and the handlers have finished
// when this returns.
void PressEscape(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST_F(DialogShell, PlaceFrameSizesTheDialogRoundTheFrame) {
    TKTdlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Dialog");
    EXPECT_EQ(dialog.OKBut->text().toStdString(), "OK");
    EXPECT_EQ(dialog.CancelBut->text().toStdString(), "Cancel");
    EXPECT_FALSE(dialog.rightBut->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.FrameColour, platform::RgbColour(0, 0, 255));

    QWidget* frame = MakeFrame(&dialog, 300, 200);
    dialog.PlaceFrame(frame);
    // Width is 300 + 4. Height is 200 for the frame, 31 for the button row and 4 more, which makes
    // 235.
    EXPECT_EQ(dialog.size(), QSize(304, 235));
    EXPECT_EQ(dialog.FittedWidth, 304);
    // The fitted height includes the caption, while the dialog's size() leaves it out.
    EXPECT_EQ(dialog.FittedHeight, 235 + SystemCaptionHeight);
    EXPECT_EQ(dialog.HostedFrame, frame);
    // Placing moves the frame from the dialog into the container, and Qt hides a widget whose
    // parent changes, so its visibility is checked as well.
    EXPECT_EQ(frame->parentWidget(), static_cast<QWidget*>(dialog.Container));
    EXPECT_TRUE(frame->isVisibleTo(&dialog));
    // The button row keeps to the bottom right; the container takes the rest.
    EXPECT_EQ(dialog.OKBut->geometry(), QRect(304 - 75, 235 - 28, 73, 25));
    // The container is 3 pixels taller than the 200 of the frame, since it takes all the height
    // but 32.
    EXPECT_EQ(dialog.Container->size(), QSize(300, 203));

    // Placing again after the frame changed its size does not scale it twice.
    frame->resize(200, 100);
    // The size set by hand counts as final: 200 + 4 by 100 + 35, at a factor of 1.
    dialog.RefitFrame();
    EXPECT_EQ(dialog.size(), QSize(204, 135));
}

TEST_F(DialogShell, PlaceFrameScalesByTheFactor) {
    ScalingFactor factor(1.5);
    TKTdlg dialog;
    dialog.PlaceFrame(MakeFrame(&dialog, 200, 100));
    // The frame becomes 300 x 150; the button row 31 x 1.5 = 46.5, rounded to 47.
    EXPECT_EQ(dialog.size(), QSize(304, 47 + 150 + 4));
}

TEST_F(DialogShell, ScaledDialogKeepsItsControlsInside) {
    ScalingFactor factor(1.5);
    TKTdlg dialog;
    // No frame has been placed yet, so this is the size the constructor gives.
    EXPECT_EQ(dialog.size(), QSize(473, 300));
    dialog.SetSizeable(true);
    QWidget* frame = MakeFrame(&dialog, 200, 100);
    dialog.PlaceFrame(frame);
    dialog.show();
    // The container and the stretched frame stay inside the dialog, above the buttons.
    EXPECT_LE(dialog.Container->geometry().right(), dialog.width());
    EXPECT_LT(dialog.Container->geometry().bottom(), dialog.OKBut->y());
    EXPECT_EQ(frame->size(), dialog.Container->size());
    // A sizeable dialog stretches the frame to fill the container, so the scaled 300 x 150 is met
    // only nearly. The height gets more slack because the container is a few pixels taller than
    // the fitted frame.
    EXPECT_LE(std::abs(frame->width() - 300), 2);
    EXPECT_LE(std::abs(frame->height() - 150), 4);
}

TEST_F(DialogShell, RefitWithoutAFrameDoesNothing) {
    TKTdlg dialog;
    const QSize before = dialog.size();
    dialog.RefitFrame();
    EXPECT_EQ(dialog.size(), before);
    EXPECT_EQ(dialog.FittedWidth, 0);
}

// With a handler set, a click on OK closes the dialog only if the handler sets a modal result. The
// first click leaves mrNone and the dialog stays open; the second sets mrOk and closes it.
TEST_F(DialogShell, OkHandlerDecidesWhetherTheDialogCloses) {
    TKTdlg dialog;
    dialog.PlaceFrame(MakeFrame(&dialog, 100, 50));
    bool accept = false;
    int calls = 0;
    QObject* sender = nullptr;
    dialog.OnOK = [&](QObject* from) {
        ++calls;
        sender = from;
        if (accept)
            dialog.SetModalResult(mrOk);
    };
    dialog.show();
    dialog.OKBut->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, dialog.OKBut);
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    EXPECT_TRUE(dialog.isVisible());

    accept = true;
    dialog.OKBut->click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogShell, OkWithoutHandlerClosesWithOk) {
    TKTdlg dialog;
    dialog.show();
    dialog.OKBut->click();
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
}

// Unlike OnOK, the cancel handler has no veto: its mrNone is overruled and the result is still
// mrCancel.
TEST_F(DialogShell, EscapeRunsTheCancelPath) {
    TKTdlg dialog;
    int cancels = 0;
    dialog.OnCancel = [&](TKTdlg& shell) {
        EXPECT_EQ(&shell, &dialog);
        ++cancels;
        shell.SetModalResult(mrNone); // cannot keep the dialog open
    };
    dialog.show();
    PressEscape(&dialog);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}

// OnRight runs on both clicks, but closing depends on the modal result attached to the button.
// Without one the dialog stays open; with mrAbort it closes after the handler has run.
TEST_F(DialogShell, RightButtonClosesOnlyWithAModalResult) {
    TKTdlg dialog;
    int calls = 0;
    dialog.OnRight = [&](QObject* from) {
        EXPECT_EQ(from, dialog.rightBut);
        ++calls;
    };
    // The right button starts hidden, so it has to be shown explicitly.
    dialog.rightBut->show();
    dialog.show();
    dialog.rightBut->click();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dialog.isVisible());
    TKTdlg::SetButtonModalResult(dialog.rightBut, mrAbort);
    dialog.rightBut->click();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(dialog.result(), mrAbort);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogShell, SizeableDialogKeepsTheFrameFillingTheContainer) {
    TKTdlg dialog;
    QWidget* frame = MakeFrame(&dialog, 200, 100);
    dialog.PlaceFrame(frame);
    dialog.SetSizeable(true);
    dialog.show();
    dialog.resize(400, 300);
    EXPECT_EQ(frame->geometry(), QRect(0, 0, dialog.Container->width(), dialog.Container->height()));
    // The margins stay those of the fitted dialog: 400 - 4 = 396 and 300 - 32 = 268.
    EXPECT_EQ(dialog.Container->size(), QSize(396, 268));

    // Turning sizing off fixes the size the dialog has at that moment, 400 x 300, not the fitted
    // 204 x 135.
    dialog.SetSizeable(false);
    dialog.resize(500, 400); // a dialog border cannot be resized
    EXPECT_EQ(dialog.size(), QSize(400, 300));
}

TEST_F(DialogShell, MoveHandlerRunsWhenTheDialogMoves) {
    TKTdlg dialog;
    int moves = 0;
    dialog.OnMove = [&](TKTdlg&) { ++moves; };
    dialog.show();
    // Showing the dialog may already report moves, so only the increase after this point counts.
    const int before = moves;
    dialog.move(dialog.x() + 30, dialog.y() + 20);
    QApplication::processEvents();
    EXPECT_GT(moves, before);
}

TEST_F(DialogShell, OpeningCommandGoesToTheMainFormOnlyWhenThereIsOne) {
    // Registered messages and windows live in the runtime folder: this test's own.
    testsupport::TempFolder runtime;
    testsupport::ScopedEnvironment environment;
    // The variable must be set before messages are registered and the window is created, as both
    // use the folder. The window is declared last and so is destroyed first, while folder and
    // variable still stand.
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    RegisterCommandMessages();
    std::vector<std::pair<platform::MessageParam, platform::MessageLong>> received;
    platform::MessageWindow mainForm("",
                                     [&](uint32_t message, platform::MessageParam wParam,
                                         platform::MessageLong lParam) -> platform::MessageLong {
                                         // Other messages may reach the window too, and they must
                                         // not affect the count.
                                         if (message == InternalCommandMessage)
                                             received.emplace_back(wParam, lParam);
                                         return 0;
                                     });

    // With handle 0, as before a main form exists, building a dialog must send nothing.
    SetMainFormWindow(0);
    { TKTdlg startUpDialog; }
    EXPECT_TRUE(received.empty());

    SetMainFormWindow(mainForm.Handle());
    { TKTdlg dialog; }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, static_cast<platform::MessageParam>(DialogOpeningCommand));
    EXPECT_EQ(received[0].second, 0);
}

// The key goes to the OK button, not to the dialog, so this passes only if Ctrl+Alt+S is passed on
// to the shell.
TEST_F(DialogShell, GrabKeysReachTheShellFromItsButtons) {
    testsupport::TempFolder cache;
    testsupport::ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", cache.path());
    TKTdlg dialog;
    dialog.PlaceFrame(MakeFrame(&dialog, 120, 80));
    dialog.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(dialog.OKBut, &press);
    const QImage grabbed(QString::fromStdString(GrabFilePath()), "BMP");
    // A missing or unreadable file gives a null image of size 0 x 0, so this check also proves
    // that the grab was written.
    EXPECT_EQ(grabbed.size(), dialog.size());
    EXPECT_TRUE(dialog.isVisible());
}
