// SPDX-License-Identifier: GPL-3.0-or-later
// The hit records of a layer, read by the cursor-over service.
#include "render/dPaint.h"

#include "base/ShortTextField.h"

#include <array>

namespace {

// Records are gathered and written in blocks: a layer of many objects makes few writes.
constexpr size_t kBlockBytes = 1000 * kHitRecordBytes;

} // namespace

bool THitRecordFile::Create(const std::string& path, bool oldFileThere) {
    m_file.Abandon();
    m_failed = false;
    m_oldFileThere = oldFileThere;
    m_pending.clear();
    m_path = path;
    return !m_path.empty();
}

bool THitRecordFile::Flush() {
    if (m_pending.empty())
        return !m_failed;
    // The file is made with its first records: a layer without any makes none.
    if (!m_failed && !m_file.IsOpen() && !m_file.Open(m_path))
        m_failed = true;
    if (!m_failed &&
        !platform::WriteHandle(m_file.Handle(), m_pending.data(), static_cast<int64_t>(m_pending.size())))
        m_failed = true;
    m_pending.clear();
    return !m_failed;
}

bool THitRecordFile::Write(const std::string& id, const std::string& styleName) {
    if (m_path.empty())
        return false;
    std::array<uint8_t, kHitRecordBytes> record{};
    WriteShortTextField(record.data(), kHitRecordIdBytes, id);
    WriteShortTextField(record.data() + kHitRecordIdBytes, kHitRecordStyleBytes, styleName);
    m_pending.insert(m_pending.end(), record.begin(), record.end());
    if (m_pending.size() >= kBlockBytes)
        return Flush();
    return !m_failed;
}

bool THitRecordFile::Close() {
    if (m_path.empty())
        return false;
    Flush();
    const std::string path = std::move(m_path);
    m_path.clear();
    // A file that lost a record would point the cursor at the wrong objects: the old one stays.
    if (m_failed) {
        m_file.Abandon();
        return false;
    }
    if (!m_file.IsOpen()) {
        // No records: no file, and none of an earlier drawing left to point at other objects.
        return !m_oldFileThere || platform::RemoveFileAsWritten(path);
    }
    return m_file.Commit();
}
