// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Opening a web address in the user's own web browser: the program the desktop opens web pages
// ("htm") with, started with the address as its one argument (no shell, so nothing in the
// address can become a command). Only http and https addresses are opened: any other scheme,
// or none, could make the browser's program open a local file or run a handler, so such an
// address is refused with a message naming its scheme. The address is handed on whole, however
// long: it is never cut to fit a buffer.

// Empty when the address may be opened, else the message that refuses it.
std::string WebAddressRefusal(const std::string& address);

// Opens the address; shows "internet connection not found" when the desktop has no program for
// web pages, and the refusal for an address that is not http or https. True when the browser
// was started.
bool OpenInBrowser(const std::string& address);
