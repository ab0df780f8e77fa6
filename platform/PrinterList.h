// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printers the system offers, as the print service reports them.
namespace platform {

// True when there is a current (default) printer.
bool HasCurrentPrinter();

} // namespace platform
