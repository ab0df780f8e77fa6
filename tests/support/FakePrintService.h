// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/PrintService.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Printers described by the test: papers in tenths of a millimetre, resolutions, unprintable
// strips. Documents are drawn on images of the sheet's printable part (pixel 0, 0 is the corner
// of the printable area) or, with a PDF folder set, written as PDF files there by Qt's own PDF
// output, one file per document, numbered from 1.
struct FakePrinter {
    std::string name;
    // The first entry is the one DefaultSettings hands out; with an empty list the settings keep
    // their default-constructed paper values.
    std::vector<platform::PaperEntry> papers = {{9, 2100, 2970}};
    std::vector<int> resolutions = {600};
    // LargestExtent looks only at the width to decide whether an extent is reported; the length is
    // passed on as it stands.
    int extentWidth = 0; // largest extent; 0: none reported
    int extentLength = 0;
    // Page sizes and PDF output use this value; the resolutions list above is only reported and
    // does not affect it.
    int dpi = 600;
    int offsetX = 0; // device pixels
    int offsetY = 0;
    // Begin then returns null, while the queries about the printer still answer as usual.
    bool failsToPrint = false;
};

class FakePrintService : public platform::PrintService {
public:
    struct Document {
        std::string printer;
        std::string title;
        platform::PrinterSettings settings;
        QImage image; // empty for a PDF document
        std::string pdfFile;
    };

    // Registers the object as the program's print service for its lifetime. The destructor sets
    // null rather than the service that was there before, so two of these should not overlap.
    explicit FakePrintService(std::vector<FakePrinter> printers = {}) : printers(std::move(printers)) {
        platform::SetPrintService(this);
    }
    ~FakePrintService() override { platform::SetPrintService(nullptr); }

    std::vector<FakePrinter> printers;
    std::string defaultPrinter;
    // An image document is appended when it ends, a PDF document already when it begins, so the
    // order can differ from the order of the Begin calls when both kinds are mixed.
    std::vector<Document> documents;
    // The file name is appended directly, so the folder must end with a separator: "out/" gives
    // "out/1.pdf".
    std::string pdfFolder;
    // The set-up dialog's answer: confirmed with this printer (and its settings unchanged).
    bool setupConfirms = false;
    std::string setupChoice;

    // The match is exact and the first of several equal names wins. The pointer goes into the
    // printers vector and is valid only until that vector is changed.
    const FakePrinter* Find(const std::string& name) const {
        for (const FakePrinter& printer : printers)
            if (printer.name == name)
                return &printer;
        return nullptr;
    }

    std::vector<std::string> PrinterNames() override {
        std::vector<std::string> names;
        for (const FakePrinter& printer : printers)
            names.push_back(printer.name);
        return names;
    }
    // A name set by the test is returned without checking that such a printer exists.
    std::string DefaultPrinterName() override {
        if (!defaultPrinter.empty())
            return defaultPrinter;
        return printers.empty() ? std::string() : printers.front().name;
    }
    bool DefaultSettings(const std::string& name, platform::PrinterSettings& settings) override {
        const FakePrinter* printer = Find(name);
        if (printer == nullptr)
            return false;
        settings = platform::PrinterSettings{};
        if (!printer->papers.empty()) {
            settings.paperCode = printer->papers.front().code;
            settings.paperWidth = printer->papers.front().width;
            settings.paperLength = printer->papers.front().length;
        }
        return true;
    }
    bool Papers(const std::string& name, std::vector<platform::PaperEntry>& papers) override {
        const FakePrinter* printer = Find(name);
        if (printer == nullptr)
            return false;
        papers = printer->papers;
        return true;
    }
    std::vector<int> Resolutions(const std::string& name) override {
        const FakePrinter* printer = Find(name);
        return printer == nullptr ? std::vector<int>{} : printer->resolutions;
    }
    bool LargestExtent(const std::string& name, int& width, int& length) override {
        const FakePrinter* printer = Find(name);
        if (printer == nullptr || printer->extentWidth <= 0)
            return false;
        width = printer->extentWidth;
        length = printer->extentLength;
        return true;
    }
    bool Page(const std::string& name, const platform::PrinterSettings& settings,
              platform::PrinterPage& page) override {
        const FakePrinter* printer = Find(name);
        if (printer == nullptr)
            return false;
        // Landscape swaps the paper's sides, while the offsets below are reported the same for
        // both orientations.
        const bool landscape = settings.orientation == platform::kLandscape;
        const double width = (landscape ? settings.paperLength : settings.paperWidth) / 10.0;
        const double length = (landscape ? settings.paperWidth : settings.paperLength) / 10.0;
        page.dpiX = page.dpiY = printer->dpi;
        // Tenths of a millimetre become millimetres above and pixels here: 2100 at 600 dpi is
        // 210.0 * 600 / 25.4 = 4960.6, rounded to 4961.
        page.physicalWidth = static_cast<int>(std::lround(width * printer->dpi / 25.4));
        page.physicalHeight = static_cast<int>(std::lround(length * printer->dpi / 25.4));
        page.offsetX = printer->offsetX;
        page.offsetY = printer->offsetY;
        return true;
    }

