// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The installation environment object of the newer library, and the plain file routines of
// that library that need no object.
//
// The object is made once by `EnsureNamedOS` with an installation name ("Verdane" at
// start-up). With a name it records the program folder under the user's registry key
// "Software\Kartolo\<name>" and keeps per-user "Temporary data/" and "Configuration/"
// folders under the application-data folder's "Kartolo/<name>/"; without a name, or when they
// cannot be made, both are the program folder. Its folders never change after construction.
namespace af_OS {

class Tos {
public:
    // `Tos.InitOS`: reports "InitOS: Location of directories failed" or "InitOS: Registry
    // check failed" through `OsTellUser` and carries on with the program folder.
    explicit Tos(const std::string& installationName, const std::string& programFilePath);

    std::string SystemTempFolder;
    std::string AppDataFolder;
    std::string WindowsFolder;
    // Optional libraries of the platform are loaded from here.
    std::string SystemFolder;
    std::string ProgramFilesFolder;
    // 95, 96 (NT 4), 98, 99 (ME), 2000, 2001 (XP), 90 for every later or other version.
    int32_t VersionCode = 90;
    std::string ProgramFolder;
    std::string TempDataFolder;
    std::string ConfigFolder;

    static int32_t VersionCodeOf(int major, int minor, bool ntFamily);
    // The registry key kept open for the object's life; empty when it could not be opened.
    const std::string& RegistryKey() const { return m_registryKey; }

private:
    std::string m_registryKey;
};

// Makes the object once; a later call does nothing, whatever name it passes. Without a
// program path the running program file is used.
Tos& EnsureNamedOS(const std::string& installationName);
Tos& EnsureNamedOS(const std::string& installationName, const std::string& programFilePath);
// The object, made without a name on first use.
Tos& OS();
void FreeOS();

} // namespace af_OS

// Shows the text task-modal, owned by the foreground window, caption "Kartolo", question icon.
void OsTellUser(const std::string& text);

// A folder by shell folder code, as the main environment object gives it.
std::string OsSpecialFolder(int code);
// The program for the extension, not checked for existence; empty when none.
std::string OsProgramForExtension(const std::string& extension);
// True when a program is registered for the file's extension and the desktop was asked to open it.
bool OsOpenWithProgram(const std::string& path);

// File handles and tests, as those of bbase.
bool OsOpenToRead(int& handle, const std::string& path);
bool OsOpenToWrite(int& handle, const std::string& path);
bool OsCreateToWrite(int& handle, const std::string& path);
void OsCloseFileHandle(int handle);
int64_t OsReadBytes(int handle, void* buffer, int64_t count);
bool OsWriteBytes(int handle, const void* buffer, int64_t count);
int64_t OsPositionOf(int handle);
int64_t OsFileLengthOf(int handle);
bool OsSeekTo(int handle, int64_t offset);
template <typename T> T* OsPtrOffset(T* pointer, std::ptrdiff_t bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + bytes);
}
bool OsFileIsThere(const std::string& path);
// True for an existing file, or a path whose folder exists.
bool OsPathIsUsable(const std::string& path);
bool FolderExists(const std::string& path);
// Creates every missing level of the folder path; false at the first level that cannot be made.
bool MakeFolderPath(const std::string& path);
// True when the file is not there afterwards; beeps when a deletion fails.
bool OsDeleteFile(const std::string& path);
bool OsDeleteFileIfThere(const std::string& path);
// Copies over an existing target; shows "Copy file failed: <source> -> <target>" on failure.
bool OsCopyFile(const std::string& source, const std::string& target);
// As `Tos.EnoughDiskSpace` of the main object.
bool OsEnoughDiskSpace(char drive, int64_t bytes);
bool OsEnoughDiskSpace(const std::string& place, int64_t bytes);
bool OsDriveReady(char drive);
// A plain copy without questions or progress; false unless the source exists.
bool OsShellCopy(const std::string& source, const std::string& target);

// Cuts at the first separator (no quote handling): field and rest trimmed, then a field that
// starts with a double quote loses its first and last characters.
void SplitAtChar(std::string& line, char separator, std::string& field);
void SplitCommaField(std::string& line, std::string& field);
bool BitIsSet(int value, int bit);
std::string OsTrimBlanks(const std::string& text);

double MaxReal(double a, double b);
double MinReal(double a, double b);
std::string OsRealText(int decimals, double x);
int OsDecimalsNeeded(int maxDecimals, double x);
// x with at most 10 decimals and no trailing zeros.
std::string OsShortRealText(double x);
// `OsTellUser` of the four numbers joined by ", ".
void ShowFourNumbers(double a, double b, double c, double d);
