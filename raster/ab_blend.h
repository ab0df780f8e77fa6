// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <memory>

// `Tblend` of the newer raster units: translucent rectangles and translucent copies of bitmaps,
// for translucent fills and raster layers and for the large-image drawing. (The older raster
// units have a class of this name that composes raster layers: nBlend.h.)
namespace ab_blend {

class Tblend {
public:
    Tblend();
    ~Tblend();
    Tblend(const Tblend&) = delete;
    Tblend& operator=(const Tblend&) = delete;

    // Fills the rectangle (left, top, width = right - left, height = bottom - top) with the
    // colour at the opacity of the percent, over what lies below: 0 leaves the canvas as it was,
    // 100 paints the colour opaquely. A rectangle without width or height draws nothing.
    void FillRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, double percent,
                  platform::ColourRef colour);

    // Copies the source rectangle onto the destination rectangle (stretched when the sizes
    // differ), over what lies below, at the constant opacity round(|percent| x 255 / 100), at
    // most 255. False, nothing drawn, when the copy cannot be made: a size not above 0, or a
    // source that cannot be read back (a recording).
    bool Blend(platform::DeviceContext& destination, int destinationX, double percent, int sourceHeight,
               int sourceWidth, int sourceY, int sourceX, const platform::DeviceContext& source,
               int destinationHeight, int destinationWidth, int destinationY) const;

private:
    QImage m_pixel; // the 1 x 1 bitmap a fill stretches
    std::unique_ptr<platform::PainterCanvas> m_pixelCanvas;
};

} // namespace ab_blend
