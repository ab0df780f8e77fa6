// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The oldest base unit's file and memory routines. They behave as their twins of bbase.h; the
// close routine knows nothing of the line reader.

// The unit's own copy of the program folder, made from the program file at start.
extern std::string BasicsProgramFolder;

bool BasicOpenToRead(int& handle, const std::string& path);
bool BasicCreateToWrite(int& handle, const std::string& path);
void BasicCloseFileHandle(int handle);
int64_t BasicReadBytes(int handle, void* buffer, int64_t count);
bool BasicWriteBytes(int handle, const void* buffer, int64_t count);
int64_t BasicFileLengthOf(int handle);
bool BasicSeekTo(int handle, int64_t offset);

// The text up to and including the last separator; empty when there is none.
std::string BasicFolderPart(const std::string& path);
bool BasicTestBit(int value, int bit);
void BasicAllocZeroed(std::vector<uint8_t>& block, size_t bytes);
void BasicFreeBlock(std::vector<uint8_t>& block);
template <typename T> T* BasicPtrOffset(T* pointer, std::ptrdiff_t bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + bytes);
}
