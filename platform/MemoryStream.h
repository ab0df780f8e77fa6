// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// A stream over bytes held in memory: the value of an attribute node, or a whole binary
// document on its way to or from a file. It has a size and a position; reads stop at the end,
// and writing at or past the end lengthens the stream (a gap is filled with zeros). The bytes
// are held in one contiguous block, so field readers can work on `Data()` directly.
class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}

    int64_t Size() const { return static_cast<int64_t>(m_bytes.size()); }
    // Lengthens (with zeros) or shortens the stream; the position stays where it was.
    void SetSize(int64_t size);
    int64_t Position() const { return m_position; }
    // Moves the position; a negative one counts as 0. It may lie past the end.
    void Seek(int64_t position) { m_position = position < 0 ? 0 : position; }
    // Copies up to count bytes from the position on and moves past them; the number copied.
    int64_t Read(void* target, int64_t count);
    void Write(const void* source, int64_t count);
    // Empties the stream and moves to its start.
    void Clear();

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(m_bytes.data()); }
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(m_bytes.data()); }
    const std::string& Bytes() const { return m_bytes; }

    // Replaces the content with the whole file, position 0; false (the stream emptied) when the
    // file cannot be read.
    bool LoadFromFile(const std::string& path);
    // Replaces the file with the content: the old file stays whole when that fails.
    bool SaveToFile(const std::string& path) const;

private:
    std::string m_bytes;
    int64_t m_position = 0;
};

} // namespace platform
