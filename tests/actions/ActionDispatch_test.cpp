// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionDispatch.h"

#include "actions/ActionScripts.h"
#include "base/npWait.h"
#include "tests/actions/ActionFixture.h"

#include <algorithm>
#include <stdexcept>

namespace {

using actiontest::ActionTest;
using actiontest::RecordStep;
using actiontest::Seen;

// Checks how a step of a script is dispatched: how its source and target are worked out, what the
// report keeps, how failures and stops are answered, what the other kinds of question return, and
// which files a confined request may name. RunStep writes a one-step script and dispatches it; the
// sample actions either record what they got in Seen() or fail in a set way, as Throws does with
// an exception. LastTarget carries over from run to run, so the order of runs matters and some
// tests clear it.
int Throws(TactionStep&) {
    throw std::runtime_error("disk went away");
}

// A routine that carries on to the end after the user pressed Abort, and says it is done.
int IgnoresTheAbort(TactionStep& step) {
    // Needs an open progress window, so the test that runs this action holds a TprogressScope
    // around it.
    ProgressWindow()->aborted = true;
    return RecordStep(step);
}

// Apart from its title, 4206 differs from 3251 only in its code, yet it is run in place: that
// treatment goes by the code, not by a field of the entry.
constexpr TactionEntry kSample[] = {
    {.code = 3251, .title = "Sample copy", .run = RecordStep},
    {.code = 4206, .title = "Sample in place", .run = RecordStep},
    {.code = 3252, .title = "Sample crash", .run = Throws},
    {.code = 3253, .title = "Sample stopped", .run = IgnoresTheAbort},
    {.code = 3810, .title = "Sample of six steps", .run = RecordStep, .subSteps = 6},
};

class Dispatcher : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        Register(kSample);
        Seen() = {};
    }
    // A script of one step section with the keys, dispatched (run); answers the result.
    int RunStep(int32_t code, const std::string& keys, const std::string& scriptKeys = "") {
        // Both key texts must end with a line feed when not empty. Without it the "[step 1]"
        // heading would be glued to the last script key and the section would not be found.
        const std::string script =
            Write("step.act", "[script]\ntype=action\n" + scriptKeys +
                                  "[step 1]\ncode=" + std::to_string(code) + "\n" + keys);
        return DispatchAction(code, script, "step 1", kActionRun);
    }
};

TEST(ResolveStepPath, PutsTheFolderBeforeRelativePathsOnly) {
    struct Row {
        const char* path;
        const char* expected;
    };
    // A single leading backslash is joined to the folder without doubling the separator, while one
    // leading slash, a drive or a double separator leaves the path alone. Separators inside the
    // path stay as written, so "data\in.dra" keeps its backslash.
    const Row rows[] = {
        {"data/in.dra", "c:/maps/data/in.dra"},
        {"data\\in.dra", "c:/maps/data\\in.dra"},
        {"\\in.dra", "c:/maps/in.dra"}, // a stored path from the root of its drive
        {"c:\\in.dra", "c:\\in.dra"},
        {"//host/in.dra", "//host/in.dra"},
        {"\\\\host\\in.dra", "\\\\host\\in.dra"},
        {"/home/map/in.dra", "/home/map/in.dra"}, // a path from this system's root
        {"a", "a"},                               // too short to be relative
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResolveStepPath("c:/maps/", row.path), row.expected) << row.path;
}

