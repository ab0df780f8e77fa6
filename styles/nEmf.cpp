// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nEmf.h"

#include "base/nUtils.h"
#include "layout/nMeta98.h"
#include "platform/CanvasFont.h"
#include "platform/MetafileClipboard.h"

#include <cmath>

namespace {

// Records drawings into an enhanced metafile in tenths of a millimetre, and plays metafiles into
// plain rectangles, fitted previews and page views. The page size is set first, the recording
// canvas is made on first use with that size in its mapping, and what was drawn belongs to the
// metafile once the canvas is closed. Text is measured on a second canvas with the same mapping,
// linked to the recording one. The functions that take a path load the file into a short-lived
// recorder and answer false when that fails. The page view functions leave their geometry in one
// shared state for later drawing.
constexpr platform::ColourRef kShadowGrey = platform::RgbColour(128, 128, 128);
constexpr platform::ColourRef kSheetOutline = platform::RgbColour(192, 192, 192);
constexpr int kLogicalUnitsPerTenInches = 2540; // 0.1 mm units
constexpr double kClipboardWidthMm = 180;
constexpr int kPreviewShadow = 4;

int Round(double value) {
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // The value must fit an int.
    return static_cast<int>(std::nearbyint(value));
}

// The mapping of a recording: 2540 logical units over ten inches of the reference device.
void MapInTenthsOfMillimetre(platform::DeviceContext& canvas, int viewportExtent, bool yAxisUp,
                             double heightMm) {
    // As in GDI, the extents count only in a mode with free scaling, so the mode is set before
    // them.
    canvas.SetMapMode(platform::MapMode::Anisotropic);
    if (yAxisUp) {
        // The negative extent turns y upwards, and the origin puts the page's top at row 0: on a
        // page 100 mm high, logical y 1000 is the top and y 0 the bottom. The height is taken at
        // this moment, so it must be set before the canvas is made.
        canvas.SetWindowExtent(kLogicalUnitsPerTenInches, -kLogicalUnitsPerTenInches);
        canvas.SetWindowOrigin(0, Round(heightMm * 10));
    } else {
        canvas.SetWindowExtent(kLogicalUnitsPerTenInches, kLogicalUnitsPerTenInches);
        canvas.SetWindowOrigin(0, 0);
    }
    // Ten inches are 254 mm, so 2540 units make one unit 0.1 mm. At 96 pixels per inch the extent
    // is 960, and 50 mm (500 units) covers about 189 pixels.
    canvas.SetViewportExtent(viewportExtent, viewportExtent);
    canvas.SetViewportOrigin(0, 0);
    platform::FontSpec font = canvas.Font();
    font.face = "Arial";
    canvas.SelectFont(font);
}

// The largest rectangle of the aspect (width / height) centred in the given one.
platform::CanvasRect FittedRectangle(platform::CanvasRect r, double aspect) {
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    // Too wide a rectangle loses width, any other loses height: 200 by 100 at aspect 1 gives d =
    // 50 and leaves 100 by 100; 100 by 100 at aspect 2 gives d = 25 and leaves 100 by 50. Both
    // sides move by the same rounded d, which keeps the result centred.
    if (width / height >= aspect) {
        const int d = Round((width - height * aspect) / 2);
        r.left += d;
        r.right -= d;
    } else {
        const int d = Round((height - width / aspect) / 2);
        r.top += d;
        r.bottom -= d;
    }
    return r;
}

// The caller's brush is selected again afterwards, so filling leaves the canvas's drawing state as
// it was.
void FillWith(platform::DeviceContext& canvas, const platform::CanvasRect& r, platform::ColourRef colour) {
    const platform::BrushSpec brush =
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
    FillRect(canvas, TRect{r.left, r.top, r.right, r.bottom});
    canvas.SelectBrush(brush);
}

platform::CanvasRect Moved(platform::CanvasRect r, int by) {
    return {r.left + by, r.top + by, r.right + by, r.bottom + by};
}

void OutlineSheet(platform::DeviceContext& canvas, const platform::CanvasRect& r) {
    const platform::PenSpec pen =
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, kSheetOutline});
    // Without the null brush the rectangle would paint over the sheet's inside, including a
    // picture already played there.
    const platform::BrushSpec brush = canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null});
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
}

