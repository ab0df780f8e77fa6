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

// The system's shared data folder, which stands where the Windows folder stood
// (its "Fonts" sub-folder holds the fonts, as there).
std::string WindowsFolder();

} // namespace platform
