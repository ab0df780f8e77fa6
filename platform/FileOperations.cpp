// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileOperations.h"

#include "platform/FileSystem.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Each function here turns its path into native form and asks the system directly, keeping no
// state between calls; failure comes back as false or an empty string.
bool RemoveFolder(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat st {};
    // lstat examines a link itself, so a link to a folder fails the directory test.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return ::rmdir(native.c_str()) == 0;
}

bool RenamePath(const std::string& from, const std::string& to) {
    return std::rename(NativePath(from).c_str(), NativePathForCreate(to).c_str()) == 0;
}

bool SetModifiedTime(const std::string& path, int64_t unixSeconds) {
    struct timespec times[2]{};
    // The access time stays as it is; only the second entry is applied.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[1].tv_nsec = 0;
    // For a symbolic link, the time of the link itself is set, not its target's.
    return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsWritable(const std::string& path) {
    // access checks with the real user ID, not the effective one.
    return !path.empty() && ::access(NativePath(path).c_str(), W_OK) == 0;
}

bool IsRegularFile(const std::string& path, bool followLinks) {
    const std::string native = NativePath(path);
    struct stat st {};
    const int result = followLinks ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st);
    return result == 0 && S_ISREG(st.st_mode);
}

std::string ResolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (path.empty() || ::realpath(NativePath(path).c_str(), buffer) == nullptr)
        return {};
    return buffer;
}

} // namespace platform
