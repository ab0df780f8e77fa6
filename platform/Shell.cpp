// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include "platform/FileSystem.h"
#include "platform/SpecialFolders.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>

namespace platform {
namespace {

// Turns folder codes and recorded value names into paths, and writes launchers, copies files and
// tests folders for the rest of the program. A value name is looked up in a table for its code,
// and the code leads to a folder function. The user's own folders come from the environment, then
// from user-dirs.dirs, then from a fallback under home. Nothing is cached, so each lookup sees the
// current settings.
std::string WithoutSlash(std::string folder) {
    // Stopping at one character keeps the root "/" from becoming an empty path.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The value of "XDG_<name>_DIR=..." in user-dirs.dirs, with "$HOME" expanded.
std::optional<std::string> UserDirsLine(const std::string& name) {
    const auto content = ReadWholeFile(UserConfigFolder() + "user-dirs.dirs");
    if (!content)
        return std::nullopt;
    const std::string key = "XDG_" + name + "_DIR=";
    size_t start = 0;
    while (start < content->size()) {
        size_t end = content->find('\n', start);
        // A last line without a newline still counts; start then passes the end and the loop
        // stops.
        if (end == std::string::npos)
            end = content->size();
        std::string line = content->substr(start, end - start);
        start = end + 1;
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        // The size test keeps a single quote character from serving as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Five is the length of "$HOME": with the home /home/u, "$HOME/Music" becomes
        // "/home/u/Music".
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder() + value.substr(5);
        // A value that is still not absolute is passed over, and the search goes on with later
        // lines.
        if (!value.empty() && value[0] == '/')
            return WithoutSlash(value);
    }
    return std::nullopt;
}

// Quoting of one argument of an Exec line, then the escaping every string value of a desktop
// entry gets; "%" is doubled so that no argument turns into a field code.
std::string ExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    // First pass, the quoting inside the Exec line: a$b becomes "a\$b". Line breaks and tabs turn
    // into spaces, since the entry holds one value per line.
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    quoted += '"';
    std::string escaped;
    // Second pass, over the finished quoting, because a reader undoes the string escapes first and
    // the quoting after. One backslash in the argument thus ends up as four.
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A plain string value: one line, backslashes escaped.
std::string EntryValue(const std::string& text) {
    std::string value;
    // A raw line break would end the value and let the rest be read as a key of its own, so it
    // becomes a space.
    for (char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n' || c == '\r')
            value += ' ';
        else
            value += c;
    }
    return value;
}

} // namespace

std::string UserDirectory(const std::string& name, const std::string& fallbackUnderHome) {
    // A relative path in the variable is ignored and the lookup falls through to the file.
    if (auto value = EnvironmentValue("XDG_" + name + "_DIR"); value && (*value)[0] == '/')
        return WithoutSlash(*value);
    if (auto value = UserDirsLine(name))
        return *value;
    return HomeFolder() + "/" + fallbackUnderHome;
}

std::optional<std::string> ShellSpecialFolder(int code) {
    switch (code) {
    case FolderDesktop:
    case FolderDesktopDirectory:
        return WithTrailingSlash(UserDirectory("DESKTOP", "Desktop"));
    case FolderDocuments:
        return WithTrailingSlash(UserDirectory("DOCUMENTS", "Documents"));
    case FolderMusic:
        return WithTrailingSlash(UserDirectory("MUSIC", "Music"));
    case FolderVideos:
        return WithTrailingSlash(UserDirectory("VIDEOS", "Videos"));
    case FolderPictures:
        return WithTrailingSlash(UserDirectory("PICTURES", "Pictures"));
    case FolderTemplates:
        return WithTrailingSlash(UserDirectory("TEMPLATES", "Templates"));
    case FolderPrograms:
    case FolderStartMenu:
        // Both menu codes give the one folder where desktops look for a user's launchers.
        return ApplicationDataFolder() + "applications/";
    case FolderStartup:
        return UserConfigFolder() + "autostart/";
    case FolderFonts:
        return ApplicationDataFolder() + "fonts/";
    case FolderApplicationData:
    case FolderLocalApplicationData:
        // Roaming and local data are not kept apart here.
        return ApplicationDataFolder();
    case FolderWindows:
        return WindowsFolder();
    case FolderSystem:
        return std::string("/usr/lib/");
    case FolderProgramFiles:
        return std::string("/opt/");
    case FolderProfile:
        return WithTrailingSlash(HomeFolder());
    case FolderTemporary:
        return SystemTempFolder();
    default:
        return std::nullopt;
    }
}

std::optional<std::string> ShellFolderValue(const std::string& name) {
    struct Row {
        const char* name;
        int code;
    };
    static const Row rows[] = {
        {"desktop", FolderDesktop},         {"personal", FolderDocuments},
        {"my music", FolderMusic},          {"my video", FolderVideos},
        {"my pictures", FolderPictures},    {"templates", FolderTemplates},
        {"programs", FolderPrograms},       {"start menu", FolderStartMenu},
        {"startup", FolderStartup},         {"fonts", FolderFonts},
        {"appdata", FolderApplicationData}, {"local appdata", FolderLocalApplicationData},
    };
    // The table's names must stay in lower case, as they are compared with the lowered name:
    // "AppData" finds "appdata".
    const std::string wanted = LowerAscii(name);
    for (const auto& row : rows) {
        if (wanted == row.name) {
            if (auto folder = ShellSpecialFolder(row.code))
                return WithoutSlash(*folder);
        }
    }
    return std::nullopt;
}

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
    // The program is quoted like the arguments, so a path with spaces stays one word.
    std::string exec = ExecArgument(entry.program);
    for (const auto& argument : entry.arguments)
        exec += " " + ExecArgument(argument);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EntryValue(entry.name) + "\n";
    if (!entry.comment.empty())
        text += "Comment=" + EntryValue(entry.comment) + "\n";
    text += "Exec=" + exec + "\n";
    if (!entry.icon.empty())
        text += "Icon=" + EntryValue(NativePath(entry.icon)) + "\n";
    text += "Terminal=false\n";
    // The mode is set only once the content is in place; the result tells of the write alone.
    if (!ReplaceFileContent(path, text))
        return false;
    ::chmod(NativePath(path).c_str(), 0755);
    return true;
}

bool ShellCopyFile(const std::string& source, const std::string& target) {
    // A missing source or a folder is refused before the target is touched.
    const FileStatus status = StatPath(source);
    if (!status.exists || status.isFolder)
        return false;
    return CopyFileReplacing(source, target);
}

bool IsReadOnlyFolder(const std::string& folder) {
    // An empty name means the current folder.
    const std::string native = NativePath(folder.empty() ? "." : folder);
    struct statvfs vfs {};
    // The mount's flag decides first, whatever the folder's own permissions say.
    if (::statvfs(native.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0)
        return true;
    const FileStatus status = StatPath(native);
    // A folder that does not exist is not reported as read-only.
    return status.exists && status.isFolder && ::access(native.c_str(), W_OK) != 0;
}

} // namespace platform
