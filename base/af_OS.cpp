// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_OS.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bOS.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/MimeLookup.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

namespace {

// Works out the program's folders once and offers file, disk and text helpers to the rest of the
// program. The first EnsureNamedOS call builds the single installation object, whose constructor
// finds the special folders, opens the registry key and makes the data folders. Later calls return
// that object whatever name they pass, so a named call has to come before the first OS(), which
// passes an empty name. Many helpers hand straight on to shared routines, while those for
// deleting, copying and making folders add checks of their own.
std::unique_ptr<af_OS::Tos> g_installation;
bool g_driveNotReady = false;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The result ends in a separator because names are appended to it directly: "/opt/app/prog" gives
// "/opt/app/" and "prog" gives "./". A path of two characters is taken whole as a drive, so "c:"
// gives "c:/".
std::string ProgramFolderOf(const std::string& programFilePath) {
    if (programFilePath.size() == 2)
        return programFilePath + "/";
    const size_t cut = programFilePath.find_last_of("/\\");
    return cut == std::string::npos ? "./" : programFilePath.substr(0, cut + 1);
}

} // namespace

namespace af_OS {

Tos::Tos(const std::string& installationName, const std::string& programFilePath) {
    VersionCode = VersionCodeOf(0, 0, true); // this system is none of the versions of the table
    ProgramFolder = ProgramFolderOf(programFilePath);
    // The program folder serves for data and configuration until the named folders below have been
    // made; an installation without a name keeps it.
    TempDataFolder = ProgramFolder;
    ConfigFolder = ProgramFolder;
    std::string name = installationName;

    SystemTempFolder = OsSpecialFolder(platform::FolderTemporary);
    AppDataFolder = OsSpecialFolder(platform::FolderApplicationData);
    WindowsFolder = OsSpecialFolder(platform::FolderWindows);
    SystemFolder = OsSpecialFolder(platform::FolderSystem);
    ProgramFilesFolder = OsSpecialFolder(platform::FolderProgramFiles);
    if (SystemTempFolder.empty() || AppDataFolder.empty()) {
        OsTellUser("InitOS: Location of directories failed");
        // Clearing the name ends the setup at the next test, before the registry or the disk is
        // touched.
        name.clear();
    }
    if (name.empty())
        return;
    try {
        const std::string key = "Software\\Kartolo\\" + name;
        // A key that does not open leaves m_registryKey unset, and the folders are still made.
        if (platform::OpenUserRegistryKey(key, true)) {
            m_registryKey = key;
            platform::WriteUserRegistryText(key, "base directory", ProgramFolder);
        }
        const std::string folder = AppDataFolder + "Kartolo/" + name;
        const std::string tempData = folder + "/Temporary data/";
        const std::string config = folder + "/Configuration/";
        // The two folders switch together: if either cannot be made, both stay at the program
        // folder.
        if (MakeFolderPath(tempData) && MakeFolderPath(config)) {
            TempDataFolder = tempData;
            ConfigFolder = config;
        }
    } catch (const std::exception&) {
        OsTellUser("InitOS: Registry check failed");
    }
}

int32_t Tos::VersionCodeOf(int major, int minor, bool ntFamily) {
    return VersionCodeIn(VersionCodes::SmallEnvironment, major, minor, ntFamily);
}

Tos& EnsureNamedOS(const std::string& installationName) {
    return EnsureNamedOS(installationName, platform::ProgramFilePath());
}

Tos& EnsureNamedOS(const std::string& installationName, const std::string& programFilePath) {
    if (!g_installation)
        g_installation = std::make_unique<Tos>(installationName, programFilePath);
    return *g_installation;
}

Tos& OS() {
    return EnsureNamedOS(std::string());
}

// References handed out by OS() or EnsureNamedOS are dangling after this. The next call of either
// builds a new object, from the name passed then.
void FreeOS() {
    g_installation.reset();
}

} // namespace af_OS

