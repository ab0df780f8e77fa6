// SPDX-License-Identifier: GPL-3.0-or-later
// Packaged projects: unpacked into a folder of their own and shown as a locked background, with
// a menu of their own on the main menu bar.
#include "project/nPackage.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/nZip.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFiles.h"

#include <QMenuBar>

#include <algorithm>
#include <cctype>

namespace {

std::string g_errorText;
// The settings of the package whose menu is shown, for its "About".
std::string g_shownSettings;

bool Fail(const std::string& text) {
    g_errorText = text;
    return false;
}

std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value == "none" ? std::string() : value;
}

int BoundedCount(const std::string& file, const std::string& section, const std::string& key) {
    const int32_t value = IniColour(file, section, key);
    return value <= 0 ? 0 : static_cast<int>(std::min<int64_t>(value, SizeOfFile(file)));
}

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The stored path as parts below a folder, joined with "/"; empty for a path that is absolute,
// names a drive or climbs with "..".
std::string RelativeBelow(const std::string& stored) {
    std::string text = stored;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text[0] == '/' ||
        (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':'))
        return {};
    std::string relative;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            relative += (relative.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return relative;
}

// True when every part of the relative path below the base is a real folder or, for the last
// part, a plain file: nothing on the way is a link.
bool IsPlainFileBelow(const std::string& base, const std::string& relative) {
    size_t end = 0;
    while ((end = relative.find('/', end)) != std::string::npos) {
        const auto status = platform::StatPath(base + relative.substr(0, end), false);
        if (!status.isFolder || status.isSymlink)
            return false;
        ++end;
    }
    return platform::IsRegularFile(base + relative, false);
}

// The folder of the target when it is a sub-folder of the temporary folder, reached through
// real folders only; empty otherwise.
std::string OwnFolderOf(const std::string& target) {
    const std::string temporary = platform::WithTrailingSlash(platform::NativePath(TempFolder()));
    const std::string folder = FolderPart(platform::NativePath(target));
    if (folder.size() <= temporary.size() || folder.compare(0, temporary.size(), temporary) != 0)
        return {};
    const std::string below = RelativeBelow(folder.substr(temporary.size()));
    if (below.empty())
        return {};
    std::string reached = temporary;
    size_t start = 0;
    while (start < below.size()) {
        size_t end = below.find('/', start);
        if (end == std::string::npos)
            end = below.size();
        reached += below.substr(start, end - start);
        const auto status = platform::StatPath(reached, false);
        if (status.exists && (!status.isFolder || status.isSymlink))
            return {};
        reached += "/";
        start = end + 1;
    }
    return reached;
}

bool HasEntryNamed(const std::string& folder, const std::string& name) {
    const auto names = platform::FolderEntries(folder);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& each) { return LowerText(each) == LowerText(name); });
}

// The viewing project: the packaged project as its only background, page boxes locked.
void WriteViewingProject(const std::string& viewer, const std::string& packageFile,
                         const std::string& packagedProject) {
    IniWriteText(viewer, "project", "pmf", packageFile);
    if (Stored(viewer, "project", "title").empty())
        IniWriteText(viewer, "project", "title", FileNameOf(packageFile));
    const int layers = BoundedCount(viewer, "map", "layers");
    for (int n = 1; n <= layers; ++n)
        IniDeleteKey(viewer, "map-layer " + std::to_string(n), "");
    IniWriteText(viewer, "map", "layers", "0");
    IniWriteText(viewer, "map", "backgrounds", "1");
    IniWriteText(viewer, "map-background 1", "filename", packagedProject);
    const int boxes = BoundedCount(viewer, "map", "boxes");
    for (int n = 1; n <= boxes; ++n) {
        const std::string section = "map-box " + std::to_string(n);
        if (LowerText(Stored(viewer, section, "filename")) == "self")
            IniWriteText(viewer, section, "filename", packagedProject);
        IniWriteText(viewer, section, "locked", "yes");
    }
}

} // namespace

std::string PackageTargetFile() {
    return TempFolder() + "back1/back.geo";
}

