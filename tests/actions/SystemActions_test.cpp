// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"

#include <QDialog>

namespace {

using actiontest::ActionTest;

// Checks the actions that work on the program's own set-up: its folders, the data chart manager
// and the registration of custom actions. The tests run script steps and then look at the global
// folder settings or at the ini file that the step changed.
class SystemActions : public ActionTest {};

TEST_F(SystemActions, InitializeSetsTheConfigurationAndTemporaryFolders) {
    ASSERT_EQ(Run({"code=0\nconfigdir=" + Path("other config") + "\ntempdir=" + Path("other temp") + "\n"}),
              kActionDone);
    // The folder was given without a slash at its end; the setting has one.
    EXPECT_EQ(ConfigFolder, Path("other config/"));
    EXPECT_EQ(TempFolder(), Path("other temp/"));
    EXPECT_TRUE(IsFolder(Path("other temp"))) << "a missing folder is made";
    ASSERT_EQ(Run({"code=0\n"}), kActionDone);
    EXPECT_EQ(ConfigFolder, Path("other config/")) << "keys left out change nothing";
}

TEST_F(SystemActions, TheDataChartManagerShowsItsDialogue) {
    std::string caption;
    // Set up before Run, since the dialogue is modal. Closing it with reject still counts as done
    // for the action.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(Run({"code=100\n"}), kActionDone);
    EXPECT_EQ(caption, "Data chart set-up");
    ASSERT_EQ(DispatchAction(100, "", "", kActionParameterLines), kActionDone);
    EXPECT_TRUE(ParamListLines.empty()) << "the manager writes no parameter lines";
}

TEST_F(SystemActions, InitializeFromAnotherProgramStaysInsideItsFolders) {
    // The limit is in force while this object lives, here to the end of the test. Only the temp
    // folder is allowed, so the step is refused before it changes the setting or makes the folder.
    const TconfinedActionPaths confined({Path("temp")});
    EXPECT_EQ(Run({"code=0\nconfigdir=" + Path("elsewhere") + "\n"}), kActionFailed);
    EXPECT_EQ(ConfigFolder, Path("config/"));
    EXPECT_FALSE(IsFolder(Path("elsewhere")));
}

TEST_F(SystemActions, CustomActionsAreRegisteredAndRemoved) {
    const std::string codes = Path("config/custom codes.ini");
    const std::string script = Write("scripts/clean.act", "[script]\ntype=action\nsteps=0\n");
    // The second step leaves out the type, which is then stored as "none".
    ASSERT_EQ(Run({"code=1106\nnumber=10001\nname=Clean roads\nsource=" + script + "\ntype=script\n",
                   "code=1106\nnumber=10002\nname=Other\nsource=" + script + "\n"}),
              kActionDone);
    EXPECT_EQ(Read(codes, "Action 10001", "name"), "Clean roads");
    EXPECT_EQ(Read(codes, "Action 10001", "source"), script);
    EXPECT_EQ(Read(codes, "Action 10001", "type"), "script");
    EXPECT_EQ(Read(codes, "Action 10002", "type"), "none");
    ASSERT_EQ(Run({"code=1107\nnumber=10001\n"}), kActionDone);
    EXPECT_FALSE(platform::ProfileSectionExists(codes, "Action 10001"));
    // Removing 10001 takes out its section only; 10002 keeps its number and its name.
    EXPECT_EQ(Read(codes, "Action 10002", "name"), "Other");
    // Both actions fail without a number, as it names the section to write or remove.
    EXPECT_EQ(Run({"code=1106\nname=No number\nsource=" + script + "\n"}), kActionFailed);
    EXPECT_EQ(Run({"code=1107\n"}), kActionFailed);
}

} // namespace
