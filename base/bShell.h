// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Registry and shell helpers outside the environment objects.

// The text of a value under the machine's key path (an empty path is the root); "none" when the
// key or the value cannot be read. The machine's keys are only ever read.
void ReadMachineRegistryText(const std::string& keyPath, const std::string& valueName, std::string& text);

// The user's application-data folder without a trailing separator; when the shell has none,
// the system temporary folder (which ends with one).
void AppDataFolder(std::string& folder);

// The folder the shell records for the user under the name ("Desktop", "Personal", ...);
// "none" for a name it does not record.
void ShellFolderPath(const std::string& name, std::string& path);

// A shortcut in the folder that starts the target with the arguments (split at blanks, double
// quotes grouping), shown with the icon file. Its file is named after the description with
// only blanks, digits and letters kept, as a desktop entry (".desktop", which desktops need to
// see it as a launcher). False when it cannot be written or no character of the description
// is kept. The icon index has no meaning for the desktop's icon files and is not used.
bool CreateShortcut(const std::string& target, const std::string& iconFile, const std::string& arguments,
                    const std::string& description, const std::string& folder, int iconIndex);
