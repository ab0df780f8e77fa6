// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "base/npWait.h"
#include "tests/actions/ActionFixture.h"

#include <vector>

namespace {

using actiontest::ActionTest;

// What the script's steps did, in order.
struct Trace {
    std::vector<int32_t> codes;
    std::vector<std::string> values; // the key "value" of each step as the step readers give it
    std::vector<int> windowSteps;    // the progress window's step count, -1 without a window
};
// The sample actions are plain functions in the action table and can't reach the fixture, so they
// meet the tests through this one static record. It outlives each test, which is why SetUp empties
// it.
Trace& Steps() {
    static Trace trace;
    return trace;
}

// Adds one entry to each vector per call, so index k in all three describes the same executed
// step.
int Note(TactionStep& step) {
    Steps().codes.push_back(step.code);
    Steps().values.push_back(step.Text("value"));
    Steps().windowSteps.push_back(ProgressWindow() ? ProgressWindow()->steps : -1);
    return kActionDone;
}

// Writes its result for later steps, as the actions do.
int Answer(TactionStep& step) {
    Note(step);
    // The result goes into the step's own section of the report, which is where a later "step 1,
    // answer" looks it up.
    IniWriteText(ReportFile, step.section, "answer", "forty-two");
    IniWriteText(ReportFile, step.section, "colour", "255,0,0");
    IniWriteText(ReportFile, step.section, "length", "12.5");
    return kActionDone;
}

// Notes itself before failing, so a cancelled step still shows in the list of codes that ran.
int Cancel(TactionStep& step) {
    Note(step);
    return kActionFailed;
}

// The fixture keeps a span over these rows and hands it back in TearDown, so they need storage
// that outlasts the test.
constexpr TactionEntry kSample[] = {
    {.code = 3261, .title = "Noting", .run = Note},
    {.code = 3262, .title = "Answering", .run = Answer},
    {.code = 3263, .title = "Cancelling", .run = Cancel},
};

class Scripts : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Register(kSample);
        Steps() = {};
        m_report = Path("report.ini");
    }
    std::string Script(const std::string& text) { return Write("script.act", text); }
    std::string m_report;
};

TEST_F(Scripts, StepReferencesReadTheReportAndTheScriptParameters) {
    // The report is written by hand, so the readers are tested without running a script. Seen from
    // "step 3", the parent is step 2, the grandparent step 1, and the greatgrandparent would be
    // step 0, which has no section.
    Write("report.ini", "[step 1]\ntarget=first.dra\ncount=7\nwidth=2.5\n[step 2]\ntarget=second.dra\n");
    ReportFile = m_report;
    const std::string script =
        Script("[script]\ntype=action\nparam 2=from the script\n"
               "[step 3]\nparent=step parent, target\ngrand=step grandparent,target\n"
               "named=step 1, Target\nupper=Step 1, target\nparam=param 2\nbare=param\n"
               "missing=step 2, width\nold=step greatgrandparent, target\n"
               "plain=roads.dra // the main roads\n"
               "count=step 1,count\nred=255,0,0\nnamedColour=red\nword=many\n"
               "width=step 1,width\nnumber=3.25\n");
    struct Row {
        const char* key;
        const char* expected;
    };
    // A reference must start with lower-case "step": "Step 1, target" comes back as plain text,
    // while the key after the comma matches in either case. A reference that finds nothing reads
    // as "none", just like an absent key.
    const Row texts[] = {
        {"parent", "second.dra"},     {"grand", "first.dra"},
        {"named", "first.dra"},       {"upper", "Step 1, target"},
        {"param", "from the script"}, {"bare", "param"},
        {"missing", "none"},          {"old", "none"},
        {"plain", "roads.dra"},       {"nothing", "none"},
    };
    for (const Row& row : texts) {
        std::string value;
        ReadStepText(script, "step 3", row.key, value);
        EXPECT_EQ(value, row.expected) << row.key;
    }
    EXPECT_EQ(ReadStepInteger(script, "step 3", "count"), 7);
    EXPECT_EQ(ReadStepInteger(script, "step 3", "red"), 255);
    EXPECT_EQ(ReadStepInteger(script, "step 3", "namedColour"), 255);
    // Text that is no number gives 0, while an absent key or an unresolved reference gives -1, so
    // the two cases stay distinguishable.
    EXPECT_EQ(ReadStepInteger(script, "step 3", "word"), 0);
    EXPECT_EQ(ReadStepInteger(script, "step 3", "nothing"), -1);
    EXPECT_EQ(ReadStepInteger(script, "step 3", "missing"), -1);
    EXPECT_DOUBLE_EQ(ReadStepReal(script, "step 3", "width"), 2.5);
    EXPECT_DOUBLE_EQ(ReadStepReal(script, "step 3", "number"), 3.25);
    // For reals an absent key gives 0, not the -1 of integers.
    EXPECT_DOUBLE_EQ(ReadStepReal(script, "step 3", "nothing"), 0);
}

