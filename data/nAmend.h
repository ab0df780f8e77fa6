// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"

#include <cstdint>
#include <string>

// A file open for reading and writing at any position, with byte ranges inserted into it and
// removed from it in place. The older table class is built on it.
//
// The changed flag is false when the object is made and set by every write, insertion and
// removal; nothing here clears it. The object owns its file handle and closes it when freed.
class Tamend {
public:
    Tamend() = default;
    virtual ~Tamend();
    Tamend(const Tamend&) = delete;
    Tamend& operator=(const Tamend&) = delete;

    // Keeps the name, opens an existing file for reading and writing or creates a missing one,
    // then runs the after-open hook. An empty name only closes the current file. True when a
    // file is open afterwards.
    bool OpenFile(const std::string& fileName);
    void CloseFile();
    bool IsOpen() const { return m_handle.IsOpen(); }
    const std::string& FileName() const { return m_fileName; }

    // Up to count bytes at the current position; the number read.
    int64_t ReadBytes(void* buffer, int64_t count);
    // Count bytes at the current position; sets the changed flag.
    bool WriteBytes(const void* buffer, int64_t count);
    // Length in bytes (the position is kept); 0 without a file.
    int64_t FileSize() const;
    int64_t Position() const;
    bool Seek(int64_t position);
    // Count zero bytes inserted at the position, which is left there.
    bool InsertBytes(int64_t position, int64_t count);
    // Count bytes removed at the position (the file gets shorter), which is left there.
    bool RemoveBytes(int64_t position, int64_t count);
    // Copies the file to another name (names compared without regard to case) and goes on
    // working on its own file.
    bool SaveCopyAs(const std::string& fileName);

    bool Changed() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    // A count that every write, insertion and removal through any object of this class in the
    // process moves on: bytes held since the count was read may be stale once it has moved.
    static uint64_t WriteGeneration();

protected:
    // Runs after every successful open; does nothing here.
    virtual void AfterOpen() {}

private:
    // The bytes an insertion or removal moves, and the zeros it writes, go a block at a time.
    static constexpr int64_t kMoveBlock = 1 << 20;
    bool WriteZeros(int64_t position, int64_t count);
    // Length bytes from one position to another, either side of it, overlapping or not.
    bool MoveBytes(int64_t from, int64_t to, int64_t length);

    platform::FileHandle m_handle;
    int64_t m_position = 0;
    std::string m_fileName;
    bool m_changed = false;
};
