// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nCursorOverText.h"

#include "base/ShortTextField.h"
#include "platform/FileSystem.h"
#include "render/dPaint.h"

// Answers text look-ups from a map that is rebuilt when the file's path, time or size differs from
// the remembered one. TextOf checks these on each call and on a difference hands the file's bytes
// to Index, which replaces the whole map.
void TCursorOverTexts::Index(std::string_view bytes) {
    m_texts.clear();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // With 65-byte records, 140 bytes give two records and the last 10 bytes are ignored.
    for (size_t at = 0; at + kHitRecordBytes <= bytes.size(); at += kHitRecordBytes) {
        std::string id = ReadShortTextField(data + at, kHitRecordIdBytes);
        // try_emplace leaves an existing entry alone, which is how the first record of an id wins.
        m_texts.try_emplace(std::move(id),
                            ReadShortTextField(data + at + kHitRecordIdBytes, kHitRecordStyleBytes));
    }
}

std::string TCursorOverTexts::TextOf(const std::string& path, const std::string& id) {
    const std::string native = platform::NativePath(path);
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(native, error);
    const uintmax_t size = error ? 0 : std::filesystem::file_size(native, error);
    if (error) {
        m_texts.clear();
        // Makes a file that comes back be read again, even with its old time and size.
        m_loaded = false;
        return {};
    }
    if (!m_loaded || native != m_path || modified != m_modified || size != m_size) {
        m_path = native;
        m_modified = modified;
        m_size = size;
        m_loaded = true;
        ++m_reads;
        const auto bytes = platform::ReadWholeFile(native);
        // An unreadable file is indexed as empty and not tried again until its time or size
        // changes.
        Index(bytes ? std::string_view(*bytes) : std::string_view());
    }
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? std::string() : found->second;
}
