// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/npWait.h"

#include "platform/KeyState.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Drives the progress routines through their shared state: a test starts a window, feeds it steps,
// parts and percentages, then reads the labels, bar tags and flags of whatever ProgressWindow()
// returns. Escape comes from simulated key state or from key events sent to a widget. Window and
// key state outlive a single test, so the fixture releases the keys before and after it and closes
// windows left open. The last two tests look at drawing instead: pixels of a strip fed by
// ProgressBarPosition, and paints of the window's logo.
class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        platform::ReleaseAllKeys();
    }
    void TearDown() override {
        platform::ReleaseAllKeys();
        // One ProgressClose call frees one window, the passive wait first, so with both open the
        // loop runs twice. A window left behind would carry its abort flag into the next test.
        while (ProgressWindow() || PassiveWaitWindow())
            ProgressClose();
    }
};

// Needs an open progress window, as the pointer is used unchecked.
std::string SubtitleText() {
    return ProgressWindow()->Subtitle->text().toStdString();
}

} // namespace

TEST_F(ProgressWindowTest, EveryRoutineAnswersTrueWithoutAWindow) {
    ASSERT_EQ(ProgressWindow(), nullptr);
    // Escape is held during the calls below, so their true answers also show that without a window
    // the key aborts nothing.
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_TRUE(ProgressTitle("x"));
    EXPECT_TRUE(ProgressStage("x"));
    EXPECT_TRUE(ProgressPercent(50));
    EXPECT_TRUE(ProgressFraction(1, 0));
    EXPECT_TRUE(ProgressPoll());
    EXPECT_TRUE(ProgressSetStage(1, 2));
    EXPECT_TRUE(ProgressSetParts(2));
    EXPECT_TRUE(ProgressSetPart(1));
    EXPECT_TRUE(ProgressHide());
    EXPECT_TRUE(ProgressShow());
    ProgressClose();
    // ProgressClose and this call have no answer to check; what counts is that they cope without a
    // window and create none.
    ProgressBarPosition(50);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ProgressWindowTest, OverallAndStepBarsFollowStepsAndParts) {
    struct Row {
        const char* label;
        int steps, step, parts, part;
        double percentage;
        // The overall bar is 100 / steps x (step + (part + percentage / 100) / parts), rounded to
        // the nearest whole number; the step bar shows the capped percentage alone.
        int overall, stepBar;
    };
    const Row rows[] = {
        {"one step, half done", 1, 0, 1, 0, 50, 50, 50},
        {"second of four steps", 4, 1, 1, 0, 50, 38, 50},        // 25 x 1.5 = 37.5
        {"two parts, second part half", 4, 1, 2, 1, 50, 44, 50}, // 25 x (1 + 1.5 / 2) = 43.75
        {"capped at 100", 2, 0, 1, 0, 150, 50, 100},
        {"last step done", 3, 2, 1, 0, 100, 100, 100},
        {"no steps counts as one", 0, 0, 1, 0, 30, 30, 30},
    };
    for (const Row& row : rows) {
        ProgressStart(nullptr, "Work", row.steps);
        ProgressSetStage(row.step, row.steps);
        ProgressSetParts(row.parts);
        ProgressSetPart(row.part);
        EXPECT_TRUE(ProgressPercent(row.percentage)) << row.label;
        EXPECT_EQ(ProgressWindow()->Progress1->tag, row.overall) << row.label;
        EXPECT_EQ(ProgressWindow()->subProgress1->tag, row.stepBar) << row.label;
        // The window stores the percentage after the cap and before rounding: 150 is kept as 100.
        EXPECT_DOUBLE_EQ(ProgressWindow()->percent, std::min(row.percentage, 100.0)) << row.label;
        // A fresh window for the next row keeps this row's step and part from leaking into it.
        ProgressClose();
    }
}

