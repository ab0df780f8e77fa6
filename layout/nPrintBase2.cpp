// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nPrintBase2.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "platform/Beep.h"
#include "platform/FileSystem.h"
#include "platform/MimeLookup.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

// Keeps the current printer with its page measures, and a composition printer whose page is the
// reference for recording page metafiles. CreatePrintManager builds the one Tprint, whose
// constructor lists the printers, picks the default, chooses the composition printer and derives
// the page fields. Settings are held by printer name, kept in the user's registry and otherwise
// taken from the print service. Questions about the built-in composition device are answered here,
// those about other printers go to the service. RefreshPrinter must follow a change of printer or
// settings, since the page fields are not computed on reading.
const char* const kPrintersKey = "software\\Kartolo\\shared\\Printers";
const char* const kCompositionPrinterName = "KT composition printer";
const char* const kPrintJobTitle = "Kartolo";

bool PrintDiagnostics = false;

// 0 stands for not set, and CompositionPixelsPerMM then answers 10. LoadPrinterSettings sets it
// when there is a "compose.txt".
double CompositionResolution = 0;
std::unique_ptr<QImage> CompositionBitmap;
std::unique_ptr<QImage> CompositionPreview;

namespace {

constexpr const char* kAutomatic = "Automatically selected";
// The composition device records in 10 units per millimetre: 254 per inch.
constexpr int kCompositionDpi = 254;
// Its papers, tenths of a millimetre; the size of the user's own reaches A0.
constexpr platform::PaperEntry kCompositionPapers[] = {
    {9, 2100, 2970}, {8, 2970, 4200}, {66, 4200, 5940}, {platform::kUserPaperCode, 5940, 8410}};
// The extents given for the user's own size, 841 mm by 1189 mm; WidestPaper takes the width from
// here and not from that paper's entry in the table.
constexpr int kCompositionLargestWidth = 8410;
constexpr int kCompositionLargestLength = 11890;

std::unique_ptr<Tprint> manager;

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

std::string SubkeyOf(const std::string& printer) {
    return std::string(kPrintersKey) + "\\" + printer;
}

// A number of a settings file or registry value, read in the C locale; none when the text is
// not a number as a whole.
std::optional<double> NumberOf(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::nullopt;
    // The carriage return is trimmed too, so that a line of a file with Windows line ends still
    // reads as a number.
    size_t end = text.find_last_not_of(" \t\r");
    const std::string number = text.substr(start, end - start + 1);
    char* rest = nullptr;
    // A successful conversion leaves errno alone, so an old range error has to be cleared first.
    // "12mm" is refused for its rest, "1e999" for its range.
    errno = 0;
    const double value = std::strtod(number.c_str(), &rest);
    if (rest == number.c_str() || *rest != '\0' || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string RealText(double value) {
    char text[40];
    // 17 significant digits are enough for a double to read back as the same value.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A stretch factor counts only within 0.03 of 1: 1.02 is taken, while 1.05, a missing value or one
// that is no number gives 1.
double FactorOf(const std::string& subkey, const char* value) {
    const std::optional<std::string> text = platform::ReadUserRegistryText(subkey, value);
    if (!text)
        return 1.0;
    const std::optional<double> factor = NumberOf(*text);
    if (!factor || std::fabs(*factor - 1.0) > 0.03)
        return 1.0;
    return *factor;
}

} // namespace

// Millimetres, as RefreshPrinter adds it to an offset converted to them; a missing or unreadable
// entry is 0.
double MarginOf(const char* key) {
    const std::string text =
        platform::GetPrivateProfileString("margins", key, "", BaseFolder + "margins.ini");
    return NumberOf(text).value_or(0.0);
}

Tprint::Tprint() {
    // Each step on its own: a failure shows its diagnostic and the next step runs.
    auto step = [this](const char* text, auto work) {
        try {
            work();
        } catch (...) {
            Diagnose(text);
        }
    };
    step("Load KT driver", [] { InstallCompositionPrinter(); });
    step("Printers count", [this] {
        m_names = platform::ActivePrintService().PrinterNames();
        PrintersAvailable = !m_names.empty();
        // IndexOf gives -1 when the system's default is not in the list, and the maximum then
        // picks the first printer. An index of -1 is left for having no printers at all.
        const int index = IndexOf(platform::ActivePrintService().DefaultPrinterName());
        m_index = PrintersAvailable ? std::max(index, 0) : -1;
    });
    StretchWidth = 1.0;
    StretchHeight = 1.0;
    // Marks that no paper has been chosen, so the first SelectCompositionPrinter below keeps the
    // printer's own paper.
    CompositionPaper = -1;
    step("Get default", [this] { SelectDefaultPrinter(); });
    // The current printer is the composition printer to begin with, and stays so when the choice
    // that follows finds no usable paper.
    if (PrintersAvailable)
        SelectCompositionPrinter(NameAtIndex());
    step("Get largest printer failed", [this] { ChooseCompositionPrinter(); });
    // Comes last because it derives the page fields from the index and the settings the steps
    // before have arrived at.
    step("Refresh printer failed", [this] { RefreshPrinter(); });
}

Tprint::~Tprint() = default;

// Failures are reported only with PrintDiagnostics on; otherwise they pass silently and the caller
// goes on.
void Tprint::Diagnose(const std::string& step) const {
    if (PrintDiagnostics)
        ShowError("Printer error: " + step);
}

// An index outside the list gives an empty name, which covers the -1 of having no printers.
std::string Tprint::NameAtIndex() const {
    if (m_index < 0 || m_index >= static_cast<int>(m_names.size()))
        return {};
    return m_names[static_cast<size_t>(m_index)];
}

int Tprint::IndexOf(const std::string& name) const {
    for (size_t k = 0; k < m_names.size(); ++k)
        if (m_names[k] == name)
            return static_cast<int>(k);
    return -1;
}

bool Tprint::HasPrinter(const std::string& name) const {
    return IndexOf(name) >= 0;
}

// The built-in device is not in the printer list, so it has to be admitted by its name.
bool Tprint::IsCompositionCandidate(const std::string& name) const {
    return HasPrinter(name) || name == kCompositionPrinterName;
}

// Settings loaded or changed in this run come before the service's defaults. The result is a copy:
// a change takes effect only once it is put into m_settings.
platform::PrinterSettings Tprint::SettingsOf(const std::string& name) const {
    const auto found = m_settings.find(name);
    if (found != m_settings.end())
        return found->second;
    platform::PrinterSettings settings;
    if (name == kCompositionPrinterName) {
        // The device has just its fixed resolution here; SelectCompositionPrinter fills in the
        // paper.
        settings.printQuality = kCompositionDpi;
        return settings;
    }
    platform::ActivePrintService().DefaultSettings(name, settings);
    return settings;
}

platform::PrinterSettings Tprint::CurrentSettings() const {
    return SettingsOf(NameAtIndex());
}

bool Tprint::Papers(const std::string& name, std::vector<platform::PaperEntry>& papers) const {
    if (name == kCompositionPrinterName) {
        papers.assign(std::begin(kCompositionPapers), std::end(kCompositionPapers));
        return true;
    }
    return platform::ActivePrintService().Papers(name, papers);
}

std::vector<int> Tprint::Resolutions(const std::string& name) const {
    if (name == kCompositionPrinterName)
        return {kCompositionDpi};
    return platform::ActivePrintService().Resolutions(name);
}

bool Tprint::LargestExtent(const std::string& name, int& width, int& length) const {
    if (name == kCompositionPrinterName) {
        width = kCompositionLargestWidth;
        length = kCompositionLargestLength;
        return true;
    }
    return platform::ActivePrintService().LargestExtent(name, width, length);
}

bool Tprint::Page(const std::string& name, const platform::PrinterSettings& settings,
                  platform::PrinterPage& page) const {
    if (name != kCompositionPrinterName)
        return platform::ActivePrintService().Page(name, settings, page);
    // Tenths of a millimetre are the device's pixels.
    const bool landscape = settings.orientation == platform::kLandscape;
    page = platform::PrinterPage{};
    page.dpiX = page.dpiY = kCompositionDpi;
    // Paper sizes are held upright and swapped for landscape: 5940 by 8410 becomes a page 8410
    // wide and 5940 high.
    page.physicalWidth = landscape ? settings.paperLength : settings.paperWidth;
    page.physicalHeight = landscape ? settings.paperWidth : settings.paperLength;
    // Settings without a paper size give no page, and the caller has to treat that as a failure.
    return page.physicalWidth > 0 && page.physicalHeight > 0;
}

// An upright A4 page at 300 dots per inch, for when there is no usable printer. The pixel sizes
// follow from 300 / 25.4 = 11.81 per millimetre: 210 gives 2480 and 297 gives 3508. The printable
// size leaves 2 mm on each side, 210 - 4 = 206.
void Tprint::ApplyDefaultPage() {
    CurrentPrinterName = "no printer";
    Resolution = 300;
    PixelsPerMM = Resolution / 25.4;
    LeftMargin = 0;
    TopMargin = 0;
    PageWidth = 210;
    PageHeight = 297;
    ShortSide = 210;
    LongSide = 297;
    PaperNameText = "A4 portrait";
    SizeText = "210mm x 297mm";
    PhysicalWidth = Round(PageWidth * PixelsPerMM);
    PhysicalHeight = Round(PageHeight * PixelsPerMM);
    PhysicalOffsetX = 0;
    PhysicalOffsetY = 0;
    Landscape = false;
    InnerLeft = 2;
    InnerTop = 2;
    PrintableWidth = 206;
    PrintableHeight = 293;
}

// Status tells how the page fields came about: 1 from the printer's page, 0 from the default page
// for want of printers, -1 from the default page because the printer's own could not be used.
void Tprint::RefreshPrinter() {
    if (!PrintersAvailable) {
        ApplyDefaultPage();
        Status = 0;
        return;
    }
    CurrentPrinterName = NameAtIndex();
    const platform::PrinterSettings settings = CurrentSettings();
    platform::PrinterPage page;
    // On this path the default page also replaces the name just set by "no printer", while the
    // index still points at the chosen printer.
    if (!Page(CurrentPrinterName, settings, page) || page.dpiX <= 0) {
        ApplyDefaultPage();
        Status = -1;
        return;
    }
    Resolution = page.dpiX;
    PixelsPerMM = Resolution / 25.4;
    PhysicalOffsetX = page.offsetX;
    PhysicalOffsetY = page.offsetY;
    PhysicalWidth = page.physicalWidth;
    PhysicalHeight = page.physicalHeight;
    PageWidth = PhysicalWidth / PixelsPerMM;
    PageHeight = PhysicalHeight / PixelsPerMM;
    // Rounded to whole millimetres so that PaperName can compare exactly: 4960 pixels at 600 per
    // inch are 209.97 mm and count as 210.
    ShortSide = Round(std::min(PageWidth, PageHeight));
    LongSide = Round(std::max(PageWidth, PageHeight));
    Landscape = settings.orientation == platform::kLandscape;
    // Both texts are made from fields set above, the rounded sides and the page size, so they must
    // come after them.
    PaperNameText = PaperName();
    SizeText = PaperSizeText();
    // The configured margin is counted from the edge of the printable area; adding the device's
    // offset, converted to millimetres, makes it a distance from the edge of the sheet.
    LeftMargin = MarginOf("left") + PhysicalOffsetX / PixelsPerMM;
    TopMargin = MarginOf("top") + PhysicalOffsetY / PixelsPerMM;
    if (Resolution >= 1 && PhysicalWidth >= 1 && PhysicalHeight >= 1) {
        Status = 1;
    } else {
        ApplyDefaultPage();
        Status = -1;
    }
    // Also reached after the default page was applied just above, and then gives its values again:
    // margins of 0 make 2, and 210 - 2 * 2 makes 206.
    InnerLeft = LeftMargin + 2;
    InnerTop = TopMargin + 2;
    // The inner left margin is taken off on both sides, so the area is centred on the sheet; the
    // height is treated in the same way with the top margin.
    PrintableWidth = PageWidth - 2 * InnerLeft;
    PrintableHeight = PageHeight - 2 * InnerTop;
}

std::string Tprint::PaperName() const {
    struct Named {
        int shortSide;
        int longSide;
        const char* word;
    };
    static constexpr Named kNames[] = {{210, 297, "A4 "},   {297, 420, "A3 "},  {420, 594, "A2 "},
                                       {594, 841, "A1 "},   {841, 1188, "A0 "}, {216, 279, "Letter "},
                                       {216, 356, "Legal "}};
    std::string name;
    // A size that matches no entry leaves the name empty, and the text is then the orientation
    // alone.
    for (const Named& paper : kNames)
        if (paper.shortSide == ShortSide && paper.longSide == LongSide)
            name = paper.word;
    const bool landscape = PrintersAvailable && CurrentSettings().orientation == platform::kLandscape;
    return name + (landscape ? "landscape" : "portrait");
}

std::string Tprint::PaperSizeText() const {
    return std::to_string(Round(PageWidth)) + "mm x " + std::to_string(Round(PageHeight)) + "mm";
}

// An unknown name changes nothing. A known one is selected for this run but not stored;
// PrinterSetup and SetOrientation do the storing.
void Tprint::SelectPrinter(const std::string& name) {
    const int index = IndexOf(name);
    if (index < 0)
        return;
    m_index = index;
    RefreshPrinter();
}

bool Tprint::PrinterSetup(QWidget* parent) {
    if (!PrintersAvailable) {
        InformUser("No printer is available");
        return false;
    }
    // The dialog works on copies, so cancelling it leaves the printer and its settings as they
    // were.
    std::string name = NameAtIndex();
    platform::PrinterSettings settings = CurrentSettings();
    if (!platform::ActivePrintService().SetupDialog(name, settings, parent))
        return false;
    const int index = IndexOf(name);
    // The dialog may come back with another printer. The index moves first, so that the settings
    // are filed under the new name and saved as that printer's.
    if (index >= 0)
        m_index = index;
    m_settings[NameAtIndex()] = settings;
    CurrentPrinterName = NameAtIndex();
    SavePrinterSettings();
    RefreshPrinter();
    return true;
}

void Tprint::SetOrientation(bool landscape) {
    if (PrintersAvailable) {
        platform::PrinterSettings settings = CurrentSettings();
        settings.orientation = landscape ? platform::kLandscape : platform::kPortrait;
        settings.fields |= platform::kOrientationField;
        // Has to come before the save, which writes what CurrentSettings finds in the map.
        m_settings[NameAtIndex()] = settings;
        SavePrinterSettings();
    }
    // Runs without printers as well, and the default page is then upright whatever was asked for.
    RefreshPrinter();
}

std::string Tprint::OrientationText() const {
    return Landscape ? "Landscape" : "Portrait";
}

bool Tprint::WidestPaper(const std::string& name, int& width, int& code) const {
    width = 0;
    code = 0;
    std::vector<platform::PaperEntry> papers;
    if (!Papers(name, papers) || papers.empty()) {
        Diagnose(name + " step 9");
        return false;
    }
    const platform::PaperEntry* candidate = nullptr;
    int candidateWidth = 0;
    for (const platform::PaperEntry& paper : papers) {
        // The user's own size is measured by the printer's largest extent and replaces the
        // candidate found so far, even a wider one; a paper after it must be wider to win. The
        // built-in device goes 2100, 2970, 4200 and then 8410 with the user's code.
        if (paper.code == platform::kUserPaperCode) {
            int extentWidth = 0, extentLength = 0;
            if (!LargestExtent(name, extentWidth, extentLength)) {
                Diagnose(name + " step 8");
                // Without an extent only this entry is dropped and the listed papers still
                // compete.
                continue;
            }
            candidate = &paper;
            candidateWidth = extentWidth;
        } else if (paper.width > candidateWidth) {
            candidate = &paper;
            candidateWidth = paper.width;
        }
    }
    if (candidate == nullptr || candidateWidth <= 0)
        return false;
    width = candidateWidth;
    code = candidate->code;
    return true;
}

void Tprint::ChooseCompositionPrinter() {
    if (!platform::OpenUserRegistryKey(kPrintersKey, true))
        Diagnose("registry not opened");
    std::string best;
    int widest = 0;
    int bestCode = 0;
    std::vector<std::string> examined;
    const std::optional<std::string> chosen =
        platform::ReadUserRegistryText(kPrintersKey, "composition printer");
    // A printer named in the registry is the only one examined, provided it exists; the automatic
    // entry or an unknown name opens the choice to all.
    if (chosen && *chosen != kAutomatic && IsCompositionCandidate(*chosen)) {
        examined.push_back(*chosen);
    } else {
        examined = m_names;
        // The built-in device is examined last, and as only a strictly greater width wins, a
        // printer just as wide is preferred to it.
        examined.push_back(kCompositionPrinterName);
    }
    for (const std::string& name : examined) {
        int width = 0, code = 0;
        // The widest paper is remembered per printer as "width,code", so the printer need not be
        // asked each time: "4200,66" is width 4200 with paper code 66.
        const std::optional<std::string> cached = platform::ReadUserRegistryText(kPrintersKey, name);
        if (cached) {
            const size_t comma = cached->find(',');
            // Without a comma the whole text is taken as the width and the code becomes 0.
            width = static_cast<int>(NumberOf(cached->substr(0, comma)).value_or(0));
            code = comma == std::string::npos
                       ? 0
                       : static_cast<int>(NumberOf(cached->substr(comma + 1)).value_or(0));
        } else {
            // A failed query is remembered as "0,0". Such a printer cannot win and is not asked
            // again while the entry stands.
            if (!WidestPaper(name, width, code))
                width = code = 0;
            if (!platform::WriteUserRegistryText(kPrintersKey, name,
                                                 std::to_string(width) + "," + std::to_string(code)))
                Diagnose("registry failed");
        }
        if (width > widest) {
            widest = width;
            best = name;
            bestCode = code;
        }
    }
    // No usable paper anywhere leaves the composition printer and its paper as they were.
    if (best.empty())
        return;
    // Set before the call, which reads it to build the settings.
    CompositionPaper = bestCode;
    SelectCompositionPrinter(best);
}

void Tprint::SelectCompositionPrinter(const std::string& name) {
    if (name == "auto") {
        ChooseCompositionPrinter();
        return;
    }
    if (!IsCompositionCandidate(name))
        return;
    // The old page goes before the new name is set, so a failure further on cannot leave the
    // former printer's reference in use.
    m_reference.reset();
    m_compositionSettings.reset();
    CompositionPrinterName = name;
    // LoadPrinterSettings works on the printer at the index, so the index is lent to the
    // composition printer for the loading and put back at the end.
    const int savedIndex = m_index;
    if (HasPrinter(name)) {
        m_index = IndexOf(name);
        LoadPrinterSettings();
    }
    platform::PrinterSettings copy = SettingsOf(name);
    if (CompositionPaper >= 0) {
        copy.paperCode = CompositionPaper;
        // The finest resolution listed is asked for, or -4 when the printer lists none.
        const std::vector<int> resolutions = Resolutions(name);
        copy.printQuality =
            resolutions.empty() ? -4 : *std::max_element(resolutions.begin(), resolutions.end());
        std::vector<platform::PaperEntry> papers;
        const platform::PaperEntry* listed = nullptr;
        // The user's size is not looked up in the list; with nothing listed, the branch for the
        // largest extent below takes over.
        if (CompositionPaper != platform::kUserPaperCode && Papers(name, papers))
            for (const platform::PaperEntry& paper : papers)
                if (paper.code == CompositionPaper && listed == nullptr)
                    listed = &paper;
        // The built-in device takes the other branch whatever its paper code, and so gets its full
        // 8410 by 11890.
        if (listed != nullptr && name != kCompositionPrinterName) {
            copy.paperWidth = listed->width;
            copy.paperLength = listed->length;
            copy.fields |= platform::kPaperSizeField | platform::kPrintQualityField;
        } else {
            int width = 0, length = 0;
            if (LargestExtent(name, width, length)) {
                copy.paperCode = platform::kUserPaperCode;
                copy.paperWidth = width;
                // A printer that tells no length gets a square page of its width.
                copy.paperLength = length > 0 ? length : width;
                copy.fields |= platform::kPaperSizeField | platform::kPaperLengthField |
                               platform::kPaperWidthField | platform::kPrintQualityField;
            }
        }
    }
    // Kept apart from m_settings, so the large paper chosen here does not become the printer's
    // paper for ordinary printing.
    m_compositionSettings = copy;
    if (!MakeReference()) {
        platform::Beep(440, 100);
        ShowError("error " + name);
    }
    m_index = savedIndex;
    // The loading above may have put the composition printer's stretch factors in place; this
    // reads those of the current printer again.
    if (PrintersAvailable)
        LoadPrinterSettings();
}

bool Tprint::MakeReference() {
    m_reference.reset();
    if (!m_compositionSettings)
        return false;
    platform::PrinterPage page;
    if (!Page(CompositionPrinterName, *m_compositionSettings, page) || page.dpiX <= 0 || page.dpiY <= 0 ||
        page.physicalWidth <= 0 || page.physicalHeight <= 0)
        return false;
    // Pixels to millimetres, by the resolution of each direction: 8410 pixels at 254 per inch are
    // 841 mm.
    CompositionWidth = page.physicalWidth * 25.4 / page.dpiX;
    CompositionHeight = page.physicalHeight * 25.4 / page.dpiY;
    CompositionPrinterResolution = page.dpiX;
    // Page metafiles are recorded in 10 units per millimetre whatever the printer's resolution.
    platform::DeviceCapabilities reference;
    // The reference depends on the size of the page alone. A4 at 600 dots per inch has 4960 pixels
    // across, 209.97 mm, and becomes 2100 units.
    reference.pixelWidth = Round(CompositionWidth * 10);
    reference.pixelHeight = Round(CompositionHeight * 10);
    reference.mmWidth = Round(CompositionWidth);
    reference.mmHeight = Round(CompositionHeight);
    reference.logicalDpiX = reference.logicalDpiY = kCompositionDpi;
    reference.bitsPerPixel = 24;
    m_reference = reference;
    return true;
}

std::optional<platform::DeviceCapabilities> Tprint::ReferenceDC(bool landscape) {
    if (!m_compositionSettings) {
        ShowError("Tprint refDC error: a");
        return std::nullopt;
    }
    const bool isLandscape = m_compositionSettings->orientation == platform::kLandscape;
    // The reference is kept for as long as the orientation asked for stays the same. A failed
    // attempt leaves none behind, so the next call tries again.
    if (landscape != isLandscape || !m_reference) {
        m_compositionSettings->orientation = landscape ? platform::kLandscape : platform::kPortrait;
        if (!MakeReference()) {
            ShowError("Tprint refDC error: b");
            return std::nullopt;
        }
    }
    return m_reference;
}

void Tprint::SavePrinterSettings() {
    if (!PrintersAvailable)
        return;
    const std::string name = NameAtIndex();
    // The built-in device has no stored settings of its own and never becomes the stored default
    // here.
    if (name.empty() || name == kCompositionPrinterName)
        return;
    const std::string subkey = SubkeyOf(name);
    const std::string mode = platform::EncodePrinterSettings(CurrentSettings());
    // The chain stops at the first failed write. The default's name comes last, so a printer
    // becomes the stored default only once its settings are written in full.
    const bool written = platform::WriteUserRegistryText(subkey, "size", std::to_string(mode.size())) &&
                         platform::WriteUserRegistryText(subkey, "dm", mode) &&
                         platform::WriteUserRegistryText(subkey, "stretch width", RealText(StretchWidth)) &&
                         platform::WriteUserRegistryText(subkey, "stretch height", RealText(StretchHeight)) &&
                         platform::WriteUserRegistryText(kPrintersKey, "default", name);
    if (!written)
        Diagnose("registry failed");
}

void Tprint::LoadPrinterSettings() {
    if (!PrintersAvailable)
        return;
    const std::string compose = BaseFolder + "compose.txt";
    // With this file present the registry is not read at all: the file sets the composition
    // resolution, and settings and stretch factors stay as they are.
    if (FileIsThere(compose)) {
        CompositionResolution = 10;
        std::ifstream file(compose);
        std::string line;
        if (!std::getline(file, line))
            line = "10";
        const std::optional<double> value = NumberOf(line);
        // Only whole numbers from 1 to 50 are taken from the first line. "12" gives 12, while
        // "12.5", "80" or an empty file leaves the 10 set above.
        if (value && *value == std::floor(*value) && *value >= 1 && *value <= 50)
            CompositionResolution = *value;
        return;
    }
    const std::string subkey = SubkeyOf(NameAtIndex());
    const std::optional<std::string> size = platform::ReadUserRegistryText(subkey, "size");
    const std::optional<std::string> mode = platform::ReadUserRegistryText(subkey, "dm");
    if (!size || !mode)
        return;
    // A record whose size is not the size stored with it is not taken.
    platform::PrinterSettings settings;
    // A stored size that is no number compares unequal to any length, so that record is refused
    // too.
    if (NumberOf(*size) == static_cast<double>(mode->size()) &&
        platform::DecodePrinterSettings(*mode, settings))
        m_settings[NameAtIndex()] = settings;
    StretchWidth = FactorOf(subkey, "stretch width");
    StretchHeight = FactorOf(subkey, "stretch height");
}

void Tprint::SelectDefaultPrinter() {
    if (PrintersAvailable) {
        const std::optional<std::string> name = platform::ReadUserRegistryText(kPrintersKey, "default");
        // The program's stored choice goes before the system default set by the constructor; if
        // that printer no longer exists, the system default stays.
        if (name && HasPrinter(*name))
            m_index = IndexOf(*name);
        else if (name)
            Diagnose("default printer failed");
    }
    LoadPrinterSettings();
}

// Null before creation and after freeing; ThePrintManager creates the manager when it is needed.
Tprint* PrintManager() {
    return manager.get();
}

Tprint& ThePrintManager() {
    if (!manager)
        CreatePrintManager();
    return *manager;
}

void CreatePrintManager() {
    // Must come before the constructor, which may set the resolution from "compose.txt" while
    // loading settings.
    CompositionResolution = 0;
    FreeCompositionBitmaps();
    // The former manager is destroyed once the new one is complete, so pointers and references
    // obtained earlier must not be used after this call.
    manager = std::make_unique<Tprint>();
}

void FreePrintManager() {
    manager.reset();
    FreeCompositionBitmaps();
}

// Asks the service afresh, whereas the manager's field of the same name holds the state at its
// construction.
bool PrintersAvailable() {
    return !platform::ActivePrintService().PrinterNames().empty();
}

// Drops the remembered paper widths with the key, so the next choice of a composition printer
// measures again. A manager already in memory keeps its settings.
void ClearStoredPrinters() {
    if (!platform::DeleteUserRegistryKey(kPrintersKey) && PrintDiagnostics)
        ShowError("delete printers failed");
}

// The manager's name can be "no printer" when its last refresh failed; the service is asked only
// without a manager that has printers.
std::string CurrentPrinterName() {
    if (manager && manager->PrintersAvailable)
        return manager->CurrentPrinterName;
    const std::string name = platform::ActivePrintService().DefaultPrinterName();
    if (!name.empty())
        return name;
    const std::vector<std::string> names = platform::ActivePrintService().PrinterNames();
    return names.empty() ? "No printer available" : names.front();
}

void MakeCompositionPreview() {
    // The old preview goes first, so without a usable bitmap there is none rather than one of an
    // earlier page.
    CompositionPreview.reset();
    if (!CompositionBitmap || CompositionBitmap->isNull() || CompositionBitmap->width() <= 0)
        return;
    // The preview is 800 pixels wide at the bitmap's proportions: 2000 by 3000 gives 1200 high. A
    // very flat bitmap may round to 0, which is raised to 1 below.
    const int height = Round(800.0 * CompositionBitmap->height() / CompositionBitmap->width());
    auto preview = std::make_unique<QImage>(
        CompositionBitmap->scaled(800, std::max(height, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (!preview->isNull())
        CompositionPreview = std::move(preview);
}

void FreeCompositionBitmaps() {
    CompositionBitmap.reset();
    CompositionPreview.reset();
}

double CompositionPixelsPerMM() {
    return CompositionResolution > 0 ? CompositionResolution : 10;
}

bool ViewImageFullscreen(const std::string& imageFile) {
    return platform::OpenDocumentWithDesktop(imageFile);
}

std::string InstallPlotterPrinter(const std::string& namePrefix, const std::string& descriptionFile) {
    // Nothing is copied into system folders and no driver or printer is added: the composition
    // device lives inside the program.
    const std::string driver = namePrefix + " driver";
    // The name returned is made from the prefix alone; the description file appears only in the
    // diagnostics.
    const std::string printer = namePrefix + " printer";
    if (PrintDiagnostics) {
        ShowError("step 6f-1 a");
        ShowError("step 6f-1 c\ndriver: " + driver + "\nname: " + printer);
        ShowError("step 6f-1 d\ncomposition device: " + printer + " (" + descriptionFile +
                  " not used; papers up to A0 at 10 units per mm)");
    }
    return printer;
}

// The prefix must stay in step with kCompositionPrinterName: with " printer" added it gives
// exactly that name.
std::string InstallCompositionPrinter() {
    return InstallPlotterPrinter("KT composition", "ZOveva.PCD");
}
