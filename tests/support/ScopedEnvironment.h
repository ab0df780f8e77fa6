// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

// Sets environment variables for the life of the object and puts the old values back after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value) {
        save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        save(name);
        ::unsetenv(name.c_str());
    }

private:
    void save(const std::string& name) {
        if (m_saved.count(name) != 0)
            return;
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A desktop session of its own inside a temporary folder: home, data, configuration and cache
// folders and no desktop name, so nothing of the real user is read or written. The system's
// shared data stays visible (read only): the MIME database lives there.
class FakeDesktop {
public:
    FakeDesktop() {
        m_environment.set("HOME", m_root.path() + "home");
        m_environment.set("XDG_DATA_HOME", m_root.path() + "home/data");
        m_environment.set("XDG_CONFIG_HOME", m_root.path() + "home/config");
        m_environment.set("XDG_CACHE_HOME", m_root.path() + "home/cache");
        m_environment.set("XDG_DATA_DIRS", m_root.path() + "shared:/usr/share");
        m_environment.set("XDG_CONFIG_DIRS", m_root.path() + "etc");
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_MENU_PREFIX"})
            m_environment.unset(name);
        m_root.write("home/data/.keep", "");
        m_root.write("home/config/.keep", "");
    }
    const TempFolder& root() const { return m_root; }
    ScopedEnvironment& environment() { return m_environment; }

private:
    TempFolder m_root;
    ScopedEnvironment m_environment;
};

} // namespace testsupport
