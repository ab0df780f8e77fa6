// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// An advisory lock held on a lock file for the lifetime of the object, shared by every process
// of the user that locks the same path: a second `FileLock` on the path, in this or another
// process, waits until the first is released. It guards a read-modify-write of a value that
// several running instances share through a file.
//
// The lock is taken on a separate lock file, not on the data file itself, because the ini
// engine replaces data files by renaming a new file over them, which would leave a lock on the
// old file behind. The lock file is created when missing and left in place.
namespace platform {

class FileLock {
public:
    // Waits for the lock. When the lock file cannot be opened (a read-only folder, say) the
    // object holds no lock and `held()` is false; the caller then goes on unguarded.
    explicit FileLock(const std::string& lockFilePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};

} // namespace platform
