// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nStartUp.h"

#include "app/basicwin.h"
#include "app/nScreenConfig.h"
#include "platform/MessageService.h"
#include "tests/app/InstallFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the program's start steps under controlled conditions and checks what they show, where they
// stop and what they leave behind. One group of tests takes the real step list, swaps the work of
// each step for a recorder that can throw, and hands the list to RunStartSteps. Another calls the
// real work of steps 2, 4, 5 and 6 on an installation built in a temporary folder. Shown texts
// come from the platform's message record, which outlives a run, so a test clears it before the
// run it wants to judge.
std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const platform::RecordedMessage& message : platform::RecordedMessages())
        texts.push_back(message.request.text);
    return texts;
}

// The program's steps with their work replaced, so a fault can be put into any one of them.
std::vector<TstartStep> StepsWithFaultIn(const std::string& faulty, std::vector<std::string>& ran) {
    // Both locals end with this function, while the returned steps live on. That works because the
    // work and the message of each step are replaced below, and the replacements hold no reference
    // to them.
    TstartState state;
    TKartolo* window = nullptr;
    std::vector<TstartStep> steps = ProgramStartSteps(state, window);
    for (TstartStep& step : steps) {
        const std::string number = step.number;
        // The two strings are captured by value since the lambda outlives this call. The vector is
        // captured by reference, so the caller must keep it alive until the steps have run.
        step.work = [number, faulty, &ran]() -> bool {
            // Recorded before the throw, so the faulty step itself is the last entry when the run
            // stops there.
            ran.push_back(number);
            if (number == faulty)
                throw std::runtime_error("injected");
            return true;
        };
        // A step without a message keeps none; step 1a is such a step, and the marker test relies
        // on its absence from the shown texts.
        if (step.stepMessage)
            step.stepMessage = [number] { return std::vector<std::string>{"step " + number}; };
    }
    return steps;
}

TEST(StartUp, AFaultInEachStepShowsItsTextAndTakesItsExitPath) {
    struct Case {
        std::string step;
        std::string text; // empty: nothing shown
        StartExit exit;
        std::string lastRun;
    };
    // Steps 1 and 13b go on after a fault, so their runs reach 13b. For step 1 the text is shown
    // all the same, which separates showing a failure from stopping at it.
    const Case cases[] = {
        {"1", "Install: Initialization failed", StartExit::GoOn, "13b"},
        {"3", "", StartExit::CloseDownPath, "3"},
        {"6", "Install: Check installation failed", StartExit::CloseDownPath, "6"},
        {"7", "Install: printer initialization failed", StartExit::EndAtOnce, "7"},
        {"8", "Install: Get instance failed", StartExit::EndAtOnce, "8"},
        {"10", "Install: Start up failed", StartExit::EndAtOnce, "10"},
        {"11", "Install: Form creation failed", StartExit::EndAtOnce, "11"},
        {"12", "Install: Record instance failed", StartExit::EndAtOnce, "12"},
        {"13", "Install: Start window failed", StartExit::EndAtOnce, "13"},
        {"13b", "", StartExit::GoOn, "13b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + c.step);
        // The record would otherwise still hold the text of the previous case.
        platform::ClearRecordedMessages();
        std::vector<std::string> ran;
        // The false switches the step messages off, so whatever is shown comes from the failure.
        const TstartResult result = RunStartSteps(StepsWithFaultIn(c.step, ran), false);
        EXPECT_EQ(result.exit, c.exit);
        // A fault that lets the start go on is not reported as the failed step: with step 1 the
        // text appears, yet failedStep stays empty.
        EXPECT_EQ(result.failedStep, c.exit == StartExit::GoOn ? "" : c.step);
        // Taking back() of an empty vector is undefined, so the test must stop here when nothing
        // ran.
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), c.lastRun);
        const std::vector<std::string> shown = ShownTexts();
        if (c.text.empty())
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, std::vector<std::string>{c.text});
    }
}

TEST(StartUp, StepsRunInTheirFixedOrder) {
    std::vector<std::string> ran;
    // No step has an empty number, so nothing throws and the whole list runs.
    RunStartSteps(StepsWithFaultIn("", ran), false);
    const std::vector<std::string> order = {"1",  "1a", "2",  "3",  "4",   "5",  "6",   "7",  "8",
                                            "8a", "10", "10a", "11", "12", "12a", "13", "13a", "13b"};
    EXPECT_EQ(ran, order);
}

TEST(StartUp, StepMessagesShowOnlyWithTheMarkerAndFailureTextsAlways) {
    std::vector<std::string> ran;
    platform::ClearRecordedMessages();
    // Step 8 fails, so its own message comes before the failure text, and the messages of the
    // later steps do not appear.
    RunStartSteps(StepsWithFaultIn("8", ran), true);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4", "step 5",
                                                      "step 6", "step 7", "step 8",
                                                      "Install: Get instance failed"}));

    platform::ClearRecordedMessages();
    ran.clear();
    RunStartSteps(StepsWithFaultIn("", ran), false);
    EXPECT_TRUE(ShownTexts().empty());
}

TEST(StartUp, InstallationStepShowsItsFourMessagesWithTheIniPathAndParameter) {
    TstartState state;
    // Set before the steps are built; the messages of steps 2 and 6 contain these values.
    state.mainIni = "/opt/ktx/ktd.ini";
    state.parameter = "Veskal";
    TKartolo* window = nullptr;
    for (const TstartStep& step : ProgramStartSteps(state, window)) {
        if (step.number == "2") {
            // The messages are asked for directly and no work runs, so the paths need not exist.
            EXPECT_EQ(step.stepMessage(), std::vector<std::string>{"step 2\nVeskal"});
        }
        if (step.number == "6") {
            EXPECT_EQ(step.stepMessage(), (std::vector<std::string>{"step 6", "step 6.1", "step 6.2",
                                                                    "step 6.3: \n/opt/ktx/ktd.ini\nVeskal"}));
        }
    }
}