bool UnpackPackage(const std::string& packageFile, const std::string& targetFile) {
    g_errorText.clear();
    const std::string folder = OwnFolderOf(targetFile);
    if (folder.empty())
        return Fail(targetFile + ": a package is unpacked only into a folder of the temporary folder");
    const std::string parent = FolderPart(WithoutSlash(folder));
    if (!CreateFolderPath(parent))
        return Fail(packageFile + ": the folder " + parent + " cannot be made");

    platform::PrivateFolder staging;
    if (!staging.Make(parent, "back-"))
        return Fail(packageFile + ": no work folder can be made in " + parent);
    if (!UnzipAll(packageFile, staging.Path()))
        return Fail(ZipErrorText());
    // The settings block comes first and an entry of the same name replaces it, as if it had
    // been unpacked over it.
    const std::string settings = staging.Path() + "back.ini";
    if (!HasEntryNamed(staging.Path(), "back.ini"))
        ZipCommentToFile(packageFile, settings);

    const std::string named = Stored(settings, "PMF", "project");
    if (named.empty())
        return Fail(packageFile + ": the package names no project");
    const std::string relative = RelativeBelow(named);
    if (relative.empty())
        return Fail(packageFile + ": the package's project \"" + named + "\" lies outside the package");
    if (!IsPlainFileBelow(staging.Path(), relative))
        return Fail(packageFile + ": the package's project \"" + named + "\" is not among its files");
    const std::string viewerName = FileNameOf(platform::NativePath(targetFile));
    if (LowerText(relative) == LowerText(viewerName))
        return Fail(packageFile + ": the package's project \"" + named +
                    "\" has the name of the viewing project");

    const std::string packagedProject = folder + relative;
    const std::string stagedProject = staging.Path() + relative;
    const std::string stagedViewer = staging.Path() + viewerName;
    IniWriteText(stagedProject, "project", "filename", packagedProject);
    if (!platform::CopyFileReplacing(stagedProject, stagedViewer))
        return Fail(packageFile + ": " + targetFile + " cannot be written");
    WriteViewingProject(stagedViewer, packageFile, packagedProject);

    // The unpacked folder takes the old one's place in one rename; the old one goes after.
    const std::string place = WithoutSlash(folder);
    const auto existing = platform::StatPath(place, false);
    platform::PrivateFolder retired;
    if (existing.exists) {
        if (!existing.isFolder || existing.isSymlink)
            return Fail(folder + " is not a folder of the program's own");
        if (!retired.Make(parent, "old-") || !platform::RenamePath(place, WithoutSlash(retired.Path())))
            return Fail(folder + " cannot be replaced");
    }
    if (!platform::RenamePath(WithoutSlash(staging.Path()), place)) {
        if (existing.exists)
            platform::RenamePath(WithoutSlash(retired.Path()), place);
        return Fail(folder + " cannot be replaced");
    }
    staging.Release();
    return true;
}

std::string PackageErrorText() {
    return g_errorText;
}

std::string PackageTitle(const std::string& packageFile) {
    const std::string work = platform::CreateUniqueFile(TempFolder(), "tempzip", ".ini", "");
    if (work.empty())
        return "none";
    std::string title = "none";
    if (ZipCommentToFile(packageFile, work))
        IniText(work, "PMF", "title", title);
    platform::RemoveFile(work);
    return title;
}

void AddPackageMenu(const std::string& projectFile, QMenuBar* mainMenu, const TMenuClickHandler& click,
                    const TMenuDrawHandler& paint, const TMenuMeasureHandler& measure) {
    if (mainMenu == nullptr)
        return;
    const QList<QAction*> items = mainMenu->actions();
    if (!items.isEmpty() && items.back()->objectName() == QLatin1String(kPackageMenuName)) {
        QAction* last = items.back();
        if (QMenu* menu = last->menu())
            delete menu;
        else
            delete last;
        g_shownSettings.clear();
    }
    if (Stored(projectFile, "project", "pmf").empty())
        return;
    // The settings lie beside the project the viewing project names; a packaged project kept in
    // a sub-folder of its package has them one folder up, beside the viewing project itself.
    std::string packaged;
    IniText(projectFile, "project", "filename", packaged);
    g_shownSettings = FolderPart(platform::NativePath(packaged)) + "back.ini";
    if (!FileIsThere(g_shownSettings))
        g_shownSettings = FolderPart(platform::NativePath(projectFile)) + "back.ini";
    std::string title;
    IniText(g_shownSettings, "PMF", "title", title);

    TOwnerDrawMenu* menu = AddSubMenu(mainMenu, QString::fromStdString(title));
    QAction* item = menu->menuAction();
    item->setObjectName(QLatin1String(kPackageMenuName));
    SetMenuTag(item, kPackageMenuTag);
    QAction* about = AddMenuItem(menu, QStringLiteral("About"));
    about->setObjectName(QLatin1String(kPackageAboutName));
    SetMenuTag(about, kPackageAboutTag);
    for (QAction* each : {item, about}) {
        SetMenuDrawHandler(each, paint);
        SetMenuMeasureHandler(each, measure);
    }
    SetMenuClickHandler(about, click);
}

void PackageAboutClick(int32_t tag) {
    if (tag != kPackageAboutTag)
        return;
    std::string title, author;
    IniText(g_shownSettings, "PMF", "title", title);
    IniText(g_shownSettings, "PMF", "author", author);
    TellUser(title + "\n" + author);
}
