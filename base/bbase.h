// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

#include <cstdint>
#include <string>
#include <vector>

// Files, folders, paths and comma-separated fields of the older units.
//
// Folder texts end with the path separator ("/"). Paths handed in may use either separator and
// may be stored Windows paths; every file routine accepts both. File handles are the system's
// file descriptors; -1 means no file. Routines report only by their result unless stated.

// The program folder, set from the program file when the program starts and never changed.
extern std::string BaseFolder;
// The program's temporary-data folder: the program folder until start-up sets it.
extern std::string TempDataFolder;
// The configuration folder: the program folder until start-up sets it.
extern std::string ConfigFolder;
// The window that owns the warning, information and disk-space boxes; none at start.
extern platform::WindowId MessageOwner;

// Sets the program folder (and the temporary-data and configuration folders) from the path of
// the program file, as at start-up. Also resets the temporary folder.
void InitBaseFolders(const std::string& programFilePath);

// File handles.
bool OpenToRead(int& handle, const std::string& path);
bool OpenToWrite(int& handle, const std::string& path);
bool CreateToWrite(int& handle, const std::string& path);
void CloseFileHandle(int handle);
int64_t ReadBytes(int handle, void* buffer, int64_t count);
bool WriteBytes(int handle, const void* buffer, int64_t count);
bool SeekTo(int handle, int64_t offset);
int64_t PositionOf(int handle);
int64_t FileLengthOf(int handle);
// Appends count bytes of the source, from the offset on, to the end of the target; only the
// bytes actually read are appended.
void AppendBytesFrom(int source, int target, int64_t offset, int64_t count);

// Text lines, read through a buffer of at most 65534 bytes bound to the handle on its first line.
// Carriage returns, line feeds and the end-of-file character (26) are not part of a line.
bool ReadTextLine(int handle, std::string& line);
bool AtEndOfTextFile(int handle);

// Files and folders.
bool FileIsThere(const std::string& path);
bool IsFolder(const std::string& path);
bool PathIsUsable(const std::string& path);
bool FileOrFolderThere(const std::string& path);
bool CreateFolderPath(const std::string& path);
bool DeleteFileIfThere(const std::string& path);
// Copies when the source exists, the target is usable, the names differ (ignoring case) and the
// target's file system has room; shows "Copy file failed: ..." when the copy itself fails.
bool CopyFileChecked(const std::string& source, const std::string& target);

// A directory search over a pattern such as "folder/*.dra" ("*.*" matches every name); names
// are matched without regard to case. The routines answer 0 when an entry was found.
struct TSearchRec {
    std::string Name;
    int64_t Size = 0;
    bool IsFolder = false;
    int64_t ModifiedSeconds = 0;
    // The search in progress.
    std::vector<std::string> pending;
    std::string folder;
};
constexpr int kNoMoreFiles = 18;
int FindFirstAny(const std::string& pattern, TSearchRec& search);
int FindNextAny(TSearchRec& search);
void FindCloseAny(TSearchRec& search);

// Free bytes on the file system that holds the path (64 bits, never capped); -1 when unknown.
int64_t FreeSpaceOnDrive(const std::string& path);
// True when the file system holding the path has at least the bytes free; shows
// "Insufficent disk space" when it has some room but not enough. Unknown free space answers true:
// the write itself will tell.
bool DriveHasRoom(const std::string& path, int64_t bytes);
// True when the file system holding the path can be reached.
bool DriveReady(const std::string& path);

// Paths.
std::string FolderPart(const std::string& path);
std::string FileNameOf(const std::string& path);
std::string FileNamePart(const std::string& path);
std::string ExtensionOf(const std::string& path);
void AddBackslash(std::string& path);
// The path without the separators ("/" or backslash) at its end; a lone separator stays.
std::string WithoutTrailingSeparator(std::string path);
std::string ShortenedPath(const std::string& path, int width);
// Expands a folder token at the very start: "<base>", "<configdir>", "<tempdir>", "<appdata>",
// "<windisk>"; an unknown token is dropped.
std::string ExpandFolderMacro(const std::string& text);
// The program the desktop opens documents of the extension with, as an absolute path; empty
// when none. A text holding a "." counts from after its first "."; the last word of what is left
// must be 1 to 16 letters, digits, "_" or "-", anything else answers empty. No file is made.
std::string ProgramForExtension(const std::string& extension);
void SetTempFolder(const std::string& folder);
std::string TempFolder();
// The sub-folder of the temporary folder that holds the work files of one tool ("tidy",
// "lines"), made when missing and ending with the separator, so that a tool run inside another
// never touches the other's work files; empty when it cannot be made.
std::string ToolWorkFolder(const std::string& tool);

// Fields and texts.
std::string TakeFirstField(std::string& text);
std::string SplitFirstField(std::string& text, char separator);
std::string SplitFirstComma(std::string& text);
std::string BasicTrimBlanks(const std::string& text);
std::string TrimControlChars(const std::string& text);
std::string TrimOrEmpty(const std::string& text);
// The letters A to Z made lower case; every other byte stays as it is.
std::string LowerText(std::string text);
std::string UpperText(const std::string& text);
std::string RepeatChar(char character, int count);

// Bits, keys and memory.
bool TestBit(int value, int bit);
void SetBit(uint8_t& byte, int bit, bool on);
bool KeyIsDown(char key);
void AllocZeroed(std::vector<uint8_t>& block, size_t bytes);
void FreeBlock(std::vector<uint8_t>& block);
template <typename T> T* PtrOffset(T* pointer, std::ptrdiff_t bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + bytes);
}

// Message boxes of the base units (caption "Kartolo" unless given).
void TellUser(const std::string& text);
void WarnUser(const std::string& text, const std::string& caption);
void NoteUser(const std::string& text, const std::string& caption);
void InformUser(const std::string& text);
