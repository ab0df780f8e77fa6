// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// File-system operations beyond those of FileSystem.h: folder removal, renaming, file times,
// access tests and resolved paths. Paths may be in the stored form (see `NativePath`).
namespace platform {

// Removes an empty folder; a symbolic link is never removed or followed by this call.
bool RemoveFolder(const std::string& path);

// Renames within one file system, replacing an existing target (a link at the target is
// replaced, not followed); the target is named as `NativePathForCreate` names it.
bool RenamePath(const std::string& from, const std::string& to);

// Sets the last-write time of a file, in seconds since the Unix epoch (UTC).
bool SetModifiedTime(const std::string& path, int64_t unixSeconds);

// True when this user may write to the file or folder (a read-only mount answers false).
bool IsWritable(const std::string& path);

// True for a plain file (not a folder, device, pipe or socket); links are followed when told.
bool IsRegularFile(const std::string& path, bool followLinks);

// The absolute path with every symbolic link, "." and ".." resolved; empty when it does not exist.
std::string ResolvedPath(const std::string& path);

} // namespace platform
