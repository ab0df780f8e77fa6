// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nSymb.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/MetafilePlayer.h"
#include "styles/Ttrans.h"
#include "styles/nEmfRotate.h"
#include "styles/nEmfTag.h"
#include "styles/nSymbGen.h"
#include "styles/nSymbSet.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

using platform::CanvasRect;

// Draws a style's point symbol on a canvas. `DrawStyleSymbol` sorts out tiny sizes and draft mode,
// lets `StyleSymbolMetafile` choose the picture and work out its box, and then draws it through
// `DrawDithered` or directly through `DrawSymbolMetafile`. The dithered way ends in
// `DrawSymbolMetafile` too, only on a scratch image, and that function hands over to
// `PlaySymbolMetafile` where devices cannot turn their coordinates. Hot spot, mirroring and
// built-in code travel between these steps in `SymbolState` and not as arguments, so
// `StyleSymbolMetafile` must have run for the same symbol before its picture is drawn.
constexpr double kBoxPerSymbolSize = 1.4;
// Symbols smaller than this (millimetres on paper) are not drawn. Sizes are stored as 6-byte
// reals, whose 0.21 may read back a hair below it; the margin keeps 0.21 itself drawn.
constexpr long double kSmallestSymbolMm = 0.21L - 1e-9L;
constexpr int kDraftCircleRadius = 4;
// Recordings in tenths of a millimetre are drawn at this scale and are never dithered.
constexpr double kRecordingPixelsPerMm = 10.0;
// Pixel positions beyond this are not drawn: no canvas shows them and they would not fit the
// whole-number coordinates of the drawing calls.
constexpr double kFarthestPixel = 1.0e9;
// The scratch image of dithered drawing is at most this many pixels across either way.
constexpr int kLargestScratchSide = 8192;

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
// value must fit an int, which the limit `kFarthestPixel` ensures for symbol positions.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// With 2 metres per pixel, x 110 and origin x 10 the pixel is 50. On false the outputs may be
// untouched or hold unusable values, so callers must test the result first.
bool PixelPosition(double metresPerPixel, double y, double x, double originY, double originX, double& pixelX,
                   double& pixelY) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(metresPerPixel > 0) || !std::isfinite(metresPerPixel))
        return false;
    pixelX = (x - originX) / metresPerPixel;
    pixelY = (y - originY) / metresPerPixel;
    return std::isfinite(pixelX) && std::isfinite(pixelY) && std::fabs(pixelX) < kFarthestPixel &&
           std::fabs(pixelY) < kFarthestPixel;
}

// The symbol file registered for the set code, when it is there.
std::string RegisteredSetFile(int32_t setCode) {
    std::string path;
    IniText(PathOfConfigFile(), "symbol sets", std::to_string(setCode), path);
    // Both an empty value and "none" mean that no file is registered. The empty result makes
    // `StyleSymbolMetafile` fall back to the built-in symbol.
    if (path.empty() || path == "none")
        return {};
    path = ExpandFolderMacro(path);
    return FileIsThere(path) ? path : std::string();
}

// The scratch image of dithered drawing, kept between symbols.
QImage& ScratchImage() {
    static QImage scratch;
    return scratch;
}

