// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file system as the rest of the program sees it. Paths may arrive in the form stored by
// older files (backslashes, drive letters, wrong case); `NativePath` turns them into a path of
// this system, and every routine here accepts either form.
namespace platform {

// Backslashes become slashes; a drive-letter path ("c:\temp\x") loses its drive, and the fixed
// folder "c:\temp" stands for the system temporary folder. When the path does not exist as
// written, each existing folder along it is matched without regard to case.
std::string NativePath(const std::string& path);
// The same path without the look-up of case: what `NativePath` gives whenever the path exists
// as written. It asks the file system nothing.
std::string NativePathAsWritten(const std::string& path);
// The path for making or replacing a file: the folders along it are matched without regard to
// case as by `NativePath`, but the file's own name stays as written, so that making "roads.dra"
// beside "Roads.dra" makes a second file instead of replacing the first.
std::string NativePathForCreate(const std::string& path);

// The folder with one "/" at its end ("" gives "/"; a folder ending with "/" stays as it is).
std::string WithTrailingSlash(std::string folder);

// The system temporary folder (TMPDIR, else /tmp), ending with a slash.
std::string SystemTempFolder();

// The folder of the running program file, ending with a slash; the path of the program file.
std::string ProgramFilePath();

// The user's home folder without a trailing slash (empty when unknown).
std::string HomeFolder();

// An environment variable, or nothing when unset or empty.
std::optional<std::string> EnvironmentValue(const std::string& name);

struct FileStatus {
    bool exists = false;
    bool isFolder = false;
    bool isSymlink = false;
    uint64_t size = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    uint32_t mode = 0;
};

// What the file system knows of the path; symbolic links are followed unless told not to.
FileStatus StatPath(const std::string& path, bool followLinks = true);

// File handles: -1 means no file. `CreateTruncate` names the file as `NativePathForCreate` does.
// Every open first completes a replace of the file's set that a kill interrupted
// (`CompleteFileSetOf`) and removes temporary files that killed writers of the file left
// beside it (`RemoveStaleTemporariesOf`, asked only when the folder changed since it last was).
enum class OpenMode { Read, ReadWrite, CreateTruncate };
int OpenFileHandle(const std::string& path, OpenMode mode);
void CloseHandle(int handle);
int64_t ReadHandle(int handle, void* buffer, int64_t count);
bool WriteHandle(int handle, const void* buffer, int64_t count);
bool SeekHandle(int handle, int64_t offset);
int64_t HandlePosition(int handle);
int64_t HandleLength(int handle);
// Reads or writes at an offset from the start without moving the handle's position.
int64_t ReadHandleAt(int handle, void* buffer, int64_t count, int64_t offset);
bool WriteHandleAt(int handle, const void* buffer, int64_t count, int64_t offset);
// Sets the end of the open file at the length (shortening or zero-extending it).
bool TruncateHandle(int handle, int64_t length);
// True when the file exists and its owner may not write it (the stand-in for the read-only
// attribute).
bool IsReadOnlyFile(const std::string& path);

bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes the file at the path as written, without the look-up of case (for the program's own
// work files, whose names it made); true when no file is left there, also when there was none.
bool RemoveFileAsWritten(const std::string& path);
// Makes the file writable by its owner again (the stand-in for resetting attributes).
bool MakeWritable(const std::string& path);
// Copies the bytes and the permission bits; an existing target is replaced.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Forces what was written through the handle onto the disk.
bool FlushToDisk(int handle);
// Forces the folder holding the path onto the disk, so that a rename in it is kept.
bool FlushFolderOf(const std::string& path);
// Puts a file written in full under another name in the target's place: flushed to disk first,
// renamed over the target, then the folder flushed; false (nothing renamed) when a step fails.
bool ReplaceByRename(const std::string& from, const std::string& to);
// A second handle on the same open file, closed apart from the first; -1 when none can be made.
int DuplicateHandle(int handle);

// Removes the temporary files ".<name>.XXXXXX.part" beside the file that no living writer holds
// (left by a writer that was killed); the user's own files of other names stay.
void RemoveStaleTemporariesOf(const std::string& path);

// A file written under a temporary name in its target's folder and renamed over the target by
// `Commit`, so that readers see either the old file or the whole new one, never a part, and a run
// that is killed while writing leaves the old file as it was. The temporary file takes the
// target's permission bits (0644 for a new file); a symbolic link as target is written through,
// and a target missing as written is made in the case written (`NativePathForCreate`).
// Without `Commit` the temporary file is removed when the object goes. `Commit` flushes the file to
// disk before the rename and the folder after it. The writer holds a lock on its temporary file
// while it writes; temporary files of the same target that no writer holds (left by a killed
// run) are removed by the next `Open`, which also completes an interrupted replace of the
// target's file set (`CompleteFileSetOf`) first.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { Abandon(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the temporary file, open for reading and writing; false when it cannot be made (an
    // open one is abandoned first).
    bool Open(const std::string& target);
    bool IsOpen() const { return m_handle >= 0; }
    // The handle of the temporary file: -1 when none is open.
    int Handle() const { return m_handle; }
    // Closes the temporary file and renames it over the target; false (the temporary file
    // removed, the target untouched) when that fails or nothing is open.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();
    // The temporary file's path while one is open.
    const std::string& TemporaryPath() const { return m_temporary; }
    // The target as the file system names it.
    const std::string& TargetPath() const { return m_target; }

private:
    friend class StagedFileSet;
    int m_handle = -1;
    std::string m_temporary;
    std::string m_target;
};

// Writes the content to a temporary file in the target's folder and renames it over the target,
// so that readers see either the old file or the new one, never a part.
bool ReplaceFileContent(const std::string& path, const std::string& content);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Free bytes for an unprivileged user on the file system holding the path; nothing when unknown.
std::optional<uint64_t> FreeSpaceAt(const std::string& path);

// Names of the entries of a folder (without "." and ".."); empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// When a file was last read and last written (nanoseconds since 1970) and its size; nothing
// when it does not exist. File systems mounted to update access times lazily may leave the
// access time older than the last read: `MarkAccessed` sets it on purpose.
struct FileTimes {
    int64_t accessed = 0;
    int64_t modified = 0;
    int64_t size = 0;
};
std::optional<FileTimes> FileTimesOf(const std::string& path);
// Sets the file's access time to now, leaving its modification time; false when it cannot.
bool MarkAccessed(const std::string& path);

} // namespace platform
