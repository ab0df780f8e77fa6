// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's about box and the e-mail items of the File menu, clicked as the user clicks
// them; the mail program is a recording stand-in on a private search path.
#include "app/basicwin.h"

#include "app/nMenuCommand.h"
#include "base/nKTdlg.h"
#include "app/nMapFrame.h"
#include "app/nMenu.h"
#include "base/bPolyIni.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "prefs/nDlgAbout.h"
#include "prefs/nMAPI.h"
#include "tests/app/MenuClickFixture.h"
#include "tests/support/ScopedEnvironment.h"
#include "live/TliveLay.h"
#include "vector/btypes.h"

#include <QAction>
#include <QPushButton>

#include <sys/stat.h>

#include <vector>

#include <string>
#include <utility>

namespace {

using menuclick::ModalAnswers;

// Clicks the about item and the e-mail items of the main menu and checks what reaches the dialog
// or the mail program. A mail test first puts a shell script called xdg-email on a private PATH,
// clicks an item and then reads back the arguments that the script saved. What is known about a
// mail program outlives a change of PATH, so it is dropped after such a change and again in
// TearDown. The tests call RefreshMenu before they look at an item's enabled state.
class AboutAndMailItems : public menuclick::MenuClickTest {
protected:
    void TearDown() override {
        TsimpleMapi::ForgetAvailability();
        MenuClickTest::TearDown();
    }
    // A mail program on a private search path that keeps its arguments, one per NUL.
    void InstallFakeMailTool() {
        m_record = m_folder.file("arguments.bin");
        // The script ends each argument with a NUL, so spaces and line breaks inside a mail body
        // survive. The > replaces the file at every run, so Recorded() gives the arguments of the
        // last mail only.
        const std::string tool = m_folder.write(
            "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + m_record + "'\n");
        ::chmod(tool.c_str(), 0755);
        m_environment.set("PATH", m_folder.path() + "bin");
        TsimpleMapi::ForgetAvailability();
    }
    std::vector<std::string> Recorded() const {
        std::vector<std::string> arguments;
        const std::string bytes = platform::ReadWholeFile(m_record).value_or("");
        size_t start = 0;
        // Only text that ends in a NUL counts, so a missing or empty record gives an empty list.
        // With "a\0bc\0" the ends are found at 1 and 4, which gives "a" and "bc"; an empty
        // argument is kept as an empty string.
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }
    std::string m_record;
    testsupport::ScopedEnvironment m_environment;
};

TEST_F(AboutAndMailItems, AboutItemPostsTheAboutCommandWhichOpensTheBox) {
    ASSERT_TRUE(Click("AboutKartolo"));
    const auto posted = PostedCommands();
    ASSERT_FALSE(posted.empty());
    // The click only posts 1127. The box itself is opened further down by a direct call, so
    // posting and opening are checked apart.
    EXPECT_EQ(posted.back(), (std::pair<intptr_t, intptr_t>(1127, 0)));

    std::string caption;
    int tab = -1;
    bool cancelShown = true;
    {
        // The dialog is modal and holds DoMenuCommand until it closes, so the answer has to be
        // queued before the call. The 2 passed along with 1127 must come back as the current tab.
        ModalAnswers answers({[&](QWidget* modal) {
            auto* dialog = static_cast<TKTdlg*>(modal);
            caption = dialog->windowTitle().toStdString();
            cancelShown = dialog->CancelBut->isVisible();
            if (auto* box = dynamic_cast<TaboutBox*>(dialog->HostedFrame))
                tab = box->CurrentTab();
            dialog->OKBut->click();
        }});
        DoMenuCommand(m_window.get(), m_window->MapFrame(), PathOfConfigFile(), 1127, 2, 0, "");
        EXPECT_EQ(answers.Answered(), 1u);
    }
    EXPECT_EQ(caption, "About Kartolo");
    EXPECT_EQ(tab, 2);
    EXPECT_FALSE(cancelShown);
}

TEST_F(AboutAndMailItems, SendCurrentProjectMailsTheArchiveWithTheSystemReport) {
    InstallFakeMailTool();
    const std::string project = m_folder.write("maps/roads.geo", "[project]\ntitle=Roads\n[Map]\nlayers=0\n");
    const std::string workingCopy = m_window->MapFrame()->workingCopy;
    ASSERT_FALSE(workingCopy.empty());
    // This entry makes roads.geo the project that the item sends. The archive and the subject take
    // their names from it: roads.zip and "Kartolo project: roads".
    platform::WritePrivateProfileString("project", "filename", project, workingCopy);

    m_window->RefreshMenu("SendAsEMail");
    EXPECT_TRUE(m_window->MenuItem("SendCurrentProject")->isEnabled());
    EXPECT_FALSE(m_window->MenuItem("SendLiveLayer")->isEnabled());
    EXPECT_TRUE(m_window->MenuItem("IncludeSystemData")->isEnabled());
    EXPECT_TRUE(MenuChecked(m_window->MenuItem("IncludeSystemData")));

    ASSERT_TRUE(Click("SendCurrentProject"));
    std::vector<std::string> arguments = Recorded();
    // The argument at 0 is not looked at; three pairs of option and value follow it, and 1 + 3 * 2
    // = 7. Without the body pair 5 remain, as checked below.
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[1], "--subject");
    EXPECT_EQ(arguments[2], "Kartolo project: roads");
    EXPECT_EQ(arguments[3], "--body");
    EXPECT_EQ(arguments[4].rfind("SYSTEM DATA  ", 0), 0u);
    EXPECT_EQ(arguments[5], "--attach");
    EXPECT_EQ(arguments[6], TempFolder() + "roads.zip");
    EXPECT_GT(platform::StatPath(arguments[6]).size, 22u);
    EXPECT_FALSE(platform::StatPath(TempFolder() + "system.txt").exists);

