// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAmend.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

#include <QString>

#include <atomic>
#include <vector>

// The position is the object's own: every read and write is one positioned call, so a field
// access costs one system call and not a seek besides.

namespace {

std::atomic<uint64_t> g_writeGeneration{0};

void NoteWrite() {
    g_writeGeneration.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

uint64_t Tamend::WriteGeneration() {
    return g_writeGeneration.load(std::memory_order_relaxed);
}

Tamend::~Tamend() {
    CloseFile();
}

bool Tamend::OpenFile(const std::string& fileName) {
    CloseFile();
    m_fileName = fileName;
    if (fileName.empty())
        return false;
    int handle = -1;
    const bool opened =
        FileIsThere(fileName) ? OpenToWrite(handle, fileName) : CreateToWrite(handle, fileName);
    if (!opened)
        return false;
    m_handle.Reset(handle);
    m_position = 0;
    AfterOpen();
    return true;
}

void Tamend::CloseFile() {
    m_handle.Reset();
    m_position = 0;
}

int64_t Tamend::ReadBytes(void* buffer, int64_t count) {
    if (!m_handle)
        return 0;
    const int64_t read = platform::ReadHandleAt(m_handle.Get(), buffer, count, m_position);
    m_position += read;
    return read;
}

bool Tamend::WriteBytes(const void* buffer, int64_t count) {
    if (!m_handle)
        return false;
    m_changed = true;
    NoteWrite();
    if (!platform::WriteHandleAt(m_handle.Get(), buffer, count, m_position))
        return false;
    m_position += count;
    return true;
}

int64_t Tamend::FileSize() const {
    const int64_t length = m_handle ? FileLengthOf(m_handle.Get()) : 0;
    return length < 0 ? 0 : length;
}

int64_t Tamend::Position() const {
    return m_handle ? m_position : 0;
}

bool Tamend::Seek(int64_t position) {
    if (!m_handle || position < 0)
        return false;
    m_position = position;
    return true;
}

bool Tamend::InsertBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (!m_handle || position < 0 || position > oldEnd || count < 0)
        return false;
    m_changed = true;
    const std::vector<char> zeros(static_cast<size_t>(count), 0);
    if (position < oldEnd) {
        // The moved tail is held in one block of its full size.
        std::vector<char> tail(static_cast<size_t>(oldEnd - position));
        const auto tailLength = static_cast<int64_t>(tail.size());
        if (!Seek(position) || ReadBytes(tail.data(), tailLength) != tailLength)
            return false;
        if (!Seek(position + count) || !WriteBytes(tail.data(), tailLength))
            return false;
        if (!Seek(position) || !WriteBytes(zeros.data(), count))
            return false;
    } else if (!Seek(oldEnd) || !WriteBytes(zeros.data(), count)) {
        return false;
    }
    return Seek(position);
}

bool Tamend::RemoveBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (!m_handle || position < 0 || count < 0 || position + count > oldEnd)
        return false;
    m_changed = true;
    std::vector<char> tail(static_cast<size_t>(oldEnd - position - count));
    const auto tailLength = static_cast<int64_t>(tail.size());
    if (tailLength > 0) {
        if (!Seek(position + count) || ReadBytes(tail.data(), tailLength) != tailLength)
            return false;
        if (!Seek(position) || !WriteBytes(tail.data(), tailLength))
            return false;
    }
    NoteWrite();
    if (!platform::TruncateHandle(m_handle.Get(), oldEnd - count))
        return false;
    return Seek(position);
}

bool Tamend::SaveCopyAs(const std::string& fileName) {
    CloseFile();
    bool copied = true;
    if (QString::fromStdString(fileName).compare(QString::fromStdString(m_fileName), Qt::CaseInsensitive) !=
        0) {
        DeleteFileIfThere(fileName);
        copied = CopyFileChecked(m_fileName, fileName);
    }
    int handle = -1;
    if (OpenToWrite(handle, m_fileName))
        m_handle.Reset(handle);
    return copied;
}
