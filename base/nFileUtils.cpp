// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nFileUtils.h"

#include "base/bbase.h"
#include "base/nTypes.h"
#include "formats/breadNTF.h"
#include "platform/FileLocks.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Answers questions about files, folders and mounted volumes, and empties or copies folder trees,
// on top of the platform layer. Public calls first bring their paths into one shape, usually with
// a trailing separator, because the helpers join folder and name by plain concatenation. The
// destructive and copying calls do their checks in the outer function and then hand over to a
// recursive helper that does not repeat them. Two variables are shared: the file system name left
// by the last label that was built, and the replaceable reader that refines NTF file types.
std::string g_volumeFileSystem;
NtfProductReader g_ntfProductReader = NtfProductCode;

std::string WithSeparator(std::string folder) {
    AddBackslash(folder);
    return folder;
}

bool IsHiddenName(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// The names of a folder's entries in name order (file-system order is not stable here).
std::vector<std::string> SortedEntries(const std::string& folder) {
    // The sort compares character codes, so "B.txt" comes before "a.txt".
    auto names = platform::FolderEntries(platform::NativePath(folder));
    std::sort(names.begin(), names.end());
    return names;
}

// Drive letters: "c", "C:", "c:\" and "c:/" name the root file system.
bool IsDriveLetter(const std::string& drive) {
    // The cast matters because `isalpha` is undefined for negative values, which a plain `char`
    // can hold for non-ASCII bytes.
    if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0])))
        return false;
    if (drive.size() == 1)
        return true;
    // Text after the colon other than one separator makes it a path: "c:/" passes, while "c:/maps"
    // and "data" do not.
    return drive[1] == ':' &&
           (drive.size() == 2 || (drive.size() == 3 && (drive[2] == '\\' || drive[2] == '/')));
}

std::string DrivePath(const std::string& drive) {
    return IsDriveLetter(drive) ? std::string("/") : drive;
}

bool WantsLowerCase(const std::string& drive) {
    return IsDriveLetter(drive) && std::islower(static_cast<unsigned char>(drive[0]));
}

std::string Cased(const std::string& text, bool lower) {
    return lower ? LowerText(text) : UpperText(text);
}

std::string LabelTextOf(const platform::MountedVolume& volume, bool lower) {
    // Building a label also records the file system name, so each call replaces what
    // `VolumeFileSystemName` returns. `DriveList` gets here too, through `NetworkNameOf`.
    g_volumeFileSystem = volume.fileSystem.substr(0, 20);
    return "[" + Cased(volume.label, lower) + "]";
}

std::string NetworkNameOf(const platform::MountedVolume& volume, bool lower) {
    if (volume.type == platform::DriveType::Remote)
        return Cased(volume.device, lower);
    return LabelTextOf(volume, lower);
}

// The path of a file given relative to the program folder, after its folder token.
std::string ProgramRelative(const std::string& path) {
    // The token is expanded before the test because the expansion may itself yield an absolute
    // path. "maps/a.ini" becomes `BaseFolder` + "maps/a.ini", while "/maps/a.ini" and "c:\maps"
    // stay as they are.
    std::string expanded = ExpandFolderMacro(path);
    const bool absolute = !expanded.empty() && (expanded[0] == '/' || expanded[0] == '\\' ||
                                                (expanded.size() >= 2 && expanded[1] == ':'));
    return absolute ? expanded : BaseFolder + expanded;
}

int64_t ModifiedSeconds(const platform::FileStatus& status) {
    // Whole seconds, floored, so that a copy stamped with the source's seconds is never "older".
    return status.modifiedNanoseconds >= 0 ? status.modifiedNanoseconds / 1000000000LL
                                           : -((-status.modifiedNanoseconds + 999999999LL) / 1000000000LL);
}

