// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"

#include <memory>
#include <string>

// Recording metafiles sized in millimetres of paper, drawn in tenths of a millimetre.
//
// Style samples, legends, charts, furniture, the globe view and page previews draw on a
// `Temf`'s canvas, then save the result as an ".emf" file, play it into another canvas or put it
// on the clipboard. On the recording canvas (and on its reference canvas, where text is
// measured) one logical unit is 0.1 mm; logical (0, 0) is the page's top-left corner, or its
// bottom-left corner with `YAxisUp` set. The metafile keeps the page size in hundredths of a
// millimetre.
//
// Recording is made against the screen (the printer manager is not there to give a printer's
// reference device).

// The recording canvas of a `Temf`: a metafile canvas with a link to the `Temf`'s reference
// canvas and a factor on every text width that `EmfTextOutSpaced` measures.
class TmyCanvas : public platform::MetafileCanvas {
public:
    TmyCanvas(platform::EnhancedMetafile& metafile, const platform::DeviceCapabilities& reference);
    platform::DeviceContext* ReferenceCanvas = nullptr; // the `Temf`'s; not owned
    double TextWidthScale = 1.0;
};

class Temf {
public:
    // Both constructors of the original make the same empty metafile: this is `Temf.Create` and
    // `Temf.CreateDefault`.
    Temf();
    ~Temf();
    Temf(const Temf&) = delete;
    Temf& operator=(const Temf&) = delete;

    // The page size; the metafile's hundredth-millimetre size follows at once (rounded), and
    // its pixel size is stored.
    void SetWidthMm(double millimetres);
    void SetHeightMm(double millimetres);
    double WidthMm() const { return m_widthMm; }
    double HeightMm() const { return m_heightMm; }
    void SetWidthPixels(int pixels);
    void SetHeightPixels(int pixels);
    // The stored pixel size, or the metafile's own when none is stored.
    int WidthPixels() const;
    int HeightPixels() const;

    // The recording canvas, made on first use; a size set later counts from the next recording.
    TmyCanvas& Canvas();
    bool Recording() const { return m_canvas != nullptr; }
    // Ends the recording: the metafile takes what was drawn.
    void CloseCanvas();
    // Ends any recording and empties the metafile, keeping the page size.
    void Clear();

    // Loading ends any recording first. Failures answer false and leave `FileError` naming the
    // file and the fault.
    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path);
    const std::string& FileError() const { return m_fileError; }

    // A copy 180 mm wide on the clipboard; false when the page has no width or there is no
    // clipboard.
    bool CopyToClipboard();
    // Plays the metafile into the rectangle, clipped to it.
    void Play(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle);
    // Plays it into the largest rectangle of its proportions centred in the given one and
    // answers that rectangle; with no height nothing is drawn and `used` stays as it was.
    void PlayFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                    platform::CanvasRect& used);

    platform::EnhancedMetafile& Metafile() { return *m_metafile; }
    const platform::EnhancedMetafile& Metafile() const { return *m_metafile; }

    bool YAxisUp = false;

private:
    platform::DeviceCapabilities m_referenceDevice; // valid while recording
    std::unique_ptr<TmyCanvas> m_canvas;
    double m_widthMm = 0;
    double m_heightMm = 0;
    int m_widthPixels = 0;
    int m_heightPixels = 0;
    std::unique_ptr<platform::MeasuringCanvas> m_referenceCanvas;
    std::unique_ptr<platform::EnhancedMetafile> m_metafile;
    std::string m_fileError;
};

// ---- helpers on a recording canvas

// The same text alignment on the reference canvas and on the recording canvas.
void EmfSetTextAlign(TmyCanvas& canvas, unsigned flags);
// The text measured on the reference canvas at ten times the recording canvas's font size, and
// divided by ten again: logical units without the rounding of small font sizes. The reference
// canvas keeps the enlarged font.
void EmfTextExtent(TmyCanvas& canvas, const std::string& text, platform::CanvasSize& size);
int EmfTextWidth(TmyCanvas& canvas, const std::string& text);
// Writes the text one character at a time, each at its measured place from the start, so the
// characters do not drift however the device rounds font widths. The horizontal alignment of the
// reference canvas places the whole text; the vertical one applies to each character.
void EmfTextOutSpaced(TmyCanvas& canvas, int x, int y, const std::string& text);
// Millimetres to logical units: round(mm x 10).
int MmToEmfX(const TmyCanvas& canvas, double millimetres);
int MmToEmfY(const TmyCanvas& canvas, double millimetres);
// The rectangle as a closed five-point polygon with the current pen and brush.
void EmfRectangle(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2);

// ---- helpers on metafile files and canvases

// The ratio (mm per pixel across) / (mm per pixel down) of the screen, measured once.
double ScreenPixelAspect();
// False when the file cannot be loaded or there is no clipboard.
bool CopyEmfFileToClipboard(const std::string& path);
// An empty page metafile of the size (its canvas made with a white brush), saved at once.
bool SaveBlankEmf(const std::string& path, double widthMm, double heightMm);
// The page of the file as an extent in metres of paper: left = bottom = 0, right and top the
// width and height. False (the values untouched) when the file cannot be loaded.
bool EmfFileExtentMetres(const std::string& path, double& left, double& bottom, double& right, double& top);
bool EmfFileSizeMm(const std::string& path, double& width, double& height);
bool EmfFileSizePixels(const std::string& path, int& width, int& height);
// Loads the file and plays it into the rectangle, clipped; false when it cannot be loaded.
bool DrawEmfFile(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                 const std::string& path);
bool DrawEmfFileFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                       const std::string& path, bool shadow);
// A fitted preview on white, with a grey drop shadow of 4 pixels when asked.
void DrawEmfFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                   const platform::EnhancedMetafile& metafile, bool shadow);

// The page sheet last drawn in the map view, read by the furniture and the map drawing of
// page projects after the sheet has been drawn.
struct TpageSheetState {
    platform::CanvasRect lastPageRect; // pixels, before any flip
    double pageWidthMetres = 0;        // paper millimetres / 1000
    double pageHeightMetres = 0;
    double pixelsPerMm = 0;
};
extern TpageSheetState PageSheet;

// An empty page sheet (shadow, white sheet, light grey outline) in a view whose ground unit is
// the metre of paper; origin is the ground position of the view's top-left pixel. A flip height
// other than 0 draws the sheet flipped within that height.
void DrawPageSheet(platform::DeviceContext& canvas, int flipHeight, double pageWidthMm, double pageHeightMm,
                   double originX, double originY, double metresPerPixel);
// A page metafile file at its paper size in such a view, on a sheet when asked; false when the
// file cannot be loaded.
bool DrawPageEmf(platform::DeviceContext& canvas, const std::string& path, double originX, double originY,
                 double metresPerPixel, bool sheet);
