// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"

#include <cstdint>
#include <string>

// The sample painter of legends and of the band samples of the filter dialog: one style sample
// drawn into a rectangle of a canvas (canvas units; the legend's metafile is y up in tenths of
// a millimetre, the editor's grid is the screen). Neither the canvas nor the style is owned;
// both must outlive the drawing call.
class TlegItem {
public:
    TlegItem() = default;

    // The sample of the style: white first unless `noBackground`; kind 0 narrows the rectangle
    // to its left half (the narrowed rectangle stays). Drawn at 1 / `scale` units per
    // millimetre: the screen's own resolution when that rounds to 3, else straight onto the
    // canvas at 10 units per millimetre.
    void DrawStyleSample();
    // A band sample from the colour fields: a polygon fill (graded: shaded towards the
    // neighbouring bands' colours), or a line or point of the style with the band's colour,
    // width, type, symbol size and code. Nothing for other kinds or without a style (lines and
    // points).
    void DrawBandSample();

    platform::DeviceContext* canvas = nullptr;
    std::string sampleText;
    int32_t kind = 0;
    platform::CanvasRect rectangle;
    bool graded = false;
    TStyleRec* style = nullptr;
    uint8_t lineType = 0;
    double lineWidth = 0;
    uint8_t symbolCode = 0;
    bool noBackground = false;
    double symbolSize = 0;
    double scale = 0.1; // millimetres per canvas unit
    int32_t nextBandColour = -1;
    int32_t colour = 0;
    int32_t previousBandColour = -1;

private:
    void FillWhite();
    void DrawScaled(const TStyleRec& sample, const std::string& text);
    // One horizontal line per row from `firstRow` to `lastRow` (inclusive), right to left,
    // shading from `topColour` to `bottomColour`.
    void Shade(int left, int right, int firstRow, int lastRow, int32_t topColour, int32_t bottomColour);
};
