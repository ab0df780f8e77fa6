// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bBasics.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

// Wraps the platform's handle calls as plain functions: an open or create stores the handle in the
// caller's variable, the read, write, seek and length calls take it, and the close ends its use. A
// negative handle counts as a failed open. The bit and memory helpers pass straight on to bbase.h.
std::string BasicsProgramFolder = BasicFolderPart(platform::ProgramFilePath());

bool BasicOpenToRead(int& handle, const std::string& path) {
    handle = platform::OpenFileHandle(path, platform::OpenMode::Read);
    return handle >= 0;
}

bool BasicCreateToWrite(int& handle, const std::string& path) {
    handle = platform::OpenFileHandle(path, platform::OpenMode::CreateTruncate);
    return handle >= 0;
}

void BasicCloseFileHandle(int handle) {
    platform::CloseHandle(handle);
}

int64_t BasicReadBytes(int handle, void* buffer, int64_t count) {
    return platform::ReadHandle(handle, buffer, count);
}

bool BasicWriteBytes(int handle, const void* buffer, int64_t count) {
    return platform::WriteHandle(handle, buffer, count);
}

int64_t BasicFileLengthOf(int handle) {
    return platform::HandleLength(handle);
}

bool BasicSeekTo(int handle, int64_t offset) {
    return platform::SeekHandle(handle, offset);
}

std::string BasicFolderPart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool BasicTestBit(int value, int bit) {
    // TestBit looks at the low eight bits alone, so bit 8 of 256 reads as false.
    return TestBit(value, bit);
}

void BasicAllocZeroed(std::vector<uint8_t>& block, size_t bytes) {
    AllocZeroed(block, bytes);
}

void BasicFreeBlock(std::vector<uint8_t>& block) {
    FreeBlock(block);
}
