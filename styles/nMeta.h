// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"

#include <memory>
#include <string>

// The page metafile on which whole pages are composed: sized in millimetres of paper, recorded
// against the printer (or the screen) and drawn in a chosen number of logical units per
// millimetre (`Scale`; every page composer sets 10, i.e. 0.1 mm) with a chosen direction of the
// y axis (`MappingKind`).
//
// Mapping kinds (see `SetMapping`): 1 (and 5) y down from the top-left corner; 2 and 0 y up with
// logical y 0 on the bottom edge (with scale 10); 4 leaves the mapping of the context alone.
//
// Typical use: make one, set `Scale`, `Width`, `Height` and `MappingKind`, draw on `PageCanvas`
// in logical units, then `SavePage` or `EndPage` and use the metafile.
//
// A page for the printer is recorded against the composition printer's reference device of the
// printer manager (10 units per millimetre); without the manager, or when its reference fails,
// against the screen, and `LastError` says why.
// The recorder's pixels per millimetre: when above 0 it replaces the pixels per millimetre that
// object painters are given (10 records in tenths of a millimetre).
extern double MetafilePixelsPerMMOverride;

class Tmeta {
public:
    static std::unique_ptr<Tmeta> CreateForPrinter();
    static std::unique_ptr<Tmeta> CreateForScreen();
    ~Tmeta();
    Tmeta(const Tmeta&) = delete;
    Tmeta& operator=(const Tmeta&) = delete;

    // The recording canvas, made on first use; a new one after an end empties the metafile.
    platform::MetafileCanvas& PageCanvas();
    void EndPage();
    // Ends the page and writes the file; false with `FileError` naming it when that fails.
    bool SavePage(const std::string& path);
    // False without a message for a missing file; a file that cannot be loaded shows "Image
    // loading failed" with its size and the machine's memory, and gives false.
    bool LoadFromFile(const std::string& path);
    const std::string& FileError() const { return m_fileError; }

    void MmToUnits(int& x, int& y, double xMm, double yMm) const;
    // Sets the page mapping on the context for a page of h hundredths of a millimetre. The window
    // extents come from this context when none were computed yet.
    void SetMapping(platform::DeviceContext& dc, int hundredthMmHeight, int kind);
    // Plays the metafile stretched into the rectangle.
    void StretchDraw(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle) const;

    platform::EnhancedMetafile& Metafile() { return *m_metafile; }
    const std::string& LastError() const { return m_lastError; }
    bool ScreenReference() const { return m_screenReference; }
    int ExtentUnits() const { return m_extentUnits; }
    int WindowExtentX() const { return m_windowExtentX; }
    int WindowExtentY() const { return m_windowExtentY; }

    double Scale = 100.0; // logical units per millimetre
    double Width = 0;     // millimetres
    double Height = 0;
    int MappingKind = 0;

private:
    explicit Tmeta(bool screenReference);

    bool m_screenReference;
    int m_extentUnits;
    int m_windowExtentX = 0;
    int m_windowExtentY = 0;
    std::unique_ptr<platform::MetafileCanvas> m_canvas;
    std::unique_ptr<platform::EnhancedMetafile> m_metafile;
    std::string m_lastError;
    std::string m_fileError;
};
