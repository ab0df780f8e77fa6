// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nInstall.h"

#include "app/ProgramIcon.h"
#include "app/nScreenConfig.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "base/nUtils.h"
#include "platform/FileAssociations.h"
#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <fstream>
#include <set>
#include <vector>

namespace {

// Checks the program folder at start-up and brings the user's registry entries and configuration
// file into line with it. File names are joined straight onto BaseFolder, so it must end in a
// separator. The merge and the adding of a configuration each hold a file lock while they read and
// rewrite the configuration file. Screen configurations, whether new or named by a parameter, are
// chosen through SelectConfiguration.
const char* const kProgramKey = "\\SOFTWARE\\Kartolo\\3.0";
const char* const kAssociationKey = "\\SOFTWARE\\Classes\\.dra\\options";
const char* const kRequiredFiles[] = {"ktd.in_", "ktx.st_", "ktxterms.txt", "credits.txt", "ktxbanner.jpg"};

// Key and value split at the first "=", so "a=b=c" gives "a" and "b=c". Without "=" the whole line
// is the key.
std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

std::string LowerKeyOf(const std::string& line) {
    return LowerText(KeyOf(line));
}

std::string ValueOf(const std::string& line) {
    const size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

} // namespace

bool CheckRequiredFiles() {
    std::string missing;
    for (const char* name : kRequiredFiles)
        if (!FileIsThere(BaseFolder + name))
            missing += std::string("\n") + name;
    if (!missing.empty()) {
        platform::MessageBoxRequest box;
        box.caption = "Kartolo - failed start";
        box.text = "These files are missing:" + missing;
        box.icon = platform::MessageIcon::Information;
        platform::ShowMessageBox(box);
        return false;
    }
    // A registry failure also gives false, with its own message, so true means that the files are
    // there and the folder is recorded.
    if (!platform::OpenUserRegistryKey(kProgramKey, true)) {
        OsTellUser("Install: Registry open key failed");
        return false;
    }
    if (!platform::WriteUserRegistryText(kProgramKey, "InstallDir", BaseFolder)) {
        OsTellUser("Install: Registry write string failed");
        return false;
    }
    return true;
}

void MergeDefaultConfiguration(const std::string& defaultFile, const std::string& userFile) {
    const platform::FileLock lock(FolderPart(userFile) + ".ktd.lock");
    // A section the user already has is left alone here, whatever keys it lacks; only
    // [preferences] is compared key by key, further down.
    for (const std::string& section : platform::GetPrivateProfileSectionNames(defaultFile)) {
        if (platform::ProfileSectionExists(userFile, section))
            continue;
        for (const std::string& line : platform::GetPrivateProfileSection(section, defaultFile))
            if (line.find('=') != std::string::npos)
                platform::WritePrivateProfileString(section, KeyOf(line), ValueOf(line), userFile);
    }

    const std::vector<std::string> defaults = platform::GetPrivateProfileSection("preferences", defaultFile);
    // Without this return an empty or absent default section would leave no known keys, and the
    // last loop would delete every preference of the user.
    if (defaults.empty())
        return;
    std::set<std::string> defaultKeys;
    for (const std::string& line : defaults) {
        defaultKeys.insert(LowerKeyOf(line));
        if (platform::GetPrivateProfileString("preferences", KeyOf(line), "", userFile).empty())
            platform::WritePrivateProfileString("preferences", KeyOf(line), ValueOf(line), userFile);
    }
    // Keys are compared in lower case, so a difference in case does not delete one. With defaults
    // a=1 and b=2, a user section of "a=" and "c=3" ends as a=1 and b=2.
    for (const std::string& line : platform::GetPrivateProfileSection("preferences", userFile))
        if (line.find('=') != std::string::npos && !defaultKeys.count(LowerKeyOf(line)))
            platform::DeleteProfileKey(userFile, "preferences", KeyOf(line));
}

void SelectConfiguration(int number) {
    WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{number});
}

void AddNewConfiguration() {
    const std::string source = BaseFolder + "newconfig.ini";
    if (!FileIsThere(source))
        return;
    const std::string ini = PathOfConfigFile();
    const platform::FileLock lock(ini + ".lock");
    // A missing count reads as 0, so the first configuration added gets number 1.
    const int number =
        ParseInteger(platform::GetPrivateProfileString("configurations", "configurations", "0", ini)) + 1;
    platform::WritePrivateProfileSection("configuration " + std::to_string(number),
                                         platform::GetPrivateProfileSection("configuration", source), ini);
    SelectConfiguration(number);
    // The count is raised only after the section is written, so a run broken off before this line
    // leaves the old count and the next run writes the same number again. The source file goes
    // last, since its presence is what starts the work.
    platform::WritePrivateProfileString("configurations", "configurations", std::to_string(number), ini);
    DeleteFileIfThere(source);
}

void ApplyConfigurationParameter(const std::string& parameter) {
    if (parameter.empty() || parameter.find('.') != std::string::npos)
        return;
    const std::string wanted = LowerText(parameter);
    if (wanted == "standard")
        SelectConfiguration(kFullMenuConfiguration);
    else if (wanted == "ombrin")
        SelectConfiguration(kEditingConfiguration);
    else if (wanted == "veskal")
        SelectConfiguration(kViewingConfiguration);
    else if (wanted == "veskal and print")
        SelectConfiguration(kViewAndPrintConfiguration);
    // The list is searched even after a built-in name matched, so an entry of the same name with a
    // number above 0 replaces that choice. A name found nowhere leaves the selection as it was.
    int chosen = -1;
    for (const TconfigurationEntry& entry : ListConfigurations())
        if (LowerText(entry.name) == wanted)
            chosen = entry.number;
    if (chosen > 0)
        SelectConfiguration(chosen);
}

// False covers a read-only installation, an earlier mark, a mark that could not be written and a
// failed registration; only the last can show a message.
bool AssociateFileTypes(const std::string& programPath, bool readOnlyInstallation, bool showStepMessages) {
    if (readOnlyInstallation || platform::ReadUserRegistryText(kAssociationKey, "associated"))
        return false;
    // Marked first, as the registration is tried once however it ends.
    if (!platform::WriteUserRegistryText(kAssociationKey, "associated", "1"))
        return false;
    // The entry starts this program file, where it lies now (a build folder too); the icon is
    // the one made beside it.
    const bool registered = platform::RegisterDocumentTypes(
        "ktx", programPath, FolderPart(programPath) + kProgramIconFile,
        {{"geo", "Project", "Kartolo Project file"}, {"dra", "Drawing", "Kartolo Drawing file"}});
    if (!registered && showStepMessages)
        OsTellUser("registry update failed");
    return registered;
}

bool InstallationIsReadOnly() {
    // The marker file counts by its presence alone; its content is not read.
    return FolderIsReadOnly(BaseFolder) || FileIsThere(BaseFolder + "readonly.txt");
}

bool FoldersFromTempDirFile(std::string& temporaryFolder, std::string& configFolder) {
    std::ifstream file(BaseFolder + "tempdir.txt");
    if (!file)
        return false;
    std::string lines[2];
    for (std::string& line : lines) {
        // A missing line is not tested for here: it leaves the text empty, which the check below
        // turns into false.
        std::getline(file, line);
        line = BasicTrimBlanks(TrimControlChars(line));
        if (line.empty())
            return false;
        line = FromProgramFolder(line);
        AddBackslash(line);
    }
    // The results are set only after both folders pass, so on false the caller's values are
    // untouched.
    if (!IsFolder(lines[0]) || !IsFolder(lines[1]))
        return false;
    temporaryFolder = lines[0];
    configFolder = lines[1];
    return true;
}
