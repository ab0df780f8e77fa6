// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"
#include "platform/PrintService.h"
#include "platform/Screen.h"

#include <QImage>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// The printer manager: every print of the program goes through the one `Tprint`, made at
// start-up and freed at close-down.
//
// It keeps the current printer (the one pages are printed on: its page in millimetres, its
// resolution, its unprintable strips plus the user's margins of "margins.ini", its orientation
// and stretch factors) apart from the composition printer, whose reference device page
// metafiles are recorded against. The reference device records in 10 units per millimetre, on
// paper as large as the composition printer offers; by default that is the installed printer
// with the widest paper or, when wider, the program's own composition device (see
// `InstallCompositionPrinter`), which is no system printer but a paper list of its own.
//
// The settings of each printer (paper, orientation, resolution: its device mode) and its stretch
// factors are kept in the user's registry under "software\Kartolo\shared\Printers", one subkey
// per printer; the main key also caches the widest paper of each printer ("W,C": its width in
// tenths of a millimetre and its paper code), which printer was current last ("default") and
// the user's composition choice ("composition printer").
//
// Lengths are millimetres unless named device pixels; metafile sizes are hundredths of a
// millimetre. Printing answers false when nothing could be printed (no printer, a document that
// could not be begun or finished); the manager shows no message for it.

// The registry key of the printer settings.
extern const char* const kPrintersKey;
// The program's composition device.
extern const char* const kCompositionPrinterName;
// The print-job title of every document.
extern const char* const kPrintJobTitle;

// Under this switch (the program's marker file) the manager's step failures are shown.
extern bool PrintDiagnostics;

class Tprint {
public:
    Tprint();
    ~Tprint();
    Tprint(const Tprint&) = delete;
    Tprint& operator=(const Tprint&) = delete;

    void RefreshPrinter();
    std::string PaperName() const;
    std::string PaperSizeText() const;
    void SelectPrinter(const std::string& name);
    bool HasPrinter(const std::string& name) const;
    // The standard printer set-up dialog; true when the user confirmed it.
    bool PrinterSetup(QWidget* parent = nullptr);
    void SetOrientation(bool landscape);
    std::string OrientationText() const;
    // "auto" chooses as `ChooseCompositionPrinter` does; another name must be an installed
    // printer or the program's composition device.
    void SelectCompositionPrinter(const std::string& name);
    void ChooseCompositionPrinter();
    // The reference device of the composition printer in the orientation; none after a failure.
    std::optional<platform::DeviceCapabilities> ReferenceDC(bool landscape);
    void SavePrinterSettings();
    void LoadPrinterSettings();
    void SelectDefaultPrinter();
    // The installed printers, in the order of the print service.
    const std::vector<std::string>& PrinterNames() const { return m_names; }
    // The settings the current printer prints with.
    platform::PrinterSettings CurrentSettings() const;

    // Page printing. Each call prints whole documents titled "Kartolo".
    bool PrintMetafileAt(const platform::EnhancedMetafile& metafile, double sizeFactor, double xMm,
                         double yMm);
    bool PrintMetafile(const platform::EnhancedMetafile& metafile);
    // Each copy its own document; nothing for a count of 0 or less (false).
    bool PrintMetafileFile(const std::string& file, int copies);
    bool PrintMetafileFiles(const std::vector<std::string>& files, int copies);
    // The composition bitmap at its size in millimetres; false without one.
    bool PrintCompositionBitmap();
    void SheetsNeeded(const platform::EnhancedMetafile& metafile, double sizeFactor, int& columns,
                      int& rows) const;
    void TileRect(int column, int row, double sizeFactor, double& left, double& top, double& right,
                  double& bottom) const;
    bool PrintTile(const platform::EnhancedMetafile& metafile, int row, int column, double sizeFactor);
    // A sheet of the tiling from the composition bitmap.
    bool PrintTile(const QImage& compositionBitmap, int row, int column, double sizeFactor);

