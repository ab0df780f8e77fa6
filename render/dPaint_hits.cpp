// SPDX-License-Identifier: GPL-3.0-or-later
// The hit records of a layer, read by the cursor-over service.
#include "render/dPaint.h"

#include "base/ShortTextField.h"

#include <array>

bool THitRecordFile::Create(const std::string& path) {
    m_failed = false;
    return m_file.Open(path);
}

bool THitRecordFile::Write(const std::string& id, const std::string& styleName) {
    if (!m_file.IsOpen())
        return false;
    std::array<uint8_t, kHitRecordBytes> record{};
    WriteShortTextField(record.data(), kHitRecordIdBytes, id);
    WriteShortTextField(record.data() + kHitRecordIdBytes, kHitRecordStyleBytes, styleName);
    if (!platform::WriteHandle(m_file.Handle(), record.data(), static_cast<int64_t>(record.size())))
        m_failed = true;
    return !m_failed;
}

bool THitRecordFile::Close() {
    if (!m_file.IsOpen())
        return false;
    // A file that lost a record would point the cursor at the wrong objects: the old one stays.
    if (m_failed) {
        m_file.Abandon();
        return false;
    }
    return m_file.Commit();
}
