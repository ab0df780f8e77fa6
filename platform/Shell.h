// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include "platform/FileSystem.h"

#include <string>
#include <vector>

// The desktop shell as the program sees it: special folders by the shell's folder codes, the
// folder values the shell records for the user, shortcut files and quiet copies.
namespace platform {

// Shell folder codes the program asks for.
enum ShellFolderCode : int {
    FolderDesktop = 0,
    FolderPrograms = 2,
    FolderDocuments = 5,
    FolderStartup = 7,
    FolderStartMenu = 11,
    FolderMusic = 13,
    FolderVideos = 14,
    FolderDesktopDirectory = 16,
    FolderFonts = 20,
    FolderTemplates = 21,
    FolderApplicationData = 26,
    FolderLocalApplicationData = 28,
    FolderWindows = 36,
    FolderSystem = 37,
    FolderProgramFiles = 38,
    FolderPictures = 39,
    FolderProfile = 40,
    FolderTemporary = 99 // the program's own code for the temporary folder
};

// The folder of a code, ending with "/"; nothing when the desktop has no folder for it.
// Windows stands for the system's shared data folder, System for the system's library folder,
// Program Files for "/opt/", Startup for the autostart folder of the user's configuration.
std::optional<std::string> ShellSpecialFolder(int code);

// A folder of the user's desktop (name as in user-dirs.dirs: "DESKTOP", "DOCUMENTS", ...):
// the variable XDG_<name>_DIR, else its line in the configuration's "user-dirs.dirs", else the
// fallback under the home folder. Without a trailing slash.
std::string UserDirectory(const std::string& name, const std::string& fallbackUnderHome);

// The folder the shell records under a value name of the user's "Shell folders" ("Desktop",
// "Personal", "AppData", "Startup", ...), without a trailing slash; nothing for other names.
std::optional<std::string> ShellFolderValue(const std::string& name);

// A shortcut as the desktop keeps it: a desktop entry that starts the program.
struct DesktopEntry {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::string icon;
    std::string comment;
};
// Writes the entry (replacing the file whole) and marks it executable, as desktops ask of
// launchers they trust. False when it cannot be written.
bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

// Copies without asking anything: an existing target is replaced.
bool ShellCopyFile(const std::string& source, const std::string& target);

// The read-only state of a folder: on a read-only file system (a CD, say) or one the user may
// not write into. The file form is `IsReadOnlyFile` of FileSystem.h.
bool IsReadOnlyFolder(const std::string& folder);

} // namespace platform
