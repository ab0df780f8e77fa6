// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <utility>

namespace platform {

// A file handle of the file layer that closes itself when it goes out of scope, so no error path
// of a reader or writer can leak one. -1 means no file; `Release` hands the handle on to a caller
// that closes it itself.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int handle) : m_handle(handle) {}
    FileHandle(const std::string& path, OpenMode mode) : m_handle(OpenFileHandle(path, mode)) {}
    ~FileHandle() { Reset(); }

    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : m_handle(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    int Get() const { return m_handle; }
    bool IsOpen() const { return m_handle >= 0; }
    explicit operator bool() const { return IsOpen(); }

    int Release() { return std::exchange(m_handle, -1); }
    void Reset(int handle = -1) {
        if (m_handle >= 0) {
            CloseHandle(m_handle);
        }
        m_handle = handle;
    }

private:
    int m_handle = -1;
};

} // namespace platform