TEST_F(Scripts, LaterStepsTakeWhatEarlierStepsReported) {
    const std::string script =
        Script("[script]\ntype=action\nsteps=3\nno waiting=yes\nreport file=" + m_report +
               "\n[step 1]\ncode=3262\n[step 2]\ncode=3261\nvalue=step 1, answer\n"
               "[step 3]\ncode=3261\nvalue=step parent, value\n");
    EXPECT_EQ(RunActionScript(script), kActionDone);
    EXPECT_EQ(Steps().codes, (std::vector<int32_t>{3262, 3261, 3261}));
    // A reference is followed once only. Step 3 asks for the value of step 2 and gets the text
    // "step 1, answer", not "forty-two"; step 1 has no value key and so reads "none".
    EXPECT_EQ(Steps().values, (std::vector<std::string>{"none", "forty-two", "step 1, answer"}))
        << "the report holds the keys of a step as written";
    EXPECT_EQ(ReportFile, m_report) << "the report file stays set after the script";
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Scripts, StopRulesByStepResult) {
    struct Row {
        const char* label;
        std::string header;
        std::string steps;
        int result;
        std::vector<int32_t> ran;
        std::string shown;
    };
    // "type=Action" in the second row gets past the type check and fails on the missing steps, so
    // the type is matched without regard to case.
    const Row rows[] = {
        {"not an action script",
         "type=text\nsteps=1\n",
         "[step 1]\ncode=3261\n",
         0,
         {},
         "this is not an action script"},
        {"no steps", "type=Action\n", "[step 1]\ncode=3261\n", 0, {}, "the action script has no steps"},
        {"a cancelled step stops the script silently",
         "type=action\nsteps=3\n",
         "[step 1]\ncode=3261\n[step 2]\ncode=3263\n[step 3]\ncode=3261\n",
         2,
         {3261, 3263},
         ""},
        {"an unknown code stops it and says so",
         "type=action\nsteps=3\n",
         "[step 1]\ncode=3261\n[step 2]\ncode=3350\n[step 3]\ncode=3261\n",
         0,
         {3261},
         "3350 is not a recognised action code"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Every row shares the static trace and the message sink, so both are emptied or the
        // previous row's entries would be counted again.
        Steps() = {};
        platform::ClearRecordedMessages();
        // The header lands inside the open [script] section, so a row gives bare keys there and
        // starts its steps with a section line.
        const std::string script =
            Script("[script]\nno waiting=yes\nreport file=" + m_report + "\n" + row.header + row.steps);
        EXPECT_EQ(RunActionScript(script), row.result);
        EXPECT_EQ(Steps().codes, row.ran);
        if (row.shown.empty()) {
            EXPECT_TRUE(Texts().empty());
        } else {
            EXPECT_EQ(Texts(), std::vector<std::string>{row.shown});
        }
    }
}

TEST_F(Scripts, ProgressWindowUnlessNoWaiting) {
    const std::string one = "[step 1]\ncode=3261\n";
    // The script is built here because the fixture's Run always writes "no waiting=yes", which
    // would suppress the window.
    EXPECT_EQ(RunActionScript(Script("[script]\ntype=action\nsteps=1\n" + one)), kActionDone);
    EXPECT_EQ(Steps().windowSteps, std::vector<int>{2}) << "one step of one part opens with two";
    EXPECT_EQ(ProgressWindow(), nullptr) << "closed at the end";
    Steps() = {};
    EXPECT_EQ(RunActionScript(Script("[script]\ntype=action\nsteps=1\nno waiting=YES\n" + one)), kActionDone);
    EXPECT_EQ(Steps().windowSteps, std::vector<int>{-1});
}

TEST_F(Scripts, AScriptThatRunsItselfStopsWithAMessage) {
    // The path is needed before the file exists, because the script has to name itself as its own
    // source. It must match the name that Script writes to.
    const std::string script = Path("script.act");
    Script("[script]\ntype=action\nsteps=1\nno waiting=yes\nreport file=" + m_report +
           "\n[step 1]\ncode=1104\nsource=" + script + "\n");
    EXPECT_EQ(RunActionScript(script), kActionUnknown);
    ASSERT_EQ(Texts().size(), 1u) << "the outer scripts pass the failure on without a box each";
    EXPECT_NE(Texts().front().find("more than 16 deep"), std::string::npos) << Texts().front();
}

TEST_F(Scripts, TheWizardsScriptRunsThroughTheScriptRunner) {
    PendingWizardScript = Script("[script]\ntype=action\nsteps=1\nno waiting=yes\n[step 1]\ncode=3263\n");
    // The runner takes no argument and returns nothing: the script path goes in and the result
    // comes out through globals. Starting from 0 shows that the failure code was set by the run.
    WizardScriptResult = 0;
    TscriptRun runner;
    runner.Run();
    EXPECT_EQ(WizardScriptResult, kActionFailed);
    EXPECT_EQ(Steps().codes, std::vector<int32_t>{3263});
}

} // namespace