// The pixel rectangle of a page in a view of metres of paper (y growing as pixel rows fall).
platform::CanvasRect PageRectangle(double widthMetres, double heightMetres, double originX, double originY,
                                   double metresPerPixel) {
    // The page's bottom-left corner is ground (0, 0). A page of 0.2 by 0.3 m seen from origin
    // (-0.05, 0.35) at 0.001 m per pixel gives left 50, top 50, right 250, bottom 350. The scale
    // must not be 0.
    return {Round((0 - originX) / metresPerPixel), -Round((heightMetres - originY) / metresPerPixel),
            Round((widthMetres - originX) / metresPerPixel), -Round((0 - originY) / metresPerPixel)};
}

// One UTF-8 character at a time.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII and stray continuation bytes count as one byte, so the loop moves on even in
        // malformed text.
        size_t length = 1;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut off by the end of the text yields just the bytes that are left.
        length = std::min(length, text.size() - i);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// 0 means not measured yet.
double SharedScreenAspect = 0;

// The text measured at ten times the recording canvas's font size: on the reference canvas,
// which takes that font, or (for a canvas without one) on the font alone.
platform::CanvasSize EnlargedExtent(TmyCanvas& canvas, const std::string& text) {
    platform::FontSpec enlarged = canvas.Font();
    // The sign is kept, so a height of -35 becomes -350 and keeps its meaning.
    enlarged.height = (enlarged.height == 0 ? -12 : enlarged.height) * 10; // 0 is the default 12 units
    if (!canvas.ReferenceCanvas)
        return platform::MeasureText(enlarged, text);
    // Measuring several pieces of text in one font selects the enlarged font just once.
    if (!(canvas.ReferenceCanvas->Font() == enlarged))
        canvas.ReferenceCanvas->SelectFont(enlarged);
    return canvas.ReferenceCanvas->TextExtent(text);
}

} // namespace

// Holds the values of whichever page drawing ran last; a page file that fails to load leaves them
// unchanged.
TpageSheetState PageSheet;

TmyCanvas::TmyCanvas(platform::EnhancedMetafile& metafile, const platform::DeviceCapabilities& reference)
    : platform::MetafileCanvas(metafile, reference) {}

// ---- Temf

Temf::Temf() : m_metafile(std::make_unique<platform::EnhancedMetafile>()) {}

// The canvas must be closed here: members are destroyed in reverse order of declaration, so the
// metafile would otherwise go before the canvas that records into it.
Temf::~Temf() {
    CloseCanvas();
}

// The pixel width is read back after the metafile has its new size: 210 mm is passed on as 21000.
// It replaces any pixel width set earlier.
void Temf::SetWidthMm(double millimetres) {
    m_widthMm = millimetres;
    m_metafile->SetHundredthMmWidth(Round(millimetres * 100));
    m_widthPixels = m_metafile->PixelWidth();
}

void Temf::SetHeightMm(double millimetres) {
    m_heightMm = millimetres;
    m_metafile->SetHundredthMmHeight(Round(millimetres * 100));
    m_heightPixels = m_metafile->PixelHeight();
}

// The millimetre width stays as it is, and clearing goes back to that one.
void Temf::SetWidthPixels(int pixels) {
    m_widthPixels = pixels;
    m_metafile->SetPixelWidth(pixels);
}

void Temf::SetHeightPixels(int pixels) {
    m_heightPixels = pixels;
    m_metafile->SetPixelHeight(pixels);
}

int Temf::WidthPixels() const {
    return m_widthPixels != 0 ? m_widthPixels : m_metafile->PixelWidth();
}

int Temf::HeightPixels() const {
    return m_heightPixels != 0 ? m_heightPixels : m_metafile->PixelHeight();
}

