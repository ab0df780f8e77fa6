// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_Read.h"

#include <algorithm>
#include <cstring>

namespace af_Read {

namespace {

// Reads and writes files as bytes or lines through one position. Reading goes through a buffer
// holding one window of the file, reloaded when the position leaves it. Writing collects bytes in
// `m_pending` and sends them to a staged file, which `Close` commits only if every write
// succeeded. Since pending bytes belong at the current handle position, they are flushed before a
// seek or a read. `m_lastChar` is carried between calls so that CR LF counts as one line end.
constexpr uint8_t kCarriageReturn = '\r';
constexpr uint8_t kLineFeed = '\n';
// Also the upper limit of the pending bytes, 1048576: `WriteBytes` flushes before exceeding it and
// writes larger pieces directly.
constexpr size_t kWriteBlock = 1 << 20;

// The first CR or LF in [from, to), or to. Searched in short stretches so that a file of lone
// CRs does not search a whole window for an LF on every line.
const uint8_t* LineEndIn(const uint8_t* from, const uint8_t* to) {
    constexpr ptrdiff_t kStretch = 128;
    while (from < to) {
        const size_t length = static_cast<size_t>(std::min(kStretch, to - from));
        const auto* lineFeed = static_cast<const uint8_t*>(std::memchr(from, kLineFeed, length));
        // The CR search stops at the LF, so the earlier of the two wins: in "ab\r\ncd" the LF is
        // at 3 and the CR at 2 is returned.
        const size_t beforeLineFeed = lineFeed ? static_cast<size_t>(lineFeed - from) : length;
        if (const void* carriageReturn = std::memchr(from, kCarriageReturn, beforeLineFeed))
            return static_cast<const uint8_t*>(carriageReturn);
        if (lineFeed)
            return lineFeed;
        from += length;
    }
    return to;
}

} // namespace

Tread::Tread() = default;

Tread::~Tread() {
    Close();
}

// Closes first, which also commits a file still being written. The size is taken once here and
// bounds all later reading. A window limit of 0 or less loads the whole file as one window.
bool Tread::Open(const std::string& fileName) {
    Close();
    m_fileName = fileName;
    platform::FileHandle handle(fileName, platform::OpenMode::Read);
    if (!handle)
        return false;
    m_handle = std::move(handle);
    m_size = std::max<int64_t>(platform::HandleLength(m_handle.Get()), 0);
    m_window = windowLimit <= 0 ? m_size : std::min(windowLimit, m_size);
    m_buffer.assign(static_cast<size_t>(m_window), 0);
    m_position = 0;
    m_loadedStart = -1;
    m_loadedLength = 0;
    m_lastChar = 0;
    OnOpen();
    return true;
}

// False means that a written file was not put in place. The flush must come before the commit, or
// the last pending bytes would be missing.
bool Tread::Close() {
    bool placed = true;
    if (m_staged.IsOpen()) {
        if (FlushWrites() && !m_writeFailed) {
            placed = m_staged.Commit();
        } else {
            m_staged.Abandon();
            placed = false;
        }
    }
    m_pending.clear();
    m_writeFailed = false;
    m_handle.Reset();
    m_writing = false;
    m_size = 0;
    m_window = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_loadedStart = -1;
    m_loadedLength = 0;
    m_position = 0;
    m_lastChar = 0;
    return placed;
}

// The staged file is given up first, because `Close` would otherwise commit it.
void Tread::Abandon() {
    m_staged.Abandon();
    Close();
}

int64_t Tread::Size() const {
    if (m_writing)
        return std::max<int64_t>(platform::HandleLength(WriteHandle()), Position());
    return m_size;
}

// While writing, pending bytes count as written: a handle at 100 with 20 bytes pending gives 120.
int64_t Tread::Position() const {
    if (m_writing)
        return std::max<int64_t>(platform::HandlePosition(WriteHandle()), 0) +
               static_cast<int64_t>(m_pending.size());
    return m_position;
}

double Tread::PercentDone() const {
    const int64_t size = Size();
    return size > 0 ? static_cast<double>(Position()) / static_cast<double>(size) * 100.0 : 0.0;
}

void Tread::Rewind() {
    m_lastChar = 0;
    if (m_writing) {
        FlushWrites();
        platform::SeekHandle(WriteHandle(), 0);
        return;
    }
    m_position = 0;
}

// Negative positions become 0; a position past the end is accepted when reading and yields no
// bytes there.
void Tread::Seek(int64_t position) {
    position = std::max<int64_t>(position, 0);
    if (m_writing) {
        FlushWrites();
        platform::SeekHandle(WriteHandle(), position);
        return;
    }
    // A CR read before the move does not pair with an LF found after it.
    if (position != m_position)
        m_lastChar = 0;
    m_position = position;
}

void Tread::LoadWindowAt(int64_t windowStart) {
    // The last window may be shorter: size 10 with windows of 4 leaves 2 bytes at 8.
    const int64_t length = std::min(m_size - windowStart, m_window);
    const int64_t got =
        std::max<int64_t>(platform::ReadHandleAt(m_handle.Get(), m_buffer.data(), length, windowStart), 0);
    // A file that shrank under the reader reads as zeros rather than stale bytes.
    std::fill(m_buffer.begin() + got, m_buffer.begin() + length, 0);
    m_loadedStart = windowStart;
    m_loadedLength = length;
}

// The byte at the position, through the window that covers it; nothing at or past the end.
const uint8_t* Tread::WindowByte(int64_t position) {
    if (position >= m_size || m_window <= 0)
        return nullptr;
    // Windows start at multiples of their size: position 10 with windows of 4 gives offset 2 in
    // the window at 8. The pointer returned holds only until another window is loaded.
    const int64_t offset = position % m_window;
    const int64_t windowStart = position - offset;
    if (windowStart != m_loadedStart)
        LoadWindowAt(windowStart);
    return m_buffer.data() + offset;
}

// Past the end this gives 0 and, when reading, still moves on, so only `AtEnd` tells the end from
// a real zero byte.
uint8_t Tread::ReadChar() {
    uint8_t byte = 0;
    if (m_writing) {
        FlushWrites();
        if (platform::ReadHandle(WriteHandle(), &byte, 1) != 1)
            byte = 0;
    } else {
        if (const uint8_t* at = WindowByte(m_position))
            byte = *at;
        ++m_position;
    }
    m_lastChar = byte;
    return byte;
}

// Takes CR, LF or CR LF as the line end and leaves it out of the text. The LF of a pair is skipped
// on the next call, before the test for the end, so a closing CR LF adds no empty line.
bool Tread::ReadLine(std::string& text) {
    text.clear();
    if (m_lastChar == kCarriageReturn && !AtEnd()) {
        // The LF of a CR LF pair whose CR ended the line before.
        const int64_t before = Position();
        if (ReadChar() != kLineFeed)
            Seek(before);
    }
    if (AtEnd())
        return false;
    if (m_writing) {
        while (!AtEnd()) {
            const uint8_t c = ReadChar();
            if (c == kCarriageReturn || c == kLineFeed)
                return true;
            text += static_cast<char>(c);
        }
        return true;
    }
    // Scan the loaded window for the line end instead of going byte by byte.
    while (m_position < m_size) {
        const uint8_t* from = WindowByte(m_position);
        const int64_t offset = from - m_buffer.data();
        // Read after `WindowByte`, which may have loaded a new window and changed the length. A
        // line that crosses windows is gathered piece by piece.
        const uint8_t* to = m_buffer.data() + m_loadedLength;
        const uint8_t* end = LineEndIn(from, to);
        text.append(reinterpret_cast<const char*>(from), static_cast<size_t>(end - from));
        m_position = m_loadedStart + offset + (end - from);
        if (end < to) {
            m_lastChar = *end;
            ++m_position;
            return true;
        }
        m_lastChar = static_cast<uint8_t>(text.empty() ? 0 : text.back());
    }
    return true;
}

bool Tread::ReadBytes(void* buffer, int64_t count) {
    if (count <= 0)
        return true;
    auto* target = static_cast<uint8_t*>(buffer);
    // Taken before the position moves. With 2 bytes left, a request for 5 gives those 2, then 3
    // zeros, and returns false.
    const bool whole = count <= std::max<int64_t>(Size() - Position(), 0);
    int64_t copied = 0;
    if (m_writing) {
        FlushWrites();
        copied = std::max<int64_t>(platform::ReadHandle(WriteHandle(), target, count), 0);
    } else {
        while (copied < count && m_position < m_size) {
            const uint8_t* from = WindowByte(m_position);
            const int64_t offset = from - m_buffer.data();
            const int64_t chunk = std::min(count - copied, m_loadedLength - offset);
            std::memcpy(target + copied, from, static_cast<size_t>(chunk));
            copied += chunk;
            m_position += chunk;
        }
        m_position += count - copied;
    }
    std::memset(target + copied, 0, static_cast<size_t>(count - copied));
    m_lastChar = target[count - 1];
    return whole;
}

bool Tread::CreateFile(const std::string& fileName) {
    Close();
    m_fileName = fileName;
    m_writing = m_staged.Open(fileName);
    return m_writing;
}

bool Tread::WriteLine(const std::string& text) {
    const std::string line = text + "\r\n";
    return WriteBytes(line.data(), static_cast<int64_t>(line.size()));
}

// After one failed write all further ones are refused until `Close` resets the mark.
bool Tread::WriteBytes(const void* buffer, int64_t count) {
    if (!m_writing || m_writeFailed)
        return false;
    if (count <= 0)
        return true;
    // Flushing first keeps the order of the bytes when the large piece below goes directly to the
    // handle.
    if (m_pending.size() + static_cast<size_t>(count) > kWriteBlock && !FlushWrites())
        return false;
    if (static_cast<size_t>(count) >= kWriteBlock) {
        m_writeFailed = !platform::WriteHandle(WriteHandle(), buffer, count);
        return !m_writeFailed;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    return true;
}

bool Tread::FlushWrites() {
    if (m_pending.empty() || m_writeFailed)
        return !m_writeFailed;
    m_writeFailed =
        !platform::WriteHandle(WriteHandle(), m_pending.data(), static_cast<int64_t>(m_pending.size()));
    // Cleared on failure too; the failure mark makes `Close` abandon the staged file.
    m_pending.clear();
    return !m_writeFailed;
}

} // namespace af_Read
