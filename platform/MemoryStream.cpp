// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryStream.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Reads and writes a growable block of bytes at a position that may lie past its end; both move
// the position on by the bytes copied, and files are loaded and saved whole.
void MemoryStream::SetSize(int64_t size) {
    m_bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
}

int64_t MemoryStream::Read(void* target, int64_t count) {
    // Held at 0 when the position lies past the end, so the clamp below gets valid bounds.
    const int64_t available = std::max<int64_t>(Size() - m_position, 0);
    const int64_t taken = std::clamp<int64_t>(count, 0, available);
    if (taken > 0)
        std::memcpy(target, m_bytes.data() + m_position, static_cast<size_t>(taken));
    m_position += taken;
    return taken;
}

void MemoryStream::Write(const void* source, int64_t count) {
    if (count <= 0)
        return;
    // With 4 bytes, position 6 and count 3 the size becomes 9, and bytes 4 and 5 are the zero gap.
    if (m_position + count > Size())
        SetSize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, source, static_cast<size_t>(count));
    m_position += count;
}

void MemoryStream::Clear() {
    m_bytes.clear();
    m_position = 0;
}

bool MemoryStream::LoadFromFile(const std::string& path) {
    Clear();
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content)
        return false;
    m_bytes = std::move(*content);
    return true;
}

bool MemoryStream::SaveToFile(const std::string& path) const {
    return ReplaceFileContent(path, m_bytes);
}

} // namespace platform
