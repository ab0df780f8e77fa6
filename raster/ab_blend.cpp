// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_blend.h"

#include "platform/AlphaBlend.h"
#include "raster/ab_Draw.h"

namespace ab_blend {

// Paints translucent rectangles and bitmap copies through a single call to the platform's alpha
// blend. A fill sets the one pixel of a 1 x 1 bitmap to its colour and has Blend stretch it over
// the rectangle, so fills and copies share one opacity rule. The canvas is built on the address of
// m_pixel, which must therefore be declared before m_pixelCanvas and outlive it.
Tblend::Tblend()
    : m_pixel(1, 1, QImage::Format_RGB888), m_pixelCanvas(std::make_unique<platform::PainterCanvas>(&m_pixel)) {}

Tblend::~Tblend() = default;

void Tblend::FillRect(platform::DeviceContext& canvas, const platform::CanvasRect& rectangle, double percent,
                      platform::ColourRef colour) {
    m_pixelCanvas->SetPixel(0, 0, colour);
    Blend(canvas, rectangle.left, percent, 1, 1, 0, 0, *m_pixelCanvas, rectangle.Height(), rectangle.Width(),
          rectangle.top);
}

bool Tblend::Blend(platform::DeviceContext& destination, int destinationX, double percent, int sourceHeight,
                   int sourceWidth, int sourceY, int sourceX, const platform::DeviceContext& source,
                   int destinationHeight, int destinationWidth, int destinationY) const {
    platform::BlendFunction function;
    function.operation = platform::kBlendSourceOver;
    function.constantAlpha = TbDraw::OpacityOf(percent);
    return platform::AlphaBlend(destination, destinationX, destinationY, destinationWidth, destinationHeight,
                                source, sourceX, sourceY, sourceWidth, sourceHeight, function);
}

} // namespace ab_blend
