// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dMouse.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "platform/MessageService.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

using Commands = std::vector<std::pair<intptr_t, intptr_t>>;
const Commands kClosed = {{1001, 0}};

class QuitLockTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetQuitLockFileForTests(path("quitlock.ini"));
        platform::ClearRecordedMessages();
        QuitLockThrottle().Succeeded();
        m_now = TquitLockThrottle::Clock::now();
        m_savedClock = QuitLockClock;
        QuitLockClock = [this] { return m_now; };
    }
    void TearDown() override {
        QuitLockClock = m_savedClock;
        QuitLockThrottle().Succeeded();
        SetQuitLockFileForTests("");
        platform::ClearRecordedMessages();
        AppTest::TearDown();
    }
    // A lock file as an administrator sets it up, each number hashed.
    void Lock(long long exitKey, std::optional<long long> masterCode = std::nullopt) {
        std::string text = "[defaults]\nexit key=" + QuitLockHash(exitKey) + "\n";
        if (masterCode)
            text += "master code=" + QuitLockHash(*masterCode) + "\n";
        m_folder.write("quitlock.ini", text);
    }
    // The posted close commands (the dialog shell also sends 1163 as it opens).
    Commands Closes() {
        Commands closes;
        for (const auto& command : PostedCommands())
            if (command.first == 1001)
                closes.push_back(command);
        return closes;
    }
    std::vector<std::string> Told() {
        std::vector<std::string> texts;
        for (const auto& message : platform::RecordedMessages())
            texts.push_back(message.request.text);
        return texts;
    }
    TquitLockThrottle::Clock::time_point m_now;
    std::function<TquitLockThrottle::Clock::time_point()> m_savedClock;
};

TmouseDlg* Keypad(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog ? dynamic_cast<TmouseDlg*>(dialog->HostedFrame) : nullptr;
}

TEST_F(QuitLockTest, HashesAreSaltedAndVerifyOnlyTheirNumber) {
    const std::string first = QuitLockHash(4711);
    const std::string second = QuitLockHash(4711);
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_EQ(first.find("4711"), std::string::npos);
}

// An administrator writes the hashes with the command-line tool of the hash library:
//   echo -n 1234 | argon2 somesaltsalt -id -e
TEST_F(QuitLockTest, HashesOfTheCommandLineToolAreRead) {
    m_folder.write("quitlock.ini", "[defaults]\nexit key=$argon2id$v=19$m=4096,t=3,p=1$c29tZXNhbHRzYWx0$"
                                   "8G1DkGVpP/88XPoMvsdBOqrrzAdPw4dMaTlDgheFB3c\n");
    EXPECT_TRUE(QuitLockIsSet());
    EXPECT_TRUE(QuitLockAccepts("1234"));
    EXPECT_FALSE(QuitLockAccepts("1235"));
}

// Entries are read as whole numbers and matched against the exit key and the master code.
TEST_F(QuitLockTest, EntriesOpenTheLockOnlyForTheExitKeyOrTheMasterCode) {
    Lock(4711, 90210);
    const std::pair<const char*, bool> rows[] = {
        {"4711", true},   {" 4711 ", true},
        {"04711", true},  {"90210", true},
        {"4712", false},  {"", false},
        {"abc", false},   {"47 11", false},
        {"-4711", false}, {"99999999999999999999999", false},
    };
    for (const auto& [entry, opens] : rows)
        EXPECT_EQ(QuitLockAccepts(entry), opens) << '"' << entry << '"';
}

// An empty entry, and a text that is no number, count as 0.
TEST_F(QuitLockTest, AnEmptyEntryOpensOnlyALockWhoseKeyIsZero) {
    Lock(0);
    EXPECT_TRUE(QuitLockAccepts(""));
    EXPECT_TRUE(QuitLockAccepts("x"));
    Lock(5);
    EXPECT_FALSE(QuitLockAccepts(""));
}

