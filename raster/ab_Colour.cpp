// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Colour.h"

#include <algorithm>
#include <cmath>

namespace ab_Colour {

namespace {

using platform::RgbColour;

// One stretch of the ramp: the colours at its two ends, and the height that is 0 percent along
// it and how many units make 100 percent (negative where the stretch runs downwards).
struct RampStretch {
    platform::ColourRef from;
    platform::ColourRef to;
    double start;
    double span;
};

// A height exactly on a boundary gets the same colour from both neighbours, -2000 and 2000 for
// instance, except at 0, where the ramp jumps from pale blue to green. Keep the shared end colours
// equal when changing one.
constexpr RampStretch kDeepSea{RgbColour(128, 128, 255), RgbColour(0, 0, 64), -2000, -5000};
constexpr RampStretch kShallowSea{RgbColour(240, 245, 255), RgbColour(128, 128, 255), 0, -2000};
constexpr RampStretch kLowland{RgbColour(0, 128, 0), RgbColour(208, 188, 144), 0, 2000};
constexpr RampStretch kUpland{RgbColour(208, 188, 144), RgbColour(192, 156, 64), 2000, 2000};
constexpr RampStretch kMountain{RgbColour(192, 156, 64), RgbColour(216, 208, 255), 4000, 2000};

} // namespace

platform::ColourRef BlendColour(platform::ColourRef start, platform::ColourRef end, double percent) {
    if (percent > 100)
        percent = 100;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 and never
    // reaches the conversion to int.
    if (!(percent >= 0))
        percent = 0;
    const auto channel = [percent](int from, int to) {
        return std::min(255, static_cast<int>(std::nearbyint(from + (to - from) * percent / 100)));
    };
    return RgbColour(channel(platform::RedOf(start), platform::RedOf(end)),
                     channel(platform::GreenOf(start), platform::GreenOf(end)),
                     channel(platform::BlueOf(start), platform::BlueOf(end)));
}

// The negative spans of the sea stretches turn depth into a positive percentage: -4500 gives
// (-4500 + 2000) / -5000 = 50 percent, so (64, 64, 160). Heights past either end exceed 100
// percent and are clamped in BlendColour.
platform::ColourRef Tcolour::HeightColour(double height) const {
    const RampStretch& stretch = height <= -2000 ? kDeepSea
                                 : height < 0    ? kShallowSea
                                 : height < 2000 ? kLowland
                                 : height < 4000 ? kUpland
                                                 : kMountain;
    return BlendColour(stretch.from, stretch.to, (height - stretch.start) / stretch.span * 100);
}

} // namespace ab_Colour
