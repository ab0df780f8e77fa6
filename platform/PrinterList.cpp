// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrinterList.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace platform {

// Reports the default printer, its paper size and the installed names straight from
// `QPrinterInfo`, asking again at each call and keeping nothing. Having no printer is an ordinary
// answer, given as false or as an empty name or list.
bool HasCurrentPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

std::string CurrentPrinterName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

bool CurrentPrinterPaperSize(double& widthMm, double& heightMm) {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return false;
    const QPageSize page = printer.defaultPageSize();
    if (!page.isValid())
        return false;
    const QSizeF size = page.size(QPageSize::Millimeter);
    // Written as negated comparisons so that a NaN fails too; the outputs are assigned only after
    // this last check.
    if (!(size.width() > 0) || !(size.height() > 0))
        return false;
    widthMm = size.width();
    heightMm = size.height();
    return true;
}

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

} // namespace platform
