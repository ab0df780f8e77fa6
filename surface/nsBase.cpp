// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsBase.h"

#include "base/nUtils.h"

#include <cmath>

// Turns a height into a colour by testing bands from the highest down, so each test needs only a
// lower bound, and blending the two stops of the band that matches. Land and sea do not meet at 0:
// 0 itself gives green, a height just below it the pale shallow colour.
platform::ColourRef AltitudeColour(double height) {
    using platform::RgbColour;
    constexpr platform::ColourRef kGreen = RgbColour(0, 128, 0);
    constexpr platform::ColourRef kSand = RgbColour(208, 188, 144);
    constexpr platform::ColourRef kBrown = RgbColour(192, 156, 64);
    constexpr platform::ColourRef kSummit = RgbColour(216, 208, 255);
    constexpr platform::ColourRef kShallow = RgbColour(240, 245, 255);
    constexpr platform::ColourRef kSea = RgbColour(128, 128, 255);
    constexpr platform::ColourRef kDeep = RgbColour(0, 0, 64);
    // NaN fails every comparison below and would otherwise end up in the deep-sea blend.
    if (std::isnan(height))
        return kGreen;
    // BlendColours keeps the proportion within 0 .. 100 %.
    if (height >= 4000)
        return BlendColours(kBrown, kSummit, (height - 4000) / 2000 * 100);
    if (height >= 2000)
        return BlendColours(kSand, kBrown, (height - 2000) / 2000 * 100);
    if (height >= 0)
        return BlendColours(kGreen, kSand, height / 2000 * 100);
    if (height >= -2000)
        return BlendColours(kShallow, kSea, height / -2000 * 100);
    // -4500 gives -2500 / -5000 * 100 = 50, halfway to the deep colour.
    return BlendColours(kSea, kDeep, (height + 2000) / -5000 * 100);
}
