// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nScreenConfig.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nUtils.h"
#include "links/nToken.h"
#include "links/nWebLayer.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <algorithm>
#include <filesystem>

namespace {

// Marks the number as not read yet. 0 cannot serve for this, since it is the full menu.
constexpr int kNotRead = -99;

int configurationNumber = kNotRead;
// Filled together with the number by ScreenConfiguration, so it is empty until that has run.
std::string sectionName;
std::string projectsFolder;
std::string userLayersFolder;
// True when each project has a sub-folder of its own. PlanProjectMenu sets this and the two
// folders above, and UserLayerFolder relies on them, so the plan has to be made first.
bool folderMode = false;
std::string currentUserLayer;
bool startedWithParameters = false;

bool IsUserConfiguration(int number) {
    return number >= 1 && number <= 999;
}

bool InUserConfiguration() {
    return IsUserConfiguration(ScreenConfiguration());
}

std::string Key(const std::string& key, const std::string& fallback = "none") {
    // Called only for its effect of filling `sectionName`; without it the first key of a run would
    // be looked up in a section without a name.
    ScreenConfiguration();
    return platform::GetPrivateProfileString(sectionName, key, fallback, PathOfConfigFile());
}

bool HasFolder(const std::string& path) {
    return path.find('/') != std::string::npos || path.find('\\') != std::string::npos;
}

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The file name without folder and extension.
std::string StemOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    // Only the last extension is cut, so "a.b.geo" gives "a.b".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool PreferenceIsYes(const std::string& key) {
    return ReadPreference(key) == "yes";
}

// The key's file when the switch key is "yes" and names one, else the preference's file.
std::string SwitchedFile(const std::string& switchKey, const std::string& fileKey,
                         const std::string& preference) {
    if (Key(switchKey) == "yes") {
        const std::string file = ConfigurationFile(fileKey);
        if (!file.empty())
            return file;
    }
    return ReadPreference(preference);
}

std::vector<std::string> SortedEntries(const std::string& folder, bool folders,
                                       const std::string& extension) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed in, a folder that is missing or cannot be opened gives an empty
    // list and no exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (folders) {
            if (entry.is_directory(error) && name[0] != '.')
                names.push_back(name);
        } else if (entry.is_regular_file(error) && ExtensionOf(name) == extension) {
            names.push_back(name);
        }
    }
    // The directory's own order is unspecified. Callers take the first entry as the start project
    // or as a folder's project file, so sorting keeps that choice the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ProjectTitle(const std::string& file) {
    const std::string title = platform::GetPrivateProfileString("project", "title", "none", file);
    if (title.empty() || title == "none")
        return StemOf(file);
    return title;
}

void MakeUserLayerFolder(const std::string& name) {
    // Outside folder mode the name comes from the "geo" listing, so the four characters cut are
    // the extension: "town.geo" makes the folder "town", the same one UserLayerFolder answers.
    CreateFolderPath(userLayersFolder + (folderMode ? name : name.substr(0, name.size() - 4)));
}

} // namespace

int ScreenConfiguration() {
    // Later changes of the preference have no effect until ForgetScreenConfiguration clears the
    // number.
    if (configurationNumber != kNotRead)
        return configurationNumber;
    const std::string value = ReadPreference("Screen:Configuration");
    configurationNumber = value.empty() ? 0 : ParseInteger(value);
    sectionName = "Configuration " + std::to_string(configurationNumber);
    return configurationNumber;
}

std::string ConfigurationSection() {
    ScreenConfiguration();
    return sectionName;
}

std::vector<TconfigurationEntry> ListConfigurations() {
    const std::string ini = PathOfConfigFile();
    const int count =
        ParseInteger(platform::GetPrivateProfileString("configurations", "configurations", "0", ini));
    std::vector<TconfigurationEntry> list;
    // The count is capped at 999 because IsUserConfiguration accepts no higher number. A missing
    // count reads 0 and gives an empty list.
    for (int number = 1; number <= std::min(count, 999); ++number)
        list.push_back(
            {platform::GetPrivateProfileString("Configuration " + std::to_string(number), "name", "", ini),
             number});
    return list;
}

int ConfigurationMenu() {
    // Compared in lower case; a missing key or an unknown word falls through to the viewing menu.
    const std::string menu = LowerText(Key("menu", ""));
    if (menu == "view and print")
        return kViewAndPrintConfiguration;
    if (menu == "ombrin")
        return kEditingConfiguration;
    if (menu == "standard")
        return kFullMenuConfiguration;
    return kViewingConfiguration;
}

