// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nStep.h"
#include "surface/nVecImport1.h"

#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A wizard that moves on at each "Next step >>>" and finishes on the preview step.
class TthreeStepWizard : public Tstep {
public:
    // The three pages differ in size, so the container's size tells which page it was fitted to,
    // and only the second is sizeable. Next is switched on for all of them because click() on a
    // disabled button does nothing.
    explicit TthreeStepWizard(const std::string& help = {}) : Tstep(nullptr, help) {
        AddPage(Frame(200, 100), false, "Source");
        AddPage(Frame(260, 120), true, "Target");
        AddPage(Frame(220, 90), false, "Options");
        for (int page = 1; page <= 3; ++page)
            SetNextEnabled(page, true);
        // The preview step shows the file name without its folder: "Preview roads.dra".
        TargetName = "/maps/out/roads.dra";
    }
    int nextCalls = 0;

protected:
    // Steps 1 to 3 move on by one. Step 4, one past the page count, is the preview, and there Next
    // closes the dialog with mrOk. Both paths are counted, so a full run from step 1 makes four
    // calls.
    void NextStep() override {
        ++nextCalls;
        if (CurrentStep() > PageCount())
            CloseWith(mrOk);
        else
            ShowStep(CurrentStep() + 1);
    }

private:
    static QWidget* Frame(int width, int height) {
        auto* frame = new QWidget;
        frame->resize(width, height);
        return frame;
    }
};

class StepWizard : public testsupport::DialogTest {};

// Gives a std::string, so that expectations compare with plain literals and a failure prints
// readable text. The label must not be null.
std::string Text(const QLabel* label) {
    return label->text().toStdString();
}
std::string Text(const QPushButton* button) {
    return button->text().toStdString();
}

TEST_F(StepWizard, NumbersItsStepsAndEndsWithFinishAndThePreview) {
    TthreeStepWizard wizard;
    wizard.show();
    wizard.ShowStep(1);
    EXPECT_EQ(Text(wizard.StepLabel), "Step 1 of 3: Source");
    EXPECT_EQ(Text(wizard.NextButton), "Next step >>>");
    // No step comes before the first, so Prev is off here; by step 3 it is on.
    EXPECT_FALSE(wizard.PrevButton->isEnabled());
    EXPECT_TRUE(wizard.NextButton->font().bold());
    wizard.ShowStep(3);
    EXPECT_EQ(Text(wizard.StepLabel), "Step 3 of 3: Options");
    EXPECT_EQ(Text(wizard.NextButton), "Finish");
    EXPECT_TRUE(wizard.PrevButton->isEnabled());
    EXPECT_TRUE(wizard.Page(3).frame->isVisible());
    EXPECT_FALSE(wizard.PreviewArea->isVisible());
    // ShowStep takes one number more than PageCount(): with three pages, step 4 is the preview.
    wizard.ShowStep(4);
    EXPECT_EQ(Text(wizard.StepLabel), "Preview roads.dra");
    EXPECT_EQ(Text(wizard.NextButton), "Confirm save");
    EXPECT_TRUE(wizard.PreviewArea->isVisible());
    EXPECT_FALSE(wizard.Page(3).frame->isVisible());
    wizard.PrevButton->click();
    EXPECT_EQ(wizard.CurrentStep(), 3);
}

// The page inserted after page 1 becomes number 2 and the old page 2 becomes 3. The current step
// goes from 2 to 3 with it, so the user stays on the same page.
TEST_F(StepWizard, InsertedPageMovesTheLaterPagesUp) {
    TthreeStepWizard wizard;
    wizard.show();
    wizard.ShowStep(2);
    EXPECT_EQ(wizard.InsertPage(1, new QWidget, "Projection", false), 2);
    EXPECT_EQ(wizard.PageCount(), 4);
    EXPECT_EQ(wizard.Page(2).caption, "Projection");
    EXPECT_FALSE(wizard.Page(2).nextEnabled) << "a new page waits for its answers";
    EXPECT_EQ(wizard.Page(3).caption, "Target");
    EXPECT_EQ(wizard.CurrentStep(), 3) << "the page showing keeps showing";
    wizard.ShowStep(2);
    EXPECT_EQ(Text(wizard.StepLabel), "Step 2 of 4: Projection");
    EXPECT_FALSE(wizard.NextButton->isEnabled());
}