// A number in the user's own configuration file does not lock: the user could read and change
// it there. Without a lock file the program closes at once, no keypad shown.
TEST_F(QuitLockTest, WithoutAnExitKeyTheProgramClosesAtOnce) {
    IniWriteText(PathOfConfigFile(), "defaults", "exit key", "1234");
    m_folder.write("quitlock.ini", "[defaults]\nmaster code=" + QuitLockHash(1) + "\n");
    EXPECT_FALSE(QuitLockIsSet());
    ShowQuitLock();
    // The dialog shell would have sent 1163 (clear the map's drawing) before showing.
    EXPECT_EQ(PostedCommands(), kClosed);
}

// The keypad types its digits, Clear empties the box; a wrong key says so and keeps the
// dialog open, and the right one then closes the program.
TEST_F(QuitLockTest, AWrongKeyKeepsTheKeypadOpenUntilTheRightOne) {
    Lock(307, 1);
    bool stayedOpen = false;
    std::string typed;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        TmouseDlg* keypad = Keypad(modal);
        ASSERT_TRUE(keypad);
        keypad->Button9->click();
        keypad->Button10->click();
        keypad->Button3->click();
        keypad->Button11->click();
        keypad->Button8->click();
        dialog->OKBut->click();
        stayedOpen = dialog->isVisible();
        keypad->Button10->click();
        for (QPushButton* digit : {keypad->Button3, keypad->Button11, keypad->Button7})
            digit->click();
        typed = keypad->Edit1->text().toStdString();
        dialog->OKBut->click();
    });
    ShowQuitLock();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(typed, "307");
    EXPECT_EQ(Told(), std::vector<std::string>{"wrong key"});
    EXPECT_EQ(Closes(), kClosed);
}

TEST_F(QuitLockTest, TheMasterCodeOpensAndCancelLeavesTheProgramRunning) {
    Lock(307, 1999);
    testsupport::WhenModalShows([](QWidget* modal) {
        Keypad(modal)->Edit1->setText("1999");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    ShowQuitLock();
    EXPECT_EQ(Closes(), kClosed);
    m_mainForm->received.clear();

    testsupport::WhenModalShows([](QWidget* modal) {
        Keypad(modal)->Edit1->setText("307");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    ShowQuitLock();
    EXPECT_TRUE(Closes().empty());
}

// Three wrong keys are free; from the fourth on each makes the next try wait, doubling, and
// even the right key is not looked at while the wait lasts. The count outlives the dialog.
TEST_F(QuitLockTest, WrongKeysInARowMakeTheNextTryWait) {
    TquitLockThrottle throttle;
    const auto start = m_now;
    for (int i = 0; i < 3; ++i) {
        throttle.Failed(start);
        EXPECT_EQ(throttle.SecondsToWait(start), 0) << i;
    }
    const long long waits[] = {5, 10, 20, 40, 80, 160, 300, 300};
    for (long long wait : waits) {
        throttle.Failed(start);
        EXPECT_EQ(throttle.SecondsToWait(start), wait);
        EXPECT_EQ(throttle.SecondsToWait(start + std::chrono::seconds(wait)), 0);
    }
    throttle.Succeeded();
    EXPECT_EQ(throttle.SecondsToWait(start), 0);

    Lock(42);
    for (int i = 0; i < 4; ++i)
        QuitLockThrottle().Failed(m_now);
    TmouseDlg keypad;
    TKTdlg dialog;
    keypad.Edit1->setText("42");
    keypad.CheckKey(dialog);
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    EXPECT_EQ(Told(), std::vector<std::string>{"Too many wrong keys: try again in 5 seconds"});
    m_now += std::chrono::seconds(5);
    keypad.CheckKey(dialog);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(QuitLockThrottle().Failures(), 0);
}

TEST_F(QuitLockTest, KeypadLooksAsBefore) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Quit Kartolo"));
    dialog.PlaceFrame(new TmouseDlg);
    dialog.show();
    QApplication::processEvents();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(testsupport::GoldenMismatch(dialog.grab().toImage(),
                                          std::string(KTX_APP_TEST_DATA) + "/quit_lock.png"),
              "");
}

} // namespace
