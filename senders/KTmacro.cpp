// SPDX-License-Identifier: GPL-3.0-or-later
// KTmacro: sends each command-line parameter to the running main window as a command string
// of the command language ("command=zoom,scale=25000"). Short texts go as global atoms with
// "wm_kartolo_command" (wParam 0), whose receiver reads and deletes them; texts of 128
// characters and more, which an atom may not hold whole, go as copied data. Each is sent and
// its answer awaited, so the parameters arrive in their order and KTmacro knows whether the
// program took each. Without a running main window or without a parameter it beeps; the exit
// code and a line on standard error say what became of the texts (senders/SenderLink.h).
#include "platform/Beep.h"
#include "senders/SenderLink.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

constexpr size_t kLongestAtomCommand = 127;
constexpr char kProgram[] = "KTmacro";

void PrintUsage() {
    std::printf("usage: KTmacro COMMAND...\n"
                "Sends each COMMAND to the running ktx as a command string of its command language,\n"
                "for example:  KTmacro \"command=zoom and goto,x=1000,y=2000,scale=25000\"\n"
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
    const platform::WindowId window = argc < 2 ? 0 : senders::FindRunningProgram();
    if (window == 0) {
        platform::Beep(440, 400);
        return senders::Report(kProgram, argc < 2 ? senders::kNoParameter : senders::kNoProgram);
    }
    const uint32_t message = platform::RegisterWindowMessage("wm_kartolo_command");
    for (int i = 1; i < argc; ++i) {
        const std::string parameter = argv[i];
        int outcome = senders::kAllTaken;
        if (parameter.size() <= kLongestAtomCommand) {
            // The receiver deletes the atom, whether it takes the text or refuses it.
            const uint16_t atom = platform::GlobalAddAtom(parameter);
            outcome = senders::SendAndJudge(window, message, 0, atom);
            if (outcome == senders::kNoProgram)
                platform::GlobalDeleteAtom(atom);
        } else {
            outcome = senders::JudgeAnswer(window, platform::SendCopyData(window, 0, 0, parameter));
        }
        if (outcome != senders::kAllTaken)
            return senders::Report(kProgram, outcome);
    }
    return senders::kAllTaken;
}
