// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The printers the system offers, as the print service reports them.
namespace platform {

// True when there is a current (default) printer.
bool HasCurrentPrinter();
// The name of the current printer; empty when there is none.
std::string CurrentPrinterName();
// The size of the current printer's paper, in millimetres (portrait, as the printer reports its
// default page). False, and the values untouched, when there is no printer or it reports no size.
bool CurrentPrinterPaperSize(double& widthMm, double& heightMm);
// The names of the installed printers, in the order the print service lists them.
std::vector<std::string> InstalledPrinterNames();

} // namespace platform
