// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// Starting other programs. A program is always given as a program and a list of arguments and is
// started directly, never through a shell, so no text of an argument can become a command.
namespace platform {

// Splits a command line into words: blanks separate words, a double quote starts or ends a
// quoted stretch in which blanks are kept, and the quotes themselves are dropped ("" inside a
// quoted stretch gives one quote). Backslashes are ordinary characters (stored paths hold them).
std::vector<std::string> SplitCommandLine(const std::string& line);

// The absolute path of an executable program: a name with a "/" is taken as a path (relative
// to the working folder), a bare name is searched along PATH. Empty when there is no such
// executable file.
std::string ResolveProgram(const std::string& program);

// Starts the program and does not wait for it; the child is not left behind as a zombie.
// False when the program cannot be found or started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

// Runs the program to its end (at most timeoutMs) and answers what it wrote to its standard
// output; nothing when it cannot be started, fails or takes too long.
std::optional<std::string> RunAndRead(const std::string& program, const std::vector<std::string>& arguments,
                                      int timeoutMs = 5000);

// Runs the program at its absolute path to its end, hidden, with no input and its output
// dropped, and answers its exit code; nothing when it cannot be started, is killed by a signal
// or is still running after timeoutMs (it is then killed).
std::optional<int> RunToEnd(const std::string& programPath, const std::vector<std::string>& arguments,
                            int timeoutMs);

} // namespace platform