TEST_F(ProgressWindowTest, FractionAndTitle) {
    ProgressStart(nullptr, "Work", 2);
    EXPECT_EQ(ProgressWindow()->Title->text().toStdString(), "Work");
    EXPECT_EQ(ProgressWindow()->AbortButton->text().toStdString(), "Abort");
    EXPECT_EQ(ProgressWindow()->windowTitle().toStdString(), "Processing...");
    EXPECT_TRUE(ProgressFraction(1, 4));
    EXPECT_EQ(ProgressWindow()->subProgress1->tag, 25);
    EXPECT_TRUE(ProgressFraction(3, 0)); // a total of 0 counts as 1: 300 per cent, capped
    EXPECT_EQ(ProgressWindow()->subProgress1->tag, 100);

    // The stage text is set first, so the empty subtitle further down proves that ProgressTitle
    // cleared it.
    ProgressStage("Reading");
    EXPECT_TRUE(ProgressTitle("Writing"));
    // ProgressTitle moved from step 0 to step 1.
    EXPECT_EQ(ProgressWindow()->step, 1);
    EXPECT_EQ(ProgressWindow()->Title->text().toStdString(), "Writing");
    EXPECT_TRUE(SubtitleText().empty());
    // Nothing done yet in step 1 of two gives 50 x (1 + 0) = 50 on the overall bar.
    ProgressPercent(0);
    EXPECT_EQ(ProgressWindow()->Progress1->tag, 50);
}

TEST_F(ProgressWindowTest, StagesOfAStepWithPartsArePrefixed) {
    ProgressStart(nullptr, "Work", 1);
    ProgressStage("Plain");
    EXPECT_EQ(SubtitleText(), "Plain ...");
    ProgressSetParts(3);
    ProgressSetPart(1);
    // Part index 1 is shown as 2. The first stage of a part gets the bare number and the following
    // ones add a letter.
    const char* const expected[] = {"2: Read ...", "2a: Read ...", "2b: Read ..."};
    for (const char* text : expected) {
        ProgressStage("Read");
        EXPECT_EQ(SubtitleText(), text);
    }
    // A new part starts the lettering afresh: index 2 shows "3:" with no letter.
    ProgressSetPart(2);
    ProgressStage("Write");
    EXPECT_EQ(SubtitleText(), "3: Write ...");
}

TEST_F(ProgressWindowTest, AbortStaysSetUntilTheWindowIsFreed) {
    ProgressStart(nullptr, "Work", 2);
    // click() emits its signal at once, so no event loop is needed before the checks.
    ProgressWindow()->AbortButton->click();
    EXPECT_EQ(ProgressWindow()->Title->text().toStdString(), "Closing process...");
    EXPECT_FALSE(ProgressWindow()->AbortButton->isVisibleTo(ProgressWindow()));
    EXPECT_FALSE(ProgressPercent(10));
    EXPECT_FALSE(ProgressStage("More"));
    EXPECT_FALSE(ProgressPoll());
    EXPECT_FALSE(ProgressTitle("Next"));

    // A later start in the same window keeps the flag, so later steps of a script stop too.
    EXPECT_FALSE(ProgressStart(nullptr, "Next job", 1));
    EXPECT_FALSE(ProgressPercent(10));

    // Freeing the window is what ends the abort; the start after it gets a new window with the
    // flag clear.
    ProgressClose();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(ProgressStart(nullptr, "Fresh", 1));
    EXPECT_TRUE(ProgressPercent(10));
}

// The press that closed a menu before the work began is no abort of it; a key still held is.
TEST_F(ProgressWindowTest, AnEscapePressedBeforeTheStartIsNoAbort) {
    platform::SetKeyDown(platform::KeyEscape, true);
    platform::SetKeyDown(platform::KeyEscape, false);
    // The key is up again by now, and the earlier press must count neither here nor in the first
    // percentage.
    EXPECT_TRUE(ProgressStart(nullptr, "Work", 1));
    EXPECT_TRUE(ProgressPercent(50));
    ProgressClose();

    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(ProgressStart(nullptr, "Work", 1));
}

