// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "base/nFilePick2.h"
#include "layout/nEasyPick.h"
#include "styles/nDlgColour.h"
#include "tests/actions/ActionFixture.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/ModalScript.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using actiontest::ActionTest;
using testsupport::WhenModalShows;

// Runs the actions that open dialogues and checks what they write to the report file. An answer to
// the dialogue is queued first, then Run starts a one-step script, and the queued function acts on
// the dialogue when it shows. Reported reads the step's section of report.ini afterwards. The
// current directory and PreferenceSwitches belong to the whole process and are changed by some
// steps, so SetUp and TearDown put them back.
class DialogueActions : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_current = std::filesystem::current_path();
        PreferenceSwitches = {};
    }
    void TearDown() override {
        std::filesystem::current_path(m_current);
        PreferenceSwitches = {};
        ActionTest::TearDown();
    }
    int Run(const std::string& step) {
        const std::string text = "[script]\ntype=action\nno waiting=yes\nreport file=" + Path("report.ini") +
                                 "\nsteps=1\n[step 1]\n" + step;
        return RunActionScript(Write("dialogue.act", text));
    }
    std::string Reported(const std::string& key) const { return Read(Path("report.ini"), "step 1", key); }
    // Call this before Run, because the dialogue opens and must be answered inside Run. It covers
    // one dialogue, so each cancelled run needs its own call.
    static void CancelNextDialog() {
        WhenModalShows([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    }

private:
    std::filesystem::path m_current;
};

TEST_F(DialogueActions, AChosenFileIsReportedAndACancelledPickerGivesTwo) {
    const std::string maps = Path("maps/");
    Write("maps/roads.dra", "x");
    RememberLocation(kGeneralPickSlot, maps);
    WhenModalShows([](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        // The timer handler is called by hand, so the file list is filled at once and the click
        // below has an item to work on.
        frame->Timer1Timer();
        ASSERT_EQ(frame->FileView->topLevelItemCount(), 1);
        frame->FileViewClick(frame->FileView->topLevelItem(0));
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    ASSERT_EQ(Run("code=1201\nfilter=dra\ndirectory=" + maps + "\n"), kActionDone);
    EXPECT_EQ(Reported("filename"), maps + "roads.dra");
    // The current path comes without a closing slash, while the folder given to the step has one.
    EXPECT_EQ(std::filesystem::current_path().string() + "/", maps) << "the step's folder became current";

    CancelNextDialog();
    EXPECT_EQ(Run("code=1201\nfilter=dra\n"), kActionFailed);
    // The earlier run reported a filename into the same report.ini, so this also shows that no old
    // value is left behind.
    EXPECT_EQ(Reported("filename"), "(missing)") << "a cancelled pick reports nothing";
    CancelNextDialog();
    EXPECT_EQ(Run("code=1211\n"), kActionFailed);
    EXPECT_EQ(Reported("directory"), "(missing)");
}

TEST_F(DialogueActions, OnlyExactlyYesSwitchesToTheDesktopDialogs) {
    // The comparison is case-sensitive. The first row switches the setting on, so the other two
    // also show that a step turns it off again and does not just leave it alone. Every run fails
    // because its dialogue is cancelled, yet the switch is set all the same.
    for (const auto& [value, expected] : {std::pair{"yes", true}, {"Yes", false}, {"", false}}) {
        CancelNextDialog();
        EXPECT_EQ(Run(std::string("code=1210\nuse windows=") + value + "\n"), kActionFailed);
        EXPECT_EQ(PreferenceSwitches.useWindowsFilePicker, expected) << value;
    }
}

TEST_F(DialogueActions, TheColourDialogueReportsItsStartWhenCancelled) {
    CancelNextDialog();
    // Unlike the file pickers, a cancelled colour dialogue counts as done and reports the colour
    // it started with.
    ASSERT_EQ(Run("code=1220\n"), kActionDone);
    EXPECT_EQ(Reported("colour"), "0") << "a missing colour starts at black";
    CancelNextDialog();
    ASSERT_EQ(Run("code=1220\ncolour=255\n"), kActionDone);
    EXPECT_EQ(Reported("colour"), "255");
    WhenModalShows([](QWidget* modal) {
        auto* dialog = dynamic_cast<TColourDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Select colour");
        dialog->SetColour(0x00FF00);
        dialog->OKBut->click();
    });
    ASSERT_EQ(Run("code=1220\ncolour=-5\n"), kActionDone);
    // Colours are reported as decimal numbers, so 0x00FF00 is read back as 65280.
    EXPECT_EQ(Reported("colour"), std::to_string(0x00FF00));
}

TEST_F(DialogueActions, AMessageShowsItsCaptionAndText) {
    // No dialogue answer is queued here, as the message goes to the platform's record of messages,
    // where its parts can be compared.
    ASSERT_EQ(Run("code=1230\ncaption=Survey\nmessage=All sheets done\n"), kActionDone);
    const auto& shown = platform::RecordedMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Survey");
    EXPECT_EQ(shown[0].request.text, "All sheets done");
    EXPECT_EQ(shown[0].request.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(shown[0].request.owner, 0u);
}

TEST_F(DialogueActions, TheEasyPickersReportTheNamedFileOfTheFolder) {
    const std::string frames = Path("frames/");
    Write("frames/coast.fra", "[Frame]\n");
    Write("frames/roads.fra", "[Frame]\n");
    bool deleteOffered = false;
    testsupport::ModalScript pick({[&](QWidget* modal) {
        auto* frame = testsupport::HostedFrameOf<TEasyPick>(modal);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(modal->windowTitle().toStdString(), "Choose");
        deleteOffered = static_cast<TKTdlg*>(modal)->rightBut->isVisibleTo(modal);
        // Row 1 is the second entry, which is roads.fra after coast.fra.
        frame->List->setCurrentRow(1);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    ASSERT_EQ(Run("code=1203\ndirectory=" + frames + "\nextension=fra\nwith delete=yes\n"), kActionDone);
    EXPECT_EQ(Reported("filename"), frames + "roads.fra");
    EXPECT_TRUE(deleteOffered);

    testsupport::ModalScript type({[](QWidget* modal) {
        auto* frame = testsupport::HostedFrameOf<TEasyPick>(modal);
        ASSERT_NE(frame, nullptr);
        // The typed name has neither folder nor extension, and the action adds both. No
        // harbour.fra exists, so code 1204 accepts a name for a file that is not there yet.
        frame->Combo->setEditText("harbour");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    }});
    ASSERT_EQ(Run("code=1204\ndirectory=" + frames + "\nextension=fra\n"), kActionDone);
    EXPECT_EQ(Reported("filename"), frames + "harbour.fra");

    CancelNextDialog();
    EXPECT_EQ(Run("code=1204\ndirectory=" + frames + "\nextension=fra\n"), kActionFailed);
    EXPECT_EQ(Reported("filename"), "(missing)");
    // No answer is queued for this run, so the step has to fail on the missing directory without
    // waiting for a dialogue.
    EXPECT_EQ(Run("code=1203\nextension=fra\n"), kActionFailed) << "the folder is required";
}

} // namespace
