// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAmend.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

#include <QString>

#include <vector>

Tamend::~Tamend() {
    CloseFile();
}

bool Tamend::OpenFile(const std::string& fileName) {
    CloseFile();
    m_fileName = fileName;
    if (fileName.empty())
        return false;
    int handle = -1;
    const bool opened = FileIsThere(fileName) ? OpenToWrite(handle, fileName)
                                              : CreateToWrite(handle, fileName);
    if (!opened)
        return false;
    m_handle = handle;
    AfterOpen();
    return true;
}

void Tamend::CloseFile() {
    if (m_handle >= 0)
        CloseFileHandle(m_handle);
    m_handle = -1;
}

int64_t Tamend::ReadBytes(void* buffer, int64_t count) {
    if (m_handle < 0)
        return 0;
    return ::ReadBytes(m_handle, buffer, count);
}

bool Tamend::WriteBytes(const void* buffer, int64_t count) {
    if (m_handle < 0)
        return false;
    m_changed = true;
    return ::WriteBytes(m_handle, buffer, count);
}

int64_t Tamend::FileSize() const {
    const int64_t length = m_handle < 0 ? 0 : FileLengthOf(m_handle);
    return length < 0 ? 0 : length;
}

int64_t Tamend::Position() const {
    return m_handle < 0 ? 0 : PositionOf(m_handle);
}

bool Tamend::Seek(int64_t position) {
    return m_handle >= 0 && SeekTo(m_handle, position);
}

bool Tamend::InsertBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (m_handle < 0 || position < 0 || position > oldEnd || count < 0)
        return false;
    m_changed = true;
    const std::vector<char> zeros(static_cast<size_t>(count), 0);
    if (position < oldEnd) {
        // The moved tail is held in one block of its full size.
        std::vector<char> tail(static_cast<size_t>(oldEnd - position));
        if (!Seek(position) || ReadBytes(tail.data(), static_cast<int64_t>(tail.size())) !=
                                   static_cast<int64_t>(tail.size()))
            return false;
        if (!Seek(position + count) ||
            !::WriteBytes(m_handle, tail.data(), static_cast<int64_t>(tail.size())))
            return false;
        if (!Seek(position) || !::WriteBytes(m_handle, zeros.data(), count))
            return false;
    } else if (!Seek(oldEnd) || !::WriteBytes(m_handle, zeros.data(), count)) {
        return false;
    }
    return Seek(position);
}

bool Tamend::RemoveBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (m_handle < 0 || position < 0 || count < 0 || position + count > oldEnd)
        return false;
    m_changed = true;
    std::vector<char> tail(static_cast<size_t>(oldEnd - position - count));
    if (!tail.empty()) {
        if (!Seek(position + count) ||
            ReadBytes(tail.data(), static_cast<int64_t>(tail.size())) !=
                static_cast<int64_t>(tail.size()))
            return false;
        if (!Seek(position) ||
            !::WriteBytes(m_handle, tail.data(), static_cast<int64_t>(tail.size())))
            return false;
    }
    if (!platform::TruncateHandle(m_handle, oldEnd - count))
        return false;
    return Seek(position);
}

bool Tamend::SaveCopyAs(const std::string& fileName) {
    CloseFile();
    bool copied = true;
    if (QString::fromStdString(fileName).compare(QString::fromStdString(m_fileName),
                                                 Qt::CaseInsensitive) != 0) {
        DeleteFileIfThere(fileName);
        copied = CopyFileChecked(m_fileName, fileName);
    }
    int handle = -1;
    if (OpenToWrite(handle, m_fileName))
        m_handle = handle;
    return copied;
}