// Device and inode together identify a file or folder, so two different spellings or a link are
// recognised as one place. A missing side never matches.
bool SamePlace(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The folders that emptying must never touch, resolved.
std::vector<std::string> ProtectedFolders() {
    std::vector<std::string> folders = {"/"};
    for (const std::string& folder : {platform::HomeFolder(), BaseFolder, ConfigFolder}) {
        // Paths are compared in resolved form, so a protected folder reached through a link still
        // matches. One that is unset or cannot be resolved is left out, since an empty entry would
        // match nothing useful.
        const std::string resolved = folder.empty() ? std::string() : platform::ResolvedPath(folder);
        if (!resolved.empty())
            folders.push_back(resolved);
    }
    return folders;
}

// Expects a resolved path without a trailing separator. The separator added to `above` keeps the
// match to whole folder names: with "/data/app" protected, emptying the tree "/data" is refused,
// but "/dat" is not taken for its parent. The root gets no second slash, as "//" would match no
// folder.
bool IsProtected(const std::string& resolved, bool withSubfolders) {
    for (const auto& folder : ProtectedFolders()) {
        if (resolved == folder)
            return true;
        // Emptying a tree that holds a protected folder would empty that folder too.
        const std::string above = resolved == "/" ? resolved : resolved + "/";
        if (withSubfolders && folder.compare(0, above.size(), above) == 0)
            return true;
    }
    return false;
}

// The folder must end in a separator and must already have passed the checks in `EmptyFolder`.
// Sub-folders are handled first, each emptied before its removal is tried. The second loop uses
// the same list of names; a sub-folder, removed or not, is neither link nor plain file there and
// is passed over.
void EmptyRealFolder(const std::string& folder, bool withSubfolders) {
    const auto names = SortedEntries(folder);
    if (withSubfolders) {
        for (const auto& name : names) {
            const std::string path = folder + name;
            // The status is taken without following links, so a link to a folder is not entered
            // and its contents survive.
            const auto status = platform::StatPath(path, false);
            if (IsHiddenName(name) || !status.isFolder || status.isSymlink)
                continue;
            EmptyRealFolder(path + "/", true);
            platform::RemoveFolder(path);
        }
    }
    for (const auto& name : names) {
        const std::string path = folder + name;
        if (IsHiddenName(name))
            continue;
        // A link goes as a link; what it points to is never touched.
        if (platform::StatPath(path, false).isSymlink || platform::IsRegularFile(path, false))
            platform::RemoveFile(path);
    }
}

// Both paths must end in a separator. `top` is the status of the outermost target and is passed
// down unchanged, so the recursion can recognise that folder at any depth.
void CopyTree(const std::string& source, const std::string& target, const platform::FileStatus& top) {
    if (!CreateFolderPath(target))
        return;
    const auto names = SortedEntries(source);
    for (const auto& name : names) {
        if (IsHiddenName(name) || !platform::IsRegularFile(source + name, true))
            continue;
        // The test does not follow links, so even a link with no destination counts as present and
        // is not replaced.
        if (!platform::StatPath(target + name, false).exists)
            platform::CopyFileReplacing(source + name, target + name);
    }
    for (const auto& name : names) {
        // Without the `SamePlace` test, copying "/a/" to "/a/b/" would find "b" among the source's
        // folders and copy it into itself, going deeper each time.
        const auto status = platform::StatPath(source + name, false);
        if (IsHiddenName(name) || !status.isFolder || status.isSymlink || SamePlace(status, top))
            continue;
        CopyTree(source + name + "/", target + name + "/", top);
    }
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string DateTimeFormText(TDateTime date, int form) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(date, year, month, day);
    DecodeTime(date, hour, minute, second, millisecond);
    const std::string dayText = std::to_string(day);
    const std::string yearText = std::to_string(year);
    if (month < 1 || month > 12)
        return {};
    switch (form) {
    case 0: {
        // Hours 0 and 12 both leave remainder 0 and are shown as 12: 0:05 gives "12:05 am", 12:05
        // gives "12:05 pm" and 13:05 gives "1:05 pm".
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        std::string minutes = std::to_string(minute);
        if (minutes.size() < 2)
            minutes = "0" + minutes;
        return std::to_string(hour12) + ":" + minutes + (hour < 12 ? " am " : " pm ") + dayText + " " +
               kShortMonths[month - 1] + " " + yearText;
    }
    case 1:
        return dayText + " " + kShortMonths[month - 1] + " " + yearText;
    case 2:
        return dayText + " " + kLongMonths[month - 1] + " " + yearText;
    default:
        return {};
    }
}

} // namespace

