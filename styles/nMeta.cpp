// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nMeta.h"

#include "base/bbase.h"
#include "layout/nPrintBase2.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "platform/PrinterList.h"
#include "platform/Screen.h"
#include "platform/SystemMemory.h"

#include <cmath>
#include <cstdio>

namespace {

// Records one page at a time into a metafile held in memory, and saves, loads or replays that
// metafile. The first PageCanvas call sizes the metafile from Width and Height, chooses the
// reference device, opens the canvas and lets SetMapping tie logical units to millimetres; later
// calls return the same canvas until EndPage closes it. Scale, Width, Height and MappingKind must
// therefore be set before that first call. Saving and loading both end an open page first.
constexpr int kPrinterExtentUnits = 100000;
constexpr int kScreenExtentUnits = 10000;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double value) {
    return static_cast<int>(std::nearbyint(value));
}

std::string Megabytes(double bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", bytes / 1048576.0);
    return text;
}

} // namespace

double MetafilePixelsPerMMOverride = 0;

std::unique_ptr<Tmeta> Tmeta::CreateForPrinter() {
    return std::unique_ptr<Tmeta>(new Tmeta(false));
}

std::unique_ptr<Tmeta> Tmeta::CreateForScreen() {
    return std::unique_ptr<Tmeta>(new Tmeta(true));
}

Tmeta::Tmeta(bool screenReference)
    : m_screenReference(screenReference),
      m_extentUnits(screenReference ? kScreenExtentUnits : kPrinterExtentUnits),
      m_metafile(std::make_unique<platform::EnhancedMetafile>()) {}

// m_canvas is declared before m_metafile and would be destroyed after it, so the canvas is closed
// here while the metafile it was made on still exists.
Tmeta::~Tmeta() {
    EndPage();
}

platform::MetafileCanvas& Tmeta::PageCanvas() {
    if (m_canvas)
        return *m_canvas;
    m_metafile->Clear();
    const int hundredthMmWidth = Round(Width * 100);
    const int hundredthMmHeight = Round(Height * 100);
    m_metafile->SetHundredthMmWidth(hundredthMmWidth);
    m_metafile->SetHundredthMmHeight(hundredthMmHeight);

    m_lastError.clear();
    // The screen is the fallback: if no printer reference is found below, the page is still
    // recorded, with m_lastError set.
    platform::DeviceCapabilities reference = platform::ScreenCapabilities();
    if (!m_screenReference) {
        // The composition printer's reference device, in the page's orientation.
        Tprint* printer = PrintManager();
        const std::optional<platform::DeviceCapabilities> composition =
            printer != nullptr ? printer->ReferenceDC(Width > Height) : std::nullopt;
        if (composition)
            reference = *composition;
        else if (!platform::HasCurrentPrinter())
            m_lastError = "No printer drivers available";
        else
            m_lastError = "Printer not loaded";
    }

    // The vertical resolution serves both axes, which keeps the page's proportions. At 600 dpi a
    // width of 21000 hundredths of a millimetre gives 21000 * 600 / 2540 = 4961 pixels.
    const double pixelsPerInch = reference.logicalDpiY;
    m_metafile->SetPixelWidth(Round(hundredthMmWidth * pixelsPerInch / 2540));
    m_metafile->SetPixelHeight(Round(hundredthMmHeight * pixelsPerInch / 2540));
    m_canvas = std::make_unique<platform::MetafileCanvas>(*m_metafile, reference);
    // The window extents are what the extent units of device pixels are across, in logical
    // units, so that one logical unit is 1 / Scale millimetre.
    m_windowExtentX = 0;
    m_windowExtentY = 0;
    // The zeroed extents make SetMapping derive them from this canvas and the present Scale;
    // without the reset a second page would keep those of the first.
    SetMapping(*m_canvas, hundredthMmHeight, MappingKind);

    m_canvas->SetBackgroundMode(platform::BackgroundMode::Opaque);
    m_canvas->SetBackgroundColour(platform::RgbColour(255, 255, 255));
    m_canvas->SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    m_canvas->SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, 0});
    return *m_canvas;
}

