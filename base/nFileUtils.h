// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

class QImage;

// Small file-system services used across the program: read-only and in-use tests, the drive
// list, filtered listings of files and sub-folders, emptying and copying folder trees, copying a
// file only when it is newer, file dates as texts and the icons of files.
//
// Paths may be stored paths with backslashes; a folder argument may lack its trailing separator
// (one is added). Listings answer false and leave an empty list when nothing matches; a listing
// the file system breaks off keeps what was found. Deletions and copies report nothing: what
// cannot be deleted or copied is skipped.
//
// Drives: this system has no drive letters. A drive is a mounted file system, named by its
// mount point. Where a drive letter is asked for, a letter ("c", "C:", "c:\") stands for the
// root file system, and any other text is a path whose file system is meant.

// A list entry with an integer tag (the object slot of the older string lists).
struct TTaggedText {
    std::string text;
    int tag = 0;
};
using TTaggedList = std::vector<TTaggedText>;

// Tests.
// True when the path is usable and the file exists but cannot be opened for writing: no write
// permission, or another open file (of any process) holds a lock on it. The file is not changed.
bool FileIsInUse(const std::string& path);
// True when the file exists and its owner may not write it.
bool FileIsReadOnly(const std::string& path);
// Makes an existing file writable by its owner again.
void ClearReadOnly(const std::string& path);
// True when the folder lies on an optical disc or this user may not write to it.
bool FolderIsReadOnly(const std::string& folder);
// The length in bytes; 0 when the file does not exist.
int64_t SizeOfFile(const std::string& path);

// Drives and volumes.
// "[label]" of the file system of the drive: lower case for a lower-case drive letter, upper
// case otherwise; "[]" when it has no label or cannot be read. Keeps the file system's name.
std::string VolumeLabelText(const std::string& drive);
// The file system name ("ext4", "vfat" ...; at most 20 characters) of the last volume that
// `VolumeLabelText` read; empty when it could not be read.
std::string VolumeFileSystemName();
// The network source of a remote file system ("server:/export", "//host/share"), cased like
// `VolumeLabelText`; for any other drive, `VolumeLabelText`.
std::string NetworkDriveName(const std::string& drive);
// One entry per mounted file system of drive types 2 to 6, in the order of their mount points:
// the mount point, ": " and a description ("floppy" for a removable drive, the network name for
// a remote one, the label text for the others), tagged with the drive type (2 removable,
// 3 fixed, 4 remote, 5 optical disc, 6 RAM disk). The list is cleared first.
void DriveList(TTaggedList& list);
// `DriveList` with only the optical discs (tag 5).
void CdDriveList(TTaggedList& list);

// Files and folders.
// For each extension of the comma-separated list in turn, the plain files of the folder whose
// names match the pattern, ".", and the extension (without regard to case, sorted by name);
// hidden files (names beginning with ".") are left out. Names or full paths. True when any.
bool ListFilesOfTypes(const std::string& folder, const std::string& pattern, const std::string& extensions,
                      bool namesOnly, std::vector<std::string>& list);
// `ListFilesOfTypes` with the pattern "*"; the extensions "*" list every file.
bool ListFilePaths(const std::string& folder, const std::string& extensions, std::vector<std::string>& list);
bool ListFileNames(const std::string& folder, const std::string& extensions, std::vector<std::string>& list);
// The full path of the first entry (of any kind) of the folder with the extension, in name
// order; empty when there is none.
std::string FirstFileOfType(const std::string& folder, const std::string& extension);
// The sub-folders of the folder (links to folders included) whose names do not begin with ".".
bool ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths);
bool SubfolderNames(const std::string& folder, std::vector<std::string>& list);
bool SubfolderPaths(const std::string& folder, std::vector<std::string>& list);
// The file types present in the folder: their extensions (lower case, sorted, each once),
// tagged with their file-type codes; an NTF file is refined by its product code; names without
// a code are left out. The list is cleared first.
void ListFileTypesInFolder(const std::string& folder, TTaggedList& list);
// The Ordnance Survey product code of an NTF file (0 when unknown): the product recognition's
// `NtfProductCode` unless another reader is installed (tests do); nil puts that one back.
using NtfProductReader = int (*)(const std::string& path);
void SetNtfProductReader(NtfProductReader reader);

// Deletes the plain files and symbolic links of the folder that are not hidden and, with
// sub-folders, empties and removes each real sub-folder first (a sub-folder that stays, for
// example because of hidden files in it, is left). Symbolic links are removed as links, never
// followed. Nothing happens when the folder does not exist, or when it is the root folder, the
// home folder, the program folder or the configuration folder (or, with sub-folders, a folder
// that holds one of them).
void EmptyFolder(const std::string& folder, bool withSubfolders);
void EmptyFolderTree(const std::string& folder);
// Creates the target (parents included) and copies into it every listed file of the source
// that it does not hold yet, then each sub-folder in the same way. Links to folders are not
// entered, nor is the target when it lies inside the source.
void CopyFolderTree(const std::string& source, const std::string& target);
// Copies the source over the target when the source is newer or the target missing; true when
// copied. Folder tokens ("<base>" ...) are expanded in both; a relative path is taken from the
// program folder; the target folder is created. The target is replaced atomically and left
// writable.
bool CopyIfNewer(const std::string& source, const std::string& target);

// Dates.
// The last-write time as a local date and time; 0 when the file does not exist.
TDateTime FileDate(const std::string& path);
// The last-write time in form 0 ("1:05 pm 3 Mar 2025"), 1 ("3 Mar 2025") or 2 ("3 March 2025");
// a missing file (or another form) leaves the text unchanged.
void FileDateTextIn(const std::string& path, int form, std::string& text);
// Forms 0, 1 and 2; empty when the file does not exist.
std::string FileDateText(const std::string& path);
std::string FileDateShortText(const std::string& path);
std::string FileDateLongText(const std::string& path);

// The small (16 x 16) icon of the given index that the file holds; only icon files (".ico")
// hold icons here. A null image when there is none.
QImage FileIcon(const std::string& file, int index);
