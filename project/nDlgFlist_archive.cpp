// SPDX-License-Identifier: GPL-3.0-or-later
// The component files of a project, project archives and their unpacking.
#include "project/nDlgFlist.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFileUtils.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "base/nZip.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "platform/PrivateFiles.h"
#include "raster/ImageCalibration.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <set>

namespace {

// Holds the reason of the last failure for ArchiveErrorText. ArchiveProjects and UnpackArchive
// clear it on entry, and there is one for the whole process, so it must be read before the next of
// those calls.
std::string g_errorText;

// The result is false whatever the text, so a caller can record the reason and leave in one
// statement.
bool Fail(const std::string& text) {
    g_errorText = text;
    return false;
}

std::string Number(int n) {
    return std::to_string(n);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A drive letter and colon count even with no separator after them: "C:maps" is rooted just as
// "/maps" is. The cast is needed because std::isalpha is undefined for negative values, which a
// plain char above 127 may have.
bool IsRooted(const std::string& text) {
    return (!text.empty() && IsSeparator(text[0])) ||
           (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':');
}

// The key under which two paths of one file meet: the file as this system finds it, any case.
std::string PathKey(const std::string& path) {
    return LowerText(platform::NativePath(path));
}

// The word "none" stands for no value, so callers need a single test, empty().
std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value == "none" ? std::string() : value;
}

// A count of the project no larger than its bytes: every counted item takes at least one byte
// of the file, so a larger count is damage and must not drive a loop.
int BoundedCount(const std::string& file, const std::string& section, const std::string& key) {
    const int32_t value = IniColour(file, section, key);
    if (value <= 0)
        return 0;
    // The comparison runs in 64 bits so that a file size beyond the range of int is not cut first;
    // the result fits an int because value does. A count of 2000000000 in a file of 900 bytes
    // comes out as 900.
    return static_cast<int>(std::min<int64_t>(value, SizeOfFile(file)));
}

// A stored file of a file list in its folder; a stored path from the root stays as it is.
std::string JoinStored(const std::string& folder, const std::string& value) {
    // An empty value has to stay empty, since joining it would yield the folder's own path.
    if (value.empty() || IsRooted(value))
        return value;
    std::string joined = folder;
    AddBackslash(joined);
    return joined + value;
}

bool IsProjectFile(const std::string& path) {
    return FileTypeOf(path) == FileTypeProject;
}

// The page template a project names: [Project] "template" resolved; an old-style template
// (a name without ".ptp") is first copied from its ".geo" in the program folder's "templates/"
// to the name with ".ptp". Empty when there is none.
std::string PageTemplateOf(const std::string& projectFile, bool copyOldStyle) {
    const std::string stored = Stored(projectFile, "Project", "template");
    if (stored.empty())
        return {};
    std::string path;
    // The stored name "a4" leads to "templates/a4.ptp" under BaseFolder, while a name that already
    // ends in ".ptp" is resolved from the project.
    if (ExtensionOf(stored) != "ptp") {
        const std::string folder = BaseFolder + "templates/";
        path = folder + stored + ".ptp";
        // ArchiveMembers asks for the copy; ArchiveProjects later passes false and finds the same
        // path without copying again.
        if (copyOldStyle && FileIsThere(folder + stored + ".geo"))
            PlainCopyFile(folder + stored + ".geo", path);
    } else {
        path = ReadProjectPath(projectFile, "Project", "template");
    }
    // Tested only after the copy, so a ".ptp" just made counts, and a copy that left no file gives
    // an empty result.
    return FileIsThere(path) ? platform::NativePath(path) : std::string();
}

// Gathers the existing files a project names. Collect calls CollectOf, which runs the other
// Collect methods, and they all store through Add, the one gate to entries. AddKeyWithProject
// calls Collect again for a subproject, so the walk is recursive. The same file can appear under
// several keys; MemberSet later drops the repeats.
class TcomponentCollector {
public:
    std::vector<TcomponentEntry> entries;

    void Collect(const std::string& projectFile) {
        // Pushed before the walk and popped after the catch, so the chain stays balanced when
        // reading throws. A nested Collect catches its own exception, so a damaged subproject
        // loses only the rest of its own entries and the outer project goes on.
        m_collecting.push_back(platform::StatPath(projectFile));
        try {
            CollectOf(projectFile);
        } catch (const std::exception&) {
            // What was gathered so far stands.
        }
        m_collecting.pop_back();
    }

private:
    bool IsBeingCollected(const std::string& path) const {
        // Device and inode are compared instead of text, so a project reached by another spelling
        // or through a link is still recognised.
        const platform::FileStatus status = platform::StatPath(path);
        return std::any_of(m_collecting.begin(), m_collecting.end(), [&](const platform::FileStatus& each) {
            return each.exists && each.device == status.device && each.inode == status.inode;
        });
    }

