// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Advisory file locks, the stand-in for files held open without sharing: a program that keeps a
// file for itself locks it, and others look for the lock before they write.
namespace platform {

// True when the file can be opened for writing (it exists and may be written) and no open file
// of this or another process holds a lock on it (flock or fcntl). The file is opened without
// being created, truncated or changed, and closed again.
bool FileCanBeOpenedForWriting(const std::string& path);

// An exclusive flock held on a file for the life of the object; the file is not created.
class AdvisoryFileLock {
public:
    explicit AdvisoryFileLock(const std::string& path);
    ~AdvisoryFileLock();
    AdvisoryFileLock(const AdvisoryFileLock&) = delete;
    AdvisoryFileLock& operator=(const AdvisoryFileLock&) = delete;

    bool held() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};

} // namespace platform
