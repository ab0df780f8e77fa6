// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLocks.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool FileCanBeOpenedForWriting(const std::string& path) {
    // O_NONBLOCK keeps a named pipe from holding us up; nothing is created or truncated.
    const int handle = ::open(NativePath(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    bool free = true;
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        free = false;
    } else if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        free = false;
    } else {
        ::flock(handle, LOCK_UN);
        // Record locks of other processes (and open-file-description locks of anyone).
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = 0;
        probe.l_pid = 0;
        if (::fcntl(handle, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
            free = false;
    }
    ::close(handle);
    return free;
}

FileLock::FileLock(const std::string& path, Mode mode) {
    const std::string native = NativePath(path);
    const int handle = mode == WaitOnLockFile ? ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                              : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return;
    int result = 0;
    if (mode == WaitOnLockFile) {
        do {
            result = ::flock(handle, LOCK_EX);
        } while (result != 0 && errno == EINTR);
    } else {
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    }
    if (result != 0) {
        ::close(handle);
        return;
    }
    m_handle = handle;
}

FileLock::~FileLock() {
    if (m_handle >= 0)
        ::close(m_handle);
}

} // namespace platform
