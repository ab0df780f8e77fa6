// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeadRunLeftovers.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Removes scratch entries whose names carry the id of a process that no longer runs.
// RemoveWorkbookScratchOfDeadRuns gives the general sweep a folder, this prefix and a test for the
// rest of the name; the sweep parses the id and checks owner and process before deleting.
// WorkbookScratchPrefix builds names from the same constant, which keeps the two in step.
constexpr char kWorkbookScratch[] = "ktx-workbook-";
// The random letters mkstemp puts after the id and its dash.
constexpr size_t kRandomLetters = 6;

} // namespace

bool ProcessIsAlive(uint64_t pid) {
    // To kill, 0 means the caller's own process group, and a larger id could turn negative in the
    // cast and address a group too.
    if (pid == 0 || pid > 0x7FFFFFFF)
        return false;
    // Signal 0 only probes; EPERM means the process exists but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int RemoveLeftoversOfDeadRuns(const std::string& folder, const std::string& prefix,
                              const std::function<bool(std::string_view rest)>& restMatches) {
    int removed = 0;
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& entry : FolderEntries(base)) {
        if (!entry.starts_with(prefix))
            continue;
        const std::string_view tail = std::string_view(entry).substr(prefix.size());
        uint64_t pid = 0;
        // For a tail of "12-abcdef" this gives pid 12 and leaves "-abcdef", seven characters, for
        // the test.
        const auto [end, fault] = std::from_chars(tail.data(), tail.data() + tail.size(), pid);
        if (fault != std::errc() || end == tail.data() ||
            !restMatches(tail.substr(static_cast<size_t>(end - tail.data()))))
            continue;
        const std::string path = base + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid() || ProcessIsAlive(pid))
            continue;
        std::error_code error;
        if (std::filesystem::remove_all(path, error) > 0 && !error)
            ++removed;
    }
    return removed;
}

std::string WorkbookScratchPrefix() {
    return kWorkbookScratch + std::to_string(::getpid()) + "-";
}

int RemoveWorkbookScratchOfDeadRuns() {
    return RemoveLeftoversOfDeadRuns(SystemTempFolder(), kWorkbookScratch, [](std::string_view rest) {
        return rest.size() == 1 + kRandomLetters && rest.front() == '-';
    });
}

} // namespace platform