    void Add(const std::string& section, const std::string& key, const std::string& path) {
        if (path.empty() || IsSeparator(path.back()))
            return;
        const std::string native = platform::NativePath(path);
        // Dropping a project that is still being collected is what ends the recursion. If A shows
        // B and B shows A, the second mention of A adds no entry, so AddKeyWithProject does not
        // start on A again.
        if (!FileIsThere(native) || IsBeingCollected(native))
            return;
        entries.push_back({section, key, native});
    }

    void AddKey(const std::string& project, const std::string& section, const std::string& key) {
        Add(section, key, ReadProjectPath(project, section, key));
    }

    // A box's file or button command: a project among them brings its own components.
    void AddKeyWithProject(const std::string& project, const std::string& section, const std::string& key) {
        const std::string path = ReadProjectPath(project, section, key);
        // Add returns nothing, so a grown vector is the sign that the path was accepted.
        const size_t before = entries.size();
        Add(section, key, path);
        // A copy: collecting the subproject adds entries, which may move the vector's storage.
        if (entries.size() > before && IsProjectFile(path))
            Collect(std::string(entries.back().path));
    }

    std::string StyleSetOf(const std::string& project) {
        // A named style set counts only if its file exists; otherwise the name is derived from the
        // project as if none were given.
        if (!Stored(project, "Map", "style set").empty()) {
            const std::string named = ReadProjectFile(project, "Map", "style set");
            if (FileIsThere(named))
                return named;
        }
        // A stored "filename" takes the place of the file being read as the base of the name.
        // Cutting three characters presumes an extension of that length: "maps/city.geo" becomes
        // "maps/city.stl".
        const std::string own = Stored(project, "Project", "filename").empty()
                                    ? project
                                    : ReadProjectPath(project, "Project", "filename");
        return own.size() < 3 ? own : own.substr(0, own.size() - 3) + "stl";
    }

    void CollectLayers(const std::string& project, const std::string& styleSet) {
        const int layers = BoundedCount(project, "Map", "layers");
        for (int n = 1; n <= layers; ++n) {
            const std::string section = "Map-layer " + Number(n);
            const std::string typeText = Stored(project, section, "file type");
            const int files = BoundedCount(project, section, "files");
            // A stored "file type" decides for the whole layer. Without one this starts as
            // FileTypeAny and takes the type of the first file that has a known one.
            int32_t layerType = typeText.empty() ? FileTypeAny : FileTypeOf(typeText);
            for (int k = 1; k <= files; ++k) {
                const std::string file = ProjectListFile(project, section, k);
                Add(section, "file " + Number(k), file);
                // Without a stored type each file is judged by itself, so an image behind a file
                // of another kind still gets its world file, although layerType keeps the earlier
                // kind.
                const int32_t type = typeText.empty() ? FileTypeOf(file) : layerType;
                if (layerType == FileTypeAny)
                    layerType = type;
                if ((type == FileTypeBitmap || type == FileTypeTiff || type == FileTypeJpeg) &&
                    WorldFileExists(platform::NativePath(file)))
                    Add(section, "world file " + Number(k), WorldFileName(platform::NativePath(file)));
            }
            AddKey(project, section, "mask file");
            // Has to follow the file loop, because layerType may be settled only there.
            if (layerType == FileTypeDrawing || layerType == FileTypeLocation || layerType == FileTypeShape ||
                layerType == FileTypeNtf) {
                std::string styles;
                IniLower(project, section, "styles", styles);
                // "default" means the style set that CollectOf worked out for the whole project,
                // while "embed" names no file and is not looked up.
                if (styles == "default")
                    Add(section, "styles", styleSet);
                if (styles != "embed")
                    AddKey(project, section, "styles");
                for (const char* key : {"Database", "Filter", "Look up"})
                    AddKey(project, section, key);
            }
        }
    }

