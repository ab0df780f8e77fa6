// SPDX-License-Identifier: GPL-3.0-or-later
// Pathpost: posts each command-line parameter to the running main window as a tracker command
// ("wm_kartolo_command", wParam 10), each in a global atom of at most 255 characters that the
// receiver reads and deletes. Without a running main window or without a parameter it ends
// without a sound.
#include "platform/WindowMessages.h"

#include <QCoreApplication>

#include <string>

namespace {

constexpr char kMainWindowClass[] = "TKartolo";
constexpr platform::MessageParam kTrackerCommand = 10;

// The first 255 bytes of the text, without a character cut in two.
std::string AtomSized(const std::string& text) {
    if (text.size() <= platform::kMaxAtomText)
        return text;
    size_t end = platform::kMaxAtomText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const platform::WindowId window = platform::FindWindowByClass(kMainWindowClass);
    if (window == 0 || argc < 2)
        return 0;
    const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
    for (int i = 1; i < argc; ++i)
        platform::PostMessage(window, message, kTrackerCommand, platform::GlobalAddAtom(AtomSized(argv[i])));
    return 0;
}
