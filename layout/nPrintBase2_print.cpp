// SPDX-License-Identifier: GPL-3.0-or-later
// Page printing: whole pages, tiles with their cut lines, copies and the composition bitmap.
#include "layout/nPrintBase2.h"

#include "platform/MetafilePlayer.h"

#include <cmath>

namespace {

// Turns page metafiles or the composition bitmap into print documents. Whole-page calls work out a
// size in device pixels and hand it to `PrintImage`; sheets of a tiling go through `PrintTileOf`,
// which also draws the cut lines. Both begin a document, draw the image once into a rectangle and
// end the document, so a copy or a sheet is a print job of its own. `SheetsNeeded` and `TileRect`
// print nothing: they describe the same tiling in millimetres, and must stay in step with the
// shifts of `PrintTileOf`.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

const platform::PenSpec kCutLinePen{platform::PenStyle::Dot, 1, platform::RgbColour(128, 128, 128)};

} // namespace

// The stretch factors follow the sheet as it stands in portrait, so landscape swaps them: with
// `StretchWidth` 1.01 and `StretchHeight` 0.99 a landscape image has its width multiplied by 0.99.
double Tprint::WidthFactor() const {
    return Landscape ? StretchHeight : StretchWidth;
}

double Tprint::LengthFactor() const {
    return Landscape ? StretchWidth : StretchHeight;
}

// The image drawn into the device rectangle of one document; the rectangle's corner is given
// from the corner of the sheet.
bool Tprint::PrintImage(const platform::EnhancedMetafile* metafile, const QImage* bitmap, int x, int y,
                        int width, int height) {
    if (!PrintersAvailable)
        return false;
    std::unique_ptr<platform::PrintDocument> document =
        platform::ActivePrintService().Begin(NameAtIndex(), CurrentSettings(), kPrintJobTitle);
    if (!document)
        return false;
    // Device coordinates start at the printable area, not at the sheet's corner, hence the
    // subtraction. With x = 0 and an offset of 50 pixels the image starts at -50, and that strip
    // falls outside the printable area.
    const platform::CanvasRect rectangle{x - PhysicalOffsetX, y - PhysicalOffsetY,
                                         x - PhysicalOffsetX + width, y - PhysicalOffsetY + height};
    // The metafile wins when given; without one the bitmap is dereferenced, so a caller must pass
    // one of the two.
    if (metafile != nullptr)
        platform::PlayMetafile(document->Canvas(), *metafile, rectangle);
    else
        document->Canvas().StretchImage(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom,
                                        *bitmap);
    return document->End();
}

bool Tprint::PrintMetafileAt(const platform::EnhancedMetafile& metafile, double sizeFactor, double xMm,
                             double yMm) {
    // Hundredths of a millimetre become millimetres, then pixels: 21000 is 210 mm, which at 300
    // dpi and factors of 1 gives 2480 pixels.
    const int width = Round(metafile.HundredthMmWidth() / 100.0 * PixelsPerMM * WidthFactor() * sizeFactor);
    const int height =
        Round(metafile.HundredthMmHeight() / 100.0 * PixelsPerMM * LengthFactor() * sizeFactor);
    return PrintImage(&metafile, nullptr, Round(xMm * PixelsPerMM), Round(yMm * PixelsPerMM), width, height);
}

bool Tprint::PrintMetafile(const platform::EnhancedMetafile& metafile) {
    return PrintMetafileAt(metafile, 1, 0, 0);
}

bool Tprint::PrintMetafileFile(const std::string& file, int copies) {
    if (!PrintersAvailable || copies <= 0)
        return false;
    platform::EnhancedMetafile metafile;
    std::string message;
    if (!metafile.LoadFromFile(file, message))
        return false;
    bool printed = true;
    // The print call stands left of `&&`, so a failed copy does not keep the later ones from being
    // tried; one failure still makes the answer false.
    for (int copy = 0; copy < copies; ++copy)
        printed = PrintMetafileAt(metafile, 1, 0, 0) && printed;
    return printed;
}

bool Tprint::PrintMetafileFiles(const std::vector<std::string>& files, int copies) {
    // An empty list answers false, as nothing was printed.
    bool printed = !files.empty();
    for (const std::string& file : files)
        printed = PrintMetafileFile(file, copies) && printed;
    return printed;
}

bool Tprint::PrintCompositionBitmap() {
    if (!CompositionBitmap || CompositionBitmap->isNull())
        return false;
    // The bitmap's pixels are divided by the resolution it was drawn at: 2100 pixels at 10 per
    // millimetre are 210 mm, or 2480 device pixels at 300 dpi.
    const double resolution = CompositionPixelsPerMM();
    return PrintImage(nullptr, CompositionBitmap.get(), 0, 0,
                      Round(PixelsPerMM * CompositionBitmap->width() / resolution),
                      Round(PixelsPerMM * CompositionBitmap->height() / resolution));
}