TmyCanvas& Temf::Canvas() {
    if (m_canvas)
        return *m_canvas;
    m_referenceDevice = platform::ScreenCapabilities();
    // The resolution comes from the screen's physical width, not its logical DPI: 1920 pixels over
    // 508 mm are 96 per inch, an extent of 960.
    const double pixelsPerInch =
        static_cast<double>(m_referenceDevice.pixelWidth) / m_referenceDevice.mmWidth * 25.4;
    const int viewportExtent = Round(pixelsPerInch * 10);
    m_canvas = std::make_unique<TmyCanvas>(*m_metafile, m_referenceDevice);
    m_canvas->TextWidthScale = 1.0;
    MapInTenthsOfMillimetre(*m_canvas, viewportExtent, YAxisUp, m_heightMm);
    m_referenceCanvas = std::make_unique<platform::MeasuringCanvas>(m_referenceDevice.logicalDpiY,
                                                                    m_referenceDevice.bitsPerPixel);
    // The same mapping on both canvases makes a measured width valid as a distance on the
    // recording canvas.
    MapInTenthsOfMillimetre(*m_referenceCanvas, viewportExtent, YAxisUp, m_heightMm);
    m_canvas->ReferenceCanvas = m_referenceCanvas.get();
    return *m_canvas;
}

// Does nothing when no recording is open, so it may be called at any time. References obtained
// from Canvas() are dead afterwards.
void Temf::CloseCanvas() {
    if (!m_canvas)
        return;
    m_canvas->Close();
    // The recording canvas goes first because it holds a plain pointer to the reference canvas.
    m_canvas.reset();
    m_referenceCanvas.reset();
}

void Temf::Clear() {
    CloseCanvas();
    m_metafile->Clear();
    // The millimetre members outlast the emptied metafile, and its size and the stored pixel sizes
    // are rebuilt from them.
    m_metafile->SetHundredthMmHeight(Round(m_heightMm * 100));
    m_metafile->SetHundredthMmWidth(Round(m_widthMm * 100));
    m_heightPixels = m_metafile->PixelHeight();
    m_widthPixels = m_metafile->PixelWidth();
}

bool Temf::LoadFromFile(const std::string& path) {
    CloseCanvas();
    // After a failed load the stored page and pixel sizes keep their old values.
    if (!m_metafile->LoadFromFile(path, m_fileError))
        return false;
    m_heightPixels = m_metafile->PixelHeight();
    m_widthPixels = m_metafile->PixelWidth();
    m_widthMm = m_metafile->HundredthMmWidth() / 100.0;
    m_heightMm = m_metafile->HundredthMmHeight() / 100.0;
    return true;
}

bool Temf::SaveToFile(const std::string& path) {
    // Closing first brings the drawing so far into the saved file; the next call of Canvas()
    // starts a new recording.
    CloseCanvas();
    return m_metafile->SaveToFile(path, m_fileError);
}

bool Temf::CopyToClipboard() {
    // The copy's height follows the proportions, so a page without width has none to copy.
    if (m_widthMm <= 0)
        return false;
    Temf copy;
    copy.SetWidthMm(kClipboardWidthMm);
    // A page of 90 by 60 mm becomes 180 by 120 mm, played into 1800 by 1200 logical units.
    copy.SetHeightMm(kClipboardWidthMm * (m_heightMm / m_widthMm));
    Play(copy.Canvas(), platform::CanvasRect{0, 0, Round(copy.WidthMm() * 10), Round(copy.HeightMm() * 10)});
    // The copy's metafile has its content only once its canvas is closed, so this comes before the
    // clipboard call.
    copy.CloseCanvas();
    return platform::CopyMetafileToClipboard(copy.Metafile());
}

void Temf::Play(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle) {
    PlayMetafileClipped(canvas, *m_metafile, rectangle, true);
}

void Temf::PlayFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                      platform::CanvasRect& used) {
    // Written this way round, the test also stops a height that is not a number.
    if (!(m_heightMm > 0))
        return;
    used = FittedRectangle(rectangle, m_widthMm / m_heightMm);
    Play(canvas, used);
}

// ---- helpers on a recording canvas

void EmfSetTextAlign(TmyCanvas& canvas, unsigned flags) {
    // EmfTextOutSpaced reads the alignment from the reference canvas when there is one, so an
    // alignment set on the recording canvas alone has no effect there.
    if (canvas.ReferenceCanvas)
        canvas.ReferenceCanvas->SetTextAlign(flags);
    canvas.SetTextAlign(flags);
}

