// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The folders a desktop session gives the program. Each answer ends with a slash.
namespace platform {

// The user's application-data folder: XDG_DATA_HOME, else ~/.local/share.
std::string ApplicationDataFolder();

// The user's configuration folder: XDG_CONFIG_HOME, else ~/.config.
std::string UserConfigFolder();

// The user's cache folder: XDG_CACHE_HOME, else ~/.cache.
std::string UserCacheFolder();

// The system's configuration folder, "/etc/xdg/". It is fixed rather than taken from
// XDG_CONFIG_DIRS: settings kept there are the administrator's, and the user who starts the
// program must not be able to point it at files of their own.
std::string SystemConfigFolder();

// The system's shared data folder, which stands where the Windows folder stood
// (its "Fonts" sub-folder holds the fonts, as there).
std::string WindowsFolder();

} // namespace platform