// Draws the symbol at twice its size into the scratch image over a copy of what lies under the
// box, and stretches that back into the box smoothed. False, with nothing drawn, where the
// canvas cannot be read back or the box is empty or too large.
bool DrawDithered(platform::DeviceContext& canvas, const CanvasRect& box,
                  const platform::EnhancedMetafile& metafile, bool passOn, double angle) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Reading back and stretching work in device pixels, so the two opposite corners of the box
    // are converted first.
    canvas.LogicalToDevice(box.left, box.top, x1, y1);
    canvas.LogicalToDevice(box.right, box.bottom, x2, y2);
    // The box may be flipped, hence minimum and maximum; rounding outwards takes in pixels that
    // are only partly covered. Corners at 10.3 and 20.6 give 10 to 21, a width of 11 and a scratch
    // image 22 wide.
    const CanvasRect area{
        static_cast<int>(std::floor(std::min(x1, x2))), static_cast<int>(std::floor(std::min(y1, y2))),
        static_cast<int>(std::ceil(std::max(x1, x2))), static_cast<int>(std::ceil(std::max(y1, y2)))};
    // Half the limit, because the scratch image has twice the size: an area 4096 wide passes, one
    // 4097 wide does not.
    if (area.Width() <= 0 || area.Height() <= 0 || area.Width() > kLargestScratchSide / 2 ||
        area.Height() > kLargestScratchSide / 2)
        return false;
    QImage& scratch = ScratchImage();
    if (scratch.width() != 2 * area.Width() || scratch.height() != 2 * area.Height())
        scratch = QImage(2 * area.Width(), 2 * area.Height(), QImage::Format_ARGB32_Premultiplied);
    // The background has to be in the scratch image before the symbol is drawn over it. A failure
    // here leaves the canvas untouched, so the caller can still draw directly.
    if (!canvas.CopyDeviceArea(area, scratch))
        return false;
    // A canvas whose logical axes are mirrored on the device turns the other way round there.
    double originX = 0, originY = 0, unitX = 0, unitY = 0, upX = 0, upY = 0;
    canvas.LogicalToDevice(0, 0, originX, originY);
    canvas.LogicalToDevice(1, 0, unitX, unitY);
    canvas.LogicalToDevice(0, 1, upX, upY);
    // Negative when exactly one axis is mirrored. With the x unit going to (1, 0) and the y unit
    // to (0, -1) it is 1 * -1 - 0 * 0 = -1, and the angle is negated.
    const double determinant = (unitX - originX) * (upY - originY) - (unitY - originY) * (upX - originX);
    {
        // The inner block ends the life of the scratch canvas before `StretchImage` reads the
        // image.
        platform::PainterCanvas scratchCanvas(&scratch);
        // The corners keep their own order here, without minimum and maximum, so a flipped box
        // stays flipped in the scratch image. An x1 of 10.3 in an area starting at 10 becomes 2 *
        // 0.3 = 0.6, rounded to 1.
        const CanvasRect scratchBox{Rounded(2 * (x1 - area.left)), Rounded(2 * (y1 - area.top)),
                                    Rounded(2 * (x2 - area.left)), Rounded(2 * (y2 - area.top))};
        DrawSymbolMetafile(scratchCanvas, scratchBox, metafile, passOn, determinant < 0 ? -angle : angle);
    }
    // Back in device pixels, whatever mapping the canvas has.
    canvas.SaveState();
    canvas.SetWorldTransform(platform::WorldTransform{});
    canvas.SetMapMode(platform::MapMode::Text);
    canvas.SetWindowOrigin(0, 0);
    canvas.SetViewportOrigin(0, 0);
    canvas.StretchImage(area.left, area.top, area.right, area.bottom, scratch);
    canvas.RestoreState(-1);
    return true;
}

} // namespace

// A size of 3 at 4 pixels per millimetre gives 3 * 4 * 1.4 = 16.8. A size of -10 with the metre as
// linear unit and 2 metres per pixel gives 10 / 2 * 1.4 = 7. The scale is not checked here;
// `StyleSymbolMetafile` has already refused an unusable one through `PixelPosition`.
double SymbolHalfSize(const TStyleRec& style, double pixelsPerMm, double metresPerPixel) {
    const double size = static_cast<double>(style.SymbolSize());
    if (size >= 0)
        return size * pixelsPerMm * kBoxPerSymbolSize;
    return LinearUnitToMetres(std::fabs(size)) / metresPerPixel * kBoxPerSymbolSize;
}

std::unique_ptr<platform::EnhancedMetafile>
StyleSymbolMetafile(const TStyleRec& style, platform::CanvasRect& box, bool yUp, double pixelsPerMm,
                    double metresPerPixel, double y, double x, double originY, double originX) {
    // Cleared before anything is loaded, so that nothing of the symbol drawn before shows through.
    // The aspect is not reset; it is read only after a set symbol has been loaded.
    SymbolState.hotX = 50;
    SymbolState.hotY = 50;
    SymbolState.builtInCode = -1;
    SymbolState.mirrored = false;
    double pixelX = 0, pixelY = 0;
    if (!PixelPosition(metresPerPixel, y, x, originY, originX, pixelX, pixelY))
        return nullptr;

    std::unique_ptr<platform::EnhancedMetafile> metafile;
    double halfWidth = 0;
    double halfHeight = 0;
    if (style.UsesSetSymbol()) {
        const std::string path = RegisteredSetFile(style.SymbolSetCodeOf());
        if (!path.empty())
            metafile = LoadSetSymbol(path, static_cast<int32_t>(style.SetSymbolCodeOf()));
        if (metafile) {
            if (SymbolState.mirrored)
                yUp = !yUp;
            const double half = SymbolHalfSize(style, pixelsPerMm, metresPerPixel);
            const double aspect = SymbolState.aspect;
            // The longer side gets the full size. With a half size of 14, aspect 2 gives 14 by 7
            // (half width by half height) and aspect 0.5 gives 7 by 14.
            if (aspect >= 1) {
                halfWidth = half;
                halfHeight = half / aspect;
            } else {
                halfHeight = half;
                halfWidth = half * aspect;
            }
        }
    }
    // Reached for styles without a set symbol and also when the set file or the symbol in it could
    // not be loaded.
    if (!metafile) {
        const uint8_t code = style.SymbolCode();
        if (code == kSymbolNone)
            return nullptr;
        metafile = BuiltInSymbolMetafile(code, style.SymbolColour(), PreferenceSwitches.solidWhiteSymbols,
                                         SymbolState.hotX, SymbolState.hotY);
        SymbolState.builtInCode = code;
        SymbolState.builtInColour = style.SymbolColour();
        // Built-in figures are generated upside down.
        SymbolState.mirrored = true;
        halfWidth = halfHeight = SymbolHalfSize(style, pixelsPerMm, metresPerPixel);
    }
    // Tested before rounding, because converting a double outside the range of int is undefined.
    // The box is written only after this, so it keeps its old content whenever nothing is
    // returned.
    if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight) ||
        std::fabs(pixelX) + std::fabs(halfWidth) >= kFarthestPixel ||
        std::fabs(pixelY) + 2 * std::fabs(halfHeight) >= kFarthestPixel)
        return nullptr;

    box.left = Rounded(pixelX - halfWidth);
    box.right = Rounded(pixelX + halfWidth);
    const int lowEdge = Rounded(pixelY + halfHeight);
    // Measured from the rounded low edge, so the fraction of pixelY does not enter the height.
    // With pixelY 10.4 and a half height of 7 the low edge is 17 and the high edge 17 - 14 = 3.
    const int highEdge = Rounded(lowEdge - 2 * halfHeight);
    if (yUp) {
        box.top = lowEdge;
        box.bottom = highEdge;
    } else {
        box.bottom = lowEdge;
        box.top = highEdge;
    }
    return metafile;
}