void EmfTextExtent(TmyCanvas& canvas, const std::string& text, platform::CanvasSize& size) {
    const platform::CanvasSize measured = EnlargedExtent(canvas, text);
    size.width = Round(measured.width / 10.0);
    size.height = Round(measured.height / 10.0);
}

int EmfTextWidth(TmyCanvas& canvas, const std::string& text) {
    platform::CanvasSize size;
    EmfTextExtent(canvas, text, size);
    return size.width;
}

void EmfTextOutSpaced(TmyCanvas& canvas, int x, int y, const std::string& text) {
    const int width = Round(EmfTextWidth(canvas, text) * canvas.TextWidthScale);
    const unsigned alignment =
        canvas.ReferenceCanvas ? canvas.ReferenceCanvas->TextAlign() : canvas.TextAlign();
    // The whole text is shifted here by its scaled width: a centred text 101 units wide starts 50
    // units left of x.
    if ((alignment & platform::kHorizontalAlignMask) == platform::AlignCentre)
        x -= width / 2;
    else if ((alignment & platform::kHorizontalAlignMask) == platform::AlignRight)
        x -= width;
    // The horizontal part is already in x; left in place, it would shift each character again by
    // its own width.
    canvas.SetTextAlign(alignment & platform::kVerticalAlignMask);
    const std::vector<std::string> characters = Characters(text);
    std::string before;
    for (size_t i = 0; i < characters.size(); ++i) {
        int position = x;
        // Each place is measured from the start over all the text before it, so rounding errors do
        // not add up. An enlarged width of 1234 at scale 1 puts the character at x + 123.
        if (i > 0)
            position = x + Round(EnlargedExtent(canvas, before).width * canvas.TextWidthScale / 10);
        canvas.TextOut(position, y, characters[i]);
        before += characters[i];
    }
    // Gives the recording canvas back the alignment in force before the call.
    EmfSetTextAlign(canvas, alignment);
}

int MmToEmfX(const TmyCanvas&, double millimetres) {
    return Round(millimetres * 10);
}

int MmToEmfY(const TmyCanvas&, double millimetres) {
    // No sign change for an upward y axis: the canvas mapping takes care of the direction.
    return Round(millimetres * 10);
}

void EmfRectangle(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2) {
    // The polygon's corners are exactly the given points, whereas GDI's own rectangle stops short
    // of its right and bottom edges.
    const platform::CanvasPoint outline[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    canvas.Polygon(outline, 5);
}

// ---- helpers on files and canvases

double ScreenPixelAspect() {
    // The first answer is kept for the whole run, so a later change of screen does not alter it.
    if (SharedScreenAspect == 0) {
        const platform::DeviceCapabilities screen = platform::ScreenCapabilities();
        SharedScreenAspect = (static_cast<double>(screen.mmWidth) / screen.pixelWidth) /
                             (static_cast<double>(screen.mmHeight) / screen.pixelHeight);
    }
    return SharedScreenAspect;
}

bool CopyEmfFileToClipboard(const std::string& path) {
    Temf metafile;
    return metafile.LoadFromFile(path) && metafile.CopyToClipboard();
}

bool SaveBlankEmf(const std::string& path, double widthMm, double heightMm) {
    Temf metafile;
    metafile.SetWidthMm(widthMm);
    metafile.SetHeightMm(heightMm);
    // Asking for the canvas is what starts the recording, so both sizes are set before it; saving
    // then closes it.
    metafile.Canvas().SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    return metafile.SaveToFile(path);
}

bool EmfFileExtentMetres(const std::string& path, double& left, double& bottom, double& right, double& top) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    left = 0;
    bottom = 0;
    // Hundredths of a millimetre to metres: 21000 gives 0.21.
    right = metafile.Metafile().HundredthMmWidth() / 100000.0;
    top = metafile.Metafile().HundredthMmHeight() / 100000.0;
    return true;
}

bool EmfFileSizeMm(const std::string& path, double& width, double& height) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    width = metafile.Metafile().HundredthMmWidth() / 100.0;
    height = metafile.Metafile().HundredthMmHeight() / 100.0;
    return true;
}