// ---- tests

bool FileIsInUse(const std::string& path) {
    return PathIsUsable(path) && FileIsThere(path) && !platform::FileCanBeOpenedForWriting(path);
}

bool FileIsReadOnly(const std::string& path) {
    if (!FileIsThere(path))
        return false;
    // Octal 0200 is the owner's write bit: mode 0444 leaves 0 and counts as read-only, 0644 does
    // not. This looks at the permission alone, whereas `FileIsInUse` tries whether the file can be
    // opened.
    return (platform::StatPath(path).mode & 0200) == 0;
}

void ClearReadOnly(const std::string& path) {
    if (FileIsThere(path))
        platform::MakeWritable(path);
}

bool FolderIsReadOnly(const std::string& folder) {
    const auto volume = platform::VolumeHolding(folder);
    if (volume && volume->type == platform::DriveType::CdRom)
        return true;
    return !platform::IsWritable(WithoutTrailingSeparator(folder));
}

int64_t SizeOfFile(const std::string& path) {
    if (!FileIsThere(path))
        return 0;
    return static_cast<int64_t>(platform::StatPath(path).size);
}

// ---- drives and volumes

std::string VolumeLabelText(const std::string& drive) {
    const auto volume = platform::VolumeHolding(DrivePath(drive));
    if (!volume) {
        // Cleared so that the name of an earlier volume is not reported for a drive that could not
        // be found.
        g_volumeFileSystem.clear();
        return "[]";
    }
    return LabelTextOf(*volume, WantsLowerCase(drive));
}

std::string VolumeFileSystemName() {
    return g_volumeFileSystem;
}

std::string NetworkDriveName(const std::string& drive) {
    const auto volume = platform::VolumeHolding(DrivePath(drive));
    if (!volume)
        return VolumeLabelText(drive);
    return NetworkNameOf(*volume, WantsLowerCase(drive));
}

void DriveList(TTaggedList& list) {
    list.clear();
    for (const auto& volume : platform::MountedVolumes()) {
        const int type = static_cast<int>(volume.type);
        if (type < 2 || type > 6)
            continue;
        std::string description;
        if (volume.type == platform::DriveType::Removable)
            description = "floppy";
        else
            description = NetworkNameOf(volume, false);
        list.push_back({volume.mountPoint + ": " + description, type});
    }
}

void CdDriveList(TTaggedList& list) {
    DriveList(list);
    // `DriveList` tags entries with the numeric drive type, so filtering on the tag is enough.
    std::erase_if(list, [](const TTaggedText& entry) { return entry.tag != 5; });
}

// ---- files and folders

bool ListFilesOfTypes(const std::string& folder, const std::string& pattern, const std::string& extensions,
                      bool namesOnly, std::vector<std::string>& list) {
    list.clear();
    const std::string base = WithSeparator(folder);
    // `TakeFirstField` consumes the list, so it works on a copy. Results follow the order of the
    // extensions, and an extension given twice lists its files twice. An empty list of extensions
    // finds nothing.
    std::string remaining = extensions;
    while (!remaining.empty()) {
        const std::string extension = TakeFirstField(remaining);
        TSearchRec search;
        for (int code = FindFirstAny(base + pattern + "." + extension, search); code == 0;
             code = FindNextAny(search)) {
            if (IsHiddenName(search.Name) || !platform::IsRegularFile(base + search.Name, true))
                continue;
            list.push_back(namesOnly ? search.Name : base + search.Name);
        }
        // Each extension opens its own search, which has to be closed before the next one starts.
        FindCloseAny(search);
    }
    return !list.empty();
}

