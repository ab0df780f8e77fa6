// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

// Opens or creates the lock file for its owner alone, then blocks in flock; m_handle is set only
// once the lock is held, so after a failure the destructor closes nothing.
FileLock::FileLock(const std::string& lockFilePath) {
    const std::string native = NativePath(lockFilePath);
    const int handle = ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0)
        return;
    int result = 0;
    // A signal can interrupt the wait, which then starts again.
    do {
        result = ::flock(handle, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(handle);
        return;
    }
    m_handle = handle;
}

FileLock::~FileLock() {
    if (m_handle >= 0) {
        // Closing the descriptor releases the lock.
        ::close(m_handle);
    }
}

} // namespace platform