bool NoFastMenu() {
    if (InUserConfiguration())
        return Key("fast menu") == "no";
    // The range covers 1002 to 1005, so of the fixed configurations only the full menu and
    // editing, 0 and 1001, keep the fast menu.
    return ScreenConfiguration() >= kViewingConfiguration && ScreenConfiguration() <= kBareConfiguration;
}

bool ShowToolIcons() {
    return InUserConfiguration() ? Key("show icons") == "yes" : PreferenceIsYes("Screen:Show tool bar icons");
}

bool NoExit() {
    return InUserConfiguration() ? Key("no exit") == "yes" : PreferenceIsYes("Screen:No exit");
}

bool HideExit() {
    return InUserConfiguration() && Key("hide exit") == "yes";
}

bool HideBorders() {
    return InUserConfiguration() && Key("hide borders") == "yes";
}

bool ShowMenuStrip() {
    // A missing key reads "none", so the word compared with sets the default. A test against "no",
    // as here, is on without the key, while a test for "yes", as in NoExit, is off.
    if (InUserConfiguration())
        return Key("show menu") != "no";
    return ScreenConfiguration() != kMenuLessConfiguration && ScreenConfiguration() != kBareConfiguration;
}

bool UseLayerManager() {
    // Only number 0 follows the preference. The numbers from 1001 up look in their own section
    // like user configurations, and without the key the layer manager is used.
    if (ScreenConfiguration() == kFullMenuConfiguration)
        return PreferenceIsYes("Screen:use on-screen layer manager");
    return Key("layer manager") != "no";
}

bool WantNewObject() {
    return Key("want new object") == "yes";
}

bool ClearStartBanner() {
    return !InUserConfiguration() || Key("Clear start up banner") != "no";
}

int BannerTop() {
    // A user configuration without the key gives -1, which stays distinct from the 0 given outside
    // user configurations.
    return InUserConfiguration() ? ParseInteger(Key("banner y", "-1")) : 0;
}

std::string BannerFile() {
    return SwitchedFile("custom banner", "banner", "Start up:Start up banner");
}

std::string StartUpMessageFile() {
    return SwitchedFile("show start up message", "start up message", "Start up:Start up message");
}

std::string BannerUserName() {
    if (!InUserConfiguration() || Key("show user name") != "yes")
        return {};
    return ConfigurationValue("user name");
}

std::string ConfigurationDataFile() {
    return InUserConfiguration() ? ConfigurationFile("data") : std::string();
}

std::string ConfigurationValue(const std::string& key) {
    std::string value = Key(key);
    // "users.ini,person,name" reads the key "name" of section [person] in "users.ini" of the
    // program folder, and fields after the third are ignored. A plain value therefore cannot
    // contain a comma.
    if (value.find(',') != std::string::npos) {
        std::string fields = value;
        std::string file = BasicTrimBlanks(SplitFirstComma(fields));
        const std::string section = BasicTrimBlanks(SplitFirstComma(fields));
        const std::string otherKey = BasicTrimBlanks(SplitFirstComma(fields));
        if (!HasFolder(file))
            file = BaseFolder + file;
        value = platform::GetPrivateProfileString(section, otherKey, "none", file);
    }
    // Tested after the redirection, so a key missing from this section and one missing from the
    // other file both read empty.
    if (value == "none")
        return {};
    // Tokens are expanded last, so text taken from another file is expanded too, still with the
    // main configuration file and this section as its context.
    return ExpandTokenText(PathOfConfigFile(), ConfigurationSection(), value);
}

std::string ConfigurationFile(const std::string& key) {
    const std::string value = ConfigurationValue(key);
    if (value.empty() || EndsWithSeparator(value))
        return {};
    return HasFolder(value) ? value : BaseFolder + value;
}

