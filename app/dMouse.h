// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

class QLineEdit;
class QLabel;
class QPushButton;
class TKTdlg;

// The quit lock: a keypad that lets the program close only for a number its administrator set.
//
// The numbers are not kept in the user's main configuration file, which the locked user can
// edit and read: the lock file (`QuitLockFile`, in the system configuration folder, writable by
// the administrator only) holds under [defaults] "exit key" and "master code" each number as a
// salted Argon2id hash in the library's encoded form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash",
// as the `argon2` command-line tool prints it with -e). Without an "exit key" there is no lock;
// the master code always opens a lock that is set. Entries are compared by the hash library's
// constant-time check, and wrong entries are slowed down (`TquitLockThrottle`).

// The lock file: "Kartolo/quitlock.ini" of the system configuration folder.
std::string QuitLockFile();
// Tests point the lock at a file of their own; an empty path restores the system file.
void SetQuitLockFileForTests(const std::string& path);

// Whether the lock file sets an exit key.
bool QuitLockIsSet();
// Whether the entry, read as a whole number (a text that is no number reads as 0), is the exit
// key or the master code of the lock file. Both hashes are always checked.
bool QuitLockAccepts(const std::string& entry);
// The encoded Argon2id hash of a number with a fresh random salt (for setting up a lock file);
// empty when the hash library fails.
std::string QuitLockHash(long long number);

// Wrong entries in a row are counted for the whole run, so closing and reopening the keypad
// does not reset them: from the fourth on, each makes the next try wait, 5 seconds doubling
// up to 5 minutes. A right entry clears the count.
class TquitLockThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // The seconds still to wait before an entry is looked at; 0 when one may be tried now.
    long long SecondsToWait(Clock::time_point now) const;
    void Failed(Clock::time_point now);
    void Succeeded();
    int Failures() const { return m_failures; }

private:
    int m_failures = 0;
    Clock::time_point m_nextTry{};
};
// The throttle of the running program and the clock it reads (tests replace the clock).
TquitLockThrottle& QuitLockThrottle();
extern std::function<TquitLockThrottle::Clock::time_point()> QuitLockClock;

// The keypad frame of the dialog shell: the entry box, digit buttons "1" to "9" and "0" that
// append their digit, and "Clear".
class TmouseDlg : public QWidget {
public:
    explicit TmouseDlg(QWidget* parent = nullptr);

    // The OK handler of the dialog shell: a right number closes the dialog with OK; a wrong one
    // shows "wrong key", a try while the throttle holds tells how long to wait; the dialog then
    // stays open.
    void CheckKey(TKTdlg& dialog);
    void Button11Click(QPushButton* sender);
    void Button10Click();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button11 = nullptr;
};

// Runs the lock: true at once without an exit key; otherwise the keypad "Quit Kartolo" is shown
// modally and the answer is whether it ended with OK.
bool QuitLockOpens();
// The lock, then command 1001 (close the program) when it opened.
void ShowQuitLock();