    // Without system data the message carries the archive alone.
    ASSERT_TRUE(Click("IncludeSystemData"));
    // The default given here is true, so only a "no" written by the click can make this false.
    EXPECT_FALSE(IniYesNo(PathOfConfigFile(), "Miscellaneous", "include system data", true));
    EXPECT_FALSE(MenuChecked(m_window->MenuItem("IncludeSystemData")));
    ASSERT_TRUE(Click("SendCurrentProject"));
    arguments = Recorded();
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[3], "--attach");
}

TEST_F(AboutAndMailItems, SendLiveLayerMailsItsDrawingZipped) {
    InstallFakeMailTool();
    TliveLay* live = m_window->MapFrame()->LiveLayer();
    ASSERT_NE(live, nullptr);
    m_window->RefreshMenu("SendAsEMail");
    EXPECT_FALSE(m_window->MenuItem("SendLiveLayer")->isEnabled()) << "an empty live layer";
    gobRecPtr point = NewObjectRecord();
    point->kind = ObjectPoint;
    AddObjectNode(point.get(), 10, 20);
    live->AddObject(point.get());
    // The enabled state is worked out at a refresh, so the new object shows in the menu only after
    // this second call.
    m_window->RefreshMenu("SendAsEMail");
    EXPECT_TRUE(m_window->MenuItem("SendLiveLayer")->isEnabled());
    EXPECT_TRUE(m_window->MenuItem("IncludeSystemData")->isEnabled());

    ASSERT_TRUE(Click("SendLiveLayer"));
    const std::vector<std::string> arguments = Recorded();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[2], "Kartolo live layer");
    EXPECT_EQ(arguments[6], TempFolder() + "Live layer.zip");
    EXPECT_GT(platform::StatPath(arguments[6]).size, 22u);
    EXPECT_FALSE(platform::StatPath(TempFolder() + "Live layer.dra").exists);
}

TEST_F(AboutAndMailItems, WithoutAMailProgramTheSendItemsStayDisabled) {
    // No folder of this name is made, so the search finds no mail program.
    m_environment.set("PATH", m_folder.path() + "nothing");
    TsimpleMapi::ForgetAvailability();
    const std::string project = m_folder.write("maps/roads.geo", "[project]\ntitle=Roads\n");
    platform::WritePrivateProfileString("project", "filename", project, m_window->MapFrame()->workingCopy);
    m_window->RefreshMenu("SendAsEMail");
    for (const char* name : {"SendCurrentProject", "SendLiveLayer", "IncludeSystemData"}) {
        EXPECT_FALSE(m_window->MenuItem(name)->isEnabled()) << name;
        EXPECT_EQ(m_window->MenuItem(name)->statusTip().toStdString(), "No mail program (xdg-email) is installed");
    }
    // The click on the disabled item still has to succeed as a call; what counts is that no
    // archive appears.
    ASSERT_TRUE(Click("SendCurrentProject"));
    EXPECT_FALSE(platform::StatPath(TempFolder() + "roads.zip").exists);
}

} // namespace
