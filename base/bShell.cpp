// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bShell.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SpecialFolders.h"

#include <cctype>

// Looks up registry texts and user folders and writes desktop shortcuts through the platform
// layer. The lookups store their answer in the caller's string, with "none" or the temporary
// folder standing in for a missing one, so callers get no separate failure result.
void ReadMachineRegistryText(const std::string& keyPath, const std::string& valueName, std::string& text) {
    text = platform::ReadMachineRegistryText(keyPath, valueName).value_or("none");
}

void AppDataFolder(std::string& folder) {
    folder = platform::ApplicationDataFolder();
    if (folder.empty()) {
        folder = platform::SystemTempFolder();
        return;
    }
    // Stops at one character so that the root "/" is not emptied.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
}

void ShellFolderPath(const std::string& name, std::string& path) {
    path = platform::ShellFolderValue(name).value_or("none");
}

bool CreateShortcut(const std::string& target, const std::string& iconFile, const std::string& arguments,
                    const std::string& description, const std::string& folder, int /*iconIndex*/) {
    std::string name;
    // The description becomes a file name, so separators and punctuation are dropped: "Map: A/B 2"
    // gives "Map AB 2".
    for (char c : description) {
        if (c == ' ' || std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    if (name.empty())
        return false;
    std::string place = folder;
    // Keeps the folder and the file name from running together.
    AddBackslash(place);
    platform::DesktopEntry entry;
    entry.name = description;
    entry.comment = description;
    entry.program = platform::NativePath(target);
    entry.arguments = platform::SplitCommandLine(arguments);
    entry.icon = iconFile;
    return platform::WriteDesktopEntry(place + name + ".desktop", entry);
}
