// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Advisory file locks, the stand-in for files held open without sharing: a program that keeps a
// file for itself locks it, and others look for the lock before they write.
namespace platform {

// True when the file can be opened for writing (it exists and may be written) and no open file
// of this or another process holds a lock on it (flock or fcntl). The file is opened without
// being created, truncated or changed, and closed again.
bool FileCanBeOpenedForWriting(const std::string& path);

// An exclusive advisory lock (flock) held for the lifetime of the object; closing the handle
// releases it. Two ways to take it:
//
// - `WaitOnLockFile` guards a read-modify-write of a value that several running instances share
//   through a file: a second lock on the path, in this or another process, waits until the
//   first is released. The lock is taken on a separate lock file, not on the data file itself,
//   because the ini engine replaces data files by renaming a new file over them, which would
//   leave a lock on the old file behind. The lock file is created when missing and left in
//   place. When it cannot be opened (a read-only folder, say) the object holds no lock and the
//   caller goes on unguarded. A thread that already holds the lock on the same lock file gets
//   a nested lock at once (the outer one keeps guarding until it ends): a guarded
//   read-modify-write may call routines that take the same lock themselves, such as every ini
//   write. Another thread of the process waits as another process does.
// - `TryExistingFile` marks a file as held open by this program: it is tried once, without
//   waiting, on the file itself, which is not created; `held()` is false when the file is
//   missing or someone else holds the lock.
class FileLock {
public:
    enum Mode { WaitOnLockFile, TryExistingFile };

    explicit FileLock(const std::string& path, Mode mode = WaitOnLockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_handle >= 0; }
    // The open file, for a caller that keeps its data in the lock file itself (-1: none). A
    // nested lock gives the outer lock's file.
    int handle() const { return m_handle; }

private:
    int m_handle = -1;
    bool m_nested = false;
    bool m_registered = false;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
};

} // namespace platform
