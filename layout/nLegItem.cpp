// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nLegItem.h"

#include "base/nUtils.h"
#include "styles/nStyleSample.h"

#include <cmath>
#include <optional>

namespace {

// Draws the sample of one legend item into its rectangle on the canvas. Both public ways in,
// DrawStyleSample for a style as it stands and DrawBandSample for a style or fill in a band's
// colour, first call FillWhite; style samples then go through DrawScaled, while band fills are
// painted here directly. Canvas, rectangle and scale must be set beforehand.
constexpr int kScreenUnitsPerMM = 3;

platform::ColourRef Colour(int32_t value) {
    return static_cast<platform::ColourRef>(value);
}

} // namespace

void TlegItem::FillWhite() {
    // The white brush is selected even when the background is left out, so what follows starts
    // from the same brush.
    canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    if (noBackground)
        return;
    const platform::PenSpec pen = canvas->SelectPen(platform::PenSpec{platform::PenStyle::Null});
    // Without an outline, the fill stops short of the right and bottom sides; the added 1 covers
    // them.
    canvas->Rectangle(rectangle.left, rectangle.top, rectangle.right + 1, rectangle.bottom + 1);
    canvas->SelectPen(pen);
}

void TlegItem::DrawScaled(const TStyleRec& sample, const std::string& text) {
    // The sample painter draws at the screen's resolution, or straight onto a canvas in tenths
    // of a millimetre; which one follows the units per millimetre this painter was given.
    const bool screen = scale > 0 && std::lround(1 / scale) == kScreenUnitsPerMM;
    // Held at method level so that it still exists while the sample is drawn.
    std::optional<TdirectSampleScale> direct;
    if (!screen)
        direct.emplace();
    const TRect r{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
    ::DrawStyleSample(canvas, *canvas, kind, 0, text, sample, r);
}

void TlegItem::DrawStyleSample() {
    if (canvas == nullptr || style == nullptr)
        return;
    FillWhite();
    if (kind == 0)
        rectangle.right = (rectangle.left + rectangle.right) / 2;
    DrawScaled(*style, sampleText);
}

void TlegItem::Shade(int left, int right, int firstRow, int lastRow, int32_t topColour,
                     int32_t bottomColour) {
    const int rows = lastRow - firstRow + 1;
    for (int row = 0; row < rows; ++row) {
        // Five rows get 0, 25, 50, 75 and 100 percent; a single row gets 0, which avoids dividing
        // by zero.
        const double percent = rows > 1 ? row * 100.0 / (rows - 1) : 0;
        const TColorRef shade =
            BlendColours(static_cast<TColorRef>(topColour), static_cast<TColorRef>(bottomColour), percent);
        canvas->SelectPen(
            platform::PenSpec{platform::PenStyle::Solid, 1, Colour(static_cast<int32_t>(shade))});
        canvas->MoveTo(right, firstRow + row);
        // A line leaves out its end point, so it runs one pixel past the left side. The last row's
        // pen stays selected for the caller to replace.
        canvas->LineTo(left - 1, firstRow + row);
    }
}

void TlegItem::DrawBandSample() {
    if (canvas == nullptr)
        return;
    FillWhite();
    const platform::CanvasRect& r = rectangle;
    if (kind == 2) {
        const platform::PenSpec pen = canvas->SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas->SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, Colour(colour)});
        const int middleX = (r.left + r.right) / 2;
        // A graded sample keeps the plain colour in its left half only.
        canvas->Rectangle(r.left, r.top, (graded ? middleX : r.right) + 1, r.bottom + 1);
        canvas->SelectPen(pen);
        if (graded) {
            const int middleY = (r.top + r.bottom) / 2;
            // The lower right quarter runs from the band's colour to the halfway blend with the
            // previous band, the upper one from the blend with the next band back to it. A
            // negative colour means there is no such neighbour, and that quarter is not shaded.
            if (previousBandColour >= 0) {
                const auto blend = static_cast<int32_t>(BlendColours(
                    static_cast<TColorRef>(colour), static_cast<TColorRef>(previousBandColour), 50));
                Shade(middleX, r.right, middleY, r.bottom, colour, blend);
            }
            if (nextBandColour >= 0) {
                const auto blend = static_cast<int32_t>(
                    BlendColours(static_cast<TColorRef>(colour), static_cast<TColorRef>(nextBandColour), 50));
                Shade(middleX, r.right, r.top, middleY, blend, colour);
            }
            // Shade leaves its own pen selected, so the earlier one is put back a second time.
            canvas->SelectPen(pen);
        }
        canvas->SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
        return;
    }
    if (style == nullptr || (kind != 1 && kind != 3))
        return;
    // The band's values are set on a copy, which then also replaces the record style points to, so
    // the caller's style is changed by drawing.
    TStyleRec sample = *style;
    if (kind == 1) {
        sample.SetLineColour(static_cast<uint32_t>(colour));
        sample.SetLineWidth(lineWidth);
        sample.SetLineType(lineType);
    } else {
        sample.SetSymbolColour(static_cast<uint32_t>(colour));
        sample.SetSymbolSize(symbolSize);
        sample.SetByte(StyleOffset::SymbolCode, symbolCode);
    }
    *style = sample;
    DrawScaled(sample, "Abc");
}