TEST_F(StepWizard, RunGoesThroughEveryStepToConfirmSave) {
    TthreeStepWizard wizard;
    // Run() is modal and returns only once the dialog is closed, so the clicks are arranged
    // beforehand. They lead from 1 to 2, 2 to 3, 3 to the preview, and the fourth confirms.
    testsupport::WhenModalShows([&wizard](QWidget*) {
        for (int click = 0; click < 4; ++click)
            wizard.NextButton->click();
    });
    EXPECT_EQ(wizard.Run(), mrOk);
    EXPECT_EQ(wizard.nextCalls, 4);
    EXPECT_TRUE(platform::RecordedMessages().empty()) << "finishing asks nothing";
}

TEST_F(StepWizard, FramesTakeTheirSizePlusTwoAndASizeablePageKeepsTheUsersSize) {
    TthreeStepWizard wizard;
    wizard.show();
    wizard.ShowStep(1);
    // Pending layout and resize events are delivered first, so that the sizes read next are
    // settled.
    QApplication::processEvents();
    // The frame is 200 x 100 and gets a margin of one pixel on each side.
    EXPECT_EQ(wizard.Container->size(), QSize(202, 102));
    EXPECT_EQ(wizard.Page(1).frame->pos(), QPoint(1, 1));
    wizard.ShowStep(2);
    QApplication::processEvents();
    EXPECT_EQ(wizard.Container->size(), QSize(262, 122));
    // The container takes up all the growth of the window: 262 + 140 = 402 and 122 + 60 = 182.
    wizard.resize(wizard.width() + 140, wizard.height() + 60);
    QApplication::processEvents();
    const QSize given = wizard.Container->size();
    EXPECT_EQ(given, QSize(402, 182));
    wizard.NextButton->click();
    QApplication::processEvents();
    // Page 3 is not sizeable, so it returns to its own 220 x 90 plus two, although the user had
    // enlarged the window.
    EXPECT_EQ(wizard.Container->size(), QSize(222, 92));
    // Back from 3 to 1, then forward to 2: the size given by the user has to survive visits to the
    // fixed pages on both sides.
    wizard.PrevButton->click();
    wizard.PrevButton->click();
    wizard.NextButton->click();
    QApplication::processEvents();
    EXPECT_EQ(wizard.CurrentStep(), 2);
    EXPECT_EQ(wizard.Container->size(), given);
}

TEST_F(StepWizard, ClosingAsksAbandonOperationOnlyOnTheLastStepWithNextEnabled) {
    TthreeStepWizard wizard;
    wizard.show();
    wizard.ShowStep(2);
    wizard.close();
    EXPECT_FALSE(wizard.isVisible()) << "an earlier page closes at once";
    EXPECT_TRUE(platform::RecordedMessages().empty());

    // close() has only hidden the wizard, so the same object is shown again. The message record is
    // not cleared in between, which is why the expected counts run 0, 1, 1, 2.
    wizard.show();
    wizard.ShowStep(3);
    // The answer must be set before close(), because the question is asked and answered inside
    // that call.
    platform::SetNextMessageAnswer(platform::AnswerNo);
    wizard.close();
    EXPECT_TRUE(wizard.isVisible()) << "No keeps the wizard open";
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const auto& box = platform::RecordedMessages().front().request;
    EXPECT_EQ(box.text, "Abandon operation");
    EXPECT_EQ(box.caption, "Kartolo");
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
    EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);

    wizard.SetNextEnabled(3, false);
    wizard.close();
    EXPECT_FALSE(wizard.isVisible()) << "with Next disabled nothing is left to abandon";
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);

    wizard.show();
    wizard.ShowStep(4);
    // The question depends on Next being enabled, so the button is switched on by hand for the
    // preview step.
    wizard.NextButton->setEnabled(true);
    // No answer is set this time, and the question counts as answered with Yes.
    wizard.QuitButton->click();
    EXPECT_FALSE(wizard.isVisible()) << "Yes abandons";
    EXPECT_EQ(wizard.result(), mrAbort);
    EXPECT_EQ(platform::RecordedMessages().size(), 2u);
}

