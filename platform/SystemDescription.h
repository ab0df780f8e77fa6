// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the system report says about the machine: the kernel, the processors, the user's rights
// and the room left on a mounted file system.
namespace platform {

// The kernel as `uname` gives it: system name, release, version and machine, blank-separated;
// empty when the call fails.
std::string KernelDescription();

// One name per processor the system lists ("model name" of /proc/cpuinfo, else the machine
// name of `uname`), in the system's order; empty when neither is known.
std::vector<std::string> ProcessorNames();

// The processor names listed in the text of a /proc/cpuinfo file, in order.
std::vector<std::string> ProcessorNamesIn(const std::string& cpuinfo);

// True when the program runs with the effective user id of the superuser. Nothing is written to
// find this out.
bool RunningAsAdministrator();

// The bytes free for an ordinary user on the file system mounted at the folder itself (no walk
// up to a parent); nothing when the folder cannot be queried.
std::optional<uint64_t> FreeSpaceOfMount(const std::string& mountPoint);

} // namespace platform