void Tprint::SheetsNeeded(const platform::EnhancedMetafile& metafile, double sizeFactor, int& columns,
                          int& rows) const {
    // The margins on both sides are taken off first, so blank borders do not call for another
    // sheet.
    const double contentWidth = metafile.HundredthMmWidth() / 100.0 - 2 * LeftMargin;
    // The full page width decides whether one sheet is enough. Several sheets are counted again by
    // the narrower printable width, the step between tiles: 415 mm of content on a 210 mm page
    // with 206 mm printable gives 2 at first, then 3.
    columns = static_cast<int>(std::trunc(sizeFactor * contentWidth / PageWidth)) + 1;
    if (columns > 1)
        columns = static_cast<int>(std::trunc(sizeFactor * contentWidth / PrintableWidth)) + 1;
    const double contentHeight = metafile.HundredthMmHeight() / 100.0 - 2 * TopMargin;
    rows = static_cast<int>(std::trunc(sizeFactor * contentHeight / PageHeight)) + 1;
    if (rows > 1)
        rows = static_cast<int>(std::trunc(sizeFactor * contentHeight / PrintableHeight)) + 1;
}

// Gives the part of the unscaled image that a sheet shows, in millimetres, which is why the
// printable size is divided by the factor. At factor 2, with 206 mm printable and `InnerLeft` 2,
// column 0 covers 0 to 105 and column 1 covers 105 to 208.
void Tprint::TileRect(int column, int row, double sizeFactor, double& left, double& top, double& right,
                      double& bottom) const {
    left = column == 0 ? 0 : column * PrintableWidth / sizeFactor + InnerLeft;
    top = row == 0 ? 0 : row * PrintableHeight / sizeFactor + InnerTop;
    right = (column + 1) * PrintableWidth / sizeFactor + InnerLeft;
    bottom = (row + 1) * PrintableHeight / sizeFactor + InnerTop;
}

bool Tprint::PrintTile(const platform::EnhancedMetafile& metafile, int row, int column, double sizeFactor) {
    return PrintTileOf(&metafile, nullptr, metafile.HundredthMmWidth() / 100.0,
                       metafile.HundredthMmHeight() / 100.0, row, column, sizeFactor);
}

bool Tprint::PrintTile(const QImage& compositionBitmap, int row, int column, double sizeFactor) {
    if (compositionBitmap.isNull())
        return false;
    // Tiles take the bitmap's size in millimetres as whole-page printing does, from the
    // resolution it was drawn at.
    const double resolution = CompositionPixelsPerMM();
    return PrintTileOf(nullptr, &compositionBitmap, compositionBitmap.width() / resolution,
                       compositionBitmap.height() / resolution, row, column, sizeFactor);
}

bool Tprint::PrintTileOf(const platform::EnhancedMetafile* metafile, const QImage* bitmap,
                         double imageWidthMm, double imageHeightMm, int row, int column, double sizeFactor) {
    if (!PrintersAvailable)
        return false;
    const double offsetX = MarginOf("offset x");
    const double offsetY = MarginOf("offset y");
    // The whole image is drawn for each sheet, moved left and up until the wanted tile lies on the
    // paper. The shift is measured on paper, so the size factor does not enter: column 1 with 206
    // mm printable and no offset starts at -206 mm.
    const double x0 = offsetX - column * PrintableWidth;
    const double y0 = offsetY - row * PrintableHeight;
    std::unique_ptr<platform::PrintDocument> document =
        platform::ActivePrintService().Begin(NameAtIndex(), CurrentSettings(), kPrintJobTitle);
    if (!document)
        return false;
    platform::DeviceContext& canvas = document->Canvas();
    const int width = Round(sizeFactor * (imageWidthMm * PixelsPerMM) * WidthFactor());
    const int height = Round(sizeFactor * (imageHeightMm * PixelsPerMM) * LengthFactor());
    const int left = Round(x0 * PixelsPerMM) - PhysicalOffsetX;
    const int top = Round(y0 * PixelsPerMM) - PhysicalOffsetY;
    const platform::CanvasRect rectangle{left, top, left + width, top + height};
    if (metafile != nullptr)
        platform::PlayMetafile(canvas, *metafile, rectangle);
    else
        canvas.StretchImage(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom, *bitmap);

    // `SelectPen` hands back the pen that was in use, which is selected again before the document
    // ends.
    const platform::PenSpec solid = canvas.SelectPen(kCutLinePen);
    // The lines run from edge to edge of the physical sheet, and shift by the same "offset x" and
    // "offset y" as the image, so they stay in place against it.
    auto vertical = [&](double mm) {
        const int x = Round((mm + offsetX) * PixelsPerMM) - PhysicalOffsetX;
        canvas.MoveTo(x, -PhysicalOffsetY);
        canvas.LineTo(x, PhysicalHeight - PhysicalOffsetY);
    };
    auto horizontal = [&](double mm) {
        const int y = Round((mm + offsetY) * PixelsPerMM) - PhysicalOffsetY;
        canvas.MoveTo(-PhysicalOffsetX, y);
        canvas.LineTo(PhysicalWidth - PhysicalOffsetX, y);
    };
    // The first column and row have no neighbour before them and so get no line on that side.
    if (column > 0)
        vertical(InnerLeft);
    if (row > 0)
        horizontal(InnerTop);
    // A far line is drawn only while more image follows, with a tolerance of both inner strips and
    // 1 mm. For a 420 mm image at factor 1, 206 mm printable and `InnerLeft` 2, columns 0 (211)
    // and 1 (417) get the line and column 2 (623) does not.
    if (!((column + 1) * PrintableWidth / sizeFactor + 2 * InnerLeft + 1 >= imageWidthMm))
        vertical(InnerLeft + PrintableWidth);
    if (!((row + 1) * PrintableHeight / sizeFactor + 2 * InnerTop + 1 >= imageHeightMm))
        horizontal(InnerTop + PrintableHeight);
    canvas.SelectPen(solid);
    return document->End();
}