bool DevicesTurnCoordinates() {
    const int version = nOS::EnsureOS().VersionCode;
    return version != 95 && version != 98 && version != 99;
}

void PlaySymbolMetafile(platform::DeviceContext& canvas, const platform::CanvasRect& box,
                        const platform::EnhancedMetafile& metafile, [[maybe_unused]] bool passOn) {
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    CanvasRect shifted = box;
    // A hot spot at 30 percent of a width of 40 lies 12 from the left; the shift (50 - 30) / 100 *
    // 40 = 8 brings it to 20, the middle. Width and height keep their sign, so the shift follows a
    // flipped box.
    const int shiftX = Rounded((50 - SymbolState.hotX) / 100 * width);
    const int shiftY = Rounded((50 - SymbolState.hotY) / 100 * height);
    shifted.left += shiftX;
    shifted.right += shiftX;
    shifted.top += shiftY;
    shifted.bottom += shiftY;
    // Done after the shift, which needs the original width. From here on the width may be
    // negative, hence the absolute value in the call of `GenerateSymbol`.
    if (SymbolState.mirrorSideways)
        std::swap(shifted.left, shifted.right);
    const int code = SymbolState.builtInCode;
    if (code < 0) {
        platform::PlayMetafile(canvas, metafile, shifted);
        return;
    }
    // Built-in figures are stamped straight onto the canvas with its own pen and brush.
    const int halfWidth = (shifted.right - shifted.left) / 2;
    const int halfHeight = (shifted.bottom - shifted.top) / 2;
    // Tested once for both tags, so that each group opened is also closed.
    const bool svg = DrawingOutputMode == 2;
    if (svg)
        WriteEmfTagId(canvas, kEmfTagGroup,
                      "<g transform=\"translate(" + std::to_string(shifted.left - halfWidth) + "," +
                          std::to_string(-shifted.bottom - halfHeight) + ")\">");
    const platform::ColourRef colour = SymbolState.builtInColour;
    const bool outline = code == 0 || code == 2 || code == 4 || code == 6 || code == 35;
    // `SelectPen` and `SelectBrush` hand back what was selected before; both are put back once the
    // figure is stamped.
    const platform::PenSpec pen = canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
    const platform::BrushSpec brush = canvas.SelectBrush(platform::BrushSpec{
        platform::BrushStyle::Solid, outline ? platform::RgbColour(255, 255, 255) : colour});
    // Copies are passed, so `SymbolState` keeps its hot spot whatever happens to these arguments.
    double hotX = SymbolState.hotX, hotY = SymbolState.hotY;
    GenerateSymbol(canvas, (shifted.left + shifted.right) / 2, (shifted.top + shifted.bottom) / 2,
                   static_cast<uint16_t>(code), colour, std::abs(halfWidth),
                   PreferenceSwitches.solidWhiteSymbols, hotX, hotY, false);
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
    if (svg)
        WriteEmfTagId(canvas, kEmfTagGroup, "</g>");
}