TEST_F(Dispatcher, SourceAndTargetDefaultsOfARun) {
    const std::string work = Path("work/");
    Write("work/in.dra", "drawing");
    struct Row {
        const char* label;
        std::string keys;
        std::string source, target, namedSource;
    };
    // When source and target are the same file, the step reads this copy, so that writing the
    // target cannot destroy what is still being read. namedSource keeps the name the script gave.
    const std::string copy = Path("temp/source.dra");
    const Row rows[] = {
        {"nothing given", "", "none", "none", "none"},
        {"a target without a source keeps its token expanded", "target=<configdir>made/out.txt\n", "none",
         Path("config/made/out.txt"), "none"},
        {"a relative source and target", "source=in.dra\ntarget=sub/out.dra\n", work + "in.dra",
         work + "sub/out.dra", work + "in.dra"},
        {"no target: the copy is read and the named file written", "source=in.dra\n", copy, work + "in.dra",
         work + "in.dra"},
        {"the same file named twice", "source=in.dra\ntarget=" + work + "in.dra\n", copy, work + "in.dra",
         work + "in.dra"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A run without a source takes the last target, so a target left by one row would become
        // the source of a later row that gives none.
        LastTarget.clear();
        // The two folders are put before relative names only: "sub/out.dra" becomes
        // work/sub/out.dra, while the full path in the last row stays as it is.
        ASSERT_EQ(RunStep(3251, row.keys, "source dir=" + work + "\ntarget dir=" + work + "\n"), kActionDone);
        EXPECT_EQ(Seen().step.source, row.source);
        EXPECT_EQ(Seen().step.target, row.target);
        EXPECT_EQ(Seen().step.namedSource, row.namedSource);
    }
    // The folders named in the targets exist after the runs, though the test made neither of them.
    EXPECT_TRUE(std::filesystem::is_directory(Path("config/made")));
    EXPECT_TRUE(std::filesystem::is_directory(work + "sub"));
    EXPECT_EQ(m_folder.read("temp/source.dra"), "drawing");
}

// The folders and files below the test folder, without the report and its lock.
std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> tree;
    // rfind with position 0 matches only at the start of the name, so this leaves out
    // reportback.ini and whatever begins with that name, such as its lock.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().filename().string().rfind("reportback.ini", 0) != 0)
            tree.push_back(entry.path().string());
    // A directory walk has no fixed order, so two lists can be compared only when sorted.
    std::sort(tree.begin(), tree.end());
    return tree;
}

TEST_F(Dispatcher, NothingGivenMakesNoFolder) {
    std::vector<std::string> before = Tree(m_folder.path());
    ASSERT_EQ(RunStep(3251, ""), kActionDone);
    // RunStep itself writes the script after the first list was taken, so it is added by hand
    // before comparing.
    before.push_back(Path("step.act"));
    std::sort(before.begin(), before.end());
    EXPECT_EQ(Tree(m_folder.path()), before) << "only the script was written besides the report";
}

TEST_F(Dispatcher, InPlaceActionsReadTheNamedFileItself) {
    const std::string file = Write("work/in.ter", "terrain");
    ASSERT_EQ(RunStep(4206, "source=" + file + "\n"), kActionDone);
    EXPECT_EQ(Seen().step.source, file);
    EXPECT_EQ(Seen().step.target, file);
    // No copy is made for an action in place; source and target are both the named file.
    EXPECT_FALSE(std::filesystem::exists(Path("temp/source.ter")));
}

TEST_F(Dispatcher, ARunWithoutSourceTakesTheLastTargetUntilAnotherQuestion) {
    const std::string made = Path("work/made.dra");
    ASSERT_EQ(RunStep(3251, "target=" + made + "\n"), kActionDone);
    EXPECT_EQ(LastTarget, made);
    // This run names neither source nor target, so the path in namedSource can only come from
    // LastTarget.
    ASSERT_EQ(RunStep(3251, ""), kActionDone);
    EXPECT_EQ(Seen().step.namedSource, made);
    // Asking for a title runs nothing, yet it ends the chain: the last target is forgotten and the
    // next run has no source again.
    DispatchAction(3251, "", "", kActionTitle);
    EXPECT_EQ(LastTarget, "");
    ASSERT_EQ(RunStep(3251, ""), kActionDone);
    EXPECT_EQ(Seen().step.source, "none");
}