    void AddFileList(const std::string& project, const std::string& section) {
        // The folder is resolved once and each stored name is joined to it. Add drops a missing
        // file, but the others keep their own numbers, so a key still points to its line in the
        // project.
        const std::string folder = ReadProjectPath(project, section, "directory");
        const int files = BoundedCount(project, section, "files");
        for (int k = 1; k <= files; ++k) {
            const std::string key = "file " + Number(k);
            Add(section, key, JoinStored(folder, Stored(project, section, key)));
        }
    }

    void CollectSurfaces(const std::string& project) {
        if (BoundedCount(project, "Surface", "files") > 0)
            AddFileList(project, "surface");
        const int layers = BoundedCount(project, "surface", "layers");
        for (int k = 1; k <= layers; ++k) {
            const std::string section = "layer " + Number(k);
            AddFileList(project, section);
            AddKey(project, section, "database");
        }
        const int strata = BoundedCount(project, "project", "strata");
        for (int k = 1; k <= strata; ++k) {
            const std::string section = "strata " + Number(k);
            const int files = BoundedCount(project, section, "files");
            for (int j = 1; j <= files; ++j)
                Add(section, "file " + Number(j), Stored(project, section, "file " + Number(j)));
        }
    }

    void CollectBoxes(const std::string& project) {
        const int boxes = BoundedCount(project, "Map", "boxes");
        for (int k = 1; k <= boxes; ++k) {
            const std::string section = "Map-box " + Number(k);
            if (!Stored(project, section, "filename").empty())
                AddKeyWithProject(project, section, "filename");
            const int buttons = BoundedCount(project, section, "buttons");
            for (int j = 1; j <= buttons; ++j) {
                const std::string key = "button " + Number(j) + "-command";
                // A command need not be a file; Add drops what does not resolve to an existing
                // one.
                if (!Stored(project, section, key).empty())
                    AddKeyWithProject(project, section, key);
            }
        }
    }

    // Linked documents: every "link-" key of any section, found in the file's text.
    void CollectLinks(const std::string& project) {
        // Read as plain text because a link may stand in any section, whose names are not known
        // beforehand. A project that cannot be read simply yields no links.
        const auto text = platform::ReadWholeFile(platform::NativePath(project));
        if (!text)
            return;
        const std::string location = ProjectLocation(project);
        std::string section;
        for (const std::string& line : platform::SplitLines(*text, platform::LineEnds::AnyBreak)) {
            const std::string trimmed = TrimOrEmpty(line);
            if (!trimmed.empty() && trimmed[0] == '[') {
                const size_t close = trimmed.find(']');
                // "[Map-box 2] x" gives "Map-box 2"; without a closing bracket the rest of the
                // line is the name.
                section = trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                continue;
            }
            if (LowerText(trimmed).rfind("link-", 0) != 0)
                continue;
            // Only the first equals sign divides the line, so "Link-3 = a=b.pdf" gives the key
            // "link-3" and the value "a=b.pdf".
            const size_t equals = trimmed.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = LowerText(TrimOrEmpty(trimmed.substr(0, equals)));
            const std::string value = TrimOrEmpty(trimmed.substr(equals + 1));
            if (!value.empty())
                Add(section, key, ResolveProjectPath(value, location));
        }
    }

    void CollectOf(const std::string& project) {
        // Worked out first because CollectLayers needs it for layers with default styles. The
        // calls below also fix the order of the entries in ProjectComponents.
        const std::string styleSet = StyleSetOf(project);
        Add("map", "style set", styleSet);
        CollectLayers(project, styleSet);
        CollectSurfaces(project);
        AddKey(project, "Navigate", "guide map");
        const int gazetteers = BoundedCount(project, "Navigate", "gazetteers");
        for (int k = 1; k <= gazetteers; ++k)
            AddKey(project, "Navigate", "gazetteer " + Number(k));
        CollectBoxes(project);
        AddKey(project, "Printer", "page template");
        CollectLinks(project);
    }

