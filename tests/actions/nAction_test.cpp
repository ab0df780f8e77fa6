// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nAction.h"

#include "actions/ActionCatalogue.h"
#include "base/nKTdlg.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"
#include "vectortools/nActParam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using actiontest::ActionTest;

// Checks the script that holds a single action step, kept as an ini file at OneStepScriptPath.
// WriteOneStepScript lays down a fresh step, the SetScriptStep calls add keys to it, and
// RunOneStepScript or the parameter dialogue then works on that same file, so the write has to
// come first. Recorder actions registered in the catalogue note in globals what they read from
// their step, which shows the values from the action's side. Further tests cover the action lists
// per layer kind and commands posted to the main window.
class OneStepScript : public ActionTest {};

// Reads the ini file on disk, so it sees what a later run would see. A key that is absent comes
// back as "none", which the tests use to prove that a key is gone.
std::string StepKey(const std::string& key) {
    std::string value;
    IniText(OneStepScriptPath, "step 1", key, value);
    return value;
}

TEST_F(OneStepScript, WritesTheStepAndWaitsExceptForSurfaceActions) {
    struct Row {
        int32_t code;
        const char* noWaiting;
    };
    for (const Row& row : {Row{7105, "yes"}, Row{3201, "no"}, Row{6999, "no"}, Row{8000, "no"}}) {
        WriteOneStepScript(row.code, "in.dra", "out.dra");
        EXPECT_EQ(OneStepScriptPath, TempFolder() + "script.txt");
        std::string value;
        IniText(OneStepScriptPath, "script", "no waiting", value);
        EXPECT_EQ(value, row.noWaiting) << row.code;
        IniText(OneStepScriptPath, "script", "type", value);
        EXPECT_EQ(value, "action");
        EXPECT_EQ(StepKey("code"), std::to_string(row.code));
        EXPECT_EQ(StepKey("source"), "in.dra");
        EXPECT_EQ(StepKey("target"), "out.dra");
    }
}

TEST_F(OneStepScript, AStepKeepsNoKeyOfTheRunBefore) {
    WriteOneStepScript(3406, "a.dra", "b.dra");
    SetScriptStepReal("x", 12.5);
    SetScriptStepInteger("count", 3);
    SetScriptStepText("name", "roads");
    // Reals are stored as text with six decimals, so an action that compares the text must expect
    // "12.500000" and not "12.5".
    EXPECT_EQ(StepKey("x"), "12.500000");
    EXPECT_EQ(StepKey("count"), "3");
    WriteOneStepScript(3201, "a.dra", "b.dra");
    EXPECT_EQ(StepKey("x"), "none");
    EXPECT_EQ(StepKey("count"), "none");
    EXPECT_EQ(StepKey("name"), "none");
}

// The step's action sees the keys the caller added, and its result comes back unchanged.
int StepSeen = 0;
std::string FactorSeen;
int RecordStep(TactionStep& step) {
    ++StepSeen;
    FactorSeen = step.Text("factor");
    // The outcome depends on the text received, so the test can steer the action to success or
    // failure through the factor alone.
    return FactorSeen == "2.000000" ? kActionDone : kActionFailed;
}
constexpr TactionEntry kRecorder[] = {{.code = 3405, .title = "Stretch", .run = RecordStep}};

TEST_F(OneStepScript, RunsTheStepAndPassesItsResultOn) {
    Register(kRecorder);
    const std::string source = Write("in.dra", "x");
    // The counter is a global that outlives a single run of the test, so it starts from zero here.
    StepSeen = 0;
    WriteOneStepScript(3405, source, Path("out.dra"));
    SetScriptStepReal("factor", 2);
    EXPECT_EQ(RunOneStepScript(), 1);
    EXPECT_EQ(FactorSeen, "2.000000");
    WriteOneStepScript(3405, source, Path("out.dra"));
    SetScriptStepReal("factor", 3);
    // Factor 3 arrives as "3.000000", which the recorder rejects. The 2 is its failure result
    // passed through, and the count of two below shows that the action did run both times.
    EXPECT_EQ(RunOneStepScript(), 2);
    EXPECT_EQ(StepSeen, 2);
}

