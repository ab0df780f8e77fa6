// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrinterList.h"

#include <QPrinterInfo>

namespace platform {

bool HasCurrentPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

std::string CurrentPrinterName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

} // namespace platform
