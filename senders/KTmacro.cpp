// SPDX-License-Identifier: GPL-3.0-or-later
// KTmacro: sends each command-line parameter to the running main window as a command string
// of the command language ("command=zoom,scale=25000"). Short texts go as global atoms posted
// with "wm_kartolo_command" (wParam 0), whose receiver reads and deletes them; texts of 128
// characters and more, which an atom may not hold whole, go as copied data. A send is handled as
// it arrives, ahead of posts still queued, so before each one KTmacro waits (up to five seconds)
// until the receiver has deleted the atoms posted before it: the parameters arrive in their
// order. Without a running main window or without a parameter it beeps and ends.
#include "platform/Beep.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kMainWindowClass[] = "TKartolo";
constexpr size_t kLongestAtomCommand = 127;
constexpr auto kLongestWait = std::chrono::seconds(5);

// Waits until the receiver has read (and so deleted) the atoms, or the time is up.
void AwaitTaken(std::vector<uint16_t>& atoms) {
    const auto end = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
        std::erase_if(atoms, [](uint16_t atom) { return !platform::GlobalGetAtomName(atom).has_value(); });
        if (atoms.empty() || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    atoms.clear();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const platform::WindowId window = platform::FindWindowByClass(kMainWindowClass);
    if (window == 0 || argc < 2) {
        platform::Beep(440, 400);
        return 0;
    }
    const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
    std::vector<uint16_t> posted;
    for (int i = 1; i < argc; ++i) {
        const std::string parameter = argv[i];
        if (parameter.size() <= kLongestAtomCommand) {
            // A refused atom still leads to a post, as the receiver deletes whatever it is given.
            const uint16_t atom = platform::GlobalAddAtom(parameter);
            if (platform::PostMessage(window, message, 0, atom) && atom != 0)
                posted.push_back(atom);
        } else {
            AwaitTaken(posted);
            platform::SendCopyData(window, 0, 0, parameter);
        }
    }
    return 0;
}
