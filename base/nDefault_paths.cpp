// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nDefault_paths.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"

#include <cctype>

// Turns path texts stored in project files into paths usable now, by trying candidate places in a
// fixed order and asking the disk about them. The functions that read a project key try the
// moved-root pair, then either hand over to ResolveProjectPath or walk their own chain: the
// project's drive, the folder of "filename", the folder of the project file. The pair below is
// shared state that MovedRootPath consults on every call, so it has to be set before paths are
// read. Nothing is cached, and the last candidate of a chain may come back untested.
std::string MovedOldRoot;
std::string MovedNewRoot;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool EndsWithSeparator(const std::string& text) {
    return !text.empty() && IsSeparator(text.back());
}

bool HasSeparator(const std::string& text) {
    return text.find_first_of("/\\") != std::string::npos;
}

std::string Slashed(std::string text) {
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

// The cast matters: isalpha is undefined for negative char values, which bytes above 127 can be.
// Only the first two characters count, so "C:" and "C:a.shp" have a drive as well.
bool HasDrive(const std::string& text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// A path that does not depend on the process's working folder.
bool IsRooted(const std::string& text) {
    return (!text.empty() && IsSeparator(text[0])) || HasDrive(text);
}

// True when the text carries a drive letter other than the reference's (a reference of this
// system has none at all).
bool DriveDiffers(const std::string& text, const std::string& reference) {
    // "D:/a" differs from "C:/p.geo" and from "/home/p.geo"; "c:/a" does not differ from
    // "C:/p.geo", and "/a" differs from nothing.
    if (!HasDrive(text))
        return false;
    if (!HasDrive(reference))
        return true;
    return std::toupper(static_cast<unsigned char>(text[0])) !=
           std::toupper(static_cast<unsigned char>(reference[0]));
}

// The text moved to the reference's drive: its drive letter replaced by the reference's, or
// dropped when the reference has none (a path of this system), which leaves the path from the
// root of the file system.
std::string WithDriveOf(const std::string& text, const std::string& reference) {
    if (!HasDrive(text))
        return text;
    // Only the letter is swapped, the colon stays in the tail: "D:/a/b.shp" against "C:/p.geo"
    // gives "C:/a/b.shp".
    if (HasDrive(reference))
        return std::string(1, reference[0]) + text.substr(1);
    // Against a reference without a drive, "D:/a.shp" becomes "/a.shp". "D:a.shp" gets a separator
    // put in front, so the result stays rooted.
    std::string rest = text.substr(2);
    if (rest.empty() || !IsSeparator(rest[0]))
        rest = "/" + rest;
    return rest;
}

// The folder (a trailing separator added when missing) and the name, with "/" throughout.
std::string JoinPath(std::string folder, const std::string& name) {
    // Separators at the start of the name are skipped, so a rooted name lands inside the folder:
    // "C:/p" and "\a.shp" give "C:/p/a.shp". With an empty folder the name comes back without them
    // and is relative.
    size_t start = 0;
    while (start < name.size() && IsSeparator(name[start]))
        ++start;
    if (!folder.empty() && !EndsWithSeparator(folder))
        folder += '/';
    return Slashed(folder + name.substr(start));
}

std::string FolderOf(const std::string& path) {
    return Slashed(FolderPart(path));
}

// The trailing separator decides which question is put to the disk, since folders and files have
// separate tests.
bool ExistsAsTyped(const std::string& path) {
    return EndsWithSeparator(path) ? IsFolder(path) : FileIsThere(path);
}

// Folds "none" and empty text together, so callers need to test for empty text alone. The
// comparison is case-sensitive; "None" passes through as a value.
std::string StoredText(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value == "none" ? std::string() : value;
}

// The folder of [project] "filename" (tokens expanded), or of the project file when the key is
// missing.
std::string FilenameFolder(const std::string& projectIni) {
    // Unlike ProjectLocation, this does not ask whether the named file exists; the folder is used
    // even when the project itself is gone from it.
    std::string name = StoredText(projectIni, "project", "filename");
    if (name.empty())
        name = projectIni;
    return FolderOf(ExpandFolderMacro(name));
}

// "none" counts as unset in both places. An empty answer makes ResolveProjectPath drop the token
// and go on with the text behind it.
std::string ExpandToken(const std::string& token, const std::string& location) {
    std::string value;
    IniTextOr(location, "Project", token, value, "");
    if (value.empty() || value == "none")
        value = ReadToken(token);
    return value == "none" ? std::string() : value;
}

} // namespace

std::string MovedRootPath(const std::string& stored) {
    const std::string& oldRoot = MovedOldRoot;
    // The length test also guards the indexing of the stored text in the loop below.
    if (oldRoot.empty() || stored.size() < oldRoot.size())
        return {};
    for (size_t i = 0; i < oldRoot.size(); ++i) {
        const char a = stored[i];
        const char b = oldRoot[i];
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return {};
    }
    // With old root "C:\Maps\" and new root "D:/Work/", "c:/maps/a.shp" becomes "D:/Work/a.shp".
    // Nothing is inserted at the joint, so both roots must end alike, with or without a separator.
    return Slashed(MovedNewRoot + stored.substr(oldRoot.size()));
}

std::string ResolveProjectPath(const std::string& stored, const std::string& location) {
    const std::string moved = MovedRootPath(stored);
    if (!moved.empty() && FileIsThere(moved))
        return moved;
    // Addresses have to leave before the steps below, which would take them for relative paths and
    // put the project's folder in front. Searching backwards from position 0 is a test for the
    // beginning alone.
    const std::string upper = UpperText(stored);
    if (upper.rfind("HTTP://", 0) == 0 || upper.rfind("FTP://", 0) == 0)
        return stored;

    // An empty text becomes "none" and then "none/", which the test after next catches. A dot
    // anywhere in the text, even in a folder name, keeps the separator from being added.
    std::string text = stored.empty() ? "none" : stored;
    if (text.find('.') == std::string::npos && !EndsWithSeparator(text))
        text += '/';
    const std::string folder = FolderOf(location);
    if (UpperText(text) == "NONE/" || UpperText(text) == "NONE\\")
        return folder;
    // A bare file name is answered without asking the disk.
    if (!HasSeparator(text))
        return JoinPath(folder, text);

    if (text[0] == '<') {
        // A "<" that is not closed stays in the text as an ordinary character.
        const size_t close = text.find('>');
        if (close != std::string::npos) {
            const std::string token = UpperText(text.substr(1, close - 1));
            const std::string rest = text.substr(close + 1);
            int levels = 0;
            if (token == "PARENT")
                levels = 1;
            else if (token == "GRANDPARENT")
                levels = 2;
            else if (token == "GREATGRANDPARENT")
                levels = 3;
            // With the folder "C:/a/b/c/", "<grandparent>/x.shp" climbs to "C:/a/b/" and then
            // "C:/a/", giving "C:/a/x.shp". This too is returned untested.
            if (levels > 0) {
                std::string above = folder;
                for (int i = 0; i < levels; ++i)
                    above = ParentFolder(above);
                return JoinPath(above, rest);
            }
            const std::string value = ExpandToken(token, location);
            text = value.empty() ? rest : JoinPath(value, rest);
        }
    }

    // A relative path counts from the project, never from the process's working folder.
    if (!IsRooted(text))
        text = JoinPath(folder, text);
    if (EndsWithSeparator(text) && IsFolder(text))
        return Slashed(text);
    // Kept before the drive and folder are changed, so that a failed search can answer the place
    // the text meant rather than the last guess.
    const std::string relativeFallback = text;
    if (!FileIsThere(text) && DriveDiffers(text, location))
        text = WithDriveOf(text, location);
    // The project's folder is tried only when the folder of the path is missing. If that folder
    // exists and just the file is absent, the path stays as it is.
    if (!IsFolder(FolderPart(text)))
        text = JoinPath(folder, FileNameOf(text));
    // Nothing was found. A rooted stored text is answered on the location's drive ("D:/x/a.shp"
    // for a project on C: gives "C:/x/a.shp"), anything else as it stood before the search.
    if (!FileIsThere(text))
        return Slashed(IsRooted(stored) ? WithDriveOf(stored, location) : relativeFallback);
    return Slashed(text);
}

std::string ProjectLocation(const std::string& projectIni) {
    return ProjectLocationOf(projectIni, StoredText(projectIni, "project", "filename"));
}

std::string ProjectLocationOf(const std::string& projectIni, const std::string& storedName) {
    const std::string name = storedName == "none" ? std::string() : storedName;
    if (!name.empty()) {
        // A name that exists is returned exactly as stored, with its own separators; callers that
        // need "/" pass the result through FolderOf.
        if (FileIsThere(name))
            return name;
        if (DriveDiffers(name, projectIni)) {
            const std::string onDrive = WithDriveOf(name, projectIni);
            if (FileIsThere(onDrive))
                return onDrive;
        }
    }
    return projectIni;
}

std::string ReadProjectPath(const std::string& projectIni, const std::string& section,
                            const std::string& key) {
    const std::string text = StoredText(projectIni, section, key);
    const std::string moved = MovedRootPath(text);
    // ExistsAsTyped lets a moved folder through here, while the moved test inside
    // ResolveProjectPath asks for a file.
    if (!moved.empty() && ExistsAsTyped(moved))
        return moved;
    return ResolveProjectPath(text, ProjectLocation(projectIni));
}

std::string ReadProjectFile(const std::string& projectIni, const std::string& section,
                            const std::string& key) {
    const std::string path = ReadProjectPath(projectIni, section, key);
    // The trailing separator is the sole sign of a folder here; the disk is not asked.
    return EndsWithSeparator(path) ? std::string() : path;
}

std::string ProjectListFile(const std::string& projectIni, const std::string& section, int n) {
    const std::string locationFolder = FolderOf(ProjectLocation(projectIni));
    std::string folder = StoredText(projectIni, section, "directory");
    if (folder.empty())
        folder = locationFolder;
    folder = ExpandFolderMacro(folder);
    if (!IsRooted(folder))
        folder = JoinPath(locationFolder, folder);
    // A missing key leaves the name empty, and the joined paths below are then the folders
    // themselves.
    const std::string name = StoredText(projectIni, section, "file " + std::to_string(n));

    std::string path = JoinPath(folder, name);
    // The pair is matched against the joined path, so the beginning of "directory" decides, not
    // the name.
    const std::string moved = MovedRootPath(path);
    if (!moved.empty() && FileIsThere(moved))
        return moved;
    // A name stored with its whole path (as projects made on this system store them) is the file
    // itself when nothing lies at the joined path.
    if (IsRooted(name) && !FileIsThere(path) && FileIsThere(Slashed(name)))
        return Slashed(name);
    // The drive is compared with that of the project file, not of its location, which may lie
    // elsewhere.
    if (!FileIsThere(path) && DriveDiffers(path, projectIni))
        path = Slashed(WithDriveOf(path, projectIni));
    if (FileIsThere(path))
        return path;
    const std::string inFilenameFolder = JoinPath(FilenameFolder(projectIni), name);
    if (FileIsThere(inFilenameFolder))
        return inFilenameFolder;
    return JoinPath(FolderOf(projectIni), name);
}

std::string ProjectDatabase(const std::string& projectIni, const std::string& section) {
    const std::string text = StoredText(projectIni, section, "database");
    if (text.empty())
        return {};
    const std::string moved = MovedRootPath(text);
    if (!moved.empty())
        return moved;
    const std::string path = ExpandFolderMacro(text);
    // A relative path is not tested as it stands, since the answer would depend on the working
    // folder. Its file name alone is then looked for beside "filename".
    if (IsRooted(path) && FileIsThere(path))
        return Slashed(path);
    const std::string inFilenameFolder = JoinPath(FilenameFolder(projectIni), FileNameOf(path));
    return FileIsThere(inFilenameFolder) ? inFilenameFolder : std::string();
}

std::string LayerStyleSet(const std::string& projectIni, const std::string& layerSection) {
    const std::string defaultStyles = ConfigFolder + "default.stl";
    std::string styles;
    IniTextOr(projectIni, layerSection, "styles", styles, "default");
    // A dot marks a file name rather than a word. This try uses the text as stored; the one
    // further down repeats it after tokens are expanded.
    if (styles.find('.') != std::string::npos) {
        const std::string moved = MovedRootPath(styles);
        if (!moved.empty() && FileIsThere(moved))
            return moved;
    }
    const std::string word = UpperText(styles);
    if (word == "NONE" || word == "DEFAULT") {
        // "original styles" has an effect only while a moved-root pair is set and matches, because
        // MovedRootPath is empty otherwise. The result is not tested.
        const std::string moved = MovedRootPath(StoredText(projectIni, "map", "original styles"));
        if (!moved.empty())
            return moved;
        styles = ReadProjectPath(projectIni, "map", "style set");
    }
    styles = ExpandFolderMacro(styles);
    // Catches texts that name no style file, such as a folder "C:/p/" that a missing "style set"
    // was resolved to.
    if (styles.find('.') == std::string::npos)
        styles = defaultStyles;

    const std::string moved = MovedRootPath(styles);
    if (!moved.empty() && FileIsThere(moved))
        return moved;
    if (FileIsThere(styles))
        return Slashed(styles);
    if (DriveDiffers(styles, projectIni)) {
        const std::string onDrive = WithDriveOf(styles, projectIni);
        if (FileIsThere(onDrive))
            return Slashed(onDrive);
    }
    const std::string inFilenameFolder = JoinPath(FilenameFolder(projectIni), FileNameOf(styles));
    if (FileIsThere(inFilenameFolder))
        return inFilenameFolder;
    // A working copy names its real project in "filename"; the copy may still carry its set.
    const std::string besideProject = JoinPath(FolderOf(projectIni), FileNameOf(styles));
    if (FileIsThere(besideProject))
        return besideProject;
    return defaultStyles;
}

void LayerStyleFile(const std::string& projectFile, const std::string& layerSection, std::string& path) {
    path = LayerStyleSet(projectFile, layerSection);
}

std::string StyleSetOfProject(const std::string& projectIni) {
    // The key is checked first because ReadProjectPath would turn a missing one into the project's
    // folder.
    if (projectIni.empty() || UpperText(projectIni) == "NONE" ||
        StoredText(projectIni, "Map", "style set").empty())
        return PathOfStyleLibrary();
    const std::string path = ReadProjectPath(projectIni, "Map", "style set");
    if (FileIsThere(path))
        return path;
    // ReadProjectPath tried the drive of the location. The project file can be on another drive
    // than its "filename", so that drive gets a try as well.
    if (DriveDiffers(path, projectIni)) {
        const std::string onDrive = WithDriveOf(path, projectIni);
        if (FileIsThere(onDrive))
            return Slashed(onDrive);
    }
    return PathOfStyleLibrary();
}

std::string PathOfStyleLibrary() {
    const std::string library = ConfigFolder + "ktx.stl";
    // The path is returned whether or not the copy was made, so callers still have to expect a
    // missing file.
    if (!FileIsThere(library)) {
        const std::string shipped = BaseFolder + "ktx.st_";
        if (FileIsThere(shipped))
            CopyFileChecked(shipped, library);
    }
    return library;
}

std::string LibraryFolder() {
    return BaseFolder + "library/";
}

std::string ParentFolder(const std::string& folder) {
    std::string path = folder;
    // The size test keeps "/" from being emptied. "C:/a/b/" is cut to "C:/a/b" and then to
    // "C:/a/"; "C:/" shrinks to "C:", has no separator left and is returned unchanged.
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        return folder;
    return path.substr(0, cut + 1);
}
