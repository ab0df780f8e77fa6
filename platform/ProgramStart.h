// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Starting other programs: always a program path and an argument list, never a shell, so no
// text handed over can change what runs.
namespace platform {

// Splits a command line into words: blanks separate words, a double quote starts or ends a
// quoted stretch in which blanks are kept, and the quotes themselves are dropped ("" inside a
// quoted stretch gives one quote). Backslashes are ordinary characters (stored paths hold them).
std::vector<std::string> SplitCommandLine(const std::string& line);

// Starts the program detached with the arguments; false when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform
