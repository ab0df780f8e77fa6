// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Notices of changes to watched files, counted without a system call per check: for caches of
// file contents that would otherwise ask the file system about the file on every use.
//
// The kernel reports each change in a watched folder (or to a watched file) by a signal to this
// process's main thread, whose handler raises a count. A change made before the main thread
// next runs (a write of its own, or one of another process that the main thread learnt of
// through any system call) has raised the count by then. So a check made on the main thread,
// after `ArmFileWatch` answered true and while the count stands where it stood before the arm,
// may trust that the file is as it was then. Other threads get no such promise (the signal may
// reach the main thread later than they run on), nor do files on network file systems, paths
// through symbolic links, relative paths and missing files: for those the caller checks the
// file itself, as without the notices.
namespace platform {

// The count of changes noticed so far. Read it before `ArmFileWatch`.
uint64_t NoticedFileChanges();

// True on the thread that the notices reach (the main thread of this process).
bool FileChangeNoticesReachThisThread();

// Watches the file (an absolute path), its folder and the folders above it, and reads away the
// notices the kernel holds, so that every later change raises the count. False when the file
// cannot be watched so that every change is seen (see above) or on any other thread than the
// main one; the count then says nothing about the file.
bool ArmFileWatch(const std::string& path);

} // namespace platform
