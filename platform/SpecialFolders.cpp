// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SpecialFolders.h"

#include "platform/FileSystem.h"

namespace platform {
namespace {

// Finds the user's base folders from XDG variables or defaults under home, and names two fixed
// system folders.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    // A relative value counts as unset, as the XDG rules ask.
    if (auto value = EnvironmentValue(variable); value && (*value)[0] == '/')
        return WithTrailingSlash(*value);
    const std::string home = HomeFolder();
    // Without a home, the fallback would land directly under the root.
    if (home.empty())
        return SystemTempFolder();
    return WithTrailingSlash(home + "/" + fallbackUnderHome);
}

} // namespace

std::string ApplicationDataFolder() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserCacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string SystemConfigFolder() {
    return "/etc/xdg/";
}

std::string WindowsFolder() {
    return "/usr/share/";
}

} // namespace platform