bool ListFilePaths(const std::string& folder, const std::string& extensions, std::vector<std::string>& list) {
    return ListFilesOfTypes(folder, "*", extensions, false, list);
}

bool ListFileNames(const std::string& folder, const std::string& extensions, std::vector<std::string>& list) {
    return ListFilesOfTypes(folder, "*", extensions, true, list);
}

std::string FirstFileOfType(const std::string& folder, const std::string& extension) {
    const std::string base = WithSeparator(folder);
    TSearchRec search;
    std::string found;
    if (FindFirstAny(base + "*." + extension, search) == 0)
        found = base + search.Name;
    FindCloseAny(search);
    return found;
}

bool ListSubfolders(const std::string& folder, std::vector<std::string>& list, bool fullPaths) {
    list.clear();
    const std::string base = WithSeparator(folder);
    for (const auto& name : SortedEntries(base)) {
        // The status follows links here, unlike in the emptying and copying helpers, so a link to
        // a folder is listed too.
        if (!IsHiddenName(name) && platform::StatPath(base + name).isFolder)
            list.push_back(fullPaths ? base + name : name);
    }
    return !list.empty();
}

bool SubfolderNames(const std::string& folder, std::vector<std::string>& list) {
    return ListSubfolders(folder, list, false);
}

bool SubfolderPaths(const std::string& folder, std::vector<std::string>& list) {
    return ListSubfolders(folder, list, true);
}

void SetNtfProductReader(NtfProductReader reader) {
    g_ntfProductReader = reader != nullptr ? reader : NtfProductCode;
}

void ListFileTypesInFolder(const std::string& folder, TTaggedList& list) {
    list.clear();
    const std::string base = WithSeparator(folder);
    std::map<std::string, int> types;
    for (const auto& name : SortedEntries(base)) {
        // The search for a dot starts at the second character, so a name such as ".profile" does
        // not count as having an extension.
        if (name.find('.', 1) == std::string::npos || platform::StatPath(base + name).isFolder)
            continue;
        int code = FileTypeOf(base + name);
        if (code == FileTypeNtf && g_ntfProductReader != nullptr) {
            switch (g_ntfProductReader(base + name)) {
            case 3:
                code = FileTypeNtfLandLine;
                break;
            case 8:
            case 14:
                code = FileTypeNtfContours;
                break;
            case 9:
            case 15:
                code = FileTypeNtfDtm;
                break;
            default:
                break;
            }
        }
        // `emplace` keeps an existing entry. If "a.ntf" has product code 3 and "b.ntf" has 9, the
        // single "ntf" entry is tagged `FileTypeNtfLandLine`, because names arrive in sorted
        // order.
        if (code != 0)
            types.emplace(ExtensionOf(name), code); // the first file of an extension names its type
    }
    for (const auto& [extension, code] : types)
        list.push_back({extension, code});
}

void EmptyFolder(const std::string& folder, bool withSubfolders) {
    const std::string base = WithSeparator(folder);
    if (!PathIsUsable(base + "x.x"))
        return;
    // The separator is stripped because a path ending in a slash makes the system follow a link,
    // and the link test would then see the folder behind it.
    const auto status = platform::StatPath(WithoutTrailingSeparator(folder), false);
    if (!status.isFolder || status.isSymlink)
        return;
    // Resolving removes ".." and links in the parent folders, so the protection test sees the real
    // location. If that fails, nothing is deleted.
    const std::string resolved = platform::ResolvedPath(WithoutTrailingSeparator(folder));
    if (resolved.empty() || IsProtected(resolved, withSubfolders))
        return;
    EmptyRealFolder(base, withSubfolders);
}

