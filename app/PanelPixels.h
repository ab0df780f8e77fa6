// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

// A real made a pixel count or coordinate of the map views: rounded halves to even, and kept
// within +-2^30 (0 for no number), so that a view whose values come from a damaged project still
// gives whole numbers that the panel's arithmetic can add up without overflow.
inline int RoundToPixel(double x) {
    constexpr double kLargest = 1 << 30;
    if (std::isnan(x))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(x, -kLargest, kLargest)));
}
