// SPDX-License-Identifier: GPL-3.0-or-later
#include "senders/SenderLink.h"

#include "platform/WindowPing.h"

#include <cstdio>
#include <cstring>

namespace senders {

namespace {

// Finds the running main window and turns the answer to a sent message into an exit code, with a
// reason on standard error when the text was not taken. The window is pinged at two points: before
// sending, so that one which does not answer counts as none, and after an answer of 0. A sender
// hands a failed outcome to `Report` and ends with the code it returns.
constexpr char kMainWindowClass[] = "TKartolo";

} // namespace

platform::WindowId FindRunningProgram() {
    const platform::WindowId window = platform::FindWindowByClass(kMainWindowClass);
    return platform::WindowAnswers(window) ? window : 0;
}

bool AsksForHelp(int argc, char** argv) {
    return argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

int JudgeAnswer(platform::WindowId window, platform::MessageLong answer) {
    if (answer != 0)
        return kAllTaken;
    // An answer of 0 also comes when the program ended meanwhile: the ping tells which.
    return platform::WindowAnswers(window) ? kRefused : kNoProgram;
}

int SendAndJudge(platform::WindowId window, uint32_t message, platform::MessageParam wParam,
                 platform::MessageLong lParam) {
    return JudgeAnswer(window, platform::SendMessage(window, message, wParam, lParam));
}

int Report(const char* program, int code) {
    const char* reason = nullptr;
    switch (code) {
    case kNoProgram:
        reason = "no running program took the text (is ktx running, for this user?)";
        break;
    case kNoParameter:
        reason = "nothing to send; see --help";
        break;
    case kRefused:
        reason = "the program does not accept commands from other programs; turn on Preferences > "
                 "Miscellaneous > Accept commands from other programs";
        break;
    // Success and any code without a reason here pass through unchanged, with nothing printed.
    default:
        return code;
    }
    std::fprintf(stderr, "%s: %s\n", program, reason);
    return code;
}

} // namespace senders