bool EmfFileSizePixels(const std::string& path, int& width, int& height) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    width = metafile.Metafile().PixelWidth();
    height = metafile.Metafile().PixelHeight();
    return true;
}

bool DrawEmfFile(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                 const std::string& path) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    PlayMetafileClipped(canvas, metafile.Metafile(), rectangle, true);
    return true;
}

bool DrawEmfFileFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                       const std::string& path, bool shadow) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    DrawEmfFitted(canvas, rectangle, metafile.Metafile(), shadow);
    return true;
}

void DrawEmfFitted(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle,
                   const platform::EnhancedMetafile& metafile, bool shadow) {
    platform::CanvasRect r = rectangle;
    if (shadow) {
        // The shadow's room is taken off before fitting, so sheet and shadow together stay inside
        // the given rectangle.
        r.right -= kPreviewShadow;
        r.bottom -= kPreviewShadow;
    }
    if (metafile.HundredthMmHeight() == 0)
        return; // no proportions to fit
    // The cast avoids whole-number division, which would turn 21000 / 29700 into 0 instead of
    // 0.707.
    r = FittedRectangle(r, static_cast<double>(metafile.HundredthMmWidth()) / metafile.HundredthMmHeight());
    // Painted from back to front: the white sheet covers most of the shadow, and the picture comes
    // last.
    if (shadow)
        FillWith(canvas, Moved(r, kPreviewShadow), kShadowGrey);
    FillWith(canvas, r, platform::RgbColour(255, 255, 255));
    PlayMetafileClipped(canvas, metafile, r, true);
}

void DrawPageSheet(platform::DeviceContext& canvas, int flipHeight, double pageWidthMm, double pageHeightMm,
                   double originX, double originY, double metresPerPixel) {
    PageSheet.pageWidthMetres = pageWidthMm / 1000;
    PageSheet.pageHeightMetres = pageHeightMm / 1000;
    platform::CanvasRect r = PageRectangle(PageSheet.pageWidthMetres, PageSheet.pageHeightMetres, originX,
                                           originY, metresPerPixel);
    PageSheet.lastPageRect = r;
    if (flipHeight != 0) {
        // With a flip height of 400, top 50 becomes 350 and bottom 350 becomes 50, so top is then
        // the larger of the two.
        r.top = flipHeight - r.top;
        r.bottom = flipHeight - r.bottom;
    }
    // At 0.0005 m per pixel this is 2 pixels per millimetre, and the shadow is offset by 20
    // pixels, 10 mm of paper at any zoom.
    PageSheet.pixelsPerMm = 1 / (metresPerPixel * 1000);
    const int shadow = Round(10 * PageSheet.pixelsPerMm);
    FillWith(canvas, Moved(r, shadow), kShadowGrey);
    FillWith(canvas, r, platform::RgbColour(255, 255, 255));
    OutlineSheet(canvas, r);
}

bool DrawPageEmf(platform::DeviceContext& canvas, const std::string& path, double originX, double originY,
                 double metresPerPixel, bool sheet) {
    Temf metafile;
    if (!metafile.LoadFromFile(path))
        return false;
    // The page size comes from the file itself, and the shared state is set even when no sheet is
    // asked for.
    PageSheet.pageWidthMetres = metafile.Metafile().HundredthMmWidth() / 100000.0;
    PageSheet.pageHeightMetres = metafile.Metafile().HundredthMmHeight() / 100000.0;
    const platform::CanvasRect r = PageRectangle(PageSheet.pageWidthMetres, PageSheet.pageHeightMetres,
                                                 originX, originY, metresPerPixel);
    PageSheet.lastPageRect = r;
    PageSheet.pixelsPerMm = 1 / (metresPerPixel * 1000);
    if (sheet) {
        FillWith(canvas, Moved(r, Round(10 * PageSheet.pixelsPerMm)), kShadowGrey);
        FillWith(canvas, r, platform::RgbColour(255, 255, 255));
    }
    PlayMetafileClipped(canvas, metafile.Metafile(), r, true);
    // Drawn after the picture, which could otherwise cover the outline at the page's edge.
    if (sheet)
        OutlineSheet(canvas, r);
    return true;
}
