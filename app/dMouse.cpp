// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dMouse.h"

#include "app/MapCommands.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <argon2.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// Decides whether the program may close, by checking a typed number against two stored Argon2id
// hashes. ShowQuitLock asks QuitLockOpens, which agrees at once when no exit key is stored and
// otherwise runs a TmouseDlg inside a TKTdlg. The dialog's OK leads to CheckKey, which asks the
// shared throttle first, then QuitLockAccepts, and reports the result back to the throttle. The
// hashes are fetched from the lock file again for each check; nothing of them is kept here.
constexpr const char* kSection = "defaults";
constexpr const char* kExitKey = "exit key";
constexpr const char* kMasterCode = "master code";

// The cost of a new hash: what the `argon2` tool uses by default (t 3, 4 MiB, one lane).
constexpr uint32_t kTimeCost = 3;
// These costs apply to new hashes only: the encoded form carries its own, and argon2id_verify
// takes them from there.
constexpr uint32_t kMemoryCostKiB = 4096;
constexpr uint32_t kLanes = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Free tries before the throttle starts, its first wait and its longest.
constexpr int kFreeFailures = 3;
constexpr long long kFirstWaitSeconds = 5;
constexpr long long kLongestWaitSeconds = 300;

std::string& LockFileOverride() {
    static std::string path;
    return path;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A whole number, or 0 for a text that is none (also one too large to be a number).
long long EntryNumber(const std::string& entry) {
    const std::string text = Trim(entry);
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // The number must use up the whole trimmed text: "007" gives 7, while "12a" and "+5" give 0.
    return error == std::errc() && stop == end ? number : 0;
}

// Read whole: a hash of a higher cost than the default must not be cut short.
std::string StoredHash(const char* key) {
    return Trim(platform::GetPrivateProfileString(kSection, key, "", QuitLockFile()));
}

bool Matches(const std::string& encoded, const std::string& number) {
    // An absent key reads as empty and matches nothing; a text that is no valid encoded hash makes
    // the library return an error, which also counts as no match.
    if (encoded.empty())
        return false;
    return argon2id_verify(encoded.c_str(), number.data(), number.size()) == ARGON2_OK;
}

} // namespace

std::function<TquitLockThrottle::Clock::time_point()> QuitLockClock = [] {
    return TquitLockThrottle::Clock::now();
};

std::string QuitLockFile() {
    if (!LockFileOverride().empty())
        return LockFileOverride();
    // The name is appended without a separator, so the folder must end with one.
    return platform::SystemConfigFolder() + "Kartolo/quitlock.ini";
}

void SetQuitLockFileForTests(const std::string& path) {
    LockFileOverride() = path;
}

bool QuitLockIsSet() {
    // Any text under the key sets the lock, even one that is no valid hash and so matches no
    // entry.
    return !StoredHash(kExitKey).empty();
}

bool QuitLockAccepts(const std::string& entry) {
    // The hash covers the number written out again, not the typed text, so "007" and "7" are the
    // same entry. QuitLockHash must write its number the same way, or no stored hash would match.
    const std::string number = std::to_string(EntryNumber(entry));
    // Both are checked, so the time taken does not tell which of them an entry matched.
    const bool exitKey = Matches(StoredHash(kExitKey), number);
    const bool masterCode = Matches(StoredHash(kMasterCode), number);
    return exitKey || masterCode;
}

std::string QuitLockHash(long long number) {
    const std::string text = std::to_string(number);
    std::vector<uint8_t> salt(kSaltBytes);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // The length from the library includes the closing zero byte, which the resize below cuts off
    // again.
    std::string encoded(
        argon2_encodedlen(kTimeCost, kMemoryCostKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id), '\0');
    if (argon2id_hash_encoded(kTimeCost, kMemoryCostKiB, kLanes, text.data(), text.size(), salt.data(),
                              salt.size(), kHashBytes, encoded.data(), encoded.size()) != ARGON2_OK)
        return {};
    encoded.resize(encoded.find('\0'));
    return encoded;
}

