// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MessageService.h"

// The ping of the window-message layer: the null message sent to a window, which no handler
// sees and the layer answers itself. Senders use it to tell a window that is gone (or a process
// that does not answer) from a window that refused what it was sent.
namespace platform {

// True when the window exists and its process answered the ping.
bool WindowAnswers(WindowId window);

} // namespace platform
