// SPDX-License-Identifier: GPL-3.0-or-later
// The installation check at start-up: where the configuration and temporary folders lie, the
// program's folders, the first-run copies or the merge into the user's main configuration file,
// and the start-up parameter forms it applies.
#include "app/nInstall.h"

#include "actions/ActionCall.h"
#include "actions/ActionDispatch.h"
#include "base/af_OS.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFileUtils.h"
#include "base/npWait.h"
#include "layout/nPrintBase2.h"
#include "platform/FileLocks.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "styles/nSymbFolder.h"

#include <QApplication>

#include <filesystem>
#include <stdexcept>

namespace {

const char* const kConfigurationName = "Configuration";
const char* const kTemporaryName = "Temporary data";

class StepMessages {
public:
    explicit StepMessages(bool on) : m_on(on) {}
    void operator()(const char* text) const {
        if (m_on)
            OsTellUser(text);
    }

private:
    bool m_on;
};

void RebuildCatalogue(const std::string& programFile, const StepMessages& step) {
    step("step 6f-2");
    const std::string version = FileDateText(programFile);
    const std::string catalogue = ConfigFolder + "codes.ini";
    if (platform::ReadProfileValue(catalogue, "version", "version") == version)
        return;
    step("step 6f-3");
    const bool withWindow = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (withWindow)
        PassiveWaitStart("Updating Kartolo library");
    step("step 6f-4");
    const std::string savedTemporary = TempFolder();
    // The one action names the report file of the run when none is named yet; the rebuild's
    // report is its own and the run's first script names the run's.
    const std::string savedReport = ReportFile;
    platform::PrivateFolder work;
    bool rebuilt = false;
    if (work.Make(TempDataFolder, "catalogue-")) {
        SetTempFolder(work.Path());
        rebuilt = ActionLibraryEntry(0, 999, "target=" + ConfigFolder + "codes.txt") == 1;
        SetTempFolder(savedTemporary);
    }
    ReportFile = savedReport;
    step("step 6f-5");
    // A catalogue that could not be written is tried again at the next start.
    if (rebuilt)
        IniWriteText(catalogue, "version", "version", version);
    if (withWindow)
        ProgressClose();
    for (const char* name : {"vector.txt", "temp.tre", "liveaction.txt"})
        DeleteFileIfThere(ConfigFolder + name);
}

bool SameFile(const std::string& first, const std::string& second) {
    const platform::FileStatus a = platform::StatPath(first);
    const platform::FileStatus b = platform::StatPath(second);
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The path with its last character replaced by "_": "ktd.ini" gives the shipped "ktd.in_".
std::string DefaultOf(const std::string& path) {
    return path.empty() ? path : path.substr(0, path.size() - 1) + "_";
}

// An ".ini" parameter names another main configuration file. Its copy in the program folder
// becomes the main configuration for the run, unless the copy there asks to be kept. When no
// copy can be made there (a program folder that cannot be written) the file itself is used, so
// the configuration asked for is the one in force.
void TakeIniParameter(std::string& mainIni, const std::string& parameter) {
    const std::string given = FromProgramFolder(parameter);
    if (!FileIsThere(given))
        return;
    const std::string inProgramFolder = BaseFolder + FileNameOf(given);
    const bool keep = FileIsThere(inProgramFolder) &&
                      LowerText(platform::GetPrivateProfileString("installation", "preserve user version",
                                                                  "no", inProgramFolder)) == "yes";
    if (!keep && !SameFile(given, inProgramFolder))
        CopyFileChecked(given, inProgramFolder);
    mainIni = FileIsThere(inProgramFolder) ? inProgramFolder : given;
    ConfigFileOverride = mainIni;
}

// [directories] "configuration" and "temporary" of the main configuration file found at start.
// Answers whether "configuration" is set at all; the folders are taken only when both are set
// and present.
bool FoldersFromMainIni(const std::string& mainIni, std::string& temporary, std::string& config,
                        bool& taken) {
    taken = false;
    std::string configuration =
        platform::GetPrivateProfileString("directories", "configuration", "none", mainIni);
    if (configuration.empty() || configuration == "none")
        return false;
    std::string scratch = platform::GetPrivateProfileString("directories", "temporary", "none", mainIni);
    if (scratch.empty() || scratch == "none")
        return true;
    configuration = FromProgramFolder(configuration);
    scratch = FromProgramFolder(scratch);
    AddBackslash(configuration);
    AddBackslash(scratch);
    if (IsFolder(configuration) && IsFolder(scratch)) {
        temporary = scratch;
        config = configuration;
        taken = true;
    }
    return true;
}

// A folder of an older layout that still lies in the program folder moves to its new place.
void MoveOldFolder(const std::string& old, const std::string& target) {
    if (!IsFolder(old) || SameFile(WithoutTrailingSeparator(old), WithoutTrailingSeparator(target)))
        return;
    CopyFolderTree(old, target);
    EmptyFolderTree(old);
    std::error_code ignored;
    std::filesystem::remove(WithoutTrailingSeparator(old), ignored);
}

struct Tfolders {
    std::string temporary;
    std::string config;
};

Tfolders FindFolders(const std::string& mainIni, bool readOnly, const StepMessages& step) {
    step("step 6b");
    Tfolders folders{TempDataFolder, ConfigFolder};
    bool taken = false;
    const bool named = FoldersFromMainIni(mainIni, folders.temporary, folders.config, taken);
    if (!taken && !named)
        taken = FoldersFromTempDirFile(folders.temporary, folders.config);
    if (taken)
        return folders;
    step("step 6b-1");
    const bool tempDirFile = FileIsThere(BaseFolder + "tempdir.txt");
    if (readOnly && tempDirFile) {
        // The folders "tempdir.txt" names are not there: both stay the program folder.
        return {BaseFolder, BaseFolder};
    }
    step(readOnly ? "step 6b-2" : "step 6b-3");
    std::string root = OsSpecialFolder(platform::FolderApplicationData);
    if (root.empty())
        root = platform::SystemTempFolder();
    AddBackslash(root);
    folders = {root + "Kartolo/" + kTemporaryName + "/", root + "Kartolo/" + kConfigurationName + "/"};
    if (!readOnly) {
        MoveOldFolder(BaseFolder + kConfigurationName + "/", folders.config);
        MoveOldFolder(BaseFolder + kTemporaryName + "/", folders.temporary);
    }
    return folders;
}

void MakeFolders(bool readOnly) {
    if (!readOnly) {
        CreateFolderPath(BaseFolder + "Manual/");
        CreateFolderPath(BaseFolder + "Library/");
    }
    if (!CreateFolderPath(ConfigFolder) || !CreateFolderPath(TempDataFolder))
        throw std::runtime_error("the configuration and temporary folders cannot be made");
    for (const char* name : {"Map/", "Projects/", "Templates/", "Style library/"})
        CreateFolderPath(ConfigFolder + name);
}

// Files the user's folder takes from the program folder once, when it has none of its own.
void CopyMissingFromProgramFolder(const char* name) {
    if (!FileIsThere(ConfigFolder + name))
        CopyIfNewer(BaseFolder + name, ConfigFolder + name);
}

} // namespace

std::string FromProgramFolder(const std::string& path) {
    const bool absolute =
        path.find(':') != std::string::npos || (!path.empty() && (path[0] == '/' || path[0] == '\\'));
    return absolute ? path : BaseFolder + path;
}

void RebuildActionCatalogue(const std::string& programFile, bool showStepMessages) {
    RebuildCatalogue(programFile, StepMessages(showStepMessages));
}

void CheckInstallation(std::string& mainIni, std::string& parameter, const std::string& programFile,
                       bool showStepMessages) {
    const StepMessages step(showStepMessages);
    step("step 6a");
    const bool iniParameter = LowerText(parameter).find(".ini") != std::string::npos;
    if (iniParameter) {
        step("step 6a.1");
        TakeIniParameter(mainIni, parameter);
        parameter.clear();
    }
    mainIni = FromProgramFolder(mainIni);
    const std::string mainName = FileNameOf(mainIni);

    const bool readOnly = InstallationIsReadOnly();
    const Tfolders folders = FindFolders(mainIni, readOnly, step);
    TempDataFolder = folders.temporary;
    ConfigFolder = folders.config;

    step("step 6c");
    const bool configExisted = IsFolder(ConfigFolder);
    step("step 6d");
    MakeFolders(readOnly);
    if (LowerText(parameter) == "restore") {
        step("step 6d-1");
        DeleteFileIfThere(ConfigFolder + mainName);
        EmptyFolder(TempDataFolder, true);
    }
    step("step 6e");
    UnpackProgramArchives(readOnly);
    step("step 6f");
    if (FileIsThere(BaseFolder + "ZOveva.PCD")) {
        PrintDiagnostics = showStepMessages;
        InstallCompositionPrinter();
    }
    step("step 6g");
    step("step 6h");
    step("step 6i");
    AssociateFileTypes(programFile, readOnly, showStepMessages);

    const std::string userCopy = ConfigFolder + mainName;
    const std::string defaults = BaseFolder + DefaultOf(mainName);
    {
        // Two copies starting together must not copy and merge the user's file at once.
        const platform::FileLock lock(ConfigFolder + ".ktd.lock");
        if (!FileIsThere(userCopy) && !iniParameter && FileIsThere(defaults))
            CopyFileChecked(defaults, userCopy);
        const bool configExists = configExisted && FileIsThere(userCopy);
        if (configExists && readOnly && parameter.empty()) {
            parameter =
                platform::GetPrivateProfileString("application", "start up parameter", "none", userCopy);
            if (parameter == "none")
                parameter.clear();
        }
        step("step 6j");
        if (configExists)
            MergeDefaultConfiguration(BaseFolder + "ktd.in_", userCopy);
        else
            RunFirstRunInstructions(readOnly);
    }

    step("step 6k");
    const std::string startIni = mainIni;
    mainIni = userCopy;
    // On a read-only installation the user's copy starts afresh each time, but never by deleting
    // the very file it would be copied from.
    if (readOnly && FileIsThere(mainIni) && !SameFile(mainIni, startIni))
        DeleteFileIfThere(mainIni);
    if (!FileIsThere(mainIni)) {
        if (FileIsThere(startIni))
            CopyFileChecked(startIni, mainIni);
        else
            CopyFileChecked(DefaultOf(startIni), mainIni);
        if (readOnly)
            platform::MakeWritable(mainIni);
    }
    if (!FileIsThere(ConfigFolder + "ktx.stl") && FileIsThere(BaseFolder + "ktx.st_")) {
        CopyFileChecked(BaseFolder + "ktx.st_", ConfigFolder + "ktx.stl");
        if (readOnly)
            platform::MakeWritable(ConfigFolder + "ktx.stl");
    }
    step("step 6L");
    for (const char* name : {"actions.ini", "projections.ini", "codes.ini"})
        CopyMissingFromProgramFolder(name);
    // Registered once the user's main configuration file is in place, so that the registration
    // cannot stand in for the first-run copy of the defaults.
    RegisterSymbolSets();
    step("step 6m");
    AddNewConfiguration();
    if (LowerText(parameter) == "unpack")
        UnpackParameter(mainIni, readOnly);
    else
        ApplyConfigurationParameter(parameter);
}
