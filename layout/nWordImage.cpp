// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nWordImage.h"

#include "platform/DocumentRenderer.h"
#include "platform/Screen.h"

#include <cmath>

namespace {

int MulDivRounded(long long a, long long b, long long c) {
    return static_cast<int>(
        std::llround(static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c)));
}

// Leaves no recording and no page size, so a failed render shows nothing of an earlier one.
void ClearPage(platform::EnhancedMetafile& metafile) {
    metafile.Clear();
    metafile.SetHundredthMmWidth(0);
    metafile.SetHundredthMmHeight(0);
}

} // namespace

TdocMeta::TdocMeta() = default;

// Width, Height and Scale are read only when a new recording starts. Changing them while a canvas
// is in use has no effect until EndCanvas has been called and this method is called again.
platform::MetafileCanvas& TdocMeta::Canvas() {
    if (m_canvas)
        return *m_canvas;
    m_metafile.Clear();
    const platform::DeviceCapabilities reference = platform::ScreenCapabilities();
    // Millimetres become whole hundredths: 210 mm gives 21000.
    const int hundredthMmWidth = static_cast<int>(std::lround(Width * 100));
    const int hundredthMmHeight = static_cast<int>(std::lround(Height * 100));
    // An inch is 2540 hundredths of a millimetre, so 21000 hundredths at 96 dots per inch come to
    // 794 pixels.
    m_metafile.SetPixelWidth(MulDivRounded(hundredthMmWidth, reference.logicalDpiY, 2540));
    m_metafile.SetPixelHeight(MulDivRounded(hundredthMmHeight, reference.logicalDpiY, 2540));
    m_metafile.SetHundredthMmWidth(hundredthMmWidth);
    m_metafile.SetHundredthMmHeight(hundredthMmHeight);
    m_canvas = std::make_unique<platform::MetafileCanvas>(m_metafile, reference);
    // The window extent is the number of logical units that 1000 screen pixels cover. With Scale
    // 10 and a screen 508 mm and 1920 pixels wide, 10000 * 508 / 1920 gives 2646 units, which is
    // 264.6 mm. The thousandfold keeps the fraction that whole-number extents would otherwise
    // lose.
    const int unitsPerThousandMm = static_cast<int>(std::lround(Scale * 1000));
    const int x = MulDivRounded(unitsPerThousandMm, reference.mmWidth, reference.pixelWidth);
    const int y = MulDivRounded(unitsPerThousandMm, reference.mmHeight, reference.pixelHeight);
    // The two axes need a mapping that lets them scale separately, because x and y come from the
    // screen's width and height independently.
    m_canvas->SetMapMode(platform::MapMode::Anisotropic);
    m_canvas->SetWindowExtent(x, y);
    m_canvas->SetWindowOrigin(0, 0);
    m_canvas->SetViewportExtent(1000, 1000);
    m_canvas->SetViewportOrigin(0, 0);
    return *m_canvas;
}

void TdocMeta::EndCanvas() {
    // Ending without an open recording does nothing, so Render may call this before its first
    // page.
    if (!m_canvas)
        return;
    m_canvas->Close();
    m_canvas.reset();
}

bool TwordImage::Render(const std::string& file, std::string& message) {
    // A recording left open is ended and the page cleared before anything can fail, so the early
    // return below leaves an empty metafile.
    m_meta.EndCanvas();
    ClearPage(m_meta.Metafile());
    m_meta.MappingKind = 1;
    m_file = file;
    platform::DocumentRenderer& renderer = platform::CurrentDocumentRenderer();
    double widthMm = 0;
    double heightMm = 0;
    if (!renderer.NaturalSize(file, widthMm, heightMm, message))
        return false;
    // The page's scale and size must be set before Canvas is called in the Paint line, since
    // Canvas fixes them when it opens the recording.
    m_meta.Scale = 10;
    m_meta.Width = widthMm;
    m_meta.Height = heightMm;
    const bool painted = renderer.Paint(file, m_meta.Canvas(), message);
    // The recording is closed after a failed paint too, and before the page is cleared, so no
    // canvas is still attached to the metafile at that point.
    m_meta.EndCanvas();
    if (!painted)
        ClearPage(m_meta.Metafile());
    return painted;
}

bool DocumentToEmf(const std::string& documentFile, const std::string& metafileFile, double& ratio,
                   std::string& message) {
    auto image = std::make_unique<TwordImage>();
    if (!image->Render(documentFile, message))
        return false;
    const platform::EnhancedMetafile& metafile = image->Metafile();
    // A zero height would make the division below meaningless, so it is reported as a failure and
    // no file is written.
    if (metafile.HundredthMmHeight() <= 0) {
        message = documentFile + ": the document has no height";
        return false;
    }
    // The cast avoids whole-number division: 21000 by 29700 gives 0.707 and not 0. The ratio is
    // set before saving, so it is filled in even when the save fails.
    ratio = static_cast<double>(metafile.HundredthMmWidth()) / metafile.HundredthMmHeight();
    return metafile.SaveToFile(metafileFile, message);
}