void DrawSymbolMetafile(platform::DeviceContext& canvas, const platform::CanvasRect& box,
                        const platform::EnhancedMetafile& metafile, bool passOn, double angle) {
    if (!DevicesTurnCoordinates()) {
        // Without world transforms only a turn past 0.7 of a half turn shows, as a half turn of
        // the picture itself; smaller angles are not drawn.
        const double folded = std::remainder(angle, 2 * std::numbers::pi);
        if (folded != 0 && std::fabs(folded) > 0.7 * std::numbers::pi) {
            // `RotateMetafile` works in place, so it gets a copy and the caller's picture stays as
            // it is.
            platform::EnhancedMetafile turned = metafile;
            RotateMetafile(turned, 50, 50, std::numbers::pi);
            PlaySymbolMetafile(canvas, box, turned, passOn);
        } else {
            PlaySymbolMetafile(canvas, box, metafile, passOn);
        }
        return;
    }
    const double hotX = SymbolState.hotX;
    const double hotY = SymbolState.hotY;
    int centreX = Rounded((box.left + static_cast<double>(box.right)) / 2);
    int centreY = Rounded((box.top + static_cast<double>(box.bottom)) / 2);
    // Moves the pivot from the middle to the hot spot. In a box from 0 to 40 with the hot spot at
    // 30 percent it is 20 + 40 * (30 - 50) / 100 = 12.
    if (hotX != 50)
        centreX += Rounded(static_cast<double>(box.right - box.left) * (hotX - 50) / 100);
    if (hotY != 50)
        centreY += Rounded(static_cast<double>(box.bottom - box.top) * (hotY - 50) / 100);

    Ttrans transform;
    transform.SetCanvas(&canvas);
    transform.Rotate(-angle, centreY, centreX);
    // The rotation makes the pivot the origin, so the box is given relative to it: 0 to 40 with
    // the pivot at 12 becomes -12 to 28.
    const CanvasRect placed{box.left - centreX, box.top - centreY, box.right - centreX, box.bottom - centreY};
    platform::PlayMetafile(canvas, metafile, placed);
    // The transform goes before the graphics mode: Windows GDI accepts the compatible mode only
    // while the world transform is the identity.
    transform.Pop();
    canvas.SetGraphicsMode(platform::GraphicsMode::Compatible);

    SymbolState.hotX = hotX;
    SymbolState.hotY = hotY;
}

void DrawStyleSymbol(platform::DeviceContext& canvas, const TStyleRec& style, bool passOn, bool yUp,
                     double pixelsPerMm, double metresPerPixel, double originY, double originX,
                     double angleDegrees, double y, double x) {
    // The sign has to be read before the next line removes it. Setting the flag on every call
    // keeps the mirroring of an earlier symbol from lingering.
    SymbolState.mirrorSideways = pixelsPerMm < 0;
    pixelsPerMm = std::fabs(pixelsPerMm);
    const long double size = style.SymbolSize();
    if (size >= 0 && size < kSmallestSymbolMm)
        return;
    // Draft mode returns before any picture is loaded, so the angle and the symbol choice of the
    // style play no part, and the hot spot in `SymbolState` stays that of an earlier symbol.
    if (DraftMode) {
        double pixelX = 0, pixelY = 0;
        if (PixelPosition(metresPerPixel, y, x, originY, originX, pixelX, pixelY))
            canvas.Ellipse(Rounded(pixelX) - kDraftCircleRadius, Rounded(pixelY) - kDraftCircleRadius,
                           Rounded(pixelX) + kDraftCircleRadius, Rounded(pixelY) + kDraftCircleRadius);
        return;
    }
    CanvasRect box;
    const std::unique_ptr<platform::EnhancedMetafile> metafile =
        StyleSymbolMetafile(style, box, yUp, pixelsPerMm, metresPerPixel, y, x, originY, originX);
    // An off-centre vertical hot spot counts only on y-up canvases. This must follow
    // `StyleSymbolMetafile`, which sets the hot spot, and precede the drawing, which reads it.
    if (!yUp)
        SymbolState.hotY = 50;
    if (!metafile)
        return;
    // On a y-down canvas a built-in symbol arrives with top 3 and bottom 17 and leaves with 17 and
    // 3, which turns its upside-down figure upright. A mirrored set symbol arrives as 17 and 3,
    // since its flag was inverted, and leaves as 3 and 17.
    if (SymbolState.mirrored)
        std::swap(box.top, box.bottom);
    const double angle = angleDegrees * std::numbers::pi / 180;
    // A false result of `DrawDithered` means that nothing was drawn, so control falls through to
    // direct drawing.
    if (pixelsPerMm != kRecordingPixelsPerMm && PreferenceSwitches.ditherSymbolsOnScreen &&
        DrawDithered(canvas, box, *metafile, passOn, angle))
        return;
    DrawSymbolMetafile(canvas, box, *metafile, passOn, angle);
}
