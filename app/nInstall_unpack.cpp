// SPDX-License-Identifier: GPL-3.0-or-later
// What the installation brings along: archives in the program folder, the first-run
// instructions of "install.ini", the "unpack" parameter, and the hand-off to the add-on
// installer and to a program left to run once.
#include "app/nInstall.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nFileUtils.h"
#include "base/nUtils.h"
#include "base/nZip.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <algorithm>
#include <fstream>

namespace {

const char* const kProgramKey = "\\SOFTWARE\\Kartolo\\3.0";
const char* const kHelpBook = "ktxhelp.lfn";
const char* const kAddOnInstaller = "ktxaddon";
const char* const kAddOnControlFile = "ktxaddon.ini";
constexpr int kMapKind = 0;

std::string Text(const std::string& file, const std::string& section, const std::string& key) {
    return platform::GetPrivateProfileString(section, key, "none", file);
}

// A count of numbered keys, held to the lines its section holds: a huge count in the file
// cannot make a long loop over keys that are not there.
int Count(const std::string& file, const std::string& section, const std::string& key) {
    const int stated = ParseInteger(platform::GetPrivateProfileString(section, key, "0", file));
    const auto held = static_cast<int>(platform::GetPrivateProfileSection(section, file).size());
    return std::clamp(stated, 0, held);
}

// A name from an instruction file is used only as a name inside its folder.
bool IsPlainName(const std::string& name) {
    return NameIsAcceptable(name) && name != "." && name != "..";
}

bool IsZipArchive(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

// Unpacks the archive into the folder and, unless the installation is read-only, deletes it;
// an archive that could not be unpacked stays for the next start.
void UnpackAndRemove(const std::string& archive, const std::string& folder, bool readOnly) {
    if (UnzipAll(archive, folder) && !readOnly)
        DeleteFileIfThere(archive);
}

void FirstRunMoves(const std::string& instructions) {
    const int files = Count(instructions, "move", "files");
    for (int k = 1; k <= files; ++k) {
        std::string folder = Text(instructions, "move", "file " + std::to_string(k));
        const std::string name = BasicTrimBlanks(SplitFirstComma(folder));
        folder = BasicTrimBlanks(folder);
        if (!IsPlainName(name) || folder.empty() || folder == "none")
            continue;
        AddBackslash(folder);
        CopyIfNewer(BaseFolder + name, folder + name);
    }
}

void FirstRunProjects(const std::string& instructions, bool readOnly) {
    const int projects = Count(instructions, "projects", "projects");
    for (int k = 1; k <= projects; ++k) {
        std::string name = Text(instructions, "projects", "project " + std::to_string(k));
        std::string folder = BasicTrimBlanks(SplitFirstComma(name));
        name = BasicTrimBlanks(name);
        if (!IsPlainName(name) || !FileIsThere(BaseFolder + name))
            continue;
        folder = ExpandFolderMacro(folder);
        const bool absolute = folder.find(':') != std::string::npos || (!folder.empty() && folder[0] == '/');
        if (!absolute)
            folder = ConfigFolder + folder;
        AddBackslash(folder);
        CreateFolderPath(folder);
        const std::string source = BaseFolder + name;
        // The zip layer is always part of the program here; a project that is not an archive
        // is copied as it is.
        bool done = false;
        if (UnzipLibraryPresent() && IsZipArchive(source))
            done = UnzipAll(source, folder);
        else
            done = CopyIfNewer(source, folder + name) || FileIsThere(folder + name);
        if (done && !readOnly)
            DeleteFileIfThere(source);
    }
}

void FirstRunLibraryFiles(const std::string& instructions, const char* section, const char* target) {
    const int files = Count(instructions, section, "files");
    for (int k = 1; k <= files; ++k) {
        const std::string name = BasicTrimBlanks(Text(instructions, section, "file " + std::to_string(k)));
        if (IsPlainName(name) && name != "none")
            CopyIfNewer(BaseFolder + name, ConfigFolder + target + name);
    }
}

} // namespace

void UnpackProgramArchives(bool readOnly) {
    for (const std::string& name : platform::FolderEntries(BaseFolder)) {
        const std::string extension = LowerText(ExtensionOf(name));
        if (extension == "zzz")
            UnpackAndRemove(BaseFolder + name, BaseFolder, readOnly);
        else if (extension == "zzd")
            UnpackAndRemove(BaseFolder + name, BaseFolder + "Library/", readOnly);
    }
}

void RunFirstRunInstructions(bool readOnly) {
    const std::string instructions = BaseFolder + "install.ini";
    if (!FileIsThere(instructions))
        return;
    FirstRunMoves(instructions);
    FirstRunProjects(instructions, readOnly);
    FirstRunLibraryFiles(instructions, "Style library", "Style library/");
    FirstRunLibraryFiles(instructions, "Templates", "Templates/");
}

void UnpackParameter(const std::string& mainIni, bool readOnly) {
    const int projects = Count(mainIni, "unpack", "projects");
    if (projects > 0) {
        const std::string projectsFolder = ConfigFolder + "Projects/";
        CreateFolderPath(projectsFolder);
        for (int k = 1; k <= projects; ++k) {
            const std::string value = Text(mainIni, "unpack", "project " + std::to_string(k));
            if (value.size() <= 4 || value == "none")
                continue;
            const std::string project = value.substr(0, value.size() - 4);
            if (!IsPlainName(project))
                continue;
            const std::string folder = projectsFolder + project + "/";
            const std::string archive = BaseFolder + project + ".zip";
            if (!UnzipAll(archive, folder))
                continue;
            if (!readOnly)
                DeleteFileIfThere(archive);
            AddRecentProject(kMapKind, folder + project + ".geo");
        }
    }
    const std::string library = BasicTrimBlanks(Text(mainIni, "unpack", "library"));
    if (library != "none" && IsPlainName(library))
        UnzipAll(BaseFolder + library, ConfigFolder + "Library/");

    const std::string updates = BaseFolder + "update.ini";
    for (const std::string& section : platform::GetPrivateProfileSectionNames(updates))
        for (const std::string& line : platform::GetPrivateProfileSection(section, updates)) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                platform::WritePrivateProfileString(section, line.substr(0, equals), line.substr(equals + 1),
                                                    mainIni);
        }
}

