// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"

#include "base/nUtils.h"
#include "tests/actions/ActionFixture.h"

namespace {

using actiontest::ActionTest;
using actiontest::RecordStep;
using actiontest::Seen;

// Checks how an action called by its code, with all parameters in one text, gets its parameter
// file and reaches its step. Both sample entries run RecordStep, so the tests read from Seen()
// what the step received and from scriptx.ini what was written for it. Seen() and LastTarget
// outlive a call, which is why they are cleared where an earlier value could hide a failure.
constexpr TactionEntry kSample[] = {
    {.code = 3213, .title = "Sample list", .run = RecordStep},
    {.code = 1101, .title = "Sample command", .run = RecordStep},
};

class ActionCall : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Register(kSample);
        Seen() = {};
    }
    std::string ScriptX() { return m_folder.read("temp/scriptx.ini"); }
};

TEST_F(ActionCall, ParameterFileHoldsTheCodeAndTheItems) {
    struct Row {
        const char* label;
        int32_t code;
        std::string parameters;
        std::string file;
    };
    const std::string longPath = "source=" + std::string(290, 'p');
    // A comma parts two items only where a new key follows: "source=...,list=1,2,3" gives two
    // lines, the second keeping its commas. For 1101 the text is not parted at all, although
    // scale= and x= follow commas.
    const Row rows[] = {
        {"a list of numbers stays one item", 3213, "source=c:\\maps\\in.dra,list=1,2,3",
         "[params]\r\ncode=3213\r\nsource=c:\\maps\\in.dra\r\nlist=1,2,3\r\n"},
        {"a quoted item loses its quotes", 3213, "\"title=a b\", separator=comma",
         "[params]\r\ncode=3213\r\ntitle=a b\r\nseparator=comma\r\n"},
        {"a first item without a key stays a line of its own", 3213, "loose,key=1",
         "[params]\r\ncode=3213\r\nloose\r\nkey=1\r\n"},
        {"the command of 1101 goes whole, with the window", 1101, "command=zoom,scale=2500,x=3",
         "[params]\r\ncommand=zoom,scale=2500,x=3\r\nwindow=77\r\n"},
        {"a long text is not cut", 3213, longPath, "[params]\r\ncode=3213\r\n" + longPath + "\r\n"},
        {"an empty text still rewrites the file", 3213, "", "[params]\r\ncode=3213\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // 77 is the window handed to the call; only the file of 1101 shows it again.
        EXPECT_EQ(RunOneAction(77, row.code, row.parameters), kActionDone);
        EXPECT_EQ(ScriptX(), row.file);
        EXPECT_EQ(Seen().step.section, "params");
    }
}

TEST_F(ActionCall, AnEmptyTextNeverRunsOnAnEarlierCallsFiles) {
    ReportFile = Path("report.ini");
    Write("maps/in.dra", "drawing");
    ASSERT_EQ(RunActionCode(3213, "source=" + Path("maps/in.dra") + ",target=" + Path("maps/out.dra")),
              kActionDone);
    EXPECT_EQ(Seen().step.target, Path("maps/out.dra"));
    EXPECT_EQ(Read(ReportFile, "params", "target"), Path("maps/out.dra"));
    // Otherwise the next call, having no source, could take out.dra from here, and "none" would
    // prove nothing about the old parameter file.
    LastTarget.clear();
    ASSERT_EQ(RunActionCode(3213, ""), kActionDone);
    EXPECT_EQ(Seen().step.source, "none");
    EXPECT_EQ(Seen().step.target, "none");
}

TEST_F(ActionCall, UnknownCodeAnswersZeroAndShowsNothing) {
    EXPECT_EQ(RunActionCode(3350, "source=x"), kActionUnknown);
    EXPECT_EQ(MessageText, "3350 is not a recognised action code");
    // The message is only left in MessageText; no text is shown to the user.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ActionCall, TheEntryTakesTheFilePickerPreference) {
    Write("config/ktd.ini", "[preferences]\nScreen:use Windows file picker=boolean,yes\n");
    // Starts opposite to the file, so the value can only come from it; the second round shows that
    // each call reads the file again.
    PreferenceSwitches.useWindowsFilePicker = false;
    ASSERT_EQ(RunActionCode(3213, "x=1"), kActionDone);
    EXPECT_TRUE(PreferenceSwitches.useWindowsFilePicker);
    Write("config/ktd.ini", "[preferences]\nScreen:use Windows file picker=boolean,no\n");
    ASSERT_EQ(RunActionCode(3213, "x=1"), kActionDone);
    EXPECT_FALSE(PreferenceSwitches.useWindowsFilePicker);
}

} // namespace