TEST_F(OneStepScript, ListsTheCatalogueActionsOfALayerKind) {
    const std::string codes = CatalogueIniPath();
    Write("config/codes.ini", "[Titles]\r\n3201=Set style\r\n3406=Shift\r\n4101=Convert\r\n"
                              "[vector]\r\n3201=Set style\r\n3406=Shift\r\n[mono bitmap]\r\n4101=Convert\r\n"
                              "[live]\r\n3406=Shift\r\n");
    using List = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(FillActionList(1, 0), (List{{3201, "Set style"}, {3406, "Shift"}}));
    EXPECT_EQ(FillActionList(4, 1), (List{{4101, "Convert"}}));
    EXPECT_TRUE(FillActionList(4, 2).empty());
    EXPECT_TRUE(FillActionList(7, 1).empty());
    EXPECT_EQ(ActionTitle(9999), "none");

    // The live list is cached on first use and read from the cache afterwards.
    EXPECT_EQ(FillActionList(-1, 0), (List{{3406, "Shift"}}));
    EXPECT_TRUE(std::filesystem::exists(ConfigFolder + "liveaction.txt"));
    IniWriteText(codes, "live", "3201", "Set style");
    EXPECT_EQ(FillActionList(-1, 0), (List{{3406, "Shift"}}));
    // With the cache file gone the list is built again from the catalogue, and the entry added to
    // the ini section meanwhile shows up last.
    std::filesystem::remove(ConfigFolder + "liveaction.txt");
    EXPECT_EQ(FillActionList(-1, 0), (List{{3406, "Shift"}, {3201, "Set style"}}));
}

} // namespace

namespace {

std::string LongSeen;
int RecordLongText(TactionStep& step) {
    LongSeen = step.Text("note");
    return LongSeen == "none" ? kActionFailed : kActionDone;
}
constexpr TactionEntry kLongRecorder[] = {{.code = 3405, .title = "Stretch", .run = RecordLongText}};

TEST_F(OneStepScript, ParametersAreAskedIntoTheStepThroughTheDialogueAction) {
    Write("config/codes.ini", "[Action 3220]\nparams=2\nparam 1=Number of columns,columns,I,1\n"
                              "param 2=Zero-based labels,zero-based labels,B,no\n");
    WriteOneStepScript(3220, Path("in.dra"), Path("out.dra"));
    // The handler is set before the dialogue opens, because ShowActionParameters returns only
    // after the dialogue has been closed.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->Rows.size(), 2u);
        frame->Rows[0].edit->setText("4");
        frame->Rows[1].check->setChecked(true);
        shell->OKBut->click();
    });
    EXPECT_TRUE(ShowActionParameters(3220, 1));
    EXPECT_EQ(StepKey("code"), "3220");
    EXPECT_EQ(StepKey("columns"), "4");
    EXPECT_EQ(StepKey("zero-based labels"), "yes");
    EXPECT_EQ(StepKey("source"), Path("in.dra")) << "the step keeps what the script wrote";

    // Writing the step again drops the columns value accepted above, so the "none" below proves
    // that Cancel stored nothing.
    WriteOneStepScript(3220, Path("in.dra"), Path("out.dra"));
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(ShowActionParameters(3220, 1));
    EXPECT_EQ(StepKey("columns"), "none");
}

TEST_F(OneStepScript, APostedCommandAnswersTheActionsOwnResult) {
    Register(kLongRecorder);
    EXPECT_EQ(PostCommandToMainWindow(4242, "source=a.dra"), 0) << "an unknown code is not done";
    const std::string source = Write("in.dra", "x");
    // The code is known but the command carries no note, so the recorder reads "none" and fails.
    // That differs from the 0 of an unknown code.
    EXPECT_EQ(PostCommandToMainWindow(3405, "source=" + source), kActionFailed);
    // Longer than the main window reads from a global atom: it arrives whole.
    const std::string note(200, 'n');
    EXPECT_EQ(PostCommandToMainWindow(3405, "source=" + source + ",note=" + note), kActionDone);
    EXPECT_EQ(LongSeen, note);
}

} // namespace
