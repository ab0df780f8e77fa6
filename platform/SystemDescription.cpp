// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemDescription.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Asks the running system about itself afresh on each call and keeps nothing between calls. Failed
// queries come back as an empty or missing value, not as an error. For the processors,
// `ProcessorNames` reads the kernel's text, `ProcessorNamesIn` picks out the names with the help
// of `Trimmed`, and `uname` fills in when that finds none.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string KernelDescription() {
    utsname name{};
    if (::uname(&name) != 0)
        return {};
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

std::vector<std::string> ProcessorNamesIn(const std::string& cpuinfo) {
    std::vector<std::string> names;
    std::istringstream lines(cpuinfo);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        // The key is padded before its colon, so it is trimmed before comparing. Only the first
        // colon splits the line; later ones stay in the name.
        if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "model name")
            continue;
        names.push_back(Trimmed(line.substr(colon + 1)));
    }
    return names;
}

std::vector<std::string> ProcessorNames() {
    std::ifstream file("/proc/cpuinfo");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> names = ProcessorNamesIn(text.str());
    // Also covers a file that could not be opened, which reads as empty text. An unknown processor
    // count yields one entry.
    if (names.empty()) {
        utsname name{};
        const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
        if (::uname(&name) == 0)
            names.assign(count > 0 ? static_cast<size_t>(count) : 1, name.machine);
    }
    return names;
}

bool RunningAsAdministrator() {
    return ::geteuid() == 0;
}

std::optional<uint64_t> FreeSpaceOfMount(const std::string& mountPoint) {
    struct statvfs vfs {};
    if (mountPoint.empty() || ::statvfs(mountPoint.c_str(), &vfs) != 0)
        return std::nullopt;
    // Free blocks are counted in units of `f_frsize`: 1000 blocks of 4096 bytes give 4,096,000.
    return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

} // namespace platform
