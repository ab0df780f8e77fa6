// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowMessages.h"

#include <string>

// What the two sender programs share: finding the running main window, and telling the user
// on standard error why a text was not taken. Exit codes: 0 every parameter was taken, 1 no
// running program took the text, 2 no parameter was given, 3 the program refused the text
// because it does not accept commands from other programs.
namespace senders {

constexpr int kAllTaken = 0;
constexpr int kNoProgram = 1;
constexpr int kNoParameter = 2;
constexpr int kRefused = 3;

// The main window of a running program that answers the ping; 0 when there is none.
platform::WindowId FindRunningProgram();

// Whether the arguments ask for the usage ("--help" or "-h" as the first one).
bool AsksForHelp(int argc, char** argv);

// Sends the message and tells the outcome: taken (the answer was not 0), refused (the program
// answered 0 and still answers its ping), or no program (it did not answer).
int SendAndJudge(platform::WindowId window, uint32_t message, platform::MessageParam wParam,
                 platform::MessageLong lParam);
int JudgeAnswer(platform::WindowId window, platform::MessageLong answer);

// Writes the reason for the exit code to standard error, as "<program>: <reason>".
int Report(const char* program, int code);

} // namespace senders
