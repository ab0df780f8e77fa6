// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrintService.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// Answers printer queries and prints documents through Qt Print Support. Queries look the printer
// up by name in `QPrinterInfo` at each call, while measuring a page, beginning a document and the
// set-up dialog first build a `QPrinter` with the given settings applied. Sizes leave Qt in
// millimetres and become tenths, shorter side first, with a paper code matched from the table. The
// one piece of shared state is the pointer to a substitute service, which decides whom
// `ActivePrintService` returns.
struct CommonPaper {
    int code;
    int width;
    int length;
};

// The common paper codes of the device mode, sizes in tenths of a millimetre.
constexpr CommonPaper kCommonPapers[] = {
    {1, 2159, 2794},  // Letter
    {3, 2794, 4318},  // Tabloid
    {5, 2159, 3556},  // Legal
    {7, 1842, 2667},  // Executive
    {8, 2970, 4200},  // A3
    {9, 2100, 2970},  // A4
    {11, 1480, 2100}, // A5
    {13, 1820, 2570}, // B5
    {66, 4200, 5940}, // A2
    {70, 1050, 1480}, // A6
};

// Rounds instead of truncating, so a product that floating point leaves just short of a whole
// tenth does not lose one.
int Tenths(double millimetres) {
    return static_cast<int>(std::lround(millimetres * 10));
}

// The shorter side always becomes the width, so a page reported as 297 by 210 mm still gives 2100
// by 2970 and code 9. A size that matches no common paper keeps its measures beside code 256.
PaperEntry EntryOf(const QPageSize& size) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    PaperEntry entry;
    entry.width = Tenths(std::min(mm.width(), mm.height()));
    entry.length = Tenths(std::max(mm.width(), mm.height()));
    entry.code = PaperCodeOfSize(entry.width, entry.length);
    return entry;
}

class PainterDocument : public PrintDocument {
public:
    explicit PainterDocument(std::unique_ptr<QPrinter> printer)
        : m_printer(std::move(printer)), m_canvas(std::make_unique<PainterCanvas>(m_printer.get())) {}
    bool Begun() const { return m_canvas->Painter().isActive(); }
    DeviceContext& Canvas() override { return *m_canvas; }
    // Ends the document once: a second call finds no canvas and returns false. `Canvas` must not
    // be called afterwards, since it dereferences the pointer cleared here.
    bool End() override {
        if (!m_canvas)
            return false;
        // Read before the reset, because the painter is reached through the canvas. The printer's
        // state is read after it, so an error raised while the canvas is torn down still counts.
        const bool active = m_canvas->Painter().isActive();
        m_canvas.reset();
        return active && m_printer->printerState() != QPrinter::Error;
    }

private:
    // Declared before the canvas on purpose: the printer is then constructed first, so the canvas
    // gets a valid pointer, and destroyed last, so the canvas never outlives its device.
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<PainterCanvas> m_canvas;
};

// Null when no printer has this name; callers must check before using the result.
std::unique_ptr<QPrinter> PrinterFor(const std::string& name, const PrinterSettings& settings) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    ApplyPrinterSettings(*printer, settings);
    return printer;
}

class SystemPrintService : public PrintService {
public:
    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(name.toStdString());
        return names;
    }
    std::string DefaultPrinterName() override { return QPrinterInfo::defaultPrinterName().toStdString(); }
    bool DefaultSettings(const std::string& printer, PrinterSettings& settings) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
        if (info.isNull())
            return false;
        const QPageSize page = info.defaultPageSize();
        // Reset only once the printer is known, so a failed call leaves the caller's settings
        // alone. A printer without a valid default page still succeeds, with the A4 portrait
        // defaults.
        settings = PrinterSettings{};
        if (page.isValid()) {
            const PaperEntry entry = EntryOf(page);
            settings.paperCode = entry.code;
            settings.paperWidth = entry.width;
            settings.paperLength = entry.length;
        }
        return true;
    }
    bool Papers(const std::string& printer, std::vector<PaperEntry>& papers) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
        if (info.isNull())
            return false;
        papers.clear();
        for (const QPageSize& size : info.supportedPageSizes())
            papers.push_back(EntryOf(size));
        return true;
    }
    // An unknown printer and one that reports no resolutions both give an empty list.
    std::vector<int> Resolutions(const std::string& printer) override {
        std::vector<int> resolutions;
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
        if (!info.isNull())
            for (int dpi : info.supportedResolutions())
                resolutions.push_back(dpi);
        return resolutions;
    }
    bool LargestExtent(const std::string& printer, int& width, int& length) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printer));
        if (info.isNull())
            return false;
        // A default `QSizeF` is invalid, with both sides -1, so its area counts as 1 and any real
        // paper beats it. If nothing replaces it, the width stays negative and the check below the
        // loop answers false.
        QSizeF largest;
        if (info.supportsCustomPageSizes() && info.maximumPhysicalPageSize().isValid())
            largest = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        for (const QPageSize& size : info.supportedPageSizes()) {
            const QSizeF mm = size.size(QPageSize::Millimeter);
            // Papers compare by area, not by side: 210 by 297 mm (62,370) beats 100 by 500 mm
            // (50,000). A custom maximum, where there is one, is the figure to beat.
            if (mm.width() * mm.height() > largest.width() * largest.height())
                largest = mm;
        }
        if (!(largest.width() > 0))
            return false;
        width = Tenths(std::min(largest.width(), largest.height()));
        length = Tenths(std::max(largest.width(), largest.height()));
        return true;
    }
    bool Page(const std::string& printer, const PrinterSettings& settings, PrinterPage& page) override {
        // The printer object serves only to be measured; no painting begins on it, so nothing is
        // printed.
        const std::unique_ptr<QPrinter> device = PrinterFor(printer, settings);
        if (!device)
            return false;
        page = PageOfPrinter(*device);
        return true;
    }
    std::unique_ptr<PrintDocument> Begin(const std::string& printer, const PrinterSettings& settings,
                                         const std::string& title) override {
        std::unique_ptr<QPrinter> device = PrinterFor(printer, settings);
        if (!device)
            return nullptr;
        // The name has to be set before the next call, which starts painting and with it the print
        // job.
        device->setDocName(QString::fromStdString(title));
        return BeginPrinterDocument(std::move(device));
    }
    bool SetupDialog(std::string& printer, PrinterSettings& settings, QWidget* parent) override {
        std::unique_ptr<QPrinter> device = PrinterFor(printer, settings);
        // An unknown name still opens the dialog, on a printer object made without a name and
        // without the passed settings.
        if (!device)
            device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(device.get(), parent);
        // Cancelling returns before either argument is written, so both keep their old values.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer = device->printerName().toStdString();
        const PaperEntry entry = EntryOf(device->pageLayout().pageSize());
        settings.paperCode = entry.code;
        settings.paperWidth = entry.width;
        settings.paperLength = entry.length;
        settings.orientation =
            device->pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
        // Adds to the marks already there: from 0 the result is 1 | 16 = 17, and a print quality
        // mark of 8 would survive as 25.
        settings.fields |= kPaperSizeField | kOrientationField;
        return true;
    }
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
SystemPrintService& SystemService() {
    static SystemPrintService service;
    return service;
}