// The Tos constructor calls this before g_installation is set, so it must not use OS(): that would
// start a second construction inside the first. The same holds for OsSpecialFolder and
// MakeFolderPath.
void OsTellUser(const std::string& text) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = "Kartolo";
    request.icon = platform::MessageIcon::Question;
    request.modality = platform::MessageModality::Task;
    request.ownerIsForeground = true;
    platform::ShowMessageBox(request);
}

std::string OsSpecialFolder(int code) {
    // A folder the shell does not know falls back to "/opt/" for program files and to the system's
    // temporary folder for every other code.
    std::string folder = platform::ShellSpecialFolder(code).value_or(
        code == platform::FolderProgramFiles ? std::string("/opt/") : platform::SystemTempFolder());
    AddBackslash(folder);
    return folder;
}

std::string OsProgramForExtension(const std::string& extension) {
    return ProgramForExtension(extension);
}

bool OsOpenWithProgram(const std::string& path) {
    // An extension with no program known for it gives false without asking the desktop.
    if (OsProgramForExtension(ExtensionOf(path)).empty())
        return false;
    return platform::OpenDocumentWithDesktop(path);
}

bool OsOpenToRead(int& handle, const std::string& path) {
    return OpenToRead(handle, path);
}

bool OsOpenToWrite(int& handle, const std::string& path) {
    return OpenToWrite(handle, path);
}

bool OsCreateToWrite(int& handle, const std::string& path) {
    return CreateToWrite(handle, path);
}

void OsCloseFileHandle(int handle) {
    CloseFileHandle(handle);
}

int64_t OsReadBytes(int handle, void* buffer, int64_t count) {
    return ReadBytes(handle, buffer, count);
}

bool OsWriteBytes(int handle, const void* buffer, int64_t count) {
    return WriteBytes(handle, buffer, count);
}

int64_t OsPositionOf(int handle) {
    return PositionOf(handle);
}

int64_t OsFileLengthOf(int handle) {
    return FileLengthOf(handle);
}

bool OsSeekTo(int handle, int64_t offset) {
    return SeekTo(handle, offset);
}

bool OsFileIsThere(const std::string& path) {
    return FileIsThere(path);
}

// A path is usable when the file exists or when its folder does, so a new file can be placed
// there. A bare name without a folder part passes only if the file is already there.
bool OsPathIsUsable(const std::string& path) {
    if (FileIsThere(path))
        return true;
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        return false;
    const std::string folder = path.substr(0, cut + 1);
    // A drive root such as "c:\" is judged by whether its free space can be read, not by the
    // folder test.
    if (folder.size() == 3 && folder[1] == ':')
        return platform::FreeSpaceAt(folder).has_value();
    return IsFolder(folder);
}

bool FolderExists(const std::string& path) {
    return IsFolder(path);
}

bool MakeFolderPath(const std::string& path) {
    std::string folder = path;
    // Trailing separators go first, so the last level is a plain name. The loop stops at one
    // character, which keeps "/" intact.
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    if (folder.empty())
        return false;
    // Every level is walked, one-character names included; a drive prefix ("c:") and the
    // root are never made.
    for (size_t end = 1; end <= folder.size(); ++end) {
        // Stops at each separator and at the end: "/a/b" is handled as "/a", then "/a/b". A
        // doubled separator gives a level ending in one, which is skipped below.
        if (end < folder.size() && !IsSeparator(folder[end]))
            continue;
        const std::string level = folder.substr(0, end);
        if (level.empty() || IsSeparator(level.back()) || (level.size() == 2 && level[1] == ':'))
            continue;
        if (IsFolder(level))
            continue;
        // The second IsFolder accepts a level that something else made between the test and the
        // call.
        if (!platform::MakeFolder(level) && !IsFolder(level))
            return false;
    }
    return IsFolder(folder);
}

bool OsDeleteFile(const std::string& path) {
    // A file that is not there counts as deleted, so callers need not test first.
    if (!FileIsThere(path))
        return true;
    // Done before the removal so that a write-protected file does not hold it up.
    platform::MakeWritable(path);
    const bool deleted = platform::RemoveFile(path);
    if (!deleted)
        ErrorBeep();
    return deleted;
}

