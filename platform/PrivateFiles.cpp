// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFiles.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

// Creates folders and files that only the current user can open, and removes folder trees. Both
// file makers open a new file exclusively and hand it to one helper that writes, closes and, on
// failure, unlinks it. `PrivateFolder` remembers the one folder it made until that is removed or
// released.
constexpr char kRandomLetters[] = "XXXXXX";

// `write` may take only part: if 4 of 10 bytes go, the next round asks for the 6 from offset 4.
// Empty content succeeds without a write.
bool WriteWhole(int handle, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(handle, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A result of zero counts as failure, since retrying it could loop forever.
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes the content into the file just made, closes it, and removes it again on failure.
bool FillNewFile(int handle, const std::string& path, const std::string& content) {
    const bool written = WriteWhole(handle, content);
    // Closed even after a failed write, so the handle does not leak. A failing close counts as
    // well, because some file systems report write errors only then.
    const bool closed = ::close(handle) == 0;
    if (written && closed)
        return true;
    ::unlink(path.c_str());
    return false;
}

} // namespace

bool PrivateFolder::Make(const std::string& parent, const std::string& prefix) {
    // Drops the folder held so far; otherwise its path would be overwritten and nothing would
    // remove it.
    Remove();
    std::string pattern = WithTrailingSlash(NativePath(parent)) + prefix + kRandomLetters;
    // mkdtemp makes the folder with mode 0700 and fails rather than reuse a name that exists.
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    m_path = WithTrailingSlash(pattern);
    return true;
}

void PrivateFolder::Remove() {
    if (m_path.empty())
        return;
    RemoveTree(m_path);
    m_path.clear();
}

// Forgets the folder without deleting it: a later `Remove` does nothing, and cleaning up falls to
// the caller.
std::string PrivateFolder::Release() {
    std::string path = m_path;
    m_path.clear();
    return path;
}

std::string PrivateRuntimeFolder() {
    std::string folder;
    if (const auto runtime = EnvironmentValue("XDG_RUNTIME_DIR"))
        folder = *runtime + (runtime->back() == '/' ? "" : "/") + "ktx/";
    else
        folder = SystemTempFolder() + "ktx-" + std::to_string(::geteuid()) + "/";
    ::mkdir(folder.c_str(), 0700);
    struct stat status {};
    // The result of `mkdir` is ignored because the folder may already exist, so this check
    // decides. It must be a directory owned by the effective user with no group or other bits:
    // mode 0750 leaves 050 and is refused.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 077) != 0)
        return std::string();
    return folder;
}

bool CreateExclusiveFile(const std::string& path, const std::string& content) {
    const std::string native = NativePath(path);
    // `O_EXCL` makes an existing name fail, so a file already there is neither overwritten nor
    // unlinked.
    const int handle = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    return FillNewFile(handle, native, content);
}

std::string CreateUniqueFile(const std::string& folder, const std::string& stem, const std::string& suffix,
                             const std::string& content) {
    // The six letters are replaced in place, so `pattern` ends up as the real name. The suffix
    // length passed below tells where they end: 4 for ".txt".
    std::string pattern = WithTrailingSlash(NativePath(folder)) + stem + kRandomLetters + suffix;
    // mkostemps opens the new file with O_EXCL, mode 0600.
    const int handle = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (handle < 0)
        return {};
    return FillNewFile(handle, pattern, content) ? pattern : std::string();
}

bool RemoveTree(const std::string& path) {
    std::string native = NativePath(path);
    // Trailing slashes go because a link named with one resolves to its target; a lone "/" is
    // kept.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    std::error_code error;
    // remove_all removes a symbolic link itself and never descends through one.
    std::filesystem::remove_all(native, error);
    // Judged by what is left, so a path that never existed counts as removed.
    return !StatPath(native, false).exists;
}

} // namespace platform