TEST_F(Dispatcher, ReportHoldsTheStepWithoutItsPassword) {
    ReportFile = Path("report.ini");
    Write("work/in.dra", "drawing");
    // The password key is given twice, the second time in mixed case and with spaces around the
    // sign; both must stay out of the report.
    ASSERT_EQ(RunStep(3251, "source=" + Path("work/in.dra") + "\ntarget=" + Path("work/out.dra") +
                                "\npassword=secret\nPassWord = other\nlist=1,2,3\n"),
              kActionDone);
    // The raw text is searched, so a password would be found under whatever key or section it was
    // written.
    const std::string report = m_folder.read("report.ini");
    EXPECT_EQ(report.find("secret"), std::string::npos);
    EXPECT_EQ(report.find("other"), std::string::npos);
    EXPECT_EQ(Read(ReportFile, "step 1", "list"), "1,2,3");
    EXPECT_EQ(Read(ReportFile, "step 1", "code"), "3251");
    EXPECT_EQ(Read(ReportFile, "step 1", "source"), Path("work/in.dra"));
    EXPECT_EQ(Read(ReportFile, "step 1", "target"), Path("work/out.dra"));
}

TEST_F(Dispatcher, DefaultReportLiesInTheUsersTemporaryDataFolder) {
    ASSERT_EQ(RunStep(3251, ""), kActionDone);
    EXPECT_EQ(ReportFile, Path("data/reportback.ini"));
    EXPECT_EQ(Read(ReportFile, "step 1", "source"), "none");
}

TEST_F(Dispatcher, ACrashedActionIsAFailureNotSuccess) {
    EXPECT_EQ(RunStep(3252, ""), kActionFailed);
    EXPECT_EQ(MessageText, "action failed: 3252 (disk went away)");
    // The failure is shown to the user once, in the same words that stay in MessageText.
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], MessageText);
}

TEST_F(Dispatcher, AnActionTheUserStoppedIsCancelledNotDone) {
    {
        // The inner block keeps the progress window open while the action sets its abort mark, and
        // closes it before the message is checked.
        const TprogressScope progress("Sample", 1);
        EXPECT_EQ(RunStep(3253, ""), kActionFailed);
    }
    EXPECT_EQ(MessageText, "3253: cancelled");
    // One run shows that the action did reach its end; its own answer of done was overruled
    // because of the abort.
    EXPECT_EQ(Seen().runs, 1);
}

TEST_F(Dispatcher, KindsAndCategoryTitles) {
    struct Row {
        int32_t code;
        int kind;
        int result;
        const char* title;
    };
    // A title may come from a category (3100) or from an action (3251). The number of sub-steps is
    // 1 where the entry gives none, 6 for 3810 and 0 for an unknown code. A row with a null title
    // leaves TitleText unchecked.
    const Row rows[] = {
        {3100, kActionTitle, 1, "Import and export"},
        {3251, kActionTitle, 1, "Sample copy"},
        {0, kActionTitle, 0, ""},
        {100, kActionTitle, 0, ""},
        {3300, kActionTitle, 1, "Extent"},
        {3251, kActionSubSteps, 1, nullptr},
        {3810, kActionSubSteps, 6, nullptr},
        {3350, kActionSubSteps, 0, nullptr},
        {3251, 2, 1, nullptr}, // a kind the action does not know
    };
    for (const Row& row : rows) {
        // Set to a known text first, so the rows expecting an empty title show that the question
        // cleared it.
        TitleText = "old";
        EXPECT_EQ(DispatchAction(row.code, "", "", row.kind), row.result) << row.code << " kind " << row.kind;
        if (row.title) {
            EXPECT_EQ(TitleText, row.title) << row.code;
        }
    }
    EXPECT_EQ(DispatchAction(3350, "", "", kActionTitle), 0);
    EXPECT_EQ(MessageText, "3350 is not a recognised action code");
    // A question that succeeds also clears the message left by the failed one before it.
    EXPECT_EQ(DispatchAction(3251, "", "", kActionTitle), 1);
    EXPECT_EQ(MessageText, "");
}

