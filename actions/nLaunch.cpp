// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nLaunch.h"

#include "actions/CommandEntry.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "links/nBrowser.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "render/nNoteShow.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// Decides what a command word may start or open, and starts it. A program has to match an entry of
// the user's preference list, while a file is sorted by its kind into the browser, the note window
// or the program registered for its extension. Both paths end in a detached start with the
// arguments as a list, and both can stop at a yes/no question. Relative paths and links are
// resolved before programs are compared, so the comparison is between real files.
constexpr char kProgramList[] = "Miscellaneous:Programs commands may start";
// Entries are lower case without a dot, the form NameExtension returns; an entry written otherwise
// would never match.
constexpr const char* kNeverOpened[] = {
    "exe", "com", "bat", "cmd", "dll",     "so",  "sh",  "bash",     "csh", "zsh", "py",  "pl",  "rb",
    "js",  "vbs", "ps1", "jar", "desktop", "run", "bin", "appimage", "msi", "scr", "lnk", "php", "cgi"};

// Resolves links and relative parts. Any failure, such as a path that does not exist, gives an
// empty string, which callers treat as no match.
std::string Canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(platform::NativePath(path), error);
    return error ? std::string() : canonical.string();
}

} // namespace

std::vector<std::string> SemicolonList(const std::string& list) {
    std::vector<std::string> entries;
    size_t start = 0;
    // The bound includes the size itself, so a list ending in ";" gives one last empty piece,
    // which is dropped. " a ; ;b" yields "a" and "b".
    while (start <= list.size()) {
        const size_t semicolon = list.find(';', start);
        std::string entry = platform::Trim(
            list.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start),
            " \t");
        if (!entry.empty())
            entries.push_back(std::move(entry));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    return entries;
}

namespace {

bool UserAgrees(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = "Kartolo";
    request.text = text;
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    // No is preselected, so a hasty Enter starts nothing.
    request.defaultButton = platform::AnswerNo;
    return platform::ShowMessageBox(request) == platform::AnswerYes;
}

// One execute bit of owner, group or others is enough, whether or not this user holds it. stat
// follows links, so a link counts as its target; directories and missing files give false.
bool IsExecutableFile(const std::string& path) {
    struct stat facts {};
    if (::stat(platform::NativePath(path).c_str(), &facts) != 0)
        return false;
    return S_ISREG(facts.st_mode) && (facts.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

std::string NameExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while
    // "/a/Run.SH" gives "sh".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return LowerText(path.substr(dot + 1));
}

} // namespace

std::string ListedProgramFor(const std::string& program, const std::string& list) {
    if (program.empty() || program == "none")
        return {};
    const bool bare = program.find_first_of("/\\") == std::string::npos;
    const std::string wanted = bare ? std::string() : Canonical(program);
    for (const std::string& entry : SemicolonList(list)) {
        const std::string listed = Canonical(entry);
        if (listed.empty() || !IsExecutableFile(listed))
            continue;
        // A bare name is compared with the resolved file name: an entry that links to "/opt/tool"
        // is found as "tool", not under the link's own name. A given path that could not be
        // resolved is empty here and matches nothing, as empty entries were skipped above.
        if (bare ? std::filesystem::path(listed).filename() == program : listed == wanted)
            return listed;
    }
    return {};
}

bool LaunchProgramForCommand(const std::string& program, const std::string& commandLine) {
    const std::string path = ListedProgramFor(program, ReadPreference(kProgramList));
    if (path.empty()) {
        ShowError(program + " is not one of the programs commands may start");
        return false;
    }
    std::vector<std::string> words = ActivateCommandLine(path, commandLine);
    if (words.empty())
        return false;
    // The program is handed to StartDetached separately, so the first word must not be repeated
    // among the arguments.
    words.erase(words.begin());
    if (CommandsFromOtherProgram()) {
        std::string shown = path;
        for (const std::string& word : words)
            shown += " " + word;
        if (!UserAgrees("Another program asks to start\n" + shown + "\nStart it?"))
            return false;
    }
    return platform::StartDetached(path, words);
}

// Both tests are needed: the name catches a script without execute permission, the mode catches a
// program with a harmless extension. A missing file passes, so OpenMediaFile checks for its
// presence first.
bool MediaFileMayOpen(const std::string& path) {
    const std::string extension = NameExtension(path);
    for (const char* never : kNeverOpened)
        if (extension == never)
            return false;
    return !IsExecutableFile(path);
}

bool OpenMediaFile(const std::string& path) {
    const std::string lower = LowerText(path);
    // The prefix is tested before the extension, so an address ending in ".jpg" still counts as a
    // web page.
    const int32_t kind = lower.starts_with("http") ? FileTypeWebPage : FileTypeOf(path);
    switch (kind) {
    case FileTypeWebPage:
    case FileTypeWebPageHtml:
        if (lower.starts_with("http")) {
            if (!WebAddressRefusal(path).empty())
                return OpenInBrowser(path);
            if (CommandsFromOtherProgram() &&
                !UserAgrees("Another program asks to open\n" + path + "\nOpen it?"))
                return false;
            return OpenInBrowser(path);
        }
        // A web page on disk leaves the switch here and is treated like other data files, with the
        // checks and the question below.
        break;
    case FileTypeBitmap:
    case FileTypeJpeg:
        OpenNoteFile(path, FileNamePart(path), NoteKindPicture);
        return true;
    case FileTypeMetafile:
        OpenNoteFile(path, FileNamePart(path), NoteKindMetafile);
        return true;
    case FileTypeText:
        OpenNoteFile(path, FileNamePart(path), NoteKindText);
        return true;
    default:
        break;
    }
    if (!FileIsThere(path) || !MediaFileMayOpen(path))
        return false;
    const std::string program = ProgramForExtension(NameExtension(path));
    if (program.empty())
        return false;
    if (!UserAgrees("Open\n" + path + "\nwith " + program + "?"))
        return false;
    return platform::StartDetached(program, {platform::NativePath(path)});
}
