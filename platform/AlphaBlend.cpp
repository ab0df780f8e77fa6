// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AlphaBlend.h"

#include "platform/Canvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace platform {

// Draws by way of a picture in between: the source rectangle is mapped to its device's pixels and
// copied out, and the destination then stretches that copy onto its own logical rectangle. The
// checks and the copy come first, so a refusal leaves the destination untouched.
bool AlphaBlend(DeviceContext& destination, int x, int y, int width, int height, const DeviceContext& source,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, const BlendFunction& function) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    if (function.operation != kBlendSourceOver || function.flags != 0 || function.alphaFormat != 0)
        return false;
    // The source rectangle on the source's device, where its mapping puts it.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    source.LogicalToDevice(sourceX, sourceY, x1, y1);
    source.LogicalToDevice(static_cast<double>(sourceX) + sourceWidth,
                           static_cast<double>(sourceY) + sourceHeight, x2, y2);
    // A mapping may run an axis backwards: corners (10, 40) and (30, 20) still give left 10, top
    // 20, right 30, bottom 40.
    const CanvasRect area{
        static_cast<int>(std::lround(std::min(x1, x2))), static_cast<int>(std::lround(std::min(y1, y2))),
        static_cast<int>(std::lround(std::max(x1, x2))), static_cast<int>(std::lround(std::max(y1, y2)))};
    // A source under a pixel can round to nothing: 0.2 to 0.4 becomes 0 to 0.
    if (area.Width() <= 0 || area.Height() <= 0)
        return false;
    QImage pixels(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull() || !source.CopyDeviceArea(area, pixels))
        return false;
    destination.AlphaBlendImage(x, y, x + width, y + height, pixels, function.constantAlpha);
    return true;
}

} // namespace platform
