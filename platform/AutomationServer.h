// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Automation servers: desktop programs that another program starts and drives through the
// objects they publish under a class name ("Access.Application", "Approach.Application"). This
// system has no such servers, so no class name is ever present and none can be created; the
// features built on them say that they are not available. Access databases themselves stay
// readable through platform/AccessDatabase.
namespace platform {

bool AutomationServerPresent(const std::string& className);

} // namespace platform