TEST_F(StepWizard, HelpTabsShowOnlyWhenTheDocumentIsFound) {
    {
        TthreeStepWizard wizard("missing");
        // The wizard is not shown yet, and isVisible() would be false for its children whatever
        // their state; isHidden() tells whether the tabs themselves were hidden.
        EXPECT_TRUE(wizard.Tabs->isHidden());
        EXPECT_TRUE(wizard.HelpDocument().empty());
    }
    std::filesystem::create_directories(m_folder.file("help"));
    // The document has to exist before the second wizard is made, since the tabs are checked
    // straight after construction.
    m_folder.write("help/convert.lfn", "help pages");
    TthreeStepWizard wizard("convert");
    EXPECT_FALSE(wizard.Tabs->isHidden());
    EXPECT_EQ(wizard.HelpDocument(), m_folder.file("help/convert.lfn"));
    wizard.show();
    wizard.ShowStep(1);
    EXPECT_EQ(wizard.Container->y(), 50);
    wizard.Tabs->setCurrentIndex(1);
    EXPECT_FALSE(wizard.Container->isVisible());
    EXPECT_FALSE(wizard.NextButton->isVisible());
    EXPECT_TRUE(wizard.HelpView->isVisible());
    wizard.Tabs->setCurrentIndex(0);
    EXPECT_TRUE(wizard.NextButton->isVisible());
}

TEST_F(StepWizard, PreviewWindowAndProgress) {
    TthreeStepWizard wizard;
    wizard.show();
    wizard.ShowStep(4);
    const int width = wizard.PreviewBitmap.width();
    const int height = wizard.PreviewBitmap.height();
    ASSERT_GT(width, 1);
    // Both corners are the same point, so no scale can be derived from them. The window is centred
    // on (500, 700) instead, with the left edge half a bitmap to the west and the top edge half a
    // bitmap to the north.
    wizard.StartPreview(500, 700, 500, 700);
    EXPECT_EQ(wizard.PreviewScale, 1) << "a preview of no extent uses 1 m per pixel";
    EXPECT_DOUBLE_EQ(wizard.PreviewLeft, 500 - width / 2.0);
    EXPECT_DOUBLE_EQ(wizard.PreviewTop, 700 + height / 2.0);
    // The area needs 2 m per pixel across but only 1 m down; the larger scale wins, so that all of
    // it fits.
    wizard.StartPreview(0, 0, 2.0 * width, height);
    EXPECT_DOUBLE_EQ(wizard.PreviewScale, 2);

    wizard.BeginBusy();
    EXPECT_FALSE(wizard.NextButton->isVisible());
    EXPECT_EQ(Text(wizard.EscapeLabel), "Determining bounding box...");
    wizard.SetProgressOf(1, 4);
    EXPECT_EQ(wizard.ProgressBar->value(), 25);
    // Fractions are rounded, not cut off: 66.6 shows as 67.
    wizard.SetProgress(66.6);
    EXPECT_EQ(wizard.ProgressBar->value(), 67);
    wizard.EndBusy();
    EXPECT_TRUE(wizard.NextButton->isVisible());
    EXPECT_FALSE(wizard.ProgressBar->isVisible());
}

TEST_F(StepWizard, LooksAsDesignedWithTheSourcePage) {
    Tstep wizard;
    auto* source = new TVecImport1;
    source->SetType(1);
    wizard.AddPage(source, false, "Choose the source file");
    wizard.AddPage(new QWidget, false, "Target");
    wizard.show();
    wizard.ShowStep(1);
    // GoldenMismatch gives an empty text for a match, so comparing with "" makes a failure print
    // what it reported.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&wizard),
                                          std::string(KTX_SURFACE_TEST_DATA) + "/step_wizard.png"),
              "");
}

} // namespace
