// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <span>

// The parallelogram transfer of the older graphics system, on bitmaps in memory: a rectangle of
// a source bitmap is copied onto the parallelogram of a target bitmap whose corners are where the
// rectangle's top-left, top-right and bottom-left corners go (the fourth corner follows), so that
// one call scales, turns, shears or mirrors it. Coordinates are pixels, x to the right and y down,
// a pixel (x, y) covering x .. x + 1 and y .. y + 1.
//
// Each target pixel whose centre lies inside the parallelogram takes the source pixel under the
// point that centre maps back to (no smoothing, as a plain stretch copies). A clip region limits
// the pixels written further: a convex polygon in target pixels, its edges included, as the
// triangle paths the tiled rotation clips each transfer with.
//
// Source and target must have the same depth (1, 8, 16, 24, 32 or 64 bits a pixel); 1-bit
// bitmaps must both pack their pixels from the most significant bit or both from the least.
// Pixel values are copied as they are: palettes and colours are never looked at.
namespace platform {

// False, the target untouched, for depths that differ or are not handled, a null bitmap, a
// source rectangle that is empty or leaves the source, and corners that do not span an area.
bool ParallelogramBlit(QImage& target, const QPointF (&corners)[3], const QImage& source,
                       const QRect& sourceRect, std::span<const QPointF> clip = {});

} // namespace platform
