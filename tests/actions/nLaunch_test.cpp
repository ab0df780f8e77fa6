// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nLaunch.h"

#include "actions/CommandEntry.h"
#include "app/nMapFrame.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "render/nNoteShow.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ModalDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

namespace {

class LaunchTest : public actiontest::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_started = m_folder.file("temp/started.txt");
        m_tool = m_folder.write("program/tool", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + m_started + "'\n");
        std::filesystem::permissions(m_tool, std::filesystem::perms::owner_all);
        m_folder.write("program/notes.txt", "text");
    }
    void List(const std::string& list) {
        IniWriteText(ConfigFileOverride, "preferences", "Miscellaneous:Programs commands may start",
                     "string," + list);
    }
    std::string Started() {
        QElapsedTimer timer;
        timer.start();
        while (!FileIsThere(m_started) && timer.elapsed() < 3000)
            QCoreApplication::processEvents();
        return platform::ReadWholeFile(m_started).value_or("<not started>");
    }
    std::string m_started;
    std::string m_tool;
};

TEST_F(LaunchTest, OnlyListedProgramsAreFound) {
    const std::string list = "/nonexistent/x; " + m_tool + ";" + m_folder.file("program/notes.txt");
    EXPECT_EQ(ListedProgramFor(m_tool, list), m_tool);
    EXPECT_EQ(ListedProgramFor("tool", list), m_tool) << "a bare name among the listed names";
    EXPECT_EQ(ListedProgramFor(m_folder.file("program/../program/tool"), list), m_tool);
    EXPECT_EQ(ListedProgramFor("sh", list), "") << "never along the search path";
    EXPECT_EQ(ListedProgramFor("/bin/sh", list), "");
    EXPECT_EQ(ListedProgramFor("notes.txt", list), "") << "a listed file that is no program";
    EXPECT_EQ(ListedProgramFor("tool", ""), "");
}

TEST_F(LaunchTest, ListedProgramStartsWithItsArgumentsAndNoShell) {
    List(m_tool);
    ASSERT_TRUE(LaunchProgramForCommand("tool", "\"a b\" ;rm -rf x"));
    EXPECT_EQ(Started(), "a b|;rm|-rf|x|");
    EXPECT_FALSE(LaunchProgramForCommand("/bin/sh", "-c true"));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_EQ(platform::RecordedMessages().back().request.text,
              "/bin/sh is not one of the programs commands may start");
}

TEST_F(LaunchTest, AnotherProgramsRequestIsConfirmedByTheUser) {
    List(m_tool);
    TMapFrame frame(nullptr);
    const TotherProgramCommands outside(frame);
    EXPECT_FALSE(LaunchProgramForCommand("tool", "x")) << "the question's default is No";
    EXPECT_FALSE(FileIsThere(m_started));
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find(m_tool + " x"), std::string::npos);
    platform::SetNextMessageAnswer(platform::AnswerYes);
    ASSERT_TRUE(LaunchProgramForCommand("tool", "x"));
    EXPECT_EQ(Started(), "x|");
}

TEST_F(LaunchTest, MediaOpenerRefusesProgramsAndScripts) {
    const std::string script = m_folder.write("temp/run.sh", "echo");
    const std::string plain = m_folder.write("temp/data.xyz", "1 2 3");
    EXPECT_FALSE(MediaFileMayOpen(script));
    EXPECT_FALSE(MediaFileMayOpen(m_folder.file("temp/setup.EXE")));
    EXPECT_FALSE(MediaFileMayOpen(m_tool)) << "an executable file whatever its name";
    EXPECT_TRUE(MediaFileMayOpen(plain));
    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_FALSE(OpenMediaFile(script));
    EXPECT_FALSE(OpenMediaFile(m_tool));
    EXPECT_FALSE(OpenMediaFile("file:///etc/passwd"));
}

TEST_F(LaunchTest, MediaTextOpensInTheNoteWindowTitledWithTheFileName) {
    const std::string notes = m_folder.file("program/notes.txt");
    std::string title;
    std::string text;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* window = dynamic_cast<TnoteShow*>(modal);
        ASSERT_NE(window, nullptr);
        title = window->windowTitle().toStdString();
        text = window->Memo1->toPlainText().toStdString();
        window->OKBtn->click();
    });
    EXPECT_TRUE(OpenMediaFile(notes));
    EXPECT_EQ(title, "notes.txt");
    EXPECT_EQ(text, "text");
}

} // namespace
