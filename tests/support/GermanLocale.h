// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <locale>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

// Switches the process (C and C++) to a German locale, built into a temporary folder when the
// system has none installed; puts the old locale back at the end.
class GermanLocale {
public:
    GermanLocale() : m_old(std::setlocale(LC_ALL, nullptr)) {
        if (!TryGerman()) {
            const std::string target = m_folder.path() + "de_DE.UTF-8";
            const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
            pid_t child = 0;
            if (::posix_spawnp(&child, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) ==
                0) {
                int status = 0;
                ::waitpid(child, &status, 0);
            }
            m_environment.set("LOCPATH", m_folder.path());
            TryGerman();
        }
    }
    ~GermanLocale() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, m_old.c_str());
    }
    bool active() const { return m_active; }

private:
    bool TryGerman() {
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 2.5);
            m_active = std::string(text) == "2,5";
        } catch (const std::runtime_error&) {
            m_active = false;
        }
        return m_active;
    }

    std::string m_old;
    TempFolder m_folder;
    ScopedEnvironment m_environment;
    bool m_active = false;
};

} // namespace testsupport
