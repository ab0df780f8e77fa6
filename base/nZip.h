// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Zip archives for project archives, packaged projects, help-book pages and actions (libzip).
//
// Writing: an archive is written to a temporary file and renamed over the old one when it is
// complete, so a failed run leaves the old archive whole; an archive left without entries is
// removed. With a password every entry is encrypted with AES-256.
//
// Reading: the archive is checked whole before anything is written. An entry whose name is
// absolute, carries a drive, climbs out with "..", or is a symbolic link refuses the archive, and
// no entry is written through a symbolic link found in the target folder, so nothing lands
// outside the target. Entries that share bytes of the archive (names for one stream, a header
// inside another entry's data) refuse it too, and so does a total of declared sizes larger than
// the free space or than 1,100 times the archive (more than deflate can make); an entry that
// inflates past its declared size is stopped there. Encrypted entries open with the password, AES and the
// traditional zip encryption alike. An entry is written when its file is missing or older than the entry;
// each file is written to a temporary name and renamed into place, and takes the entry's time.
//
// The routines answer false on failure and leave a text naming the archive and the fault in
// `ZipErrorText`; no text they leave ever holds a password.

// The zip library is part of the program here, so unpacking is always available.
bool UnzipLibraryPresent();

// Packs the files of the list (a name may hold the wildcards "*" and "?") under their names
// alone, replacing the archive. A file that is missing is a fault; of two files with one name
// the first is kept.
bool ZipFiles(const std::vector<std::string>& files, const std::string& zipFile);
bool ZipFilesWithPassword(const std::vector<std::string>& files, const std::string& zipFile,
                          const std::string& password);
bool ZipOneFile(const std::string& file, const std::string& zipFile);

// Packs the whole tree of the folder, every file under its name relative to the folder
// ("maps/roads.dra"); hidden entries (names beginning with ".") are left out, links to folders
// are not entered, and the archive itself is never packed. A missing folder is a fault.
bool ZipFolder(const std::string& folder, const std::string& zipFile, const std::string& password);
bool ZipFolderPlain(const std::string& folder, const std::string& zipFile);

// Unpacks every entry below the folder, which is created (parents included) when missing.
bool UnzipAll(const std::string& zipFile, const std::string& folder);
bool UnzipAllWithPassword(const std::string& zipFile, const std::string& folder, const std::string& password);
// Reads one entry of an archive held in memory into `content`, nothing being written to disk.
// Fails when the entry is missing, encrypted, damaged, declared larger than `largest` bytes or
// than 1,100 times the archive, or inflates past its declared size.
bool UnzipEntryToMemory(const std::vector<uint8_t>& archive, const std::string& entryName, uint64_t largest,
                        std::vector<uint8_t>& content);
// As `UnzipAllWithPassword`, but keeps the archive open for the caller until `CloseUnzip`, for
// a reader that unpacks several times from the same archive.
bool UnzipInto(const std::string& zipFile, const std::string& folder, const std::string& password);
void CloseUnzip();

// The text that packaged-project archives carry at their end: the last two bytes of the file
// are a little-endian length n, and the n - 1 bytes that start n + 22 bytes before the end are
// the text. When n is above 0 the text (or as much of it as the file holds) replaces the target
// file and the answer is true; with n = 0 the target is left alone.
bool ZipCommentToFile(const std::string& zipFile, const std::string& targetFile);

// The fault of the last zip routine that failed; empty after one that succeeded.
std::string ZipErrorText();