TprojectMenuPlan PlanProjectMenu(bool readOnlyInstallation) {
    TprojectMenuPlan plan;
    const std::string ini = PathOfConfigFile();
    const std::string standardProjects = (readOnlyInstallation ? BaseFolder : ConfigFolder) + "Projects/";
    // Cleared at each call, so that a second plan does not inherit the folder mode of the first.
    folderMode = false;
    if (!InUserConfiguration()) {
        projectsFolder = standardProjects;
        userLayersFolder = platform::GetPrivateProfileString("directories", "user", "none", ini);
        if (userLayersFolder == "none")
            userLayersFolder = ConfigFolder + "user layers";
    } else {
        projectsFolder = Key("directory");
        // A missing "directory" falls back to the default data directory, and if that is empty
        // too, to the standard projects. A "directory" that is present but empty goes straight to
        // the standard one.
        if (projectsFolder == "none")
            projectsFolder = platform::GetPrivateProfileString("defaults", "data directory", "", ini);
        if (projectsFolder.empty())
            projectsFolder = standardProjects;
        userLayersFolder = Key("user layers");
        if (userLayersFolder == "none")
            userLayersFolder = ConfigFolder + "user layers";
        // Read before the early returns below, so that plans without a project list carry it too.
        plan.useWebPages = LowerText(Key("use web pages")) == "yes";
        if (LowerText(Key("load project")) != "yes")
            return plan;
        // A project file named by the configuration ends the plan here: no folder is searched, no
        // user layer folder is made and the list stays hidden.
        plan.startProject = ConfigurationFile("project");
        if (!plan.startProject.empty())
            return plan;
    }
    if (projectsFolder.empty())
        return plan;
    // Names are appended directly to both folders below, so each needs its separator first.
    AddBackslash(projectsFolder);
    AddBackslash(userLayersFolder);

    std::vector<std::string> names = SortedEntries(projectsFolder, false, "geo");
    // Sub-folders count only when the folder itself holds no "geo" file; a single such file beside
    // them keeps folder mode off.
    if (names.empty()) {
        names = SortedEntries(projectsFolder, true, "");
        folderMode = !names.empty();
    }
    for (const std::string& name : names) {
        if (folderMode) {
            // Only the first file by name represents a sub-folder: with "a.geo" and "b.geo" in
            // "town", the project is "town/a.geo". A sub-folder without one stays in the list
            // under its own name.
            const std::vector<std::string> files = SortedEntries(projectsFolder + name, false, "geo");
            const std::string file =
                files.empty() ? std::string() : projectsFolder + name + "/" + files.front();
            plan.projects.push_back({file.empty() ? name : ProjectTitle(file), file});
        } else {
            const std::string file = projectsFolder + name;
            // Files of another kind are left out before a user layer folder is made for them.
            if (ProjectKind(file) != 0)
                continue;
            plan.projects.push_back({ProjectTitle(file), file});
        }
        MakeUserLayerFolder(name);
    }
    // One project leaves nothing to choose, so it becomes the start project and the list is
    // emptied. In folder mode its file, and so the start project, may be empty.
    if (plan.projects.size() < 2) {
        if (!plan.projects.empty())
            plan.startProject = plan.projects.front().file;
        plan.projects.clear();
        plan.hideProjectList = true;
    } else {
        // The first by file or folder name, not by the title shown in the menu.
        plan.startProject = plan.projects.front().file;
        plan.hideProjectList = false;
    }
    return plan;
}

std::string UserLayerFolder(const std::string& projectFile) {
    // In folder mode the project's folder gives the name, so "Projects/town/a.geo" leads to
    // "town/"; otherwise the file does, and "Projects/town.geo" leads to "town/" as well.
    if (folderMode)
        return userLayersFolder + FileNameOf(WithoutTrailingSeparator(FolderPart(projectFile))) + "/";
    return userLayersFolder + StemOf(projectFile) + "/";
}

void SetCurrentUserLayer(const std::string& file) {
    currentUserLayer = file;
}

const std::string& CurrentUserLayer() {
    return currentUserLayer;
}

std::string UserLayerLabel() {
    if (currentUserLayer.empty())
        return "My layer";
    return "\"" + StemOf(currentUserLayer) + "\"";
}

std::vector<std::string> UserLayerFiles(const std::string& projectFile) {
    const std::string folder = UserLayerFolder(projectFile);
    std::vector<std::string> files;
    // A project whose user layer folder does not exist gets an empty list, as SortedEntries
    // reports no error.
    for (const std::string& name : SortedEntries(folder, false, "dra"))
        files.push_back(folder + name);
    return files;
}

std::string WriteMenuCommand(const std::string& command) {
    if (command.empty() || command == "none")
        return {};
    std::string text = "[command]\n";
    std::string fields = command;
    // Each round takes one field off the front until none is left, so "open,map" becomes the lines
    // "open" and "map" below the section's heading.
    while (!fields.empty())
        text += TakeFirstField(fields) + "\n";
    const std::string file = TempFolder() + "dde.ini";
    // The file has one fixed name, so each command replaces the one before. An empty answer can
    // also mean that writing failed.
    return platform::ReplaceFileContent(file, text) ? file : std::string();
}

void SetStartedWithParameters(bool started) {
    startedWithParameters = started;
}

void ResetConfigurationAtClose() {
    CloseWebLayerWindow();
    // Only the stored preference goes back to 0. The number already read stays in force for the
    // rest of this run.
    if (startedWithParameters)
        WritePreference("Screen:Configuration", kPreferenceConfig, int64_t{0});
}

void ForgetScreenConfiguration() {
    // The next ScreenConfiguration call reads the preference again. The folders, the folder mode,
    // the current user layer and the start parameter flag keep their values.
    configurationNumber = kNotRead;
    sectionName.clear();
}