    bool PrintersAvailable = false;
    int Resolution = 300;
    double PixelsPerMM = 300 / 25.4;
    double PageWidth = 210;
    double PageHeight = 297;
    double LeftMargin = 0;
    double TopMargin = 0;
    bool Landscape = false;
    int CompositionPaper = -1;
    int CompositionPrinterResolution = 0;
    double CompositionWidth = 0;
    double CompositionHeight = 0;
    std::string SizeText;
    std::string PaperNameText;
    std::string CompositionPrinterName;
    std::string CurrentPrinterName;
    int Status = 0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    double PrintableWidth = 206;
    double PrintableHeight = 293;
    double InnerLeft = 2;
    double InnerTop = 2;
    int ShortSide = 210;
    int LongSide = 297;
    double StretchWidth = 1.0;
    double StretchHeight = 1.0;

private:
    struct Tile;
    void ApplyDefaultPage();
    void Diagnose(const std::string& step) const;
    std::string NameAtIndex() const;
    int IndexOf(const std::string& name) const;
    bool IsCompositionCandidate(const std::string& name) const;
    platform::PrinterSettings SettingsOf(const std::string& name) const;
    // The print service's answers, or the composition device's own for its name.
    bool Papers(const std::string& name, std::vector<platform::PaperEntry>& papers) const;
    std::vector<int> Resolutions(const std::string& name) const;
    bool LargestExtent(const std::string& name, int& width, int& length) const;
    bool Page(const std::string& name, const platform::PrinterSettings& settings,
              platform::PrinterPage& page) const;
    // The widest paper of a printer as the cache keeps it: false when it could not be asked.
    bool WidestPaper(const std::string& name, int& width, int& code) const;
    bool MakeReference();
    double WidthFactor() const;
    double LengthFactor() const;
    bool PrintImage(const platform::EnhancedMetafile* metafile, const QImage* bitmap, int x, int y, int width,
                    int height);
    bool PrintTileOf(const platform::EnhancedMetafile* metafile, const QImage* bitmap, double imageWidthMm,
                     double imageHeightMm, int row, int column, double sizeFactor);

    std::vector<std::string> m_names;
    int m_index = -1;
    // The settings each printer prints with now (what the set-up dialog and the registry gave).
    std::map<std::string, platform::PrinterSettings> m_settings;
    // The composition printer's settings and the reference device made with them.
    std::optional<platform::PrinterSettings> m_compositionSettings;
    std::optional<platform::DeviceCapabilities> m_reference;
};

// The one printer manager; none before `CreatePrintManager` and after `FreePrintManager`.
Tprint* PrintManager();
// The manager, made first when start-up has not made it (a dialog or action run on its own).
Tprint& ThePrintManager();
void CreatePrintManager();
void FreePrintManager();

bool PrintersAvailable();
// Forgets every stored printer setting ("clearprinters").
void ClearStoredPrinters();
// The current printer's name, or "No printer available".
std::string CurrentPrinterName();

// The composition state. The resolution is in pixels per millimetre: 0 means composition
// printing is off. The bitmap holds a page drawn at that resolution on white; the preview is an
// 800-pixel-wide copy of it.
extern double CompositionResolution;
extern std::unique_ptr<QImage> CompositionBitmap;
extern std::unique_ptr<QImage> CompositionPreview;
// The preview made from the bitmap (none without one).
void MakeCompositionPreview();
void FreeCompositionBitmaps();
// The composition resolution as printing divides the bitmap's pixels by it: 10 when off.
double CompositionPixelsPerMM();

// A length of "margins.ini" in the program folder, section [margins] ("left", "top", "offset x",
// "offset y"); 0 when missing or not a number.
double MarginOf(const char* key);

// Opens the image with the desktop's viewer; false when no viewer could be started.
bool ViewImageFullscreen(const std::string& imageFile);

// Offers the program's composition device and names it: on this system no printer driver or
// printer is installed; the composition device is the manager's own (10 units per millimetre,
// papers up to A0).
std::string InstallCompositionPrinter();
std::string InstallPlotterPrinter(const std::string& namePrefix, const std::string& descriptionFile);
