// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoginName.h"

#include "platform/FileSystem.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

// Asks the user database only when neither environment lookup gives a value; the first source that
// answers ends the search.
std::string LoginName() {
    if (auto name = EnvironmentValue("LOGNAME"))
        return *name;
    if (auto name = EnvironmentValue("USER"))
        return *name;
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_name;
    return {};
}

} // namespace platform