    // Draws on an image it owns and hands it to the service in End. A document destroyed without
    // End leaves no entry in the documents list.
    class ImageDocument : public platform::PrintDocument {
    public:
        ImageDocument(FakePrintService& service, Document document, int width, int height)
            : m_service(service), m_document(std::move(document)) {
            // At least one pixel each way, because a QImage of zero or negative size is null and
            // cannot be painted on.
            m_document.image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
            m_document.image.fill(Qt::white);
            m_canvas = std::make_unique<platform::PainterCanvas>(&m_document.image);
        }
        platform::DeviceContext& Canvas() override { return *m_canvas; }
        bool End() override {
            // The canvas points to the image inside m_document, so it has to go before the
            // document is moved away. Canvas must not be called after this, and End only once.
            m_canvas.reset();
            m_service.documents.push_back(std::move(m_document));
            return true;
        }

    private:
        FakePrintService& m_service;
        Document m_document;
        std::unique_ptr<platform::PainterCanvas> m_canvas;
    };

    std::unique_ptr<platform::PrintDocument> Begin(const std::string& name,
                                                   const platform::PrinterSettings& settings,
                                                   const std::string& title) override {
        const FakePrinter* printer = Find(name);
        if (printer == nullptr || printer->failsToPrint)
            return nullptr;
        Document document{name, title, settings, {}, {}};
        if (!pdfFolder.empty()) {
            auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
            pdf->setOutputFormat(QPrinter::PdfFormat);
            pdf->setDocName(QString::fromStdString(title));
            platform::ApplyPrinterSettings(*pdf, settings);
            // Set after the settings are applied, so that the fake printer's dpi is the one that
            // counts.
            pdf->setResolution(printer->dpi);
            pdf->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            // The number counts image documents too; as the entry is added right away, a second
            // PDF begun before the first has ended still gets its own name.
            document.pdfFile = pdfFolder + std::to_string(documents.size() + 1) + ".pdf";
            pdf->setOutputFileName(QString::fromStdString(document.pdfFile));
            documents.push_back(document);
            return platform::BeginPrinterDocument(std::move(pdf));
        }
        platform::PrinterPage page;
        // The result needs no check, since Find has already succeeded for this name.
        Page(name, settings, page);
        // The offset is taken off once, for the left and top strips: 4961 pixels with an offset of
        // 100 give an image 4861 wide.
        return std::make_unique<ImageDocument>(*this, std::move(document), page.physicalWidth - page.offsetX,
                                               page.physicalHeight - page.offsetY);
    }
    // On refusal the name stays untouched; the settings are never changed.
    bool SetupDialog(std::string& name, platform::PrinterSettings&, QWidget*) override {
        if (!setupConfirms)
            return false;
        name = setupChoice;
        return true;
    }
};

} // namespace testsupport
