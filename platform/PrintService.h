// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

// The print service as the printer manager needs it: the installed printers, each printer's
// settings (its device mode, kept as portable fields), its papers, resolutions and largest
// extent, what a page of given settings measures on it, print documents and the standard
// printer set-up dialog. The service of the program speaks to the system's printers through Qt
// Print Support; tests put an implementation of their own in its place.
namespace platform {

// Paper codes of the device mode: the common codes of the paper sizes, 256 for a size of the
// user's own (paper width and length then hold it). Sizes are in tenths of a millimetre.
constexpr int kUserPaperCode = 256;
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

// The fields of a device mode that are set (as the record marks them).
constexpr int kPaperSizeField = 1;
constexpr int kPaperLengthField = 2;
constexpr int kPaperWidthField = 4;
constexpr int kPrintQualityField = 8;
constexpr int kOrientationField = 16;

struct PrinterSettings {
    int paperCode = 9;
    int paperWidth = 2100;
    int paperLength = 2970;
    int orientation = kPortrait;
    int printQuality = 0; // dots per inch; 0 or below: the driver's choice
    int fields = 0;
    bool operator==(const PrinterSettings&) const = default;
};
// The settings as the text stored for a printer, and back; false (and the settings untouched)
// for a text that is not one.
std::string EncodePrinterSettings(const PrinterSettings& settings);
bool DecodePrinterSettings(const std::string& text, PrinterSettings& settings);

struct PaperEntry {
    int code = 0;
    int width = 0; // tenths of a millimetre, portrait
    int length = 0;
};

// A page of the printer in device pixels: its resolution, the whole sheet, and the corner of
// the printable area (the drawing origin) from the corner of the sheet.
struct PrinterPage {
    int dpiX = 0;
    int dpiY = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// One print document: begun when made, drawn on through `Canvas` (device pixels, origin at the
// corner of the printable area), sent by `End`.
class PrintDocument {
public:
    virtual ~PrintDocument();
    virtual DeviceContext& Canvas() = 0;
    // False when the document could not be finished.
    virtual bool End() = 0;
};

class PrintService {
public:
    virtual ~PrintService();
    virtual std::vector<std::string> PrinterNames() = 0;
    // The system's default printer; empty without printers.
    virtual std::string DefaultPrinterName() = 0;
    // The printer's own settings; false when it cannot be asked.
    virtual bool DefaultSettings(const std::string& printer, PrinterSettings& settings) = 0;
    virtual bool Papers(const std::string& printer, std::vector<PaperEntry>& papers) = 0;
    // The horizontal resolutions it offers, dots per inch.
    virtual std::vector<int> Resolutions(const std::string& printer) = 0;
    // The largest paper it can take, tenths of a millimetre; false when it cannot tell.
    virtual bool LargestExtent(const std::string& printer, int& width, int& length) = 0;
    virtual bool Page(const std::string& printer, const PrinterSettings& settings, PrinterPage& page) = 0;
    // A document begun on the printer; empty when it cannot be begun.
    virtual std::unique_ptr<PrintDocument> Begin(const std::string& printer, const PrinterSettings& settings,
                                                 const std::string& title) = 0;
    // The standard printer set-up dialog, opened on the printer and settings; when confirmed,
    // both hold the user's choice.
    virtual bool SetupDialog(std::string& printer, PrinterSettings& settings, QWidget* parent) = 0;
};

// The service in use: the system's printers unless one was set.
PrintService& ActivePrintService();
// Puts a service in place (tests); null puts the system's back. The caller keeps ownership.
void SetPrintService(PrintService* service);

// Paper code for a size in tenths of a millimetre (portrait): the common code when the size is
// one of the common papers, else 256.
int PaperCodeOfSize(int width, int length);

} // namespace platform

class QPrinter;

namespace platform {

// Sets the paper, orientation and resolution of the settings on a Qt printer.
void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings);
// A document on a Qt printer already set up (a system queue or Qt's own PDF output); empty when
// painting on it cannot begin.
std::unique_ptr<PrintDocument> BeginPrinterDocument(std::unique_ptr<QPrinter> printer);
// What a page of the Qt printer measures (see `PrinterPage`).
PrinterPage PageOfPrinter(const QPrinter& printer);

} // namespace platform
