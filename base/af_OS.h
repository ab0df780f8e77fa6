// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Shows the text task-modal, owned by the foreground window, caption "Kartolo", question icon.
void OsTellUser(const std::string& text);
