// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/SurfaceCellFile.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Keeps a long row of doubles in a temporary file instead of in memory. After `Make` has
// succeeded, appended values gather in a buffer that goes to the file whenever it reaches this
// size. `Read` and `Write` address values by index and empty the buffer first, so that the file
// holds all that was appended. Reads go through one cached block, and the destructor removes the
// file.
constexpr size_t kBufferBytes = 1 << 16;

// Written lowest byte first by shifts, so the layout doesn't depend on the machine; `GetDouble`
// mirrors it.
void PutDouble(uint8_t* bytes, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* bytes) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

TsurfaceCellFile::~TsurfaceCellFile() {
    // Closed before the removal, since some systems refuse to delete an open file.
    if (m_handle >= 0)
        platform::CloseHandle(m_handle);
    if (!m_path.empty())
        platform::RemoveFileAsWritten(m_path);
}

bool TsurfaceCellFile::Make(const std::string& stem, std::string& error) {
    m_path = platform::CreateUniqueFile(TempFolder(), stem, ".bin", "");
    if (!m_path.empty())
        m_handle = platform::OpenFileHandle(m_path, platform::OpenMode::ReadWrite);
    if (m_handle < 0) {
        error = TempFolder() + ": no work file can be made for the cells";
        return false;
    }
    m_buffer.reserve(kBufferBytes);
    return true;
}

bool TsurfaceCellFile::WriteBuffer() {
    if (m_buffer.empty())
        return !m_failed;
    // `m_count` already includes the buffered values: at 16384 values with 8192 of them buffered,
    // the block goes to byte 65536.
    const int64_t at = (m_count - static_cast<int64_t>(m_buffer.size() / 8)) * 8;
    if (m_handle < 0 ||
        !platform::WriteHandleAt(m_handle, m_buffer.data(), static_cast<int64_t>(m_buffer.size()), at))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

void TsurfaceCellFile::Append(double value) {
    uint8_t bytes[8];
    PutDouble(bytes, value);
    m_buffer.insert(m_buffer.end(), bytes, bytes + 8);
    ++m_count;
    m_readStart = -1;
    if (m_buffer.size() >= kBufferBytes)
        WriteBuffer();
}

void TsurfaceCellFile::AppendRepeated(double value, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        Append(value);
}

bool TsurfaceCellFile::Flush() {
    return WriteBuffer();
}

bool TsurfaceCellFile::Read(int64_t index, double& value) {
    value = 0;
    if (index < 0 || index >= m_count || m_handle < 0)
        return false;
    if (!m_buffer.empty())
        WriteBuffer();
    const int64_t at = index * 8;
    if (m_readStart < 0 || at < m_readStart ||
        at + 8 > m_readStart + static_cast<int64_t>(m_readBlock.size())) {
        // Blocks start at multiples of the buffer size: index 10000 is byte 80000, so the block
        // from 65536 is read and the value is 14464 bytes into it. The last block ends with the
        // data.
        const int64_t start = at - at % static_cast<int64_t>(kBufferBytes);
        const int64_t count = std::min<int64_t>(kBufferBytes, m_count * 8 - start);
        m_readBlock.resize(static_cast<size_t>(count));
        // Marked invalid until the read succeeds, so a failed read can't leave a half-filled block
        // to be served later.
        m_readStart = -1;
        if (platform::ReadHandleAt(m_handle, m_readBlock.data(), count, start) != count)
            return false;
        m_readStart = start;
    }
    value = GetDouble(m_readBlock.data() + (at - m_readStart));
    return true;
}

bool TsurfaceCellFile::Write(int64_t index, double value) {
    if (index < 0 || index >= m_count || m_handle < 0)
        return false;
    if (!m_buffer.empty())
        WriteBuffer();
    uint8_t bytes[8];
    PutDouble(bytes, value);
    const int64_t at = index * 8;
    // The cached block is changed along with the file, or a later `Read` would return the old
    // value from it.
    if (m_readStart >= 0 && at >= m_readStart &&
        at + 8 <= m_readStart + static_cast<int64_t>(m_readBlock.size()))
        std::memcpy(m_readBlock.data() + (at - m_readStart), bytes, 8);
    return platform::WriteHandleAt(m_handle, bytes, 8, index * 8);
}