PrintService* activeService = nullptr;

} // namespace

PrintDocument::~PrintDocument() = default;
PrintService::~PrintService() = default;

// Chosen anew at each call, so a reference kept across `SetPrintService` may still name the
// earlier service.
PrintService& ActivePrintService() {
    return activeService != nullptr ? *activeService : SystemService();
}

// Only the pointer is stored: the service must live until another one, or null, takes its place.
void SetPrintService(PrintService* service) {
    activeService = service;
}

// Accepts either orientation and allows 10 tenths on each side. For 2967 by 2096 the sides are
// swapped, differ from A4 by 4 and 3, and give 9; a width of 2111 is 11 off and gives 256. The
// first match in table order wins.
int PaperCodeOfSize(int width, int length) {
    if (width > length)
        std::swap(width, length);
    // Sizes the print service reports in points or inches land within a millimetre of the
    // paper's own.
    for (const CommonPaper& paper : kCommonPapers)
        if (std::abs(paper.width - width) <= 10 && std::abs(paper.length - length) <= 10)
            return paper.code;
    return kUserPaperCode;
}

std::string EncodePrinterSettings(const PrinterSettings& settings) {
    char text[160];
    // The order of the fields is the stored format and must match `DecodePrinterSettings`. Six
    // 32-bit numbers of at most 11 characters, five commas and the terminator need 72 bytes, so
    // the buffer cannot cut the text short.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", settings.paperCode, settings.paperWidth,
                  settings.paperLength, settings.orientation, settings.printQuality, settings.fields);
    return text;
}

bool DecodePrinterSettings(const std::string& text, PrinterSettings& settings) {
    PrinterSettings read;
    char rest = 0;
    // The final `%c` catches trailing text: "9,2100,2970,1,0,17" converts six items and passes,
    // the same text with an "x" after it converts seven, and a missing field leaves fewer than
    // six. Reading into a local keeps `settings` untouched on failure.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d%c", &read.paperCode, &read.paperWidth, &read.paperLength,
                    &read.orientation, &read.printQuality, &read.fields, &rest) != 6)
        return false;
    // Only the measures and orientation are checked; code, quality and marks are taken as read.
    if (read.paperWidth <= 0 || read.paperLength <= 0 ||
        (read.orientation != kPortrait && read.orientation != kLandscape))
        return false;
    settings = read;
    return true;
}

void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings) {
    const QSizeF size(settings.paperWidth / 10.0, settings.paperLength / 10.0);
    // The measures alone choose the paper; neither the code nor the field marks are consulted. The
    // fuzzy match lets a size slightly off a standard one be taken as that standard page.
    printer.setPageSize(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(settings.orientation == kLandscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    // Zero or below leaves the resolution the printer already has.
    if (settings.printQuality > 0)
        printer.setResolution(settings.printQuality);
}

// Takes over the printer in every case: if painting did not start, the printer is destroyed
// together with the document.
std::unique_ptr<PrintDocument> BeginPrinterDocument(std::unique_ptr<QPrinter> printer) {
    auto document = std::make_unique<PainterDocument>(std::move(printer));
    if (!document->Begun())
        return nullptr;
    return document;
}

// Results follow the printer's present paper, orientation and resolution, so settings must be
// applied first. The offsets are the distance between the two rectangles' corners, rounded to
// whole pixels: 99.6 becomes 100.
PrinterPage PageOfPrinter(const QPrinter& printer) {
    PrinterPage page;
    page.dpiX = printer.logicalDpiX();
    page.dpiY = printer.logicalDpiY();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    page.physicalWidth = static_cast<int>(std::lround(paper.width()));
    page.physicalHeight = static_cast<int>(std::lround(paper.height()));
    page.offsetX = static_cast<int>(std::lround(printable.left() - paper.left()));
    page.offsetY = static_cast<int>(std::lround(printable.top() - paper.top()));
    return page;
}

} // namespace platform
