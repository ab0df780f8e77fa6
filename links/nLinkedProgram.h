// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Outside programs that a project names for its objects ("program", "link-all", a document that
// is a program). A project file can come from anyone, so the first start of each program it names
// is shown to the user - program and arguments - and runs only after Yes (the default is No);
// later starts of that program run at once until the next project opening. Programs start with an
// argument vector, never through a shell.

// A program file: a ".exe" name, or a file this system can run.
bool IsProgramFile(const std::string& path);
// False when the user said No or the program could not be started.
bool StartLinkedProgram(const std::string& program, const std::vector<std::string>& arguments);
// Every program must be confirmed again (a project was opened).
void ForgetApprovedPrograms();
