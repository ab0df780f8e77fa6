// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Scratch files and folders that carry the process id of the run that made them, so that a
// later run can remove what a killed one left: an entry is a dead run's leftover when this user
// owns it and no process of that id lives. An id that lives again (another program) keeps the
// entry; nothing here follows a symbolic link.
namespace platform {

// Whether a process of the id lives (also one of another user).
bool ProcessIsAlive(uint64_t pid);

// Removes the entries of the folder named `prefix`, a process id, then a rest the test accepts,
// that are leftovers of dead runs; a folder goes with all it holds. Gives how many went.
int RemoveLeftoversOfDeadRuns(const std::string& folder, const std::string& prefix,
                              const std::function<bool(std::string_view rest)>& restMatches);

// The system temporary folder's "ktx-workbook-<pid>-XXXXXX" entries of dead runs (the scratch
// of a workbook save); run at start-up and before each workbook save.
int RemoveWorkbookScratchOfDeadRuns();
// The prefix of this run's workbook scratch there: "ktx-workbook-<pid>-".
std::string WorkbookScratchPrefix();

} // namespace platform
