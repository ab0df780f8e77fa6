// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// The login name of the user running the program: the environment's LOGNAME, else USER, else
// the name the system's user database gives the real user id; empty when none is known.
std::string LoginName();

} // namespace platform