    // The chain of projects open at this moment, outermost first. A finished project has left it,
    // so a second box may bring the same subproject again.
    std::vector<platform::FileStatus> m_collecting;
};

// Paths sorted without regard to case, each file once.
using MemberSet = std::map<std::string, std::string>;

void AddMember(MemberSet& members, const std::string& path) {
    // emplace does nothing when the key is present, so the first spelling of a path is the one
    // kept.
    members.emplace(PathKey(path), path);
}

std::vector<std::string> MemberList(const MemberSet& members) {
    std::vector<std::string> list;
    for (const auto& [key, path] : members)
        list.push_back(path);
    return list;
}

// A copy of the page template in the stage folder, naming its files by bare name.
std::string StagePageTemplate(const std::string& pageTemplate, const std::string& stageFolder) {
    // Joined without adding a separator, so stageFolder must end in one. The edits below reach
    // only this copy.
    const std::string copy = stageFolder + FileNameOf(pageTemplate);
    if (!platform::CopyFileReplacing(platform::NativePath(pageTemplate), copy))
        return {};
    ReduceToFileName(copy, "project", "filename");
    ReduceToFileName(copy, "map", "style set");
    const int boxes = BoundedCount(copy, "map", "boxes");
    for (int k = 1; k <= boxes; ++k) {
        const std::string section = "Map-box " + Number(k);
        ReduceToFileName(copy, section, "filename");
        const int buttons = BoundedCount(copy, section, "buttons");
        for (int j = 1; j <= buttons; ++j)
            ReduceToFileName(copy, section, "button " + Number(j) + "-command");
    }
    return copy;
}

// The folder a saved web page keeps its pictures in: the page's name without its extension,
// followed by "_files".
std::string WebPageFolder(const std::string& page) {
    const std::string extension = ExtensionOf(page);
    // The extra 1 is the dot, so the page must have an extension. "a/plan.html" has 11 characters;
    // less 4 and 1 leaves "a/plan", and the folder is "a/plan_files".
    return page.substr(0, page.size() - extension.size() - 1) + "_files";
}

// Expects a status taken without following links, or a link to a folder would pass as the folder
// itself.
bool IsRealFolder(const platform::FileStatus& status) {
    return status.exists && status.isFolder && !status.isSymlink;
}

// Moves what the staging folder holds into the target folder, folder by folder: files replace
// files of the same name (a link in their place is replaced, never followed), folders are
// merged with real folders and refused where anything else is in their way.
bool MoveInto(const std::string& from, const std::string& to) {
    for (const std::string& name : platform::FolderEntries(from)) {
        // Names are joined directly, so both folders must end in a separator; the recursive call
        // adds it.
        const std::string source = from + name;
        const std::string target = to + name;
        const auto sourceStatus = platform::StatPath(source, false);
        const auto targetStatus = platform::StatPath(target, false);
        // Only two real folders need merging entry by entry; a folder with nothing in its way is
        // moved whole by the single rename below.
        if (IsRealFolder(sourceStatus) && IsRealFolder(targetStatus)) {
            if (!MoveInto(source + "/", target + "/"))
                return false;
            continue;
        }
        // Two real folders were dealt with above. What remains to refuse is a folder that meets
        // anything at all, and a file or link that meets a real folder.
        if (IsRealFolder(sourceStatus) ? targetStatus.exists : IsRealFolder(targetStatus))
            return Fail(target + " is in the way of the unpacked " + name);
        if (!platform::RenamePath(source, target))
            return Fail(target + " cannot be put in place");
    }
    return true;
}

} // namespace

std::string ComponentEntryText(const TcomponentEntry& entry) {
    return entry.section + "," + entry.key + "," + entry.path;
}

std::vector<TcomponentEntry> ProjectComponents(const std::string& projectFile) {
    TcomponentCollector collector;
    if (FileIsThere(projectFile))
        collector.Collect(projectFile);
    // entries is a member of a local object, which a plain return would copy; std::move hands over
    // its storage instead.
    return std::move(collector.entries);
}