TEST_F(Dispatcher, StepWordsOfCalibrationFormatAndUnits) {
    struct Row {
        const char* keys;
        int calibration;
        bool doq;
        int unit;
    };
    // Capitals do not matter here: "MILES" and "DOQ" are understood. A missing calibration counts
    // as 1, the same as "kt", and missing units as 0.
    const Row rows[] = {
        {"calibration=No Calibration\nsource format=DOQ\nunits=Kilometres\n", 0, true, 1},
        {"calibration=world file\nsource format=tiff\nunits=yards\n", 2, false, 2},
        {"calibration=GeoTIFF\nunits=feet\n", 3, false, 3},
        {"calibration=kt\nunits=MILES\n", 1, false, 4},
        {"", 1, false, 0},
    };
    for (const Row& row : rows) {
        const std::string script = Write("words.act", std::string("[step 1]\n") + row.keys);
        EXPECT_EQ(StepCalibrationType(script, "step 1"), row.calibration) << row.keys;
        EXPECT_EQ(StepIsDoq(script, "step 1"), row.doq) << row.keys;
        EXPECT_EQ(StepDistanceUnit(script, "step 1"), row.unit) << row.keys;
    }
}

// "= yes" switches are on only for exactly "yes"; "not no" switches are on unless exactly "no",
// so a missing key turns them on.
TEST_F(Dispatcher, SwitchKeysYesAndNotNo) {
    struct Row {
        const char* keys;
        bool yes;
        bool notNo;
    };
    // Capitals do matter here, unlike in the step words above: "Yes" does not switch Yes() on, and
    // "NO" does not switch NotNo() off. An empty value counts like a missing key.
    const Row rows[] = {
        {"flag=yes\n", true, true}, {"flag=no\n", false, false}, {"flag=Yes\n", false, true},
        {"flag=NO\n", false, true}, {"flag=\n", false, true},    {"", false, true},
    };
    for (const Row& row : rows) {
        TactionStep step;
        step.scriptFile = Write("switch.act", std::string("[step 1]\n") + row.keys);
        step.section = "step 1";
        EXPECT_EQ(step.Yes("flag"), row.yes) << row.keys;
        EXPECT_EQ(step.NotNo("flag"), row.notNo) << row.keys;
    }
}

TEST_F(Dispatcher, ConfinedRequestsNameOnlyFilesOfTheirFolders) {
    const std::string allowed = Path("project/");
    Write("project/in.dra", "drawing");
    Write("elsewhere/x.dra", "other");
    // A link inside the allowed folder that leads out of it. The last row's path begins with the
    // allowed folder and has no "..", so it can be refused only if links are followed.
    std::filesystem::create_symlink(Path("elsewhere"), Path("project/link"));
    // The script lies outside these three folders and the first row still runs: the limit is on
    // the files a step names, not on the script.
    const TconfinedActionPaths confined({allowed, Path("temp/"), Path("data/")});
    struct Row {
        std::string keys;
        int result;
    };
    const Row rows[] = {
        {"source=" + allowed + "in.dra\ntarget=" + allowed + "out.dra\n", kActionDone},
        {"source=" + allowed + "in.dra\ntarget=" + Path("elsewhere/out.dra") + "\n", kActionFailed},
        {"source=" + allowed + "../elsewhere/x.dra\n", kActionFailed},
        {"source=" + allowed + "link/x.dra\n", kActionFailed},
    };
    for (const Row& row : rows) {
        Seen() = {};
        EXPECT_EQ(RunStep(3251, row.keys), row.result) << row.keys;
        // A refused row must be stopped before the action starts, not after, so its count stays 0.
        EXPECT_EQ(Seen().runs, row.result == kActionDone ? 1 : 0) << row.keys;
    }
    EXPECT_NE(MessageText.find("lies outside"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere/out.dra")));
}

} // namespace