TEST(StartUp, AStepAnsweringFalseFailsLikeOneThatThrows) {
    platform::ClearRecordedMessages();
    // The first step answers false and the second would succeed. An exit of CloseDownPath
    // therefore shows that the false was taken as a failure of step 3.
    std::vector<TstartStep> steps = {
        {"3", "", StartExit::CloseDownPath, nullptr, [] { return false; }},
        {"4", "", StartExit::GoOn, nullptr, [] { return true; }},
    };
    EXPECT_EQ(RunStartSteps(steps, false).exit, StartExit::CloseDownPath);
}

TEST(StartUp, TheStepMarkerIsTheProgramFileWithTheExtensionBug) {
    EXPECT_EQ(StepMarkerOf("/opt/ktx/ktx.exe"), "/opt/ktx/ktx.bug");
    EXPECT_EQ(StepMarkerOf("/opt/ktx/ktx"), "/opt/ktx/ktx.bug");
    // The dot belongs to the folder name, not to an extension, so the new extension is added at
    // the end and the path stays whole up to there.
    EXPECT_EQ(StepMarkerOf("/opt/k.tx/ktx"), "/opt/k.tx/ktx.bug");
}

} // namespace

namespace {

// Builds on the temporary installation of InstallTest. The test must set BaseFolder, with its
// closing slash, and write the files before it calls RunSteps.
class StartParameter : public installtest::InstallTest {
protected:
    // Runs the real steps 2 to 6 (without the required-file check) on the parameter; answers
    // the parameter they leave for the start window.
    std::string RunSteps(const std::string& parameter) {
        TstartState state;
        state.programFile = BaseFolder + "ktx";
        state.parameter = parameter;
        TKartolo* window = nullptr;
        for (const TstartStep& step : ProgramStartSteps(state, window)) {
            // The work is called directly and not through RunStartSteps, so an exception is not
            // turned into an exit path but fails the test.
            if (step.number == "2" || step.number == "4" || step.number == "5" || step.number == "6") {
                EXPECT_TRUE(step.work()) << "step " << step.number;
            }
        }
        return state.parameter;
    }
};

TEST_F(StartParameter, FormsOfTheFirstParameterAsATable) {
    struct Row {
        std::string parameter;
        bool readOnly;
        std::string left;          // the parameter the start window gets
        std::string configuration; // "Screen:Configuration" afterwards
    };
    // Parameters such as "setup=/nowhere" and "site.ini" are used up by the steps and leave
    // nothing. With the read-only mark, an empty parameter is replaced by "ombrin" from the ini
    // file. "FIELD" matches configurations 1 and 3 when case is ignored, and the result 3 shows
    // that the later one wins.
    const Row rows[] = {
        {"", false, "", "0"},
        {"ClearPrinters", false, "", "0"},
        {"ETNYZN", false, "", "0"},
        {"ETNYZN", true, "ombrin", "1001"},
        {"", true, "ombrin", "1001"},
        {"setup=/nowhere", false, "", "0"},
        {"site.ini", false, "", "0"},
        {"Restore", false, "Restore", "0"},
        {"unpack", false, "unpack", "0"},
        {"Standard", false, "Standard", "0"},
        {"ombrin", false, "ombrin", "1001"},
        {"veskal", false, "veskal", "1002"},
        {"veskal and print", false, "veskal and print", "1003"},
        {"FIELD", false, "FIELD", "3"},
        {"/maps/roads.geo", false, "/maps/roads.geo", "0"},
    };
    const std::string root = m_folder.path();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("\"" + row.parameter + "\"" + (row.readOnly ? " read-only" : ""));
        // Each row starts a second time on its own installation and user folders.
        BaseFolder = root + "row" + std::to_string(++n) + "/program/";
        // Uses the number already raised in the line above, so both folders of a row share it.
        const std::string user = root + "row" + std::to_string(n) + "/user/";
        write(BaseFolder + "tempdir.txt", "scratch\n" + user + "\n");
        std::filesystem::create_directories(BaseFolder + "scratch");
        write(BaseFolder + "ktd.in_", "[preferences]\nScreen:Configuration=config,0\n");
        write(BaseFolder + "site.ini", "[preferences]\nScreen:Configuration=config,0\n");
        if (row.readOnly)
            write(BaseFolder + "readonly.txt", "");
        const std::string configurations =
            "[configurations]\nconfigurations=3\n[Configuration 1]\nname=Field\n"
            "[Configuration 2]\nname=Town\n[Configuration 3]\nname=field\n";
        write(BaseFolder + "ktd.ini", "[application]\nstart up parameter=ombrin\n" + configurations);
        write(user + "ktd.ini", "[preferences]\nScreen:Configuration=config,0\n[application]\n"
                                "start up parameter=ombrin\n" +
                                    configurations);
        // Both calls clear state that is kept between runs; without them a row could see the
        // configuration of the row before.
        ConfigFileOverride.clear();
        ForgetScreenConfiguration();
        // Must come before the preference is read, because these steps are what sets the
        // configuration.
        EXPECT_EQ(RunSteps(row.parameter), row.left);
        EXPECT_EQ(ReadPreference("Screen:Configuration"), row.configuration);
    }
}

} // namespace
