// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nAccessServer.h"

#include "platform/AutomationServer.h"

namespace {

// Keeps one flag for the whole process that tells whether an Access automation server was found;
// once it is set, another start does not probe again.
constexpr const char* kAccessClass = "Access.Application";

bool& Held() {
    static bool held = false;
    return held;
}

} // namespace

bool StartAccessServer() {
    if (!Held())
        Held() = platform::AutomationServerPresent(kAccessClass);
    return Held();
}

void StopAccessServer() {
    Held() = false;
}

bool AccessServerHeld() {
    return Held();
}