bool OsDeleteFileIfThere(const std::string& path) {
    return OsDeleteFile(path);
}

bool OsCopyFile(const std::string& source, const std::string& target) {
    // From version code 2000 on the shell does the whole job, and the checks below are not run.
    if (af_OS::OS().VersionCode >= 2000)
        return OsShellCopy(source, target);
    // The names are compared in lower case, so "Map.dbf" onto "map.dbf" is refused as a copy onto
    // itself.
    if (!OsFileIsThere(source) || !OsPathIsUsable(target) || LowerText(source) == LowerText(target))
        return false;
    if (!OsEnoughDiskSpace(target, static_cast<int64_t>(platform::StatPath(source).size)))
        return false;
    const bool copied = platform::CopyFileReplacing(source, target);
    if (copied)
        platform::MakeWritable(source);
    else
        OsTellUser("Copy file failed: " + source + " -> " + target);
    return copied;
}

bool OsEnoughDiskSpace(char drive, int64_t bytes) {
    return OsEnoughDiskSpace(std::string(1, drive) + ":\\", bytes);
}

bool OsEnoughDiskSpace(const std::string& place, int64_t bytes) {
    // Negative counts leave here, before the cast to unsigned below would turn them into huge
    // ones.
    if (bytes < 0)
        return true;
    // 64-bit counts: the free space is never cut to 32 bits. Unknown counts as 0, which the
    // callers take as "go ahead, the write itself will tell".
    const uint64_t free = platform::FreeSpaceAt(place.empty() ? "." : place).value_or(0);
    if (free == 0 || free >= static_cast<uint64_t>(bytes))
        return true;
    platform::MessageBoxRequest request;
    request.text = "Insufficent disk space";
    request.caption = "New disk";
    platform::ShowMessageBox(request);
    return false;
}

bool OsDriveReady(char drive) {
    g_driveNotReady = !platform::FreeSpaceAt(std::string(1, drive) + ":\\").has_value();
    return !g_driveNotReady;
}

bool OsShellCopy(const std::string& source, const std::string& target) {
    return platform::ShellCopyFile(source, target);
}

// Takes the first field off the line: "x,y,z" split at a comma gives "x" and leaves "y,z". The
// last field empties the line, so callers can repeat until nothing is left. The line and the field
// must be different strings, since the field is assigned while the line is still needed.
void SplitAtChar(std::string& line, char separator, std::string& field) {
    const size_t cut = line.find(separator);
    if (cut == std::string::npos) {
        field = TrimControlChars(line);
        line.clear();
    } else {
        field = TrimControlChars(line.substr(0, cut));
        line = TrimControlChars(line.substr(cut + 1));
    }
    // A field that opens with a quote loses its first and last characters. A lone quote gives an
    // empty field; the size test keeps size() - 2 from wrapping round.
    if (!field.empty() && field[0] == '"')
        field = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
}

void SplitCommaField(std::string& line, std::string& field) {
    SplitAtChar(line, ',', field);
}

bool BitIsSet(int value, int bit) {
    return TestBit(value, bit);
}

std::string OsTrimBlanks(const std::string& text) {
    return BasicTrimBlanks(text);
}

// If either argument is NaN the comparison is false and the first argument comes back; MinReal
// does the same.
double MaxReal(double a, double b) {
    return std::max(a, b);
}

double MinReal(double a, double b) {
    return std::min(a, b);
}

std::string OsRealText(int decimals, double x) {
    // A negative number of decimals is taken as 0.
    return FormatFixed(x, std::max(decimals, 0));
}

int OsDecimalsNeeded(int maxDecimals, double x) {
    return SignificantDecimals(maxDecimals, x);
}

std::string OsShortRealText(double x) {
    return NumberText(x);
}

void ShowFourNumbers(double a, double b, double c, double d) {
    OsTellUser(OsShortRealText(a) + ", " + OsShortRealText(b) + ", " + OsShortRealText(c) + ", " +
               OsShortRealText(d));
}
