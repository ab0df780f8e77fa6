// SPDX-License-Identifier: GPL-3.0-or-later
// Pathpost: sends each command-line parameter to the running main window as a tracker command
// ("wm_kartolo_command", wParam 10), each in a global atom of at most 255 characters that the
// receiver reads and deletes, and awaits each answer. Without a running main window or without
// a parameter it ends without a sound; the exit code and a line on standard error say what
// became of the commands (senders/SenderLink.h).
#include "senders/SenderLink.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

constexpr platform::MessageParam kTrackerCommand = 10;
constexpr char kProgram[] = "Pathpost";

// The first 255 bytes of the text, without a character cut in two.
std::string AtomSized(const std::string& text) {
    if (text.size() <= platform::kMaxAtomText)
        return text;
    size_t end = platform::kMaxAtomText;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void PrintUsage() {
    std::printf("usage: Pathpost TRACKER-COMMAND...\n"
                "Sends each TRACKER-COMMAND (cut to 255 characters) to the running ktx's tracker,\n"
                "for example:  Pathpost \"command=update,id=van 7,x=1000,y=2000\"\n"
                "The program takes them only with its preference\n"
                "  Preferences > Miscellaneous > Accept commands from other programs\n"
                "turned on. Exit code 0: every command was taken; 1: no running program took\n"
                "it; 2: no command given; 3: the program refused it.\n");
}

} // namespace

int main(int argc, char** argv) {
    if (senders::AsksForHelp(argc, argv)) {
        PrintUsage();
        return 0;
    }
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return senders::Report(kProgram, senders::kNoParameter);
    const platform::WindowId window = senders::FindRunningProgram();
    if (window == 0)
        return senders::Report(kProgram, senders::kNoProgram);
    const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
    for (int i = 1; i < argc; ++i) {
        const uint16_t atom = platform::GlobalAddAtom(AtomSized(argv[i]));
        const int outcome = senders::SendAndJudge(window, message, kTrackerCommand, atom);
        if (outcome == senders::kNoProgram)
            platform::GlobalDeleteAtom(atom);
        if (outcome != senders::kAllTaken)
            return senders::Report(kProgram, outcome);
    }
    return senders::kAllTaken;
}
