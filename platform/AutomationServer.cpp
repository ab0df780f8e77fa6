// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AutomationServer.h"

namespace platform {

bool AutomationServerPresent(const std::string&) {
    // No desktop program here publishes automation objects.
    return false;
}

} // namespace platform