void Tmeta::EndPage() {
    if (!m_canvas)
        return;
    m_canvas->Close();
    m_canvas.reset();
}

bool Tmeta::SavePage(const std::string& path) {
    EndPage();
    return m_metafile->SaveToFile(path, m_fileError);
}

bool Tmeta::LoadFromFile(const std::string& path) {
    const platform::FileStatus status = platform::StatPath(path);
    // A folder is refused silently too, and m_fileError keeps its earlier text.
    if (!status.exists || status.isFolder)
        return false;
    // The canvas records into the same metafile that the load fills, so it is closed first; the
    // page stays ended even if the load fails.
    EndPage();
    if (!m_metafile->LoadFromFile(path, m_fileError)) {
        TellUser("Image loading failed\rImage size: " + Megabytes(static_cast<double>(status.size)) +
                 " Mb\rMemory: " + Megabytes(static_cast<double>(platform::TotalPhysicalMemory())) + " Mb");
        return false;
    }
    Width = m_metafile->HundredthMmWidth() / 100.0;
    Height = m_metafile->HundredthMmHeight() / 100.0;
    return true;
}

void Tmeta::MmToUnits(int& x, int& y, double xMm, double yMm) const {
    x = Round(xMm * Scale);
    y = Round(yMm * Scale);
}

// With Scale 10, 20 pixels per millimetre and 100000 extent units, the window extent is 1000000 /
// 20 = 50000. So 50000 logical units span 100000 pixels, and one unit is 2 pixels or 0.1 mm.
void Tmeta::SetMapping(platform::DeviceContext& dc, int hundredthMmHeight, int kind) {
    if (m_windowExtentX == 0 || m_windowExtentY == 0) {
        double pixelsPerMmX, pixelsPerMmY;
        dc.PixelsPerMillimetre(pixelsPerMmX, pixelsPerMmY);
        const double units = std::nearbyint(m_extentUnits * Scale);
        m_windowExtentX = Round(units / pixelsPerMmX);
        m_windowExtentY = Round(units / pixelsPerMmY);
    }
    // Kind 4 still gets its window extents computed above, though the context is left alone.
    if (kind == 4)
        return;
    const double h = hundredthMmHeight;
    dc.SetMapMode(platform::MapMode::Anisotropic);
    switch (kind) {
    case 1:
    case 5:
        dc.SetWindowExtent(m_windowExtentX, m_windowExtentY);
        dc.SetWindowOrigin(0, 0);
        dc.SetViewportExtent(m_extentUnits, m_extentUnits);
        dc.SetViewportOrigin(0, 0);
        break;
    case 2:
        dc.SetWindowExtent(m_windowExtentX, m_windowExtentY);
        dc.SetWindowOrigin(0, 0);
        dc.SetViewportExtent(m_extentUnits, -m_extentUnits);
        // h / 10 is the page height in 0.1 mm units, turned into pixels here. For h = 29700 and
        // the extents 50000 and 100000 the origin is 5940 pixels down, the bottom edge.
        dc.SetViewportOrigin(0, Round(h / m_windowExtentY * (m_extentUnits / 10.0)));
        break;
    default:
        // The negative window extent turns the y axis. With h = 29700 logical y 2970 falls on
        // device row 0, and logical 0 on the bottom edge.
        dc.SetWindowExtent(m_windowExtentX, -m_windowExtentY);
        dc.SetWindowOrigin(0, Round(h / 10));
        dc.SetViewportExtent(m_extentUnits, m_extentUnits);
        dc.SetViewportOrigin(0, 0);
        break;
    }
}

void Tmeta::StretchDraw(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle) const {
    platform::PlayMetafile(canvas, *m_metafile, rectangle);
}
