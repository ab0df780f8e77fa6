// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nInstance.h"

#include "base/bbase.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A second copy of the program, as a real process: it counts itself in on the same folders,
// tells its number through a pipe and keeps running (holding its number) until it is ended.
class OtherCopy {
public:
    // Returns only when the child has written its number or has ended, because the read blocks
    // until then. Copies made one after the other therefore count themselves in that order. The
    // child inherits the folder settings of the fixture through the fork.
    explicit OtherCopy(const std::string& mainIni) {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(numberPipe[0]);
            const int number = CountInstances(mainIni);
            (void)!::write(numberPipe[1], &number, sizeof number);
            // The child must never leave the constructor, or it would go on running the test as a
            // second test program.
            for (;;)
                ::pause();
        }
        ::close(numberPipe[1]);
        // The parent has closed its own writing end, so a child that dies early ends the read with
        // 0 bytes and the number becomes -2, which no test expects. A failed fork ends the same
        // way.
        if (::read(numberPipe[0], &m_number, sizeof m_number) != sizeof m_number)
            m_number = -2;
        ::close(numberPipe[0]);
    }
    ~OtherCopy() { End(); }
    int Number() const { return m_number; }
    // May be called more than once: m_pid is -1 afterwards, and the destructor then finds nothing
    // to do.
    void End() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        // Waiting for the child makes sure that it is gone, and no longer holds its number, before
        // the test goes on.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_number = -1;
};

class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders are shared by the whole program and CountInstances changes some of them, so
        // all four are kept for TearDown. The fourth is reached through functions and not as a
        // variable.
        m_saved = {TempDataFolder, ConfigFolder, BaseFolder, TempFolder()};
        TempDataFolder = m_folder.path() + "temp/";
        ConfigFolder = m_folder.path() + "config/";
        BaseFolder = m_folder.path() + "program/";
        fs::create_directories(ConfigFolder);
        fs::create_directories(BaseFolder);
        m_ini = ConfigFolder + "ktd.ini";
    }
    void TearDown() override {
        // The number goes back to -1, meaning none, before the saved folders are put back, so the
        // next test starts without one.
        ForgetInstance();
        SetInstanceNumber(-1);
        TempDataFolder = m_saved[0];
        ConfigFolder = m_saved[1];
        BaseFolder = m_saved[2];
        SetTempFolder(m_saved[3]);
    }

    testsupport::TempFolder m_folder;
    std::string m_ini;
    std::array<std::string, 4> m_saved;
};

TEST_F(Instance, FirstCopyTakesZeroAndItsSubFolderBecomesTheTemporaryFolder) {
    // Copied first, because CountInstances appends the number to TempDataFolder itself.
    const std::string base = TempDataFolder;
    EXPECT_EQ(CountInstances(m_ini), 0);
    EXPECT_EQ(InstanceNumber(), 0);
    EXPECT_EQ(TempDataFolder, base + "0/");
    EXPECT_EQ(TempFolder(), base + "0/");
    EXPECT_TRUE(fs::is_directory(base + "0"));
}

TEST_F(Instance, SecondAndThirdProcessesTakeOneAndTwo) {
    // Both copies are still running when this process counts itself in, so 0 and 1 are taken and
    // it gets 2.
    OtherCopy first(m_ini);
    OtherCopy second(m_ini);
    EXPECT_EQ(first.Number(), 0);
    EXPECT_EQ(second.Number(), 1);
    const std::string base = TempDataFolder;
    EXPECT_EQ(CountInstances(m_ini), 2);
    EXPECT_EQ(TempFolder(), base + "2/");
}

TEST_F(Instance, NumberOfAClosedCopyIsTakenAgainWhileHigherOnesRun) {
    // Held by pointer, though End is what frees number 0; the second copy keeps 1 all the while.
    auto first = std::make_unique<OtherCopy>(m_ini);
    OtherCopy second(m_ini);
    ASSERT_EQ(second.Number(), 1);
    first->End();
    // The count of running windows would say 1 here and share the second copy's folder.
    EXPECT_EQ(CountInstances(m_ini), 0);
}

TEST_F(Instance, PublishWritesTheInstanceSectionAndTheNotifyFile) {
    CountInstances(m_ini);
    // The handle is just a recognisable number. It is stored under the key "0" because this copy's
    // number is 0.
    PublishInstance(4711);
    EXPECT_EQ(platform::GetPrivateProfileString("instance", "0", "", m_ini), "4711");
    const std::string notify = ConfigFolder + "notify.ini";
    EXPECT_EQ(platform::GetPrivateProfileString("Kartolo", "window handle", "", notify), "4711");
    EXPECT_EQ(platform::GetPrivateProfileString("Kartolo", "command", "", notify),
              std::to_string(platform::RegisterWindowMessage("wm_kartolo")));
}

TEST_F(Instance, NotifyFileFollowsTheUserFileKey) {
    CountInstances(m_ini);
    struct Case {
        // Null leaves the key out of the settings file altogether, which differs from the word
        // "none".
        const char* userFile;
        std::string expected;
    };
    // A bare name is looked up in the program folder, and the file is created here so that it can
    // be found.
    const std::string bare = BaseFolder + "mine.ini";
    std::ofstream(bare) << "[Kartolo]\n";
    const Case cases[] = {
        {nullptr, ConfigFolder + "notify.ini"},
        {"none", ConfigFolder + "notify.ini"},
        {"mine.ini", bare},
        {"/no/such/folder/notify.ini", ConfigFolder + "notify.ini"},
    };
    // The cases share one settings file and no key is removed between them, so the case with the
    // missing key has to come first.
    for (const Case& c : cases) {
        if (c.userFile)
            platform::WritePrivateProfileString("application", "user file", c.userFile, m_ini);
        EXPECT_EQ(NotifyFileName(), c.expected) << (c.userFile ? c.userFile : "(missing)");
    }
}

TEST_F(Instance, SetInstanceNumberAppendsToTheTemporaryFolderAndMakesNothing) {
    const std::string base = m_folder.path() + "shared/";
    SetTempFolder(base);
    // With -1 nothing is appended and the folder stays as set.
    SetInstanceNumber(-1);
    EXPECT_EQ(TempFolder(), base);
    SetInstanceNumber(3);
    EXPECT_EQ(InstanceNumber(), 3);
    EXPECT_EQ(TempFolder(), base + "3/");
    // TempDataFolder held another path before this call; it is set from the temporary folder and
    // not extended by itself.
    EXPECT_EQ(TempDataFolder, base + "3/");
    // Only the names change here. CountInstances is the call that also makes the folder.
    EXPECT_FALSE(fs::exists(base + "3"));
}

TEST_F(Instance, CloseDownRemovesAFolderOfFilesAndKeepsOneWithASubFolder) {
    CountInstances(m_ini);
    // The path is kept in a local so that the checks do not depend on what the removal does to
    // TempDataFolder.
    const std::string folder = TempDataFolder;
    std::ofstream(folder + "work.tmp") << "x";
    RemoveInstanceFolder();
    EXPECT_FALSE(fs::exists(folder));

    // Makes the removed instance folder again along with the sub-folder inside it.
    fs::create_directories(folder + "tidy");
    std::ofstream(folder + "work.tmp") << "x";
    // The file goes, but the sub-folder is left alone, and so the instance folder around it stays
    // as well.
    RemoveInstanceFolder();
    EXPECT_TRUE(fs::is_directory(folder + "tidy"));
    EXPECT_FALSE(fs::exists(folder + "work.tmp"));
}

} // namespace
