// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/StretchPixels.h"

#include <QImage>

#include <cstdint>

namespace platform {

// Block transfer of part of an image onto part of another, stretched, with the stretching
// modes and the raster operations the program's previews use.
//
// When the source is shrunk, several source pixels fall on one target pixel; the stretching
// mode (platform/StretchPixels.h) says how they are combined: `KeepBlack` ands them (a black
// pixel wins), `KeepWhite` ors them (a white pixel wins), `Halftone` (and colour-on-colour, which
// this transfer does not tell apart) takes their mean. When it is enlarged each target pixel
// takes the source pixel it lies in.
//
// The raster operations: the source copied (`RopSourceCopy`, SRCCOPY), and the target anded with
// the brush ored with the source (DPSoa): over a white target a white source leaves the target,
// a black source paints the brush.
constexpr uint32_t RopTargetAndBrushOrSource = RopMaskBrush;

// Stretches the source box of `source` (right and bottom exclusive, cut to the image) onto the
// target box of `target` (cut to the image) by the mode, then applies the raster operation with
// the brush colour (used by DPSoa only). False, nothing drawn, for another operation, an empty
// box or a null image.
bool StretchBlt(QImage& target, const CanvasRect& targetBox, const QImage& source,
                const CanvasRect& sourceBox, StretchMode mode, uint32_t rasterOperation, ColourRef brush = 0);

} // namespace platform
