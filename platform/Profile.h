// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The profile functions: the one ini engine of the program.
//
// Section and key names are matched without regard to case (ASCII). A missing file, section or
// key reads as the caller's default; the first write creates the file and the section. Values
// are trimmed of blanks, and a value enclosed in a pair of matching quotes loses them. When a
// section or key appears twice, the first one is read and written. Comment lines (those that
// start with ";"), blank lines and lines outside any section are kept when the file is
// rewritten, and so is the file's line-end style (CRLF or LF). A line that starts with "#" is
// no comment: it is an entry whose key begins with "#".
//
// Parsed files are cached per path and re-read when the file changes on disk (size, time or
// identity). Every write replaces the file atomically (temporary file and rename) before the
// call returns, so another process's next read sees it. A write holds the advisory lock of the
// lock file "<file>.lock" beside the file (made when missing) from reading the file to the
// rename, and works on what the disk holds at that moment: writers in several processes never
// undo each other's changes. Files are read as UTF-8 when valid, otherwise as Windows-1252,
// and written as UTF-8.
namespace platform {

// The value of the key, or the default when file, section or key is missing. The result is cut
// to bufferSize - 1 characters (not bytes), as a fixed caller buffer would cut it (0: no cut).
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    size_t bufferSize = 0);

// The value when the key is present, nothing when it is missing.
std::optional<std::string> ReadProfileValue(const std::string& file, const std::string& section,
                                            const std::string& key);

// Writes the key (file and section created when needed). Returns false when the file cannot be
// written, and writes nothing for a key or value that would not read back as written: one that
// holds a line break (it would add keys or sections of its own), a key holding "=" or starting
// with ";" or "[".
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);

// How many writes of the file (keys, sections, deletions) failed so far in this run: a caller
// that makes many writes compares the count before and after instead of checking each.
uint64_t ProfileWriteFailures(const std::string& file);

// True when the text holds no line break: an ini entry whose section, key or value holds one
// would add lines of its own to the file. For ini files written out by other means.
bool IsOneLine(const std::string& text);

// Deletes one key; a missing key or file is no error.
bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key);

// Deletes the whole section with its header.
bool DeleteProfileSection(const std::string& file, const std::string& section);

// The lines of a section: "key=value" for each entry (values as stored), other lines as they
// stand; comments and blank lines are left out. Empty when the section is missing.
std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& file);

// Replaces the entries of the section by the given "key=value" lines (created when missing);
// false, and nothing written, when a line holds a line break.
bool WritePrivateProfileSection(const std::string& section, const std::vector<std::string>& lines,
                                const std::string& file);

// The names of the sections, in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);

// True when the file holds the section.
bool ProfileSectionExists(const std::string& file, const std::string& section);

// A binary block stored as hexadecimal digits followed by a checksum byte (the sum of the bytes
// modulo 256). Reading checks the length and the checksum.
bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* buffer, size_t size,
                             const std::string& file);
bool WritePrivateProfileStruct(const std::string& section, const std::string& key, const void* buffer,
                               size_t size, const std::string& file);

// While one lives, the reads of the file as named here trust the parse its first read in that
// time found: the file is not checked again for changes made behind this process's back, and a
// run of reads (the layers of one drawing) costs one status call and sees one state of the file.
// Writes through these functions show at once, and a failed write ends the trust. Holds nest.
class HeldProfileFile {
public:
    explicit HeldProfileFile(std::string file);
    ~HeldProfileFile();
    HeldProfileFile(const HeldProfileFile&) = delete;
    HeldProfileFile& operator=(const HeldProfileFile&) = delete;

private:
    std::string m_file;
};

// The parse cache can be switched off (every call parses the file again): for measurements.
void SetProfileCacheEnabled(bool enabled);
// Forgets every cached file.
void ClearProfileCache();
// Forgets the cached parse of one file: the next read parses it as the disk holds it, even when
// it was rewritten within the same second at the same size.
void ForgetProfileFile(const std::string& file);

} // namespace platform