std::vector<std::string> ProjectsWithSubprojects(const std::vector<std::string>& projects) {
    std::vector<std::string> expanded;
    std::set<std::string> listed;
    // Serves as a stack taken from the back, so it is filled in reverse to bring the first project
    // out first.
    std::vector<std::string> pending(projects.rbegin(), projects.rend());
    while (!pending.empty()) {
        const std::string project = pending.back();
        pending.pop_back();
        // A project is marked when taken, not when queued, so one that waits twice is dropped
        // here; this also ends circles.
        if (!listed.insert(PathKey(project)).second)
            continue;
        expanded.push_back(project);
        std::vector<std::string> children;
        const int boxes = BoundedCount(project, "Maps", "boxes");
        for (int k = 1; k <= boxes; ++k) {
            const std::string file = ReadProjectFile(project, "map-box " + Number(k), "filename");
            if (IsProjectFile(file) && FileIsThere(file) && !listed.count(PathKey(file)))
                children.push_back(platform::NativePath(file));
        }
        // Added in reverse so that children come out in their own order and before whatever was
        // waiting: A with children A1 and A2, followed by B, gives A, A1, A2, B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return expanded;
}

std::vector<std::string> ArchiveMembers(const std::string& projectFile) {
    MemberSet members;
    for (const TcomponentEntry& entry : ProjectComponents(projectFile))
        AddMember(members, entry.path);
    const std::string pageTemplate = PageTemplateOf(projectFile, true);
    if (!pageTemplate.empty()) {
        AddMember(members, pageTemplate);
        // The page template is read with the same keys as a project, so its own boxes and styles
        // join the members.
        for (const TcomponentEntry& entry : ProjectComponents(pageTemplate))
            AddMember(members, entry.path);
    }
    // ArchiveProjects packs an edited copy from StageProject in place of the project file, and
    // both together would clash by name.
    members.erase(PathKey(projectFile));
    return MemberList(members);
}

std::vector<std::string> BuildArchiveLists(const std::vector<std::string>& projects) {
    MemberSet members;
    for (const std::string& project : projects)
        for (const std::string& path : ArchiveMembers(project))
            AddMember(members, path);
    return MemberList(members);
}

bool CheckDuplicateNames(const std::vector<std::string>& members, const std::string& errorFile) {
    std::set<std::string> names;
    std::string clashes;
    for (const std::string& member : members) {
        const std::string name = FileNameOf(member);
        // Each repeat after the first gives a line: "a/Roads.shp", "b/roads.shp" and "c/ROADS.SHP"
        // give two. Case is ignored because some file systems cannot hold such names side by side.
        if (!names.insert(LowerText(name)).second)
            clashes += "duplicate file name: " + name + "\n";
    }
    if (clashes.empty()) {
        // Removes the report of an earlier run, which would otherwise look like the result of this
        // one.
        DeleteFileIfThere(errorFile);
        return true;
    }
    platform::ReplaceFileContent(errorFile, clashes);
    return false;
}

std::string StageProject(const std::string& projectFile, const std::string& stageFolder) {
    std::string folder = stageFolder;
    AddBackslash(folder);
    const std::string copy = folder + FileNameOf(projectFile);
    // Every edit below goes to the copy, so the user's project file is left as it was.
    if (!platform::CopyFileReplacing(platform::NativePath(projectFile), copy))
        return {};
    const std::string pageTemplate = Stored(copy, "project", "template");
    // Matches the name PageTemplateOf gives an old-style template: "a4" is packed as "a4.ptp", so
    // the copy must ask for that.
    if (!pageTemplate.empty() && ExtensionOf(pageTemplate) != "ptp")
        IniWriteText(copy, "project", "template", pageTemplate + ".ptp");
    ReduceToFileName(copy, "project", "filename");
    ReduceToFileName(copy, "map", "style set");
    ReduceToFileName(copy, "map", "original styles");
    const int layers = BoundedCount(copy, "Map", "layers");
    for (int n = 1; n <= layers; ++n)
        IniWriteText(copy, "Map-layer " + Number(n), "directory", "");
    return copy;
}

bool ArchiveProjects(const std::vector<std::string>& projects, const std::string& zipFile,
                     const std::string& errorFile) {
    g_errorText.clear();
    const std::vector<std::string> staged = ProjectsWithSubprojects(projects);
    // Must run before the page templates are staged, since ArchiveMembers makes the ".ptp" of an
    // old-style template on the way.
    std::vector<std::string> members = BuildArchiveLists(projects);
    if (!CheckDuplicateNames(members, errorFile))
        return Fail(zipFile + ": two of the project's files have the same name (see " + errorFile + ")");

    // Has to live until ZipFileList is done, because the staged members are paths inside it.
    platform::PrivateFolder stage;
    if (!stage.Make(TempFolder(), "zip-"))
        return Fail(zipFile + ": no work folder can be made in " + TempFolder());
    for (const std::string& project : staged) {
        const std::string copy = StageProject(project, stage.Path());
        if (copy.empty())
            return Fail(zipFile + ": " + project + " cannot be copied");
        members.push_back(copy);
    }
    for (const std::string& project : projects) {
        const std::string pageTemplate = PageTemplateOf(project, false);
        if (pageTemplate.empty())
            continue;
        const std::string copy = StagePageTemplate(pageTemplate, stage.Path());
        if (copy.empty())
            return Fail(zipFile + ": the page template " + pageTemplate + " cannot be copied");
        // The original template is already a member, so it is swapped for the copy instead of
        // being joined by it. PathKey finds it under any spelling. When two projects share a
        // template, the second pass finds nothing left to swap.
        const std::string key = PathKey(pageTemplate);
        std::replace_if(
            members.begin(), members.end(), [&](const std::string& m) { return PathKey(m) == key; }, copy);
    }
    // Old members are kept until the new archive is whole: the zip layer replaces the old
    // archive by renaming the new one over it.
    const size_t listed = members.size();
    for (size_t i = 0; i < listed; ++i) {
        if (FileTypeOf(members[i]) != FileTypeWebPage)
            continue;
        const std::string folder = WebPageFolder(members[i]);
        if (!IsFolder(folder))
            continue;
        // "plan_files" becomes "plan_files.zip", the form UnpackArchive turns back into a folder.
        const std::string packed = stage.Path() + FileNameOf(folder) + ".zip";
        if (!ZipFolderPlain(folder, packed))
            return Fail(ZipErrorText());
        members.push_back(packed);
    }
    // The staged copies and packed folders carry names of their own, which must not meet either.
    if (!CheckDuplicateNames(members, errorFile))
        return Fail(zipFile + ": two of the project's files have the same name (see " + errorFile + ")");
    if (!ZipFileList(zipFile, members))
        return Fail(ZipErrorText());
    return true;
}

bool ArchiveProject(const std::string& projectFile, const std::string& zipFile) {
    return ArchiveProjects({projectFile}, zipFile, TempFolder() + "error.txt");
}

bool ZipFileList(const std::string& zipFile, const std::vector<std::string>& list) {
    return ZipFiles(list, zipFile);
}

bool UnpackArchive(const std::string& zipFile, const std::string& folder, std::string& project) {
    // Cleared first, so the caller gets an empty name on failure and also when the archive holds
    // several projects.
    project.clear();
    g_errorText.clear();
    std::string target = platform::NativePath(folder);
    AddBackslash(target);
    // The separator is taken off before the status is read, because a path ending in one leads
    // through a link to its target and the link would go unnoticed.
    if (!CreateFolderPath(target) ||
        !IsRealFolder(platform::StatPath(WithoutTrailingSeparator(target), false)))
        return Fail(zipFile + ": the folder " + folder + " cannot be made");
    // Everything lands in a folder of the unpack's own first; the target sees only whole files
    // that passed the checks, and clearing up touches nothing the unpack did not make.
    platform::PrivateFolder staging;
    // The work folder lies inside the target so that the renames in MoveInto normally stay within
    // one file system.
    if (!staging.Make(target, ".unpack-"))
        return Fail(zipFile + ": no work folder can be made in " + folder);
    if (!UnzipAll(zipFile, staging.Path()))
        return Fail(ZipErrorText());

    std::vector<std::string> projects, archives;
    for (const std::string& name : platform::FolderEntries(staging.Path())) {
        // Links and folders are not considered: only regular files at the top level count as
        // projects or packed folders.
        if (!platform::IsRegularFile(staging.Path() + name, false))
            continue;
        if (ExtensionOf(name) == "geo")
            projects.push_back(name);
        else if (ExtensionOf(name) == "zip")
            archives.push_back(name);
    }
    if (projects.empty())
        return true;
    for (const std::string& name : archives) {
        const std::string archive = staging.Path() + name;
        // Cuts the four characters of ".zip": "plan_files.zip" unpacks into "plan_files".
        const std::string unpacked = staging.Path() + name.substr(0, name.size() - 4);
        // Noted before unpacking, so that a failed attempt removes only a folder it made itself
        // and not one that came with the archive.
        const bool wasThere = platform::StatPath(unpacked, false).exists;
        // A packed folder that cannot be unpacked stays as it came.
        if (UnzipAll(archive, unpacked))
            platform::RemoveFile(archive);
        else if (!wasThere)
            platform::RemoveTree(unpacked);
    }
    if (!MoveInto(staging.Path(), target))
        return false;
    // With several projects there is no single one to name, so the result is true and project
    // stays empty.
    if (projects.size() == 1)
        project = target + projects.front();
    return true;
}

void ReduceToFileName(const std::string& iniFile, const std::string& section, const std::string& key) {
    const std::string value = Stored(iniFile, section, key);
    // An absent or "none" value is left alone; "maps/old/city.geo" becomes "city.geo".
    if (!value.empty())
        IniWriteText(iniFile, section, key, FileNameOf(value));
}

std::string ArchiveErrorText() {
    return g_errorText;
}
