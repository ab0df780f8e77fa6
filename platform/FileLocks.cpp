// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLocks.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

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

namespace {

// The lock files this process holds by waiting, by file identity: the holding thread, the open
// file and how many nested locks lean on it.
struct HeldLock {
    std::thread::id owner;
    int handle = -1;
    int depth = 0;
};

std::mutex& HeldLocksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<uint64_t, uint64_t>, HeldLock>& HeldLocks() {
    static std::map<std::pair<uint64_t, uint64_t>, HeldLock> locks;
    return locks;
}

} // namespace

FileLock::FileLock(const std::string& path, Mode mode) {
    const std::string native = NativePath(path);
    const int handle = mode == WaitOnLockFile ? ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                              : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return;
    if (mode == TryExistingFile) {
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            ::close(handle);
            return;
        }
        m_handle = handle;
        return;
    }
    struct stat st {};
    if (::fstat(handle, &st) != 0) {
        ::close(handle);
        return;
    }
    const std::pair<uint64_t, uint64_t> identity{st.st_dev, st.st_ino};
    {
        // A second flock by the holding thread on its own lock file would wait for itself.
        const std::lock_guard guard(HeldLocksMutex());
        auto held = HeldLocks().find(identity);
        if (held != HeldLocks().end() && held->second.owner == std::this_thread::get_id()) {
            ::close(handle);
            ++held->second.depth;
            m_handle = held->second.handle;
            m_nested = true;
            m_registered = true;
            m_device = identity.first;
            m_inode = identity.second;
            return;
        }
    }
    int result = 0;
    do {
        result = ::flock(handle, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(handle);
        return;
    }
    const std::lock_guard guard(HeldLocksMutex());
    HeldLocks()[identity] = HeldLock{std::this_thread::get_id(), handle, 1};
    m_handle = handle;
    m_registered = true;
    m_device = identity.first;
    m_inode = identity.second;
}

FileLock::~FileLock() {
    if (m_handle < 0)
        return;
    if (m_registered) {
        const std::lock_guard guard(HeldLocksMutex());
        auto held = HeldLocks().find({m_device, m_inode});
        if (held != HeldLocks().end() && --held->second.depth == 0)
            HeldLocks().erase(held);
    }
    if (!m_nested)
        ::close(m_handle);
}

} // namespace platform
