// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAmend.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <vector>

// The position is the object's own: every read and write is one positioned call, so a field
// access costs one system call and not a seek besides.

namespace {

// One count for all objects of the class, so that bytes cached through one object are seen as
// stale after a write through another.
std::atomic<uint64_t> g_writeGeneration{0};

void NoteWrite() {
    // Relaxed order is enough for the count itself: each increment is atomic and none is lost, but
    // it orders no other memory access.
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
    // The name is kept even when the open fails; SaveCopyAs copies and reopens the file by it.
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
    // The handle and position are set before the hook runs, so an override can read from the start
    // of the file.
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
    // Counted before the write, so that a write failing part way still makes held bytes count as
    // stale.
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

bool Tamend::WriteZeros(int64_t position, int64_t count) {
    // One buffer serves every chunk, so it need be no larger than a block, or than the count when
    // that is smaller.
    const std::vector<char> zeros(static_cast<size_t>(std::min(count, kMoveBlock)), 0);
    for (int64_t done = 0; done < count;) {
        const int64_t chunk = std::min(count - done, kMoveBlock);
        if (!Seek(position + done) || !WriteBytes(zeros.data(), chunk))
            return false;
        done += chunk;
    }
    return true;
}

bool Tamend::MoveBytes(int64_t from, int64_t to, int64_t length) {
    // Block by block, from the far end when the bytes move towards it, so that no block is
    // overwritten before it is read, and a tail of any length costs one block of memory.
    std::vector<char> block(static_cast<size_t>(std::min(length, kMoveBlock)));
    for (int64_t done = 0; done < length;) {
        const int64_t chunk = std::min(length - done, kMoveBlock);
        // Moving 2.5 blocks towards the end copies the offsets 1.5, 0.5 and 0 in turn, the last
        // one half a block long; towards the start they rise from 0.
        const int64_t offset = to > from ? length - done - chunk : done;
        if (!Seek(from + offset) || ReadBytes(block.data(), chunk) != chunk)
            return false;
        if (!Seek(to + offset) || !WriteBytes(block.data(), chunk))
            return false;
        done += chunk;
    }
    return true;
}

bool Tamend::InsertBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (!m_handle || position < 0 || position > oldEnd || count < 0)
        return false;
    m_changed = true;
    // The file grows first, so a failure here comes before any existing byte has moved. Inserting
    // 10 bytes at 40 into 100 writes zeros at 100 to 109, moves 60 bytes from 40 to 50, then
    // clears 40 to 49.
    if (!WriteZeros(oldEnd, count))
        return false;
    if (position < oldEnd) {
        if (!MoveBytes(position, position + count, oldEnd - position) || !WriteZeros(position, count))
            return false;
    }
    return Seek(position);
}

bool Tamend::RemoveBytes(int64_t position, int64_t count) {
    const int64_t oldEnd = FileSize();
    if (!m_handle || position < 0 || count < 0 || position + count > oldEnd)
        return false;
    m_changed = true;
    if (!MoveBytes(position + count, position, oldEnd - position - count))
        return false;
    // Cutting the file does not pass through WriteBytes, and a removal at the very end moves no
    // bytes, so the count is moved on here.
    NoteWrite();
    if (!platform::TruncateHandle(m_handle.Get(), oldEnd - count))
        return false;
    return Seek(position);
}

bool Tamend::SaveCopyAs(const std::string& fileName) {
    CloseFile();
    bool copied = true;
    // With the object's own name as target, the delete below would remove the source itself.
    if (QString::fromStdString(fileName).compare(QString::fromStdString(m_fileName), Qt::CaseInsensitive) !=
        0) {
        DeleteFileIfThere(fileName);
        copied = CopyFileChecked(m_fileName, fileName);
    }
    int handle = -1;
    // Reopened without OpenFile, so the after-open hook does not run again; the position is back
    // at 0.
    if (OpenToWrite(handle, m_fileName))
        m_handle.Reset(handle);
    return copied;
}
