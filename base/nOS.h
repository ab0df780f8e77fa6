// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The main environment object: where the program, the user's folders and the program's own
// temporary and configuration folders are, the locale's separators, and the file, folder and
// number-text services the older units call through it. It also holds the library file-type
// registry used by the newer file fronts (see nTypes for the main one).
//
// One instance per process, made by `EnsureOS` and read through `OS()`. Folder fields end
// with "/". The temporary-data and configuration folders start as the program folder; only
// `ReadFolderOverrides` changes them later. File handles are those of bbase (-1: none).
namespace nOS {

// Codes of the library registry's own rows (those above 84 that the main registry does not
// share) that code refers to; the rows themselves are in nOS.cpp.
enum LibraryFileTypeCode : int32_t {
    LibraryFileTypeUxData = 88,
    LibraryFileTypeTopology = 89,
    LibraryFileTypeProjectVector = 116,
    LibraryFileTypeProjectVectorText = 136,
};

class Tos {
public:
    // Made from the path of the program file. Lookups that fail leave their field empty.
    explicit Tos(const std::string& programFilePath);

    std::string SystemTempFolder;
    std::string AppDataFolder;
    std::string WindowsFolder;
    std::string SystemFolder;
    // Never set: the style manager puts it in front of "Symbols/".
    std::string SymbolsBaseFolder;
    std::string StartupFolder;
    std::string DocumentsFolder;
    std::string ProgramFilesFolder;
    // 95, 96 (NT 4), 98, 99 (ME), 100 (2000), 101 (XP), 102 (Vista), 103 (7), 104 (8), else 90.
    int32_t VersionCode = 90;
    std::string ProgramFolder;
    std::string TempDataFolder;
    std::string ConfigFolder;
    char DecimalSeparator = '.';
    char ThousandsSeparator = ',';
    // Never set: the dBase tables convert OEM text only when it is true.
    bool OemText = false;

    // The code of a reported version in this object's table.
    static int32_t VersionCodeOf(int major, int minor, bool ntFamily);

    // A folder by shell folder code (36 Windows, 37 System, 99 temporary, 38 Program Files,
    // others from the shell; the temporary folder when the shell has none), ending with "/".
    std::string SpecialFolder(int code) const;
    // The program that opens documents of the extension ("pdf", ".pdf" or "x.pdf"), when its
    // file exists; empty otherwise.
    std::string ProgramForExtension(const std::string& extension) const;
    // Replaces tokens in angle brackets anywhere in the text: <BASE>, <TEMPDIR> (the
    // temporary-data folder), <APPDATA>, <.ext> (the program for that extension), <ACCESS>,
    // <WWW>; names in any case. Other tokens come back upper-cased in brackets, "<>" stays, and
    // a token never closed is dropped with the rest of the text.
    std::string ExpandPathMacros(const std::string& text) const;
    // Starts the program with its arguments, not waiting for it (no shell is involved).
    bool RunHidden(const std::string& program, const std::vector<std::string>& arguments) const;
    template <typename T> static void FreeObject(std::unique_ptr<T>& object) { object.reset(); }

    // The library file-type registry.
    int32_t FileTypeOf(const std::string& name) const;
    int32_t FileTypeOrDefault(const std::string& name, int32_t defaultCode) const;
    std::string ExtensionOfFileType(int32_t code) const;
    std::string FilterTextOfFileType(int32_t code) const;
    // The text before the last "."; empty without a dot or when the only dot comes first.
    static std::string NameWithoutExtension(const std::string& name);

    // File handles.
    bool OpenRead(int& handle, const std::string& path) const;
    bool OpenReadWrite(int& handle, const std::string& path) const;
    bool CreateNew(int& handle, const std::string& path) const;
    bool CloseFile(int handle) const;
    int64_t ReadBytes(int handle, void* buffer, int64_t count) const;
    bool WriteBytes(int handle, const void* buffer, int64_t count) const;
    int64_t FilePosition(int handle) const;
    int64_t FileSize(int handle) const;
    bool Seek(int handle, int64_t offset) const;
    template <typename T> static T* OffsetPointer(T* pointer, std::ptrdiff_t bytes) {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + bytes);
    }