TEST_F(ProgressWindowTest, EscapeIsSeenByPercentAndPollButNotByStage) {
    ProgressStart(nullptr, "Work", 1);
    platform::SetKeyDown(platform::KeyEscape, true);
    // ProgressStage answers from the abort flag without looking at the key, so a held Escape does
    // not stop it yet.
    EXPECT_TRUE(ProgressStage("Reading"));
    EXPECT_FALSE(ProgressPercent(20));
    platform::ReleaseAllKeys();
    // The key is up again, but the percentage call before has set the abort flag, and that is what
    // the stage reports.
    EXPECT_FALSE(ProgressStage("Still"));
    ProgressClose();

    ProgressStart(nullptr, "Work", 1);
    EXPECT_TRUE(ProgressPoll());
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(ProgressPoll());
    platform::ReleaseAllKeys();
    EXPECT_FALSE(ProgressPercent(30));
    // Escape keeps the texts as they were.
    EXPECT_EQ(ProgressWindow()->Title->text().toStdString(), "Work");
}

// The user's key goes to whatever window has the focus; the progress loop still sees it, even
// when the key was let go again before the next poll.
TEST_F(ProgressWindowTest, EscapeTypedIntoAnyWidgetEndsAPollingLoop) {
    ProgressStart(nullptr, "Work", 1);
    EXPECT_TRUE(ProgressPoll());
    // This button has no tie to the progress window, so the key cannot reach the window as its own
    // event.
    QPushButton elsewhere("elsewhere");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers before it returns, so press and release are both over when the poll runs.
    QCoreApplication::sendEvent(&elsewhere, &press);
    QCoreApplication::sendEvent(&elsewhere, &release);
    EXPECT_FALSE(ProgressPoll());
}

TEST_F(ProgressWindowTest, NoStepsHidesTheStepBarAndTexts) {
    ProgressStartEx(nullptr, "Work", 0, true, true);
    TpWait& wait = *ProgressWindow();
    // isVisibleTo ignores whether the window itself is on screen, so false means that the part was
    // hidden within it.
    EXPECT_FALSE(wait.subProgress1->isVisibleTo(&wait));
    EXPECT_FALSE(wait.Subtitle->isVisibleTo(&wait));
    EXPECT_FALSE(wait.BugLabel->isVisibleTo(&wait));
    EXPECT_FALSE(wait.AbortButton->isVisibleTo(&wait));
    EXPECT_FALSE(wait.indicator->isVisibleTo(&wait));
    EXPECT_FALSE(wait.SubProgress->isVisibleTo(&wait));
}

TEST_F(ProgressWindowTest, NegativeStepCountKeepsTheOwner) {
    QWidget owner;
    // The sign is a switch: -3 means three steps with the owner as parent, while 3 means three
    // steps and no parent.
    ProgressStart(&owner, "Work", -3);
    EXPECT_EQ(ProgressWindow()->steps, 3);
    EXPECT_EQ(ProgressWindow()->parentWidget(), &owner);
    // Qt deletes children with their parent, so the owned window is closed while the owner still
    // lives.
    ProgressClose();
    ProgressStart(&owner, "Work", 3);
    EXPECT_EQ(ProgressWindow()->parentWidget(), nullptr);
}

