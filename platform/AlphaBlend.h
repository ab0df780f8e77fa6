// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The translucent copy from one device context onto another: a rectangle of the source drawn
// stretched onto a rectangle of the destination at a constant opacity, over what lies below.
namespace platform {

class DeviceContext;

// How the copy mixes: the operation (0 puts the source over the destination), its flags (0),
// the opacity of the whole source (0 leaves the destination as it was, 255 covers it) and the
// alpha format (0: the source's own alpha channel is not used).
struct BlendFunction {
    uint8_t operation = 0;
    uint8_t flags = 0;
    uint8_t constantAlpha = 255;
    uint8_t alphaFormat = 0;
};
inline constexpr uint8_t kBlendSourceOver = 0;

// Copies the source rectangle (logical units of the source) onto the destination rectangle
// (logical units of the destination). False, and nothing drawn, when a width or height is not
// above 0, when the function asks for anything but a constant opacity over the destination, or
// when the source cannot be read back (a recording); parts of the rectangle outside the
// source's pixels come out white.
bool AlphaBlend(DeviceContext& destination, int x, int y, int width, int height, const DeviceContext& source,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, const BlendFunction& function);

} // namespace platform