    // Files and folders.
    bool FileExists(const std::string& path) const;
    bool PathExists(const std::string& path);
    bool FolderExists(const std::string& path) const;
    bool MakeFolderPath(const std::string& path) const;
    bool DeleteFile(const std::string& path) const;
    // Only onto a target that does not exist yet, in an existing folder, under another name.
    bool CopyFile(const std::string& source, const std::string& target);
    // True when the needed size is negative, the free space is unknown (0) or large enough;
    // otherwise shows "Insufficent disk space" and answers false. A drive letter stands for the
    // file system its stored paths land on; a path for the file system that holds it.
    bool EnoughDiskSpace(char drive, int64_t bytes) const;
    bool EnoughDiskSpace(const std::string& place, int64_t bytes) const;
    bool DriveReady(char drive);
    int64_t FileSizeOfName(const std::string& path) const;
    bool IsReadOnly(const std::string& path) const;
    void SetArchiveOnly(const std::string& path) const;
    bool IsReadOnlyFolder(const std::string& folder) const;
    bool FolderIsReadOnly(const std::string& folder) const { return IsReadOnlyFolder(folder); }
    static void AddBackslash(std::string& folder);
    // Ordinary files matching folder + pattern + "." + each comma-separated extension (once
    // with no extension list), names starting with "." left out; names alone or full paths.
    bool ListFiles(const std::string& folder, const std::string& pattern, const std::string& extensions,
                   std::vector<std::string>& list, bool namesOnly) const;
    bool ListFileNames(const std::string& folder, const std::string& extensions,
                       std::vector<std::string>& list) const;
    bool ListFolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths) const;
    bool ListFolderNames(const std::string& folder, std::vector<std::string>& list) const;
    // The last-write time (0 for a missing file).
    TDateTime FileDateTime(const std::string& path) const;
    // Style 0 "3:07 pm 5 Jan 2024", 1 "5 Jan 2024", 2 "5 January 2024"; a missing file (or an
    // unknown style) leaves the text as it was.
    void FileDateText(const std::string& path, int style, std::string& text) const;
    void FileTimeText(const std::string& path, std::string& text) const { FileDateText(path, 0, text); }

    // Fields and texts.
    static void SplitField(std::string& line, char separator, std::string& field);
    static void SplitCommaField(std::string& line, std::string& field) { SplitField(line, ',', field); }
    static bool TextIsTrue(const std::string& text);
    static std::string YesNoText(bool flag);
    static void SetBit(uint8_t& byte, int bit, bool on);
    static bool BitIsSet(int value, int bit);
    static std::string TrimBlanks(const std::string& text);

    // Number texts with this object's separators: fixed point for decimals above 0, rounded to
    // a whole number (halves to even) for 0, and in tens, hundreds, ... for -1, -2, ...
    std::string RealToText(int decimals, double x) const;
    std::string RealToTextPoint(int decimals, double x) const;
    std::string RealToShortText(int maxDecimals, double x) const;
    std::string RealToShortTextPoint(int maxDecimals, double x) const;
    int DecimalsNeeded(int maxDecimals, double x) const;
    // Thousands separators are dropped, decimal separators read as a point; the whole text
    // must be a number.
    bool TryTextToReal(const std::string& text, double& x) const;
    double TextToReal(const std::string& text) const;
    int32_t TextToInt(const std::string& text) const;

private:
    std::string NumberText(int decimals, double x, char separator) const;
    std::string ShortText(int maxDecimals, double x, char separator) const;

    bool m_driveNotReady = false;
};

// Makes the object once (from the running program file, or the path given); later calls
// answer the object already made.
Tos& EnsureOS();
Tos& EnsureOS(const std::string& programFilePath);
// The object, made on first use.
Tos& OS();
// Frees the object (at the end of the run; tests start afresh with it).
void FreeOS();

// The start-up folder overrides. When the ini file's [directories] "configuration" and
// "temporary" are both set and usable, they become bbase's ConfigFolder and TempDataFolder.
// Otherwise "tempdir.txt" in the program folder is read: first line the temporary folder,
// second the configuration folder (a relative line counts from the program folder); each goes
// into the object only when it names an existing folder, and when both do they also go to
// bbase's variables. True when one of the two sources gave the folders.
bool ReadFolderOverrides(const std::string& iniFile, Tos& os);

} // namespace nOS