long long TquitLockThrottle::SecondsToWait(Clock::time_point now) const {
    if (now >= m_nextTry)
        return 0;
    // Rounded up, so that 0.2 seconds left reads as 1 and not as 0, which would mean a try is
    // allowed.
    const auto left = std::chrono::ceil<std::chrono::seconds>(m_nextTry - now);
    return left.count();
}

void TquitLockThrottle::Failed(Clock::time_point now) {
    ++m_failures;
    if (m_failures <= kFreeFailures)
        return;
    long long wait = kFirstWaitSeconds;
    // The fourth failure in a row waits 5 seconds, the fifth 10, the ninth 160; the tenth reaches
    // 320 and is cut to 300. The loop stops at the limit, so a long row of failures cannot
    // overflow the wait.
    for (int i = kFreeFailures + 1; i < m_failures && wait < kLongestWaitSeconds; ++i)
        wait *= 2;
    m_nextTry = now + std::chrono::seconds(std::min(wait, kLongestWaitSeconds));
}

void TquitLockThrottle::Succeeded() {
    m_failures = 0;
    m_nextTry = {};
}

TquitLockThrottle& QuitLockThrottle() {
    static TquitLockThrottle throttle;
    return throttle;
}

TmouseDlg::TmouseDlg(QWidget* parent) : QWidget(parent) {
    resize(220, 224);
    Label1 = new QLabel(QStringLiteral("Enter exit key"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(48, 6, 113, 16);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(48, 24, 113, 21);
    const int columns[] = {48, 88, 128};
    // Addresses of the members, so the loops can fill and connect them by index; the digit n sits
    // at index n - 1.
    QPushButton** digits[] = {&Button1, &Button2, &Button3, &Button4, &Button5,
                              &Button6, &Button7, &Button8, &Button9};
    const auto makeButton = [this](const QString& caption, const char* name, int x, int y) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, y, 33, 25);
        // The digits go into the entry box, so Enter there stays the dialog's OK.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    // Three to a row: for the 8, i is 7, which gives column 88 and y 48 + 32 * 2 = 112.
    for (int i = 0; i < 9; ++i) {
        const std::string name = "Button" + std::to_string(i + 1);
        *digits[i] = makeButton(QString::number(i + 1), name.c_str(), columns[i % 3], 48 + 32 * (i / 3));
    }
    Button11 = makeButton(QStringLiteral("0"), "Button11", 48, 144);
    Button10 = makeButton(QStringLiteral("Clear"), "Button10", 88, 144);
    for (QPushButton** digit : digits)
        connect(*digit, &QPushButton::clicked, this, [this, button = *digit] { Button11Click(button); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(Button11); });
    connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
}

void TmouseDlg::Button11Click(QPushButton* sender) {
    // The caption is the digit itself, so changing a button's caption changes what it types.
    Edit1->setText(Edit1->text() + sender->text());
}

void TmouseDlg::Button10Click() {
    Edit1->clear();
}

void TmouseDlg::CheckKey(TKTdlg& dialog) {
    TquitLockThrottle& throttle = QuitLockThrottle();
    // Read once, before the slow hash check, so a new wait counts from the moment of the try.
    const auto now = QuitLockClock();
    if (const long long wait = throttle.SecondsToWait(now); wait > 0) {
        InformUser("Too many wrong keys: try again in " + std::to_string(wait) + " seconds");
        // A try during the wait is neither checked nor counted, so it does not lengthen the wait.
        return;
    }
    if (QuitLockAccepts(Edit1->text().toStdString())) {
        throttle.Succeeded();
        dialog.SetModalResult(mrOk);
        return;
    }
    throttle.Failed(now);
    InformUser("wrong key");
}

bool QuitLockOpens() {
    if (!QuitLockIsSet())
        return true;
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Quit Kartolo"));
    auto* frame = new TmouseDlg;
    dialog.PlaceFrame(frame);
    dialog.OnOK = [frame, &dialog](QObject*) { frame->CheckKey(dialog); };
    // Only CheckKey sets mrOk here, so leaving the dialog another way keeps the program open.
    return dialog.exec() == mrOk;
}

void ShowQuitLock() {
    if (QuitLockOpens())
        PostCommand(kCloseProgram, 0);
}