TEST_F(ProgressWindowTest, CloseFreesThePassiveWaitFirst) {
    ProgressStart(nullptr, "Work", 1);
    PassiveWaitStart("Loading");
    ASSERT_NE(PassiveWaitWindow(), nullptr);
    EXPECT_EQ(PassiveWaitWindow()->Panel1->text().toStdString(), "Loading...");
    ProgressClose();
    EXPECT_EQ(PassiveWaitWindow(), nullptr);
    EXPECT_NE(ProgressWindow(), nullptr);
    ProgressClose();
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ProgressWindowTest, StripDrawsEveryThreePercentInItsRightHalf) {
    TmyProgressBar strip;
    strip.resize(200, 16);
    QWidget companion;
    companion.show();
    strip.SetCompanion(&companion);
    // Makes this strip the target of the global ProgressBarPosition calls below.
    SetMyProgressBar(&strip);
    strip.Start("Drawing");
    EXPECT_FALSE(companion.isVisible());
    ProgressBarPosition(1.2); // 1 / 3 == 0 / 3: nothing drawn
    EXPECT_EQ(strip.LastPosition(), 0);
    const QImage started = strip.grab().toImage();
    EXPECT_EQ(started.pixelColor(120, 8), QColor(Qt::black)); // the right half starts black
    EXPECT_NE(started.pixelColor(50, 8), QColor(Qt::black));
    // 50 / 3 = 16 differs from 0 / 3, so this position is drawn.
    ProgressBarPosition(50);
    EXPECT_EQ(strip.LastPosition(), 50);
    // b = round((100 - 2 + 24) x 0.5) - 24 = 37: the runner stands at x = 137, y = 2; its body
    // line starts 15 pixels in and 3 down.
    const QImage picture = strip.grab().toImage();
    // The same pixel is compared before and after: x = 137 + 15 = 152, y = 2 + 3 = 5. Not being
    // white at the start shows that the runner put the white there.
    EXPECT_NE(started.pixelColor(152, 5), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(152, 5), QColor(Qt::white));
    strip.Finish();
    EXPECT_TRUE(companion.isVisible());
    // The strip is a local object, so the global pointer has to be reset before it goes out of
    // scope.
    SetMyProgressBar(nullptr);
}

namespace {

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base class answers false, which lets the paint go on to the widget; true would
        // swallow it.
        return QObject::eventFilter(watched, event);
    }
};

// Lets the window system deliver the paints asked for, up to a second.
void DeliverPaints(const PaintCounter& counter, int before) {
    for (int tries = 0; tries < 100 && counter.paints == before; ++tries) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace

// The polls of a long loop ask for far more frames of the logo than are painted: the logo still
// moves on after every paint, and after being hidden in the middle of a request.
TEST_F(ProgressWindowTest, TheLogoIsRepaintedAfterEveryRoundOfPolls) {
    ProgressStart(nullptr, "Work", 1);
    TpWait& wait = *ProgressWindow();
    QWidget* logo = wait.logo->logoBox;
    ASSERT_TRUE(logo->isVisible());
    PaintCounter counter;
    // The counter is destroyed before the fixture closes the window; Qt drops a destroyed filter
    // by itself.
    logo->installEventFilter(&counter);
    DeliverPaints(counter, -1);
    for (int round = 0; round < 3; ++round) {
        // Both counts are taken before the polls: the frame must advance once per poll, while the
        // paints need only grow. Repeating the round would expose a repaint request that stays
        // marked as pending after the first paint.
        const int before = counter.paints;
        const int frame = wait.logo->FrameCounter();
        for (int poll = 0; poll < 1000; ++poll)
            EXPECT_TRUE(ProgressPoll());
        EXPECT_EQ(wait.logo->FrameCounter(), frame + 1000);
        DeliverPaints(counter, before);
        EXPECT_GT(counter.paints, before) << "round " << round;
    }

    // Leaves a repaint request open when the logo is hidden, and the poll after that asks again
    // while it cannot be painted.
    EXPECT_TRUE(ProgressPoll());
    wait.logo->hide();
    EXPECT_TRUE(ProgressPoll());
    wait.logo->show();
    DeliverPaints(counter, counter.paints);
    // Counted after the paint caused by showing the logo, so the growth checked below has to come
    // from the new poll.
    const int before = counter.paints;
    EXPECT_TRUE(ProgressPoll());
    DeliverPaints(counter, before);
    EXPECT_GT(counter.paints, before);
}