void CopyManualsFrom(const std::string& folder) {
    std::string source = folder;
    AddBackslash(source);
    const std::string target = BaseFolder + "Manual/";
    CreateFolderPath(target);
    for (const std::string& name : platform::FolderEntries(source))
        if (FileIsThere(source + name) && !IsFolder(source + name))
            CopyIfNewer(source + name, target + name);
}

bool RunPendingProgram() {
    if (!platform::OpenUserRegistryKey(kProgramKey, false))
        return false;
    const std::string program = platform::ReadUserRegistryText(kProgramKey, "Run").value_or("");
    if (program.empty())
        return false;
    // Only a program file that is there and may be run, started as it is: the value is never
    // handed to a shell, and a folder or a plain document is not run.
    const std::string path = platform::NativePath(program);
    const platform::FileStatus status = platform::StatPath(path);
    if (!status.exists || status.isFolder || platform::ResolveProgram(path).empty() || path.front() != '/')
        return false;
    platform::DeleteUserRegistryValue(kProgramKey, "Run");
    return platform::StartDetached(path, {});
}

bool InstallerHandOff(std::string& parameter) {
    const size_t equals = parameter.find('=');
    if (equals == std::string::npos)
        return false;
    std::string folder = parameter.substr(equals + 1);
    AddBackslash(folder);
    if (FileIsThere(folder + "Manual/" + kHelpBook))
        CopyManualsFrom(folder + "Manual/");
    if (FileIsThere(BaseFolder + kAddOnInstaller) && FileIsThere(BaseFolder + kAddOnControlFile))
        ActivateOrRun("", BaseFolder + kAddOnInstaller, "");
    if (RunPendingProgram())
        return true;
    parameter.clear();
    return false;
}
