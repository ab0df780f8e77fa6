// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// The buffered file reader and writer of the newer vector layer: the drawing-file classes and
// the newer format readers and writers read and write their files through it, by deriving from
// it (and reading their header in `OnOpen`) or by owning one. It is not the converter base of
// the format converters, which has the same class name in another namespace.
//
// Reading goes through a window of at most `windowLimit` bytes (the whole file when the limit is
// 0), loaded once per stretch of the file it covers; moving inside the loaded window moves no
// data. Sizes and positions are 64-bit, so files over 2 GB read as well as small ones.
//
// A reader serves one file in one direction. `Open` reads an existing file; `CreateFile` writes
// a new one under a temporary name in the target's folder and puts it in place of the target
// when it is closed, so the old file stays whole until the new one is complete. While writing,
// `Size`, `Position`, `Seek` and `ReadChar` work on the file itself.
//
// Reading at or past the end gives 0 bytes and still moves the position; `AtEnd`, and the
// results of `ReadLine` and `ReadBytes`, tell the caller when to stop.
namespace af_Read {

class Tread {
public:
    Tread();
    virtual ~Tread();
    Tread(const Tread&) = delete;
    Tread& operator=(const Tread&) = delete;

    // Closes an open file, then opens the file read-only, position 0, and calls `OnOpen`. A
    // missing or unreadable file leaves the reader closed and gives false (`OnOpen` is not
    // called).
    bool Open(const std::string& fileName);
    // Called by `Open` once the file is open; readers of a format read their header here.
    virtual void OnOpen() {}
    // Closes the file. A file being written is put in place of its target: false when that
    // fails (the target then stays as it was).
    bool Close();
    // Drops a file being written: its temporary file is removed and the target stays as it was.
    // A file being read is closed.
    void Abandon();

    bool IsOpen() const { return m_handle.IsOpen() || m_staged.IsOpen(); }
    bool Writing() const { return m_writing; }
    const std::string& FileName() const { return m_fileName; }

    bool AtEnd() const { return Position() >= Size(); }
    int64_t Size() const;
    int64_t Position() const;
    // Position / size x 100; 0 for an empty or closed file.
    double PercentDone() const;
    void Rewind();
    void Seek(int64_t position);

    // The next byte.
    uint8_t ReadChar();
    // The next line without its end: CR LF, a lone CR and a lone LF each end one line. False,
    // with an empty text, once the file is read to its end.
    bool ReadLine(std::string& text);
    // Copies the next count bytes into the buffer; false when the file holds fewer than count
    // bytes from the position on (the missing bytes are zeros, the position still moves on).
    bool ReadBytes(void* buffer, int64_t count);

    // Starts writing the file (an existing one is replaced when the writer is closed); false
    // when the file cannot be made.
    bool CreateFile(const std::string& fileName);
    // The text and CR LF.
    bool WriteLine(const std::string& text);
    bool WriteBytes(const void* buffer, int64_t count);

    // Length of the read window in bytes: 200000 unless changed before `Open`; 0 means the
    // whole file.
    int64_t windowLimit = 200000;

private:
    int WriteHandle() const { return m_staged.Handle(); }
    // Writes out what the writer holds; a failed write keeps the target as it was on closing.
    bool FlushWrites();
    void LoadWindowAt(int64_t windowStart);
    const uint8_t* WindowByte(int64_t position);

    std::string m_fileName;
    uint8_t m_lastChar = 0;
    bool m_writing = false;
    int64_t m_size = 0;
    int64_t m_window = 0;
    std::vector<uint8_t> m_buffer;
    platform::FileHandle m_handle;
    platform::StagedFile m_staged;
    // Start of the stretch of the file the buffer holds; -1 while none is loaded.
    int64_t m_loadedStart = -1;
    int64_t m_loadedLength = 0;
    int64_t m_position = 0;
    // Bytes written and held, put on the file a block at a time (and before any read, seek or
    // close): one write call per block rather than one or two per object.
    std::vector<uint8_t> m_pending;
    bool m_writeFailed = false;
};

} // namespace af_Read