void EmptyFolderTree(const std::string& folder) {
    EmptyFolder(folder, true);
}

void CopyFolderTree(const std::string& source, const std::string& target) {
    const std::string from = WithSeparator(source);
    const std::string to = WithSeparator(target);
    if (!CreateFolderPath(to))
        return;
    // The status is read after the target has been created; a missing folder would never match in
    // `SamePlace`, and the guard against copying the target into itself would not work.
    CopyTree(from, to, platform::StatPath(WithoutTrailingSeparator(to)));
}

bool CopyIfNewer(const std::string& source, const std::string& target) {
    const std::string from = ProgramRelative(source);
    const std::string to = ProgramRelative(target);
    // Apart from equal spellings, `SamePlace` below also catches two paths that reach one file
    // through links.
    if (!FileIsThere(from) || LowerText(from) == LowerText(to))
        return false;
    const auto sourceStatus = platform::StatPath(from);
    const auto targetStatus = platform::StatPath(to);
    if (SamePlace(sourceStatus, targetStatus))
        return false;
    CreateFolderPath(FolderPart(to));
    if (!PathIsUsable(to))
        return false;
    if (targetStatus.exists && ModifiedSeconds(sourceStatus) <= ModifiedSeconds(targetStatus))
        return false;
    // Replaced by a rename, so a failed copy leaves the old target whole.
    if (!platform::CopyFileReplacing(from, to))
        return false;
    // The time is set last, from the source. A source modified at 10.7 s stamps the copy with 10,
    // and the next call compares 10 with 10 and copies nothing.
    platform::MakeWritable(to);
    platform::SetModifiedTime(to, ModifiedSeconds(sourceStatus));
    return true;
}

// ---- dates

TDateTime FileDate(const std::string& path) {
    const auto status = platform::StatPath(path);
    if (!status.exists)
        return 0;
    return FromUnixSeconds(static_cast<double>(status.modifiedNanoseconds) / 1e9);
}

void FileDateTextIn(const std::string& path, int form, std::string& text) {
    if (!platform::StatPath(path).exists || form < 0 || form > 2)
        return;
    text = DateTimeFormText(FileDate(path), form);
}

std::string FileDateText(const std::string& path) {
    // Starts empty because `FileDateTextIn` leaves the text alone for a missing file; the caller
    // then gets an empty string.
    std::string text;
    FileDateTextIn(path, 0, text);
    return text;
}

std::string FileDateShortText(const std::string& path) {
    std::string text;
    FileDateTextIn(path, 1, text);
    return text;
}

std::string FileDateLongText(const std::string& path) {
    std::string text;
    FileDateTextIn(path, 2, text);
    return text;
}

// ---- icons

QImage FileIcon(const std::string& file, int index) {
    if (index != 0 || ExtensionOf(file) != "ico" || !FileIsThere(file))
        return {};
    QImageReader reader(QString::fromStdString(platform::NativePath(file)), "ico");
    QImage best;
    // At least one read is tried, even when the reader reports no image count. An image that
    // cannot be read is skipped, but a failed jump ends the search with the best found so far.
    for (int number = 0; number < std::max(1, reader.imageCount()); ++number) {
        if (number > 0 && !reader.jumpToImage(number))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        // The image nearest the small icon size, the larger one on a tie.
        const auto distance = [](const QImage& candidate) { return std::abs(candidate.width() - 16); };
        // Widths 16, 32 and 48 lie 0, 16 and 32 away, so 16 is taken. Widths 8 and 24 are both 8
        // away, and 24 wins because shrinking keeps more detail than enlarging.
        if (best.isNull() || distance(image) < distance(best) ||
            (distance(image) == distance(best) && image.width() > best.width()))
            best = image;
    }
    if (best.isNull() || best.size() == QSize(16, 16))
        return best;
    return best.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
